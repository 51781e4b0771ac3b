// The terminal's window in process: the form, styles and fonts, the output page's
// paging and zoom, the built-in commands, direct and file mode, the output cap and
// the stop control as the window shows them, commands that signal their process
// group, what is left of a command after a stop, a time-out or the terminal's end,
// modes, pages and history. Commands here signal process groups: the test runs
// isolated.
#include "terminaltest.h"

#include "processtable.h"
#include "programrun.h"
#include "rowpaging.h"

#include "button.h"
#include "cappedchannel.h"
#include "mytextedit.h"

#include <QtTest>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

#include <limits>

namespace {

// Reads the directory anew at each call, so a test can compare the files before and after a line
// and tell a new screenshot from one that was there already.
QStringList screenshotFiles()
{
    return QDir(QCoreApplication::applicationDirPath()).entryList({"screen*.png"}, QDir::Files);
}

} // namespace

// Each test makes a terminal of its own, enters lines through the key and line helpers of
// TerminalTest, and reads the page right after: entering a line returns when its command has ended
// or was ended. A test that must act while a command runs therefore does so from a timer.
class tst_VNTerminal : public TerminalTest
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, failed ones too, so no
    // terminal or command of one row reaches the next.
    void cleanup() { destroyTerminal(); }

    void form();
    void slotTable();
    void styles();
    void fonts();
    void doubleTapIsTwoTaps();
    void paging();
    void columns();
    void zoom_data();
    void zoom();
    void builtinsRunNothing_data();
    void builtinsRunNothing();
    void lookalikesRun_data();
    void lookalikesRun();
    void timeouts_data();
    void timeouts();
    void fsize_data();
    void fsize();
    void screenshot();
    void directMode_data();
    void directMode();
    void directModeNothingToRun_data();
    void directModeNothingToRun();
    void fileMode_data();
    void fileMode();
    void noDirectoryCarryOver();
    void outputCap_data();
    void outputCap();
    void stopControl_data();
    void stopControl();
    void groupSignals_data();
    void groupSignals();
    void stopEndsGroup_data();
    void stopEndsGroup();
    void backgroundEndsWithTerminal();
    void modeButton();
    void pages();
    void history_data();
    void history();
    void historyRecall();

private:
    // Beside the test of the same name.
    using TerminalTest::form;
};

// The test has the name of the base class's form<T>(name), which finds a widget by its object
// name; the using declaration in the class keeps that template reachable beside it.
void tst_VNTerminal::form()
{
    QVERIFY(createTerminal());
    const struct { const char *name; const char *type; } widgets[] = {
        { "centralWidget", "QWidget" }, { "verticalLayout_3", "QVBoxLayout" },
        { "lineEdit", "QLineEdit" }, { "horizontalLayout", "QHBoxLayout" },
        { "pushButton_2", "QPushButton" }, { "pushButton_4", "QPushButton" },
        { "pushButton_3", "QPushButton" }, { "pushButton", "QPushButton" },
        { "verticalLayout", "QVBoxLayout" }, { "textEdit", "MyTextEdit" },
        { "listWidget", "QListWidget" }, { "frame", "QFrame" },
        { "verticalLayout_2", "QVBoxLayout" }, { "gridLayout", "QGridLayout" },
        { "menuBar", "QMenuBar" }, { "mainToolBar", "QToolBar" }, { "statusBar", "QStatusBar" },
    };
    for (const auto &widget : widgets) {
        QObject *object = m_terminal->findChild<QObject *>(widget.name);
        QVERIFY2(object, widget.name);
        // The class name is compared exactly, so a subclass put in place of one of these widgets
        // fails here, as does a plain QTextEdit in place of the MyTextEdit.
        QCOMPARE(object->metaObject()->className(), widget.type);
    }
    QCOMPARE(m_terminal->objectName(), QString("VNTerminal"));
    QCOMPARE(m_terminal->windowTitle(), QString("VNTerminal"));

    // Left to right: mode, output, history, keyboard.
    const char *row[] = { "pushButton_2", "pushButton_4", "pushButton_3", "pushButton" };
    const char *texts[] = { "direct mode", "output", "history", "keyboard" };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(form<QHBoxLayout>("horizontalLayout")->itemAt(i)->widget(), form<QPushButton>(row[i]));
        QCOMPARE(form<QPushButton>(row[i])->text(), QString(texts[i]));
    }
    // The three pages share one layout, and showing one means hiding the other two; pages() checks
    // the switching.
    QVBoxLayout *pages = form<QVBoxLayout>("verticalLayout");
    QCOMPARE(pages->itemAt(0)->widget(), static_cast<QWidget *>(view()));
    QCOMPARE(pages->itemAt(1)->widget(), static_cast<QWidget *>(historyList()));
    QCOMPARE(pages->itemAt(2)->widget(), static_cast<QWidget *>(keyboard()));
    QCOMPARE(keyboard()->frameShape(), QFrame::StyledPanel);
    QCOMPARE(keyboard()->frameShadow(), QFrame::Raised);

    // The start state: keyboard page, bars hidden, the command line empty and focused.
    QVERIFY(keyboard()->isVisible());
    // isHidden() asks whether the widget itself was hidden, where isVisible() also depends on the
    // windows and widgets around it.
    QVERIFY(view()->isHidden());
    QVERIFY(historyList()->isHidden());
    QVERIFY(form<QMenuBar>("menuBar")->isHidden());
    QVERIFY(form<QToolBar>("mainToolBar")->isHidden());
    QVERIFY(form<QStatusBar>("statusBar")->isHidden());
    QVERIFY(lineEdit()->text().isEmpty());
    QCOMPARE(m_terminal->focusWidget(), static_cast<QWidget *>(lineEdit()));
    QVERIFY(!view()->isReadOnly());

    // The 58 keys have no object name and belong to the keyboard panel.
    const QList<Button *> keys = m_terminal->findChildren<Button *>();
    QCOMPARE(keys.size(), 58);
    for (Button *key : keys) {
        QVERIFY(key->objectName().isEmpty());
        QCOMPARE(key->parentWidget(), static_cast<QWidget *>(keyboard()));
    }
}

// Pins the names, the order and the access of the window's slots. A slot that is added, renamed or
// moved in the class has to be changed in this list as well.
void tst_VNTerminal::slotTable()
{
    const QStringList expected = {
        "digitClicked()", "enter()", "backspaceClicked()", "delClicked()", "setCase()",
        "makescreenshot()", "clearAll()", "adjustfunctionkeysize(QToolButton*)",
        "movecursorleft()", "movecursorright()", "movecursormaxleft()", "movecursormaxright()",
        "exitnow()", "on_pushButton_clicked()", "on_pushButton_2_clicked()", "pageUp()",
        "pageDown()", "zoomin()", "zoomout()", "on_pushButton_3_clicked()",
        "on_pushButton_4_clicked()", "on_listWidget_clicked(QModelIndex)",
    };
    const QMetaObject &meta = VNTerminal::staticMetaObject;
    QStringList slotNames;
    // Starting at methodOffset() leaves out what QMainWindow and its bases declare. The rest comes
    // in the order of declaration, and a signal or an invokable method among it fails the check of
    // the method type.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        slotNames << QString::fromLatin1(method.methodSignature());
    }
    QCOMPARE(slotNames, expected);

    const QMetaObject &view = MyTextEdit::staticMetaObject;
    QStringList signalNames;
    for (int i = view.methodOffset(); i < view.methodCount(); ++i)
        signalNames << QString::fromLatin1(view.method(i).methodSignature());
    QCOMPARE(signalNames, QStringList({ "lefttap()", "middlehightap()", "middlelowtap()", "righttap()" }));
    // Equal totals mean that Button adds no signal or slot of its own to those of QToolButton.
    QCOMPARE(Button::staticMetaObject.methodCount(), QToolButton::staticMetaObject.methodCount());
}

// The loops check the widgets that should have a style sheet; the count after them finds one on a
// widget that should not.
void tst_VNTerminal::styles()
{
    QVERIFY(createTerminal());
    QCOMPARE(lineEdit()->styleSheet(), QString("QLineEdit{color: black;background-color: white;}"));
    for (QToolButton *characterKey : characterKeys())
        QCOMPARE(characterKey->styleSheet(), keyStyle);
    for (const QString &label : functionKeyLabels)
        QCOMPARE(key(label)->styleSheet(), functionKeyStyle);
    for (const char *name : { "pushButton", "pushButton_2", "pushButton_3", "pushButton_4" })
        QCOMPARE(form<QPushButton>(name)->styleSheet(), functionKeyStyle);

    const QList<QWidget *> widgets = m_terminal->findChildren<QWidget *>();
    int styled = 0;
    for (QWidget *widget : widgets)
        styled += widget->styleSheet().isEmpty() ? 0 : 1;
    // One for the command line, then the character keys, the ten function keys and the four
    // buttons above the pages.
    QCOMPARE(styled, 1 + VNTerminal::keyCount + 10 + 4);
    QVERIFY(m_terminal->styleSheet().isEmpty());
}

void tst_VNTerminal::fonts()
{
    // Made without fitting, so that the sizes first set can be seen: the keys still have 10 pixels
    // here, and adjustkeysize() is called further down.
    QVERIFY(createTerminal(false));
    const QFont defaultFont;
    QCOMPARE(lineEdit()->font().pixelSize(), 40);
    QCOMPARE(view()->font().pixelSize(), 40);
    QCOMPARE(historyList()->font().pixelSize(), 40);
    for (const char *name : { "pushButton", "pushButton_2", "pushButton_3", "pushButton_4" })
        QCOMPARE(form<QPushButton>(name)->font().pixelSize(), 30);
    const QList<Button *> keys = m_terminal->findChildren<Button *>();
    for (Button *key : keys) {
        QCOMPARE(key->font().pixelSize(), 10);
        QCOMPARE(key->font().family(), defaultFont.family());
    }

    // The output view takes the fixed pitch; the history keeps the default font.
    QVERIFY(QFontInfo(view()->font()).fixedPitch());
    QCOMPARE(historyList()->font().family(), defaultFont.family());

    // Fitting touches the keys, and the buttons above the pages only where their
    // labels would touch their borders: at 600 pixels "direct mode" would.
    m_terminal->adjustkeysize();
    QCOMPARE(lineEdit()->font().pixelSize(), 40);
    QCOMPARE(view()->font().pixelSize(), 40);
    for (const char *name : { "pushButton", "pushButton_2", "pushButton_3", "pushButton_4" }) {
        const QPushButton *button = form<QPushButton>(name);
        QVERIFY(button->font().pixelSize() <= 30);
        QVERIFY(button->font().pixelSize() >= 12);
        // Measures the drawn letters, not the line height. The label must leave 16 pixels in each
        // direction, 8 on a side when centred, and the fitted size stays between 12 and 30.
        const QRect ink = QFontMetrics(button->font()).tightBoundingRect(button->text());
        QVERIFY2(ink.width() <= button->width() - 16 && ink.height() <= button->height() - 16, name);
    }
    QVERIFY(form<QPushButton>("pushButton_2")->font().pixelSize() < 30);
}

// What the toolkit reports for a quick double tap (the second press comes as a
// double click) is two taps: the text grows twice and no word is selected.
void tst_VNTerminal::doubleTapIsTwoTaps()
{
    QVERIFY(createTerminal());
    enterLine("echo one two three");
    QVERIFY(view()->isVisible());
    // The middle of the width and 20 pixels from the top: the zone that zooms in.
    const QPoint high(view()->width() / 2, 20);
    QTest::mousePress(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    // From 40 by 10 for each tap: 50, then 60. A double click taken for a single tap, or for none,
    // would leave 50.
    QCOMPARE(view()->font().pixelSize(), 60);
    QVERIFY(!view()->textCursor().hasSelection());
}

// Pages through 300 lines back to the top and forward to the end, comparing the scroll bar with
// what RowPaging works out from the position before the tap, and taps once more at either end.
void tst_VNTerminal::paging()
{
    QVERIFY(createTerminal());
    enterLine("seq 1 300");
    QVERIFY(view()->isVisible());
    QScrollBar *bar = view()->verticalScrollBar();
    // Waits for the layout: before it is done the bar's maximum is too small, and a test of
    // several page steps needs more than three pages.
    QTRY_VERIFY(bar->maximum() > 3 * bar->pageStep());
    const int pageStep = bar->pageStep();
    // Ten pixels from the left and the right border, well inside the outer thirds, which page; the
    // middle third would zoom.
    const QPoint left(10, 100);
    const QPoint right(view()->viewport()->width() - 10, 100);

    // The page opens at its end, "finished" in view, as appending leaves it; paging
    // back reaches the top.
    QTRY_COMPARE(bar->value(), bar->maximum());
    QCOMPARE(view()->document()->lastBlock().text(), QString("finished"));
    // The bound of 200 taps ends the loop if the bar stops moving short of the top; the comparison
    // after it then fails instead of the test hanging.
    for (int i = 0; i < 200 && bar->value() > 0; ++i) {
        const int before = bar->value();
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, left);
        QCOMPARE(bar->value(), RowPaging::expected(view(), before, false));
    }
    QCOMPARE(bar->value(), 0);

    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    QCOMPARE(bar->value(), 0);
    // A page less two steps, to the top of a whole row.
    const int first = RowPaging::expected(view(), 0, true);
    QVERIFY(first > 0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), first);
    QCOMPARE(bar->pageStep(), pageStep);
    const int second = RowPaging::expected(view(), first, true);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), second);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    QCOMPARE(bar->value(), RowPaging::expected(view(), second, false));
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), bar->maximum());
    // All those taps lay in the outer thirds, so none of them may have changed the text size.
    QCOMPARE(view()->font().pixelSize(), 40);

    // Output shorter than the view never moves.
    tapKeys("keyboard");
    enterLine("echo short");
    QCOMPARE(bar->maximum(), 0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    QCOMPARE(bar->value(), 0);
}

// The output is set in a fixed pitch with a tab stop every eight columns: narrow
// and wide letters take the same room, and a tab reaches the ninth column.
void tst_VNTerminal::columns()
{
    QVERIFY(createTerminal());
    switchMode();
    // In file mode, since the line needs a shell to take the quotes off. The doubled backslashes
    // leave printf a \n and a \t to turn into a line feed and a tab.
    enterLine("printf 'iiiiiiiiii|\\nMMMMMMMMMM|\\na\\tb\\n12345678b\\n'");
    QCOMPARE(paragraphs(view()).mid(0, 4), QStringList({ "iiiiiiiiii|", "MMMMMMMMMM|", "a\tb", "12345678b" }));
    // Gives the x coordinate of the left edge of a character, counted from 0 within its paragraph;
    // a column equal to the paragraph's length gives the edge after its last character.
    const auto x = [this](int paragraph, int column) {
        QTextCursor cursor(view()->document()->findBlockByNumber(paragraph));
        cursor.setPosition(cursor.position() + column);
        return view()->cursorRect(cursor).x();
    };
    QCOMPARE(x(0, 10), x(1, 10));
    QCOMPARE(x(0, 11), x(1, 11));
    // Guards the comparisons above, which would also hold if all positions had the same
    // coordinate.
    QVERIFY(x(1, 10) > x(1, 0));
    // In "a<tab>b" the b is character 2, in "12345678b" it is character 8: the tab must carry it
    // past eight columns, to the same place.
    QCOMPARE(x(2, 2), x(3, 8));
    QCOMPARE(x(2, 3), x(3, 9));
    // At any size.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(view()->width() / 2, 10));
    QCOMPARE(view()->font().pixelSize(), 50);
    QCOMPARE(x(0, 10), x(1, 10));
    QCOMPARE(x(2, 2), x(3, 8));
}

// "taps" has one sign for each tap, + for the upper and - for the lower half, and "sizes" the text
// size expected after each. Both lists must be equally long.
void tst_VNTerminal::zoom_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("taps");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("in from 40") << "" << "+" << QList<int>{ 50 };
    QTest::newRow("out to the floor") << "" << "----" << QList<int>{ 30, 20, 10, 10 };
    QList<int> up;
    // From 50 to 300 in tens makes 26 sizes; the two 300s added after them are taps that change
    // nothing, 28 taps in all.
    for (int size = 50; size <= 300; size += 10)
        up << size;
    up << 300 << 300;
    QTest::newRow("in to the ceiling") << "" << QString(28, '+') << up;
    QTest::newRow("in then out") << "" << "++-" << QList<int>{ 50, 60, 50 };
    // A step of 10 from 5 would fall to -5; the floor lifts it to 10, so the text grows on a tap
    // that zooms out.
    QTest::newRow("out after fsize 5 grows") << "vnt:fsize=5" << "-" << QList<int>{ 10 };
    QTest::newRow("in after fsize 400 shrinks") << "vnt:fsize=400" << "+" << QList<int>{ 300 };
    // The ceiling of 300 holds for zooming in alone: out from 400 is 390, while in from 400, in
    // the row above, drops to 300.
    QTest::newRow("out after fsize 400") << "vnt:fsize=400" << "-" << QList<int>{ 390 };
}

// Taps on the middle third of the output view: upper half in, lower half out.
void tst_VNTerminal::zoom()
{
    QFETCH(QString, line);
    QFETCH(QString, taps);
    QFETCH(QList<int>, sizes);

    QVERIFY(createTerminal());
    if (!line.isEmpty())
        enterLine(line);
    // Taken after the built-in, which sets the history's font too, so that the comparison at the
    // end sees what the taps did and not what the line did.
    const QFont historyFont = historyList()->font();
    QTest::mouseClick(form<QPushButton>("pushButton_4"), Qt::LeftButton);
    QVERIFY(view()->isVisible());
    const QPoint high(view()->width() / 2, 10);
    // Ten pixels below the middle, so in the lower half whatever the height of the view.
    const QPoint low(view()->width() / 2, view()->height() / 2 + 10);
    for (int i = 0; i < taps.size(); ++i) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, taps.at(i) == '+' ? high : low);
        QCOMPARE(view()->font().pixelSize(), sizes.at(i));
    }
    QCOMPARE(historyList()->font(), historyFont);
    QCOMPARE(lineEdit()->font().pixelSize(), 40);
}

void tst_VNTerminal::builtinsRunNothing_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("time-out") << "vnt:timeout=2000";
    QTest::newRow("time-out, empty value") << "vnt:timeout=";
    QTest::newRow("time-out inside a longer line") << "echo vnt:timeout=5";
    // With both markers in a line it is still a built-in and starts no program; which of the two
    // counts is seen in timeouts().
    QTest::newRow("both markers") << "vnt:fsize=30 vnt:timeout=7";
    QTest::newRow("font size") << "vnt:fsize=24";
    QTest::newRow("font size, empty value") << "vnt:fsize=";
    QTest::newRow("font size inside a longer line") << "ls vnt:fsize=3";
}

// A built-in runs nothing, leaves the page, the view and the line alone, and
// becomes a history row.
void tst_VNTerminal::builtinsRunNothing()
{
    QFETCH(QString, line);

    QVERIFY(createTerminal());
    // A text no command would leave here, so that a page written or cleared by the built-in shows.
    view()->setPlainText("before");
    enterLine(line);
    QCOMPARE(view()->toPlainText(), QString("before"));
    QVERIFY(keyboard()->isVisible());
    QVERIFY(view()->isHidden());
    QCOMPARE(lineEdit()->text(), line);
    QCOMPARE(historyRows(), QStringList{ line });
    // The list of the test's child processes is empty: not even a short-lived program is left
    // over.
    QCOMPARE(childProcesses(), QList<qint64>());
}

// The exit and screenshot lines must match to the character, spaces included, and the markers are
// looked for in lower case.
void tst_VNTerminal::lookalikesRun_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("exit with a trailing space") << "vnt:exit ";
    QTest::newRow("exit in capitals") << "VNT:EXIT";
    QTest::newRow("screenshot with a leading space") << " vnt:ss";
    QTest::newRow("screenshot in capitals") << "VNT:SS";
    QTest::newRow("time-out in capitals") << "VNT:TIMEOUT=5";
    QTest::newRow("font size in capitals") << "VNT:FSIZE=24";
}

// Not the built-in: run as a command in direct mode (no such program).
void tst_VNTerminal::lookalikesRun()
{
    QFETCH(QString, line);

    QVERIFY(createTerminal());
    const int shots = screenshotFiles().size();
    enterLine(line);
    QVERIFY(keyboard()->isHidden());
    QVERIFY(view()->isVisible());
    // Direct mode splits the line at spaces, so the program's name in the message has lost the
    // space that kept the line from being a built-in.
    const QString reason = QString("cannot run %1: No such file or directory").arg(line.trimmed());
    QCOMPARE(paragraphs(view()), QStringList({ "", "stderr:", reason, "finished" }));
    QCOMPARE(lineEdit()->text(), line);
    // The size and the number of screenshots show that the line did not act as the built-in it
    // resembles; that the terminal is still there answers for "vnt:exit ".
    QCOMPARE(view()->font().pixelSize(), 40);
    QCOMPARE(screenshotFiles().size(), shots);
}

void tst_VNTerminal::timeouts_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // The empty entry before "stderr:" is the paragraph that the line feed of the last echo opens,
    // and the one after it is the empty error channel. A command ended before it writes leaves a
    // single empty entry in front.
    const QStringList early = { "early", "", "stderr:", "", "finished" };
    const QStringList both = { "early", "late", "", "stderr:", "", "finished" };
    const QStringList nothing = { "", "stderr:", "", "finished" };
    QTest::newRow("no limit at start") << QStringList() << both;
    // Long enough for the shell's first line on a loaded machine; "late" comes two
    // seconds after the shell has started, which is after the time-out's start.
    QTest::newRow("1500 ms") << QStringList{ "vnt:timeout=1500" } << early;
    // A limit of 0 is a limit: the command is ended at once, before the shell has written its
    // first line. No limit is -1.
    QTest::newRow("empty value is 0") << QStringList{ "vnt:timeout=" } << nothing;
    QTest::newRow("not a number is 0") << QStringList{ "echo vnt:timeout=5" } << nothing;
    // The time-out is what acts here, and the text size, checked as 40 in the test, shows that the
    // 24 of the other marker was not used.
    QTest::newRow("both markers are the time-out") << QStringList{ "vnt:fsize=24 vnt:timeout=" } << nothing;
    QTest::newRow("-1 restores no limit") << QStringList{ "vnt:timeout=", "vnt:timeout=-1" } << both;
    QTest::newRow("beyond int is the longest") << QStringList{ "vnt:timeout=99999999999" } << both;
    // Forty digits overflow a 64-bit integer as well. Such a number must still count as very large
    // and not as unreadable, which would make it 0 and end the command at once.
    QTest::newRow("far beyond any integer") << QStringList{ "vnt:timeout=+" + QString(40, '9') } << both;
    QTest::newRow("below int is no limit") << QStringList{ "vnt:timeout=-99999999999" } << both;
}

// A time-out shows what was gathered and "finished", and ends the child.
void tst_VNTerminal::timeouts()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    QVERIFY(createTerminal());
    // The built-ins leave the keyboard page up, so the next line can be entered without switching
    // pages. Each row thus sees the last of its lines in force.
    for (const QString &line : lines)
        enterLine(line);
    switchMode();
    // Two seconds lie between the two words, so a limit shorter than that shows the first without
    // the second.
    enterLine("echo early; sleep 2; echo late");
    QCOMPARE(paragraphs(view()), expected);
    QVERIFY(view()->isVisible());
    QCOMPARE(view()->font().pixelSize(), 40);
    QCOMPARE(childProcesses(), QList<qint64>());
}

void tst_VNTerminal::fsize_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("24") << "vnt:fsize=24" << 24;
    // The ceiling of 300 belongs to the taps; the built-in sets what it is given.
    QTest::newRow("500, no upper bound") << "vnt:fsize=500" << 500;
    // The test zooms to 50 first, so 40 means that an unusable value still sets a font, of the
    // starting size, and does not leave the view as it was.
    QTest::newRow("not a number") << "vnt:fsize=big" << 40;
    QTest::newRow("zero") << "vnt:fsize=0" << 40;
    QTest::newRow("negative") << "vnt:fsize=-5" << 40;
    // The number is read after the first 10 characters, the length of "vnt:fsize=", wherever the
    // marker stands. From "echo vnt:fsize=24" that leaves "size=24", which is no number, so the
    // size is 40.
    QTest::newRow("inside a longer line cuts 10 characters") << "echo vnt:fsize=24" << 40;
    QTest::newRow("beyond int is the largest") << "vnt:fsize=99999999999" << std::numeric_limits<int>::max();
    QTest::newRow("below int is ignored") << "vnt:fsize=-99999999999" << 40;
}

// Checks that the line sets the size of the output and the history together, but not that of the
// command line, which stays at 40 whatever the value.
void tst_VNTerminal::fsize()
{
    QFETCH(QString, line);
    QFETCH(int, expected);

    QVERIFY(createTerminal());
    // A zoom first: the new font replaces it.
    QTest::mouseClick(form<QPushButton>("pushButton_4"), Qt::LeftButton);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(view()->width() / 2, 10));
    // Makes sure that there is a zoom to replace; without it, the rows that expect 40 would pass
    // if the built-in did nothing.
    QCOMPARE(view()->font().pixelSize(), 50);
    tapKeys("keyboard");

    enterLine(line);
    QCOMPARE(view()->font().pixelSize(), expected);
    QCOMPARE(historyList()->font().pixelSize(), expected);
    // The output in its fixed pitch, the history as typed.
    QCOMPARE(view()->font().family(), MyTextEdit::outputFont(40).family());
    QCOMPARE(historyList()->font().family(), lineEdit()->font().family());
    QCOMPARE(lineEdit()->font().pixelSize(), 40);
    QCOMPARE(key("`")->font().pixelSize(), key("1")->font().pixelSize());
}

// The file itself is checked on a real screen; here the screen cannot be grabbed.
void tst_VNTerminal::screenshot()
{
    QVERIFY(createTerminal());
    enterLine("echo a");
    tapKeys("keyboard");
    const QStringList pageBefore = paragraphs(view());
    enterLine("vnt:ss");
    // Unlike the other built-ins, this one empties the command line, and it adds no history row:
    // "echo a" remains the only one.
    QVERIFY(lineEdit()->text().isEmpty());
    QCOMPARE(historyRows(), QStringList{ "echo a" });
    QCOMPARE(paragraphs(view()), pageBefore);
    QVERIFY(keyboard()->isVisible());
    QVERIFY(view()->isHidden());
}

// The expected paragraphs also show who wrote the last line: a program ends its message with a
// line feed and so leaves an empty paragraph before "finished", while the terminal's own "cannot
// run" message leaves none.
void tst_VNTerminal::directMode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ls with runs of spaces")
            << "ls   -d  /  /tmp " << QStringList({ "/", "/tmp", "", "stderr:", "", "finished" });
    // printf repeats its format for each further argument, so the brackets show where the line was
    // split. There is no line feed, hence no empty paragraph before "stderr:".
    QTest::newRow("runs of spaces are one separator")
            << "  printf   [%s]   -l  /  " << QStringList({ "[-l][/]", "stderr:", "", "finished" });
    // The quotes stay in the words and do not join them: "b and c" arrive as two arguments.
    // Variable, semicolon, pipe and star reach printf as they were typed; the \n is read by printf
    // itself, in its format.
    QTest::newRow("nothing is interpreted")
            << "printf [%s]\\n \"b c\" $HOME ;|* 'q' a\\b"
            << QStringList({ "[\"b]", "[c\"]", "[$HOME]", "[;|*]", "['q']", "[a\\b]", "", "stderr:", "", "finished" });
    QTest::newRow("standard error")
            << "/bin/ls /no/such/dir" << QStringList({ "", "stderr:", "/bin/ls: cannot access '/no/such/dir': No such file or directory", "", "finished" });
    QTest::newRow("no such program says so")
            << "nosuchcmd -x" << QStringList({ "", "stderr:", "cannot run nosuchcmd: No such file or directory", "finished" });
    QTest::newRow("no such file")
            << "/no/such/program" << QStringList({ "", "stderr:", "cannot run /no/such/program: No such file or directory", "finished" });
    // The file exists but may not be executed, so the reason differs from that of a missing one.
    QTest::newRow("not executable")
            << "/etc/passwd" << QStringList({ "", "stderr:", "cannot run /etc/passwd: Permission denied", "finished" });
    QTest::newRow("a directory") << "/tmp" << QStringList({ "", "stderr:", "cannot run /tmp: Permission denied", "finished" });
    QTest::newRow("prints nothing and succeeds") << "true" << QStringList({ "", "stderr:", "", "finished" });
}

void tst_VNTerminal::directMode()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    QVERIFY(createTerminal());
    enterLine(line);
    QCOMPARE(paragraphs(view()), expected);
    QVERIFY(keyboard()->isHidden());
    QVERIFY(historyList()->isHidden());
    QVERIFY(view()->isVisible());
    // The line stays after the run, so that it can be changed or entered again; the key for Enter
    // does not clear it.
    QCOMPARE(lineEdit()->text(), line);
    QCOMPARE(historyRows(), QStringList{ line });
}

void tst_VNTerminal::directModeNothingToRun_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("history");

    QTest::newRow("empty line") << "" << QStringList();
    // Spaces alone hold no program to start, yet the line is not empty and is recorded: once,
    // although the test enters it twice.
    QTest::newRow("only spaces") << "   " << QStringList{ "   " };
}

void tst_VNTerminal::directModeNothingToRun()
{
    QFETCH(QString, line);
    QFETCH(QStringList, history);

    QVERIFY(createTerminal());
    view()->setPlainText("before");
    enterLine(line);
    // The second time shows that the first left the keyboard page up and that no duplicate row is
    // made.
    enterLine(line);
    QCOMPARE(view()->toPlainText(), QString("before"));
    QVERIFY(keyboard()->isVisible());
    QCOMPARE(historyRows(), history);
}

void tst_VNTerminal::fileMode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("pipe") << "printf 'a\\nb\\nc\\n' | wc -l" << QStringList({ "3", "", "stderr:", "", "finished" });
    // Each channel is gathered by itself, so the order between the two is lost: "more", written
    // last, stands before the "err" written ahead of it.
    QTest::newRow("both channels") << "echo out; echo err >&2; echo more"
                                   << QStringList({ "out", "more", "", "stderr:", "err", "", "finished" });
    // The text ends at the zero byte in either channel. The line feed after it is lost too, so
    // there is no empty paragraph after "x".
    QTest::newRow("zero byte cuts") << "printf 'x\\000y\\n'; printf 'e\\000f' >&2"
                                    << QStringList({ "x", "stderr:", "e", "finished" });
    // The first two octal bytes would be one character in UTF-8, but \377 is never valid there, so
    // the whole channel is read as Latin-1 and shows two.
    QTest::newRow("not UTF-8 throughout: Latin-1") << "printf 'caf\\303\\251 \\377'"
                                                << QStringList({ QString::fromLatin1("caf\xc3\xa9 \xff"), "stderr:", "", "finished" });
    // Loaded as rich text, the tags would vanish and the entity would become a plain ampersand.
    QTest::newRow("markup stays as typed") << "echo '<b>x</b> &amp;'"
                                           << QStringList({ "<b>x</b> &amp;", "", "stderr:", "", "finished" });
    // CR LF ends the line "a". The later carriage return goes back to the start of "bb", and "c"
    // replaces its first letter: "cb".
    QTest::newRow("a carriage return overwrites its line") << "printf 'a\\r\\nbb\\rc'"
                                                           << QStringList({ "a", "cb", "stderr:", "", "finished" });
    // The field is three wide, so " 10%", " 50%" and "100%" cover each other completely and
    // nothing of an earlier state is left; the final echo adds the line end.
    QTest::newRow("progress shows its last state")
            << "for i in 10 50 100; do printf '\\r%3d%%' $i; sleep 0.1; done; echo" << QStringList({ "100%", "", "stderr:", "", "finished" });
    QTest::newRow("colours") << "printf '\\033[01;34mbin\\033[0m \\033]0;title\\007x\\n'"
                             << QStringList({ "bin x", "", "stderr:", "", "finished" });
    // The pause makes the two bytes of the last character arrive in separate reads; they must be
    // decoded after they are joined.
    QTest::newRow("a character split across two reads")
            << "printf 'caf\\303'; sleep 0.3; printf '\\251\\n'" << QStringList({ QString::fromUtf8("caf\xc3\xa9"), "", "stderr:", "", "finished" });
    // Latin-1 in the error channel must not change how the output channel, valid UTF-8, is read.
    QTest::newRow("each channel decoded by itself")
            << "printf 'caf\\303\\251'; printf 'caf\\351' >&2"
            << QStringList({ QString::fromUtf8("caf\xc3\xa9"), "stderr:", QString::fromLatin1("caf\xe9"), "finished" });
    // In quotes the shell keeps the two spaces of the value; without them it splits the value, and
    // echo puts one space between the words.
    QTest::newRow("quotes and variables") << "x='a  b'; echo \"$x\" $x"
                                          << QStringList({ "a  b a b", "", "stderr:", "", "finished" });
    QTest::newRow("non-ASCII line") << QString::fromUtf8("echo \xc3\xa9t\xc3\xa9")
                                    << QStringList({ QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "", "stderr:", "", "finished" });
    // In file mode an empty line is run, as an empty script, and opens the output page; in direct
    // mode it does nothing. Neither adds a history row.
    QTest::newRow("empty line") << "" << QStringList({ "", "stderr:", "", "finished" });
}

void tst_VNTerminal::fileMode()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    QVERIFY(createTerminal());
    switchMode();
    enterLine(line);
    QCOMPARE(paragraphs(view()), expected);
    QVERIFY(keyboard()->isHidden());
    QVERIFY(view()->isVisible());
    QCOMPARE(historyRows(), line.isEmpty() ? QStringList() : QStringList{ line });

    // The file is still there after the run and holds the bytes of the line in UTF-8 and nothing
    // else, no interpreter line and no line feed at the end.
    QFile commandFile(QCoreApplication::applicationDirPath() + "/temp.sh");
    QVERIFY(commandFile.open(QIODevice::ReadOnly));
    QCOMPARE(commandFile.readAll(), line.toUtf8());
}

// The shell of the first line changes its own directory and takes that with it when it ends. The
// second line starts in the directory of the test process again.
void tst_VNTerminal::noDirectoryCarryOver()
{
    QVERIFY(createTerminal());
    switchMode();
    enterLine("cd /; pwd");
    QCOMPARE(paragraphs(view()).first(), QString("/"));
    tapKeys("keyboard");
    enterLine("pwd");
    QCOMPARE(paragraphs(view()).first(), QDir::currentPath());
}

void tst_VNTerminal::outputCap_data()
{
    QTest::addColumn<bool>("fileMode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("paragraphCount");
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<QString>("lastOutputLine");
    QTest::addColumn<bool>("cut");

    const int lines = CappedChannel::maxLines;
    // The paragraphs up to the last kept line break, the part line after it, and
    // the line that says the output was cut.
    QTest::newRow("more lines than kept") << true << QStringList{ "seq 1 150000" }
                                          << lines + 1 + 1 + 3 << 1 << QString::number(lines) << true;
    // Without any line feed the byte limit cuts it. Five paragraphs are left: the line, the
    // notice, "stderr:", an empty one and "finished".
    QTest::newRow("one line longer than kept") << true << QStringList{ "head -c 3000000 /dev/zero | tr '\\000' x" }
                                               << 1 + 1 + 3 << CappedChannel::maxBytes
                                               << QString(CappedChannel::maxBytes, 'x') << true;
    // Long enough for more lines than are kept, however slowly the terminal reads.
    const QString floodTimeout = QString("vnt:timeout=%1").arg(4000 * ProgramRun::timeoutScale());
    QTest::newRow("a flood until the time-out") << false << QStringList{ floodTimeout, "yes" }
                                                << lines + 1 + 1 + 3 << 1 << QString("y") << true;
    // Nothing is dropped, so there is no notice and one paragraph fewer than in the rows that are
    // cut: the lines, the empty one after the last line feed, and the three of the error part.
    QTest::newRow("exactly as many lines as kept") << true << QStringList{ "seq 1 100000" }
                                                   << lines + 1 + 3 << 1 << QString::number(lines) << false;
    // As a terminal counts them: a CR LF ends one line.
    QTest::newRow("as many CR LF lines as kept") << true << QStringList{ "seq 1 100000 | sed 's/$/\r/'" }
                                                 << lines + 1 + 3 << 1 << QString::number(lines) << false;
}

// A flood keeps only the head of its output, and the child is never blocked by it.
void tst_VNTerminal::outputCap()
{
    QFETCH(bool, fileMode);
    QFETCH(QStringList, lines);
    QFETCH(int, paragraphCount);
    QFETCH(int, firstLength);
    QFETCH(QString, lastOutputLine);
    QFETCH(bool, cut);

    QVERIFY(createTerminal());
    if (fileMode)
        switchMode();
    for (const QString &line : lines)
        enterLine(line);
    const QStringList shown = paragraphs(view());
    QCOMPARE(shown.size(), paragraphCount);
    QCOMPARE(shown.first().size(), firstLength);
    // Counting from the end works for each row: "finished", the empty error channel, "stderr:",
    // and before them the notice, if the output was cut.
    QCOMPARE(shown.at(shown.size() - 3), QString("stderr:"));
    QCOMPARE(shown.last(), QString("finished"));
    QCOMPARE(shown.at(shown.size() - 4) == QLatin1String(CappedChannel::cutNotice), cut);
    // What is left without the three closing paragraphs and the notice. The last whole line is the
    // one before the end, since an empty or part line follows it: of 100004 paragraphs 100001 are
    // output, and index 99999 holds "100000". A single long line is its own last, at index 0.
    const int outputLines = shown.size() - 3 - (cut ? 1 : 0);
    const int lastLine = outputLines > 1 ? outputLines - 2 : 0;
    QCOMPARE(shown.at(lastLine), lastOutputLine);
}

void tst_VNTerminal::stopControl_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("never ends") << "sleep 1000" << "";
    QTest::newRow("floods its output") << "yes" << "y";
}

// With no time-out a child that never ends can be stopped: a "stop" button where
// Enter is, beside the output, which pages and zooms, are the only widgets that
// take a tap while it runs. Its page says that it was stopped.
void tst_VNTerminal::stopControl()
{
    QFETCH(QString, line);
    QFETCH(QString, firstLine);

    QVERIFY(createTerminal());
    // Set directly and entered further down by the Enter key, because the timer has to be running
    // before the command starts.
    lineEdit()->setText(line);
    bool sawStop = false;
    QRect stopGeometry;
    QString stopText;
    QString stopStyle;
    int runningChildren = 0;
    int zoomed = 0;
    QTimer poll;
    poll.setInterval(50);
    // Runs inside the click on Enter, which handles events while the command runs. What it sees is
    // stored and checked later, because a failing QVERIFY here would leave this function alone and
    // not the test.
    connect(&poll, &QTimer::timeout, this, [&] {
        QPushButton *stop = m_terminal->findChild<QPushButton *>("stopButton");
        if (!stop || !stop->isVisible())
            return;
        // Stopped before the clicks, so that what follows is done once.
        poll.stop();
        sawStop = true;
        stopGeometry = stop->geometry();
        stopText = stop->text();
        stopStyle = stop->styleSheet();
        // The output zooms, and everything else stays deaf while the child runs.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(view()->width() / 2, 10));
        zoomed = view()->font().pixelSize();
        QTest::mouseClick(key("a"), Qt::LeftButton);
        QTest::mouseClick(form<QPushButton>("pushButton_3"), Qt::LeftButton);
        QTest::keyClick(lineEdit(), Qt::Key_X);
        // Counted before the tap on stop: one child, the command itself.
        runningChildren = childProcesses().size();
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    poll.start();
    // Comes back when the command has ended, here through the tap on stop in the timer's function.
    // If that button never showed, nothing would end the command, as no time-out is set.
    QTest::mouseClick(key("Enter"), Qt::LeftButton);

    QVERIFY(sawStop);
    QCOMPARE(stopText, QString("stop"));
    QCOMPARE(stopStyle, functionKeyStyle);
    QToolButton *enter = key("Enter");
    // The button is placed in the window and the key in the keyboard panel, so the key's corner is
    // mapped to the window before the two are compared.
    QCOMPARE(stopGeometry, QRect(enter->mapTo(m_terminal, QPoint(0, 0)), enter->size()));
    QCOMPARE(zoomed, 50);
    QCOMPARE(runningChildren, 1);
    // Neither the "a" key nor the typed X reached the line. The tap on the history button had no
    // effect either: the output is still the page shown, as checked below.
    QCOMPARE(lineEdit()->text(), line);
    QVERIFY(sawStop);
    QVERIFY(!m_terminal->findChild<QPushButton *>("stopButton"));
    QCOMPARE(childProcesses(), QList<qint64>());
    const QStringList shown = paragraphs(view());
    QCOMPARE(shown.first(), firstLine);
    QCOMPARE(shown.last(), QString("finished"));
    // The line stands where the error channel's text would be, directly between "stderr:" and
    // "finished". The seconds vary, so only the form is checked.
    QVERIFY2(QRegularExpression("^stopped after [0-9]+ s$").match(shown.at(shown.size() - 2)).hasMatch(),
             qPrintable(shown.at(shown.size() - 2)));
    QCOMPARE(shown.at(shown.size() - 3), QString("stderr:"));
    // An upper bound, not a count: how much a flood writes before the tap depends on the machine,
    // but it may not pass the cap.
    QVERIFY(shown.size() <= CappedChannel::maxLines + 1 + 1 + 4);
    QVERIFY(view()->isVisible());
    QVERIFY(keyboard()->isHidden());
    QCOMPARE(historyRows(), QStringList{ line });

    // The window takes taps again.
    tapKeys("keyboard a");
    QCOMPARE(lineEdit()->text(), line + "a");
}

void tst_VNTerminal::groupSignals_data()
{
    QTest::addColumn<bool>("fileMode");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    // An empty page with its usual end: "after" in the rows below must not appear, as the shell
    // that would print it is hit by its own signal.
    const QStringList nothing = { "", "stderr:", "", "finished" };
    QTest::newRow("direct: kill 0") << false << "kill 0" << nothing;
    QTest::newRow("direct: kill -INT 0") << false << "kill -INT 0" << nothing;
    QTest::newRow("file: kill 0") << true << "kill 0; echo after" << nothing;
    // The inner shell is in the same process group as the outer one, so its signal ends that too
    // before it reaches the second command.
    QTest::newRow("file: from a shell it started") << true << "sh -c 'kill 0'; echo after" << nothing;
    // The trap runs when the shell is about to exit, after the echo, so "bye" has been written and
    // must be shown although the shell then dies by a signal.
    QTest::newRow("file: a trap that ends its group") << true << "trap 'kill 0' EXIT; echo bye"
                                                      << QStringList({ "bye", "", "stderr:", "", "finished" });
    // The odd fraction gives the job a command line of its own, by which it can be told from other
    // sleeps in the process table.
    QTest::newRow("file: HUP with a job in the background") << true << "sleep 1000.21 & kill -HUP 0" << nothing;
}

// A command that signals "its" process group reaches only itself and what it
// started: the terminal carries on and shows the end of it as of any command.
void tst_VNTerminal::groupSignals()
{
    QFETCH(bool, fileMode);
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    QVERIFY(createTerminal());
    if (fileMode)
        switchMode();
    enterLine(line);
    QCOMPARE(paragraphs(view()), expected);
    QVERIFY(view()->isVisible());
    QCOMPARE(historyRows(), QStringList{ line });
    // A job the signal reached may still be on its way out on a busy machine.
    QTRY_COMPARE(ProcessTable::withCommandLine({ "sleep", "1000.21" }), QList<qint64>());

    tapKeys("keyboard");
    // A second command shows that the signal left the terminal able to start a program and gather
    // its output.
    enterLine("echo again");
    QCOMPARE(paragraphs(view()).first(), QString("again"));
}

// The last of the lines is the command, and those before it are settings. The stop row prints
// nothing, hence its empty first line; in the time-out row "started" is printed after both jobs
// were launched.
void tst_VNTerminal::stopEndsGroup_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("tapStop");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("stop") << QStringList{ "sleep 1000.31 & sleep 1000.32" } << true << "";
    QTest::newRow("time-out")
            << QStringList{ "vnt:timeout=3000", "sleep 1000.31 & sleep 1000.32 & echo started; wait" }
            << false << "started";
}

// A stop or a time-out ends the command's whole process group: the shell and the
// jobs it started, in the background or not.
void tst_VNTerminal::stopEndsGroup()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, tapStop);
    QFETCH(QString, firstLine);

    const QList<QByteArrayList> sleeps = { { "sleep", "1000.31" }, { "sleep", "1000.32" } };
    QVERIFY(createTerminal());
    switchMode();
    // Leaves out the last line, which must wait until the timer below is running.
    for (int i = 0; i < lines.size() - 1; ++i) {
        enterLine(lines.at(i));
        tapKeys("keyboard");
    }
    bool sawSleeps = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        QPushButton *stop = m_terminal->findChild<QPushButton *>("stopButton");
        if (!stop || !stop->isVisible())
            return;
        // Waits until both jobs are found: a stop before they have started would end the shell and
        // prove nothing about them.
        for (const QByteArrayList &sleep : sleeps) {
            if (ProcessTable::withCommandLine(sleep).isEmpty())
                return;
        }
        poll.stop();
        sawSleeps = true;
        if (tapStop)
            QTest::mouseClick(stop, Qt::LeftButton);
    });
    poll.start();
    enterLine(lines.last());

    QCOMPARE(paragraphs(view()).first(), firstLine);
    QCOMPARE(paragraphs(view()).last(), QString("finished"));
    // Not asked of the time-out row, where the limit may pass before the timer has seen both jobs.
    // There the first line, "started", already shows that the shell had launched them.
    if (tapStop)
        QVERIFY(sawSleeps);
    // Each ends as soon as the kill reaches it.
    for (const QByteArrayList &sleep : sleeps)
        QTRY_COMPARE(ProcessTable::withCommandLine(sleep), QList<qint64>());
}

// A job that a command leaves in the background outlives the command, so that a
// line can start something to go on while the terminal is used, but not the
// terminal.
void tst_VNTerminal::backgroundEndsWithTerminal()
{
    QVERIFY(createTerminal());
    switchMode();
    // The job's output goes to /dev/null, so that it does not hold the command's own channels open
    // after the shell has ended.
    enterLine("sleep 1000.41 > /dev/null 2>&1 &");
    QCOMPARE(paragraphs(view()), QStringList({ "", "stderr:", "", "finished" }));
    // The command is finished and its page is complete, yet the job runs: it is the end of the
    // terminal, not that of the command, that has to end it.
    QTRY_VERIFY(!ProcessTable::withCommandLine({ "sleep", "1000.41" }).isEmpty());
    tapKeys("keyboard");
    // Another command in between, so that the job belongs to an earlier command than the last one
    // when the terminal goes.
    enterLine("true");

    // cleanup() calls this once more after the test, when the terminal is already gone.
    destroyTerminal();
    QTRY_COMPARE(ProcessTable::withCommandLine({ "sleep", "1000.41" }), QList<qint64>());
}

void tst_VNTerminal::modeButton()
{
    QVERIFY(createTerminal());
    QPushButton *mode = form<QPushButton>("pushButton_2");
    // Fitted once for both of its labels.
    const int fitted = mode->font().pixelSize();
    lineEdit()->setText("echo kept");
    QTest::mouseClick(mode, Qt::LeftButton);
    QCOMPARE(mode->text(), QString("file mode"));
    QCOMPARE(mode->font().pixelSize(), fitted);
    QTest::mouseClick(mode, Qt::LeftButton);
    QCOMPARE(mode->text(), QString("direct mode"));
    QCOMPARE(lineEdit()->text(), QString("echo kept"));
    QVERIFY(keyboard()->isVisible());
    QCOMPARE(mode->font().pixelSize(), fitted);
    QCOMPARE(mode->styleSheet(), functionKeyStyle);

    // Direct mode again: the shell does not see the line.
    enterLine("echo a | wc -l");
    // echo received the pipe and the words after it as arguments. In file mode the first line
    // would be the count, 1.
    QCOMPARE(paragraphs(view()).first(), QString("a | wc -l"));
}

void tst_VNTerminal::pages()
{
    QVERIFY(createTerminal());
    // The repeated taps show that a button opens its page and does not toggle it, and the three
    // checks for each tap that no second page stays open beside it.
    const struct { const char *button; bool keyboardShown, historyShown, outputShown; } taps[] = {
        { "pushButton_3", false, true, false },
        { "pushButton_3", false, true, false },
        { "pushButton_4", false, false, true },
        { "pushButton_4", false, false, true },
        { "pushButton", true, false, false },
        { "pushButton", true, false, false },
        { "pushButton_4", false, false, true },
        { "pushButton_3", false, true, false },
    };
    for (const auto &tap : taps) {
        QTest::mouseClick(form<QPushButton>(tap.button), Qt::LeftButton);
        QCOMPARE(keyboard()->isVisible(), tap.keyboardShown);
        QCOMPARE(historyList()->isVisible(), tap.historyShown);
        QCOMPARE(view()->isVisible(), tap.outputShown);
    }
    // Before any command the history and the output are empty.
    QCOMPARE(historyList()->count(), 0);
    QVERIFY(view()->toPlainText().isEmpty());
}

void tst_VNTerminal::history_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");

    // The later "echo a" is dropped, and the earlier row does not move to the end.
    QTest::newRow("a duplicate keeps its first place")
            << QStringList{ "echo a", "echo b", "echo a" } << QStringList{ "echo a", "echo b" };
    // Rows are compared as they were typed, without trimming, though both lines run the same
    // command.
    QTest::newRow("trailing space is another row")
            << QStringList{ "echo a", "echo a " } << QStringList{ "echo a", "echo a " };
    QTest::newRow("case matters") << QStringList{ "echo a", "echo A" } << QStringList{ "echo a", "echo A" };
    QTest::newRow("empty line") << QStringList{ "" } << QStringList();
    QTest::newRow("a line of spaces, once") << QStringList{ "  ", "  " } << QStringList{ "  " };
    QTest::newRow("built-ins are recorded")
            << QStringList{ "vnt:timeout=-1", "vnt:fsize=40", "vnt:timeout=-1" }
            << QStringList{ "vnt:timeout=-1", "vnt:fsize=40" };
    // An exception among the built-ins: it leaves no trace in the history, as in screenshot().
    QTest::newRow("the screenshot is not") << QStringList{ "vnt:ss" } << QStringList();
}

void tst_VNTerminal::history()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);

    QVERIFY(createTerminal());
    // Kept so that the files made by the "vnt:ss" row can be told from older ones; just the new
    // ones are removed at the end.
    const QStringList shots = screenshotFiles();
    for (const QString &line : lines) {
        // A command opens the output page and hides the keyboard with its Enter key, so the page
        // is switched back before each line.
        tapKeys("keyboard");
        enterLine(line);
    }
    QCOMPARE(historyRows(), rows);
    for (const QString &name : screenshotFiles()) {
        if (!shots.contains(name))
            QFile::remove(QCoreApplication::applicationDirPath() + "/" + name);
    }
}

void tst_VNTerminal::historyRecall()
{
    QVERIFY(createTerminal());
    enterLine("echo first");
    tapKeys("keyboard");
    enterLine("echo second");
    tapKeys("keyboard a");
    // The line of the last command is still there, and a key adds to its end.
    QCOMPARE(lineEdit()->text(), QString("echo seconda"));

    QTest::mouseClick(form<QPushButton>("pushButton_3"), Qt::LeftButton);
    QVERIFY(historyList()->isVisible());
    // The rectangle is in the coordinates of the list's viewport, so the click goes to the
    // viewport and not to the list.
    const QRect firstRow = historyList()->visualItemRect(historyList()->item(0));
    QTest::mouseClick(historyList()->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
    QCOMPARE(lineEdit()->text(), QString("echo first"));
    // "echo first" has ten characters, so the cursor stands at the end, where typing goes on.
    QCOMPARE(lineEdit()->cursorPosition(), 10);
    // Choosing a row fills the line but neither runs it nor leaves the page; Enter on the keyboard
    // page does that below.
    QVERIFY(historyList()->isVisible());
    QCOMPARE(historyRows(), QStringList({ "echo first", "echo second" }));

    tapKeys("keyboard Enter");
    QCOMPARE(paragraphs(view()).first(), QString("first"));
    // The recalled command ran again without a second row and without changing the order.
    QCOMPARE(historyRows(), QStringList({ "echo first", "echo second" }));
}

QTEST_MAIN(tst_VNTerminal)
#include "tst_vnterminal.moc"
