// The terminal's window in process: the form, the key grid, styles and fonts, the
// fitting of the key fonts, the editing keys, the output view's tap zones, paging
// and zoom, the built-in commands, direct and file mode, the output page, the stop
// control, modes, pages and history.
#include "vnterminal.h"
#include "button.h"
#include "commandrun.h"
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
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>

#include <unistd.h>

namespace {

const QString lowerKeys = QString("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ");
const QString upperKeys = QString("~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>? ");
const QString keyStyle = "color: black; background-color:'black'C2C2C2; border: 4px solid black; "
                         "border-radius: 20px; ";
const QString functionKeyStyle = "color: black; background-color:#B2B2B2; border: 4px solid black; "
                                 "border-radius: 20px; ";

// Where character key i stands in the grid.
QPoint cellOf(int i)
{
    if (i < 13)
        return QPoint(i, 0);
    if (i < 26)
        return QPoint(i - 13, 1);
    if (i < 37)
        return QPoint(i - 26 + 1, 2);
    return QPoint(i - 37 + 1, 3);
}

QStringList paragraphs(const QTextEdit *view)
{
    QStringList texts;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

// The document that appending the four pieces one by one gives.
QStringList appendedParagraphs(const QByteArray &out, const QByteArray &err)
{
    QTextEdit view;
    view.append(QString::fromLatin1(out.constData()));
    view.append("stderr:");
    view.append(QString::fromLatin1(err.constData()));
    view.append("finished");
    return paragraphs(&view);
}

// The processes this test process has started and not yet reaped.
QList<int> childProcesses()
{
    QList<int> children;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name in parentheses may itself hold spaces.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == int(getpid()))
            children << pid;
    }
    return children;
}

QStringList screenshotFiles()
{
    return QDir(QCoreApplication::applicationDirPath()).entryList({"screen*.png"}, QDir::Files);
}

} // namespace

class tst_VNTerminal : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void form();
    void slotTable();
    void styles();
    void fonts();
    void grid_data();
    void grid();
    void emptyCells();
    void button();
    void keyFitting_data();
    void keyFitting();
    void functionKeyFitting();
    void fittingEnds_data();
    void fittingEnds();

    void typing_data();
    void typing();
    void capsLock();
    void editing_data();
    void editing();

    void zones_data();
    void zones();
    void pressPlacesNoCursor();
    void doubleTapZoomsOnce();
    void paging();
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
    void outputDocument_data();
    void outputDocument();
    void outputWrapping();
    void outputCap_data();
    void outputCap();
    void standardInputClosed_data();
    void standardInputClosed();
    void stopControl_data();
    void stopControl();

    void modeButton();
    void pages();
    void history_data();
    void history();
    void historyRecall();

private:
    VNTerminal *createTerminal(bool fitKeys = true);
    QToolButton *keyAt(int row, int column) const;
    QToolButton *characterKey(int i) const { return keyAt(cellOf(i).y(), cellOf(i).x()); }
    QToolButton *functionKey(const QString &label) const;
    void tapKeys(const QString &keys);
    void enterLine(const QString &line);
    template<typename T> T *form(const char *name) const { return m_terminal->findChild<T *>(name); }
    QLineEdit *lineEdit() const { return form<QLineEdit>("lineEdit"); }
    MyTextEdit *view() const { return form<MyTextEdit>("textEdit"); }
    QListWidget *historyList() const { return form<QListWidget>("listWidget"); }
    QFrame *keyboard() const { return form<QFrame>("frame"); }
    QStringList historyRows() const;

    VNTerminal *m_terminal = nullptr;
};

void tst_VNTerminal::cleanup()
{
    delete m_terminal;
    m_terminal = nullptr;
    QCOMPARE(childProcesses(), QList<int>());
}

// The window as main() builds it, at the device's size.
VNTerminal *tst_VNTerminal::createTerminal(bool fitKeys)
{
    delete m_terminal;
    m_terminal = new VNTerminal;
    m_terminal->resize(600, 800);
    m_terminal->show();
    if (!QTest::qWaitForWindowExposed(m_terminal))
        return nullptr;
    if (fitKeys)
        m_terminal->adjustkeysize();
    return m_terminal;
}

QToolButton *tst_VNTerminal::keyAt(int row, int column) const
{
    QLayoutItem *item = form<QGridLayout>("gridLayout")->itemAtPosition(row, column);
    return item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
}

QToolButton *tst_VNTerminal::functionKey(const QString &label) const
{
    const QList<Button *> keys = keyboard()->findChildren<Button *>();
    for (Button *key : keys) {
        if (key->text() == label)
            return key;
    }
    return nullptr;
}

// Taps keys named by space-separated words: a function key's label, a number for
// character key i, "keyboard" for the page button above the pages.
void tst_VNTerminal::tapKeys(const QString &keys)
{
    const QStringList words = keys.split(' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        bool isIndex = false;
        const int index = word.toInt(&isIndex);
        QWidget *target = nullptr;
        if (isIndex)
            target = characterKey(index);
        else if (word == "keyboard")
            target = form<QPushButton>("pushButton");
        else
            target = functionKey(word);
        QVERIFY2(target, qPrintable(word));
        QTest::mouseClick(target, Qt::LeftButton);
    }
}

void tst_VNTerminal::enterLine(const QString &line)
{
    lineEdit()->setText(line);
    QTest::mouseClick(functionKey("Enter"), Qt::LeftButton);
}

QStringList tst_VNTerminal::historyRows() const
{
    QStringList rows;
    for (int row = 0; row < historyList()->count(); ++row)
        rows << historyList()->item(row)->text();
    return rows;
}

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
    QVBoxLayout *pages = form<QVBoxLayout>("verticalLayout");
    QCOMPARE(pages->itemAt(0)->widget(), static_cast<QWidget *>(view()));
    QCOMPARE(pages->itemAt(1)->widget(), static_cast<QWidget *>(historyList()));
    QCOMPARE(pages->itemAt(2)->widget(), static_cast<QWidget *>(keyboard()));
    QCOMPARE(keyboard()->frameShape(), QFrame::StyledPanel);
    QCOMPARE(keyboard()->frameShadow(), QFrame::Raised);

    // The start state: keyboard page, bars hidden, the command line empty and focused.
    QVERIFY(keyboard()->isVisible());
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
    QCOMPARE(Button::staticMetaObject.methodCount(), QToolButton::staticMetaObject.methodCount());
}

void tst_VNTerminal::styles()
{
    QVERIFY(createTerminal());
    QCOMPARE(lineEdit()->styleSheet(), QString("QLineEdit{color: black;background-color: white;}"));
    for (int i = 0; i < 48; ++i)
        QCOMPARE(characterKey(i)->styleSheet(), keyStyle);
    const QStringList labels = { "BS", "CA", "DL", "CAPS", "Enter", "Exit", "<", ">", "<<", ">>" };
    for (const QString &label : labels)
        QCOMPARE(functionKey(label)->styleSheet(), functionKeyStyle);
    for (const char *name : { "pushButton", "pushButton_2", "pushButton_3", "pushButton_4" })
        QCOMPARE(form<QPushButton>(name)->styleSheet(), functionKeyStyle);

    const QList<QWidget *> widgets = m_terminal->findChildren<QWidget *>();
    int styled = 0;
    for (QWidget *widget : widgets)
        styled += widget->styleSheet().isEmpty() ? 0 : 1;
    QCOMPARE(styled, 1 + 48 + 10 + 4);
    QVERIFY(m_terminal->styleSheet().isEmpty());
}

void tst_VNTerminal::fonts()
{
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

    // Fitting touches the keys only.
    m_terminal->adjustkeysize();
    QCOMPARE(lineEdit()->font().pixelSize(), 40);
    QCOMPARE(view()->font().pixelSize(), 40);
    for (const char *name : { "pushButton", "pushButton_2", "pushButton_3", "pushButton_4" })
        QCOMPARE(form<QPushButton>(name)->font().pixelSize(), 30);
}

void tst_VNTerminal::grid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columnSpan");

    for (int i = 0; i < 48; ++i) {
        const QPoint cell = cellOf(i);
        QTest::addRow("key %d", i) << QString(lowerKeys.at(i)) << cell.y() << cell.x() << 1;
    }
    QTest::newRow("top left is the grave accent") << "`" << 0 << 0 << 1;
    QTest::newRow("row 1 ends with the backslash") << "\\" << 1 << 12 << 1;
    QTest::newRow("space bar, one cell") << " " << 3 << 11 << 1;
    QTest::newRow("BS") << "BS" << 2 << 12 << 1;
    QTest::newRow("CA") << "CA" << 4 << 3 << 1;
    QTest::newRow("DL") << "DL" << 2 << 0 << 1;
    QTest::newRow("CAPS") << "CAPS" << 3 << 0 << 1;
    QTest::newRow("Enter") << "Enter" << 4 << 11 << 2;
    QTest::newRow("Exit") << "Exit" << 4 << 0 << 2;
    QTest::newRow("<") << "<" << 4 << 8 << 1;
    QTest::newRow(">") << ">" << 4 << 9 << 1;
    QTest::newRow("<<") << "<<" << 4 << 7 << 1;
    QTest::newRow(">>") << ">>" << 4 << 10 << 1;
}

void tst_VNTerminal::grid()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, columnSpan);

    QVERIFY(createTerminal());
    QGridLayout *grid = form<QGridLayout>("gridLayout");
    QToolButton *key = keyAt(row, column);
    QVERIFY(key);
    QCOMPARE(key->text(), text);
    int r, c, rowSpan, colSpan;
    grid->getItemPosition(grid->indexOf(key), &r, &c, &rowSpan, &colSpan);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rowSpan, 1);
    QCOMPARE(colSpan, columnSpan);
    QCOMPARE(grid->itemAtPosition(row, column)->alignment(), Qt::Alignment());
}

void tst_VNTerminal::emptyCells()
{
    QVERIFY(createTerminal());
    QGridLayout *grid = form<QGridLayout>("gridLayout");
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->columnCount(), 13);
    QCOMPARE(grid->count(), 58);
    for (const QPoint &cell : { QPoint(12, 3), QPoint(2, 4), QPoint(4, 4), QPoint(5, 4), QPoint(6, 4) })
        QVERIFY2(!grid->itemAtPosition(cell.y(), cell.x()), qPrintable(QString("row %1 column %2").arg(cell.y()).arg(cell.x())));
    QCOMPARE(grid->sizeConstraint(), QLayout::SetFixedSize);
    // The keys fill the panel all the same: they expand from their tiny hint.
    QVERIFY(characterKey(0)->width() > 20);
    QVERIFY(characterKey(0)->height() > 20);
}

void tst_VNTerminal::button()
{
    QString style = keyStyle;
    Button styled("W", style);
    QCOMPARE(styled.text(), QString("W"));
    QCOMPARE(styled.styleSheet(), keyStyle);
    QCOMPARE(styled.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(styled.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(styled.sizeHint(), QSize(10, 10));

    QString none;
    Button plain("a much longer label than ten pixels", none);
    QFont big;
    big.setPixelSize(200);
    plain.setFont(big);
    QVERIFY(plain.styleSheet().isEmpty());
    QCOMPARE(plain.sizeHint(), QSize(10, 10));
}

void tst_VNTerminal::keyFitting_data()
{
    QTest::addColumn<QSize>("keySize");
    QTest::addColumn<int>("expected");

    QTest::newRow("wider than tall, height 64") << QSize(80, 64) << 44;
    QTest::newRow("wider than tall, height 50") << QSize(60, 50) << 35;
    QTest::newRow("square takes the height rule") << QSize(64, 64) << 44;
    QTest::newRow("taller than wide") << QSize(37, 124) << -1;
    QTest::newRow("narrow and tall") << QSize(20, 124) << -1;
    QTest::newRow("zero width") << QSize(0, 50) << 10;
}

// Key 0 decides the rule and key 35 gives the font (and, for wide keys, the height).
void tst_VNTerminal::keyFitting()
{
    QFETCH(QSize, keySize);
    QFETCH(int, expected);

    QVERIFY(createTerminal(false));
    characterKey(0)->resize(keySize);
    characterKey(35)->resize(keySize);
    m_terminal->adjustkeysize();

    const int size = characterKey(0)->font().pixelSize();
    if (expected < 0) {
        // The smallest of 10, 15, 20 ... at which "M" is at least 0.7 of the width.
        QCOMPARE(size % 5, 0);
        QFont font;
        font.setPixelSize(size);
        QVERIFY(QFontMetrics(font).horizontalAdvance("M") >= 0.7 * keySize.width());
        if (size > 10) {
            font.setPixelSize(size - 5);
            QVERIFY(QFontMetrics(font).horizontalAdvance("M") < 0.7 * keySize.width());
        }
    } else {
        QCOMPARE(size, expected);
    }
    for (int i = 0; i < 48; ++i)
        QCOMPARE(characterKey(i)->font().pixelSize(), size);
    QCOMPARE(m_terminal->focusWidget(), static_cast<QWidget *>(lineEdit()));
}

// On the device's screen each function key ends with the first of 10, 15, 20 ...
// at which its label is at least 0.7 of its width, spans included.
void tst_VNTerminal::functionKeyFitting()
{
    QVERIFY(createTerminal());
    QVERIFY(characterKey(0)->height() > characterKey(0)->width());
    const QStringList labels = { "BS", "CA", "DL", "CAPS", "Enter", "Exit", "<", ">", "<<", ">>" };
    for (const QString &label : labels) {
        QToolButton *key = functionKey(label);
        const int size = key->font().pixelSize();
        QCOMPARE(size % 5, 0);
        QFont font;
        font.setPixelSize(size);
        QVERIFY2(QFontMetrics(font).horizontalAdvance(label) >= 0.7 * key->width(), qPrintable(label));
        if (size > 10) {
            font.setPixelSize(size - 5);
            QVERIFY2(QFontMetrics(font).horizontalAdvance(label) < 0.7 * key->width(), qPrintable(label));
        }
    }
    QVERIFY(functionKey("Exit")->width() > 2 * characterKey(0)->width());
    QVERIFY(functionKey("Enter")->width() > 2 * characterKey(0)->width());
}

void tst_VNTerminal::fittingEnds_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");

    QTest::newRow("empty label") << QString() << 100;
    // Far past the largest size the toolkit draws: the label stops growing.
    QTest::newRow("wider than any font") << "M" << 16000000;
    QTest::newRow("zero width") << "BS" << 0;
}

// A key whose label can never fill 0.7 of its width must not hang the fitting.
void tst_VNTerminal::fittingEnds()
{
    QFETCH(QString, label);
    QFETCH(int, width);

    QVERIFY(createTerminal());
    QString style = functionKeyStyle;
    Button key(label, style);
    QFont font;
    font.setPixelSize(10);
    key.setFont(font);
    key.resize(width, 50);
    QCOMPARE(key.width(), width);
    QVERIFY(QMetaObject::invokeMethod(m_terminal, "adjustfunctionkeysize",
                                      Q_ARG(QToolButton *, &key)));
    QVERIFY(QFontMetrics(key.font()).horizontalAdvance(label) < 0.7 * width || width == 0);
    if (width == 0)
        QCOMPARE(key.font().pixelSize(), 10);
    else
        QVERIFY(key.font().pixelSize() > 10);
}

void tst_VNTerminal::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("q 1 backslash space") << "13 1 25 47" << "q1\\ ";
    QTest::newRow("every unshifted key")
            << "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
               "31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47" << lowerKeys;
    QTest::newRow("every shifted key")
            << "CAPS 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 "
               "30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47" << upperKeys;
    QTest::newRow("ampersand, !, bar, double quote, space") << "CAPS 7 1 25 36 47" << "&!|\" ";
    QTest::newRow("typing leaves CAPS on") << "CAPS 13 14 15" << "QWE";
    QTest::newRow("a second CAPS restores") << "CAPS 7 CAPS 7" << "&7";
}

void tst_VNTerminal::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    QVERIFY(createTerminal());
    tapKeys(keys);
    QCOMPARE(lineEdit()->text(), expected);
    QCOMPARE(lineEdit()->cursorPosition(), expected.length());
    QCOMPARE(m_terminal->focusWidget(), static_cast<QWidget *>(lineEdit()));
}

void tst_VNTerminal::capsLock()
{
    QVERIFY(createTerminal());
    const int sizeBefore = characterKey(0)->font().pixelSize();
    tapKeys("CAPS");
    for (int i = 0; i < 48; ++i) {
        const QString shown = i == 7 ? QString("&&") : QString(upperKeys.at(i));
        QCOMPARE(characterKey(i)->text(), shown);
    }
    QCOMPARE(functionKey("CAPS")->text(), QString("CAPS"));
    QVERIFY(lineEdit()->text().isEmpty());
    QCOMPARE(characterKey(0)->font().pixelSize(), sizeBefore);

    tapKeys("CAPS");
    for (int i = 0; i < 48; ++i)
        QCOMPARE(characterKey(i)->text(), QString(lowerKeys.at(i)));
    QVERIFY(lineEdit()->text().isEmpty());
}

void tst_VNTerminal::editing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");
    QTest::addColumn<QString>("focus");

    // Key 23 types "p"; the selection, where there is one, starts at the cursor.
    QTest::newRow("DL after a") << "abc" << 1 << 0 << "DL" << "ac" << 1 << "lineEdit";
    QTest::newRow("BS after a") << "abc" << 1 << 0 << "BS" << "bc" << 0 << "lineEdit";
    QTest::newRow("<< then a key inserts at the start") << "abc" << 2 << 0 << "<< 22" << "pabc" << 1 << "lineEdit";
    QTest::newRow(">> then a key appends") << "abc" << 0 << 0 << ">> 22" << "abcp" << 4 << "lineEdit";
    QTest::newRow("< one left") << "abc" << 2 << 0 << "<" << "abc" << 1 << "lineEdit";
    QTest::newRow("> one right") << "abc" << 1 << 0 << ">" << "abc" << 2 << "lineEdit";
    QTest::newRow("start edge") << "abc" << 0 << 0 << "BS < <<" << "abc" << 0 << "lineEdit";
    QTest::newRow("end edge") << "abc" << 3 << 0 << "DL > >>" << "abc" << 3 << "lineEdit";
    QTest::newRow("CA on an empty line") << "" << 0 << 0 << "keyboard CA" << "" << 0 << "lineEdit";
    QTest::newRow("CA") << "abc" << 1 << 0 << "CA" << "" << 0 << "lineEdit";
    QTest::newRow("selection typed over") << "abcdef" << 1 << 3 << "22" << "apef" << 2 << "lineEdit";
    QTest::newRow("selection removed by BS") << "abcdef" << 1 << 3 << "BS" << "aef" << 1 << "lineEdit";
    QTest::newRow("selection removed by DL") << "abcdef" << 1 << 3 << "DL" << "aef" << 1 << "lineEdit";
    QTest::newRow("arrow clears the selection") << "abcdef" << 1 << 3 << "> 22" << "abcdepf" << 6 << "lineEdit";
    QTest::newRow("BS leaves the focus on the button") << "abc" << 3 << 0 << "keyboard BS" << "ab" << 2 << "pushButton";
    QTest::newRow("DL leaves the focus on the button") << "abc" << 0 << 0 << "keyboard DL" << "bc" << 0 << "pushButton";
    QTest::newRow("CAPS leaves the focus on the button") << "abc" << 0 << 0 << "keyboard CAPS" << "abc" << 0 << "pushButton";
    QTest::newRow("a key brings the focus back") << "abc" << 3 << 0 << "keyboard 22" << "abcp" << 4 << "lineEdit";
    QTest::newRow("an arrow brings the focus back") << "abc" << 3 << 0 << "keyboard <" << "abc" << 2 << "lineEdit";
    QTest::newRow("CA brings the focus back") << "abc" << 3 << 0 << "keyboard CA" << "" << 0 << "lineEdit";
}

void tst_VNTerminal::editing()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);
    QFETCH(QString, focus);

    QVERIFY(createTerminal());
    lineEdit()->setText(text);
    if (selectionLength > 0)
        lineEdit()->setSelection(cursor, selectionLength);
    else
        lineEdit()->setCursorPosition(cursor);
    tapKeys(keys);
    QCOMPARE(lineEdit()->text(), expected);
    QCOMPARE(lineEdit()->cursorPosition(), expectedCursor);
    QCOMPARE(m_terminal->focusWidget()->objectName(), focus);
    QVERIFY(keyboard()->isVisible());
}

void tst_VNTerminal::zones_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QString>("zone");

    const QSize device(600, 800);
    QTest::newRow("x 199 top") << device << QPoint(199, 0) << "lefttap()";
    QTest::newRow("x 199 bottom") << device << QPoint(199, 790) << "lefttap()";
    QTest::newRow("x 200 y 400") << device << QPoint(200, 400) << "middlehightap()";
    QTest::newRow("x 400 y 401") << device << QPoint(400, 401) << "middlelowtap()";
    QTest::newRow("x 400 y 0") << device << QPoint(400, 0) << "middlehightap()";
    QTest::newRow("x 401 top") << device << QPoint(401, 0) << "righttap()";
    QTest::newRow("x 401 bottom") << device << QPoint(401, 790) << "righttap()";
    QTest::newRow("801 high, y 400") << QSize(600, 801) << QPoint(300, 400) << "middlehightap()";
    QTest::newRow("801 high, y 401") << QSize(600, 801) << QPoint(300, 401) << "middlelowtap()";
    QTest::newRow("602 wide, x 200 is middle") << QSize(602, 800) << QPoint(200, 10) << "middlehightap()";
    QTest::newRow("602 wide, x 401 is right") << QSize(602, 800) << QPoint(401, 10) << "righttap()";
}

void tst_VNTerminal::zones()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, press);
    QFETCH(QString, zone);

    MyTextEdit view(nullptr);
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.size(), size);

    const QStringList zones = { "lefttap()", "middlehightap()", "middlelowtap()", "righttap()" };
    QList<QSignalSpy *> spies;
    for (const QString &name : zones)
        spies << new QSignalSpy(&view, QByteArray("2" + name.toLatin1()).constData());
    // Any button: the button is not looked at.
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, press);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, press);
    for (int i = 0; i < zones.size(); ++i)
        QCOMPARE(spies.at(i)->count(), zones.at(i) == zone ? 1 : 0);
    qDeleteAll(spies);
}

void tst_VNTerminal::pressPlacesNoCursor()
{
    MyTextEdit view(nullptr);
    view.resize(600, 800);
    view.setPlainText("one two three four five six seven eight nine ten");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    QTest::mouseMove(view.viewport(), QPoint(500, 10));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 10));
    QCOMPARE(view.textCursor().position(), 0);
    QVERIFY(!view.textCursor().hasSelection());
}

void tst_VNTerminal::doubleTapZoomsOnce()
{
    QVERIFY(createTerminal());
    QTest::mouseClick(form<QPushButton>("pushButton_4"), Qt::LeftButton);
    QVERIFY(view()->isVisible());
    // What the toolkit reports for a quick double tap: the second press comes as a
    // double click.
    const QPoint high(view()->width() / 2, 20);
    QTest::mousePress(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, high);
    QCOMPARE(view()->font().pixelSize(), 50);
}

void tst_VNTerminal::paging()
{
    QVERIFY(createTerminal());
    enterLine("seq 1 300");
    QVERIFY(view()->isVisible());
    QScrollBar *bar = view()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 3 * bar->pageStep());
    const int pageStep = bar->pageStep();
    const int step = pageStep - 2 * bar->singleStep();
    QCOMPARE(bar->value(), 0);
    const QPoint left(10, 100);
    const QPoint right(view()->viewport()->width() - 10, 100);

    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    QCOMPARE(bar->value(), 0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), step);
    QCOMPARE(bar->pageStep(), pageStep);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), 2 * step);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    QCOMPARE(bar->value(), step);
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(view()->font().pixelSize(), 40);

    // Output shorter than the view never moves.
    tapKeys("keyboard");
    enterLine("echo short");
    QCOMPARE(bar->maximum(), 0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, right);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    QCOMPARE(bar->value(), 0);
}

void tst_VNTerminal::zoom_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("taps");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("in from 40") << "" << "+" << QList<int>{ 50 };
    QTest::newRow("out to the floor") << "" << "----" << QList<int>{ 30, 20, 10, 10 };
    QList<int> up;
    for (int size = 50; size <= 300; size += 10)
        up << size;
    up << 300 << 300;
    QTest::newRow("in to the ceiling") << "" << QString(28, '+') << up;
    QTest::newRow("in then out") << "" << "++-" << QList<int>{ 50, 60, 50 };
    QTest::newRow("out after fsize 5 grows") << "vnt:fsize=5" << "-" << QList<int>{ 10 };
    QTest::newRow("in after fsize 400 shrinks") << "vnt:fsize=400" << "+" << QList<int>{ 300 };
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
    const QFont historyFont = historyList()->font();
    QTest::mouseClick(form<QPushButton>("pushButton_4"), Qt::LeftButton);
    QVERIFY(view()->isVisible());
    const QPoint high(view()->width() / 2, 10);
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
    view()->setPlainText("before");
    enterLine(line);
    QCOMPARE(view()->toPlainText(), QString("before"));
    QVERIFY(keyboard()->isVisible());
    QVERIFY(view()->isHidden());
    QCOMPARE(lineEdit()->text(), line);
    QCOMPARE(historyRows(), QStringList{ line });
    QCOMPARE(childProcesses(), QList<int>());
}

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
    QCOMPARE(paragraphs(view()), QStringList({ "", "stderr:", "", "finished" }));
    QCOMPARE(lineEdit()->text(), line);
    QCOMPARE(view()->font().pixelSize(), 40);
    QCOMPARE(screenshotFiles().size(), shots);
}

void tst_VNTerminal::timeouts_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    const QStringList early = { "early", "", "stderr:", "", "finished" };
    const QStringList both = { "early", "late", "", "stderr:", "", "finished" };
    const QStringList nothing = { "", "stderr:", "", "finished" };
    QTest::newRow("no limit at start") << QStringList() << both;
    QTest::newRow("700 ms") << QStringList{ "vnt:timeout=700" } << early;
    QTest::newRow("empty value is 0") << QStringList{ "vnt:timeout=" } << nothing;
    QTest::newRow("not a number is 0") << QStringList{ "echo vnt:timeout=5" } << nothing;
    QTest::newRow("both markers are the time-out") << QStringList{ "vnt:fsize=24 vnt:timeout=" } << nothing;
    QTest::newRow("-1 restores no limit") << QStringList{ "vnt:timeout=", "vnt:timeout=-1" } << both;
}

// A time-out shows what was gathered and "finished", and ends the child.
void tst_VNTerminal::timeouts()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    QVERIFY(createTerminal());
    for (const QString &line : lines)
        enterLine(line);
    QTest::mouseClick(form<QPushButton>("pushButton_2"), Qt::LeftButton);
    enterLine("echo early; sleep 2; echo late");
    QCOMPARE(paragraphs(view()), expected);
    QVERIFY(view()->isVisible());
    QCOMPARE(view()->font().pixelSize(), 40);
    QCOMPARE(childProcesses(), QList<int>());
}

void tst_VNTerminal::fsize_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("24") << "vnt:fsize=24" << 24;
    QTest::newRow("500, no upper bound") << "vnt:fsize=500" << 500;
    QTest::newRow("not a number") << "vnt:fsize=big" << 40;
    QTest::newRow("zero") << "vnt:fsize=0" << 40;
    QTest::newRow("negative") << "vnt:fsize=-5" << 40;
    QTest::newRow("inside a longer line cuts 10 characters") << "echo vnt:fsize=24" << 40;
}

void tst_VNTerminal::fsize()
{
    QFETCH(QString, line);
    QFETCH(int, expected);

    QVERIFY(createTerminal());
    // A zoom first: the new font replaces it.
    QTest::mouseClick(form<QPushButton>("pushButton_4"), Qt::LeftButton);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(view()->width() / 2, 10));
    QCOMPARE(view()->font().pixelSize(), 50);
    tapKeys("keyboard");

    enterLine(line);
    QCOMPARE(view()->font().pixelSize(), expected);
    QCOMPARE(historyList()->font().pixelSize(), expected);
    QCOMPARE(view()->font().family(), lineEdit()->font().family());
    QCOMPARE(lineEdit()->font().pixelSize(), 40);
    QCOMPARE(characterKey(0)->font().pixelSize(), characterKey(1)->font().pixelSize());
}

// The file itself is checked on a real screen; here the screen cannot be grabbed.
void tst_VNTerminal::screenshot()
{
    QVERIFY(createTerminal());
    enterLine("echo a");
    tapKeys("keyboard");
    const QStringList pageBefore = paragraphs(view());
    enterLine("vnt:ss");
    QVERIFY(lineEdit()->text().isEmpty());
    QCOMPARE(historyRows(), QStringList{ "echo a" });
    QCOMPARE(paragraphs(view()), pageBefore);
    QVERIFY(keyboard()->isVisible());
    QVERIFY(view()->isHidden());
}

void tst_VNTerminal::directMode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ls with runs of spaces")
            << "ls   -d  /  /tmp " << QStringList({ "/", "/tmp", "", "stderr:", "", "finished" });
    QTest::newRow("runs of spaces are one separator")
            << "  printf   [%s]   -l  /  " << QStringList({ "[-l][/]", "stderr:", "", "finished" });
    QTest::newRow("nothing is interpreted")
            << "printf [%s]\\n \"b c\" $HOME ;|* 'q' a\\b"
            << QStringList({ "[\"b]", "[c\"]", "[$HOME]", "[;|*]", "['q']", "[a\\b]", "", "stderr:", "", "finished" });
    QTest::newRow("standard error")
            << "/bin/ls /no/such/dir" << QStringList({ "", "stderr:", "/bin/ls: cannot access '/no/such/dir': No such file or directory", "", "finished" });
    QTest::newRow("no such program shows only the markers")
            << "no-such-program-here -x" << QStringList({ "", "stderr:", "", "finished" });
    QTest::newRow("not executable") << "/etc/passwd" << QStringList({ "", "stderr:", "", "finished" });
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
    QCOMPARE(lineEdit()->text(), line);
    QCOMPARE(historyRows(), QStringList{ line });
}

void tst_VNTerminal::directModeNothingToRun_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("history");

    QTest::newRow("empty line") << "" << QStringList();
    QTest::newRow("only spaces") << "   " << QStringList{ "   " };
}

void tst_VNTerminal::directModeNothingToRun()
{
    QFETCH(QString, line);
    QFETCH(QStringList, history);

    QVERIFY(createTerminal());
    view()->setPlainText("before");
    enterLine(line);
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
    QTest::newRow("both channels") << "echo out; echo err >&2; echo more"
                                   << QStringList({ "out", "more", "", "stderr:", "err", "", "finished" });
    QTest::newRow("zero byte cuts") << "printf 'x\\000y\\n'; printf 'e\\000f' >&2"
                                    << QStringList({ "x", "stderr:", "e", "finished" });
    QTest::newRow("bytes above 127 are Latin-1") << "printf 'caf\\303\\251 \\377'"
                                                << QStringList({ QString::fromLatin1("caf\xc3\xa9 \xff"), "stderr:", "", "finished" });
    QTest::newRow("markup stays as typed") << "echo '<b>x</b> &amp;'"
                                           << QStringList({ "<b>x</b> &amp;", "", "stderr:", "", "finished" });
    QTest::newRow("carriage returns start paragraphs") << "printf 'a\\r\\nb\\rc'"
                                                       << QStringList({ "a", "b", "c", "stderr:", "", "finished" });
    QTest::newRow("quotes and variables") << "x='a  b'; echo \"$x\" $x"
                                          << QStringList({ "a  b a b", "", "stderr:", "", "finished" });
    QTest::newRow("non-ASCII line") << QString::fromUtf8("echo \xc3\xa9t\xc3\xa9")
                                    << QStringList({ QString::fromLatin1("\xc3\xa9t\xc3\xa9"), "", "stderr:", "", "finished" });
    QTest::newRow("empty line") << "" << QStringList({ "", "stderr:", "", "finished" });
}

void tst_VNTerminal::fileMode()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    QVERIFY(createTerminal());
    QTest::mouseClick(form<QPushButton>("pushButton_2"), Qt::LeftButton);
    enterLine(line);
    QCOMPARE(paragraphs(view()), expected);
    QVERIFY(keyboard()->isHidden());
    QVERIFY(view()->isVisible());
    QCOMPARE(historyRows(), line.isEmpty() ? QStringList() : QStringList{ line });

    QFile commandFile(QCoreApplication::applicationDirPath() + "/temp.sh");
    QVERIFY(commandFile.open(QIODevice::ReadOnly));
    QCOMPARE(commandFile.readAll(), line.toUtf8());
}

void tst_VNTerminal::noDirectoryCarryOver()
{
    QVERIFY(createTerminal());
    QTest::mouseClick(form<QPushButton>("pushButton_2"), Qt::LeftButton);
    enterLine("cd /; pwd");
    QCOMPARE(paragraphs(view()).first(), QString("/"));
    tapKeys("keyboard");
    enterLine("pwd");
    QCOMPARE(paragraphs(view()).first(), QDir::currentPath());
}

void tst_VNTerminal::outputDocument_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("one line each") << QByteArray("out") << QByteArray("err");
    QTest::newRow("line feeds") << QByteArray("a\nb\n") << QByteArray("c\n\nd\n");
    QTest::newRow("carriage returns") << QByteArray("a\r\nb\rc") << QByteArray("\r");
    QTest::newRow("carriage return at the end of a piece") << QByteArray("x\r") << QByteArray("\r\n");
    QTest::newRow("line feed at the start of a piece") << QByteArray("\ny") << QByteArray("\n\r");
    QTest::newRow("empty error") << QByteArray("x\n") << QByteArray();
    QTest::newRow("tabs and spaces") << QByteArray(" \ta  b\t") << QByteArray("  ");
    QTest::newRow("Latin-1") << QByteArray("\xe9\xff\x80") << QByteArray("\xa0");
    QTest::newRow("zero bytes") << QByteArray("ab\0cd", 5) << QByteArray("\0x", 2);
}

// One plain-text load gives the document that appending each piece would.
void tst_VNTerminal::outputDocument()
{
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QTextEdit view;
    view.setPlainText("old text\nof an earlier command");
    CommandRun::showOutput(&view, out, err);
    QCOMPARE(paragraphs(&view), appendedParagraphs(out, err));
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A long run without spaces is broken anywhere in either mode; output holding one
// is wrapped anywhere, since word wrapping would take minutes to lay it out.
void tst_VNTerminal::outputWrapping()
{
    QTextEdit view;
    const QByteArray longest(CommandRun::maxWordWrappedRun, 'x');
    CommandRun::showOutput(&view, "a few words\n" + longest + " more", longest);
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    CommandRun::showOutput(&view, "a few words", longest + 'x');
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(paragraphs(&view), QStringList({ "a few words", "stderr:", QString(longest + 'x'), "finished" }));
    CommandRun::showOutput(&view, "a few words", QByteArray());
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void tst_VNTerminal::outputCap_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("paragraphCount");
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<QString>("lastOutputLine");
    QTest::addColumn<bool>("cut");

    const int lines = CommandRun::maxChannelLines;
    // The paragraphs up to the last kept line break, the part line after it, and
    // the line that says the output was cut.
    QTest::newRow("more lines than kept") << QStringList{ "-mode", "seq 1 150000" }
                                          << lines + 1 + 1 + 3 << 1 << QString::number(lines) << true;
    QTest::newRow("one line longer than kept") << QStringList{ "-mode", "head -c 3000000 /dev/zero | tr '\\000' x" }
                                               << 1 + 1 + 3 << CommandRun::maxChannelBytes
                                               << QString(CommandRun::maxChannelBytes, 'x') << true;
    QTest::newRow("a flood until the time-out") << QStringList{ "vnt:timeout=1500", "yes" }
                                                << lines + 1 + 1 + 3 << 1 << QString("y") << true;
    QTest::newRow("exactly as many lines as kept") << QStringList{ "-mode", "seq 1 100000" }
                                                   << lines + 1 + 3 << 1 << QString::number(lines) << false;
}

// A flood keeps only the head of its output, and the child is never blocked by it.
void tst_VNTerminal::outputCap()
{
    QFETCH(QStringList, lines);
    QFETCH(int, paragraphCount);
    QFETCH(int, firstLength);
    QFETCH(QString, lastOutputLine);
    QFETCH(bool, cut);

    QVERIFY(createTerminal());
    for (const QString &line : lines) {
        if (line == "-mode")
            QTest::mouseClick(form<QPushButton>("pushButton_2"), Qt::LeftButton);
        else
            enterLine(line);
    }
    const QStringList shown = paragraphs(view());
    QCOMPARE(shown.size(), paragraphCount);
    QCOMPARE(shown.first().size(), firstLength);
    QCOMPARE(shown.at(shown.size() - 3), QString("stderr:"));
    QCOMPARE(shown.last(), QString("finished"));
    QCOMPARE(shown.at(shown.size() - 4) == QLatin1String(CommandRun::cutNotice), cut);
    const int outputLines = shown.size() - 3 - (cut ? 1 : 0);
    const int lastLine = outputLines > 1 ? outputLines - 2 : 0;
    QCOMPARE(shown.at(lastLine), lastOutputLine);
}

void tst_VNTerminal::standardInputClosed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cat") << "cat; echo done" << "done";
    QTest::newRow("shell read") << "read x; echo \"got:$x.\"" << "got:.";
}

// A command that reads its input finds its end at once. Were it left waiting, the
// time-out would end it before it printed anything (and keeps a failure from
// hanging the test).
void tst_VNTerminal::standardInputClosed()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);

    QVERIFY(createTerminal());
    enterLine("vnt:timeout=20000");
    QTest::mouseClick(form<QPushButton>("pushButton_2"), Qt::LeftButton);
    enterLine(line);
    QCOMPARE(paragraphs(view()).first(), expected);
    QCOMPARE(paragraphs(view()).last(), QString("finished"));
}

void tst_VNTerminal::stopControl_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("never ends") << "sleep 1000" << "";
    QTest::newRow("floods its output") << "yes" << "y";
}

// With no time-out a child that never ends can be stopped: a "stop" button over
// the keyboard is the one widget that takes a tap while it runs.
void tst_VNTerminal::stopControl()
{
    QFETCH(QString, line);
    QFETCH(QString, firstLine);

    QVERIFY(createTerminal());
    lineEdit()->setText(line);
    bool sawStop = false;
    QRect stopGeometry;
    QString stopText;
    int runningChildren = 0;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        QPushButton *stop = m_terminal->findChild<QPushButton *>("stopButton");
        if (!stop || !stop->isVisible())
            return;
        poll.stop();
        sawStop = true;
        stopGeometry = stop->geometry();
        stopText = stop->text();
        runningChildren = childProcesses().size();
        // Everything else stays deaf while the child runs.
        QTest::mouseClick(characterKey(26), Qt::LeftButton);
        QTest::mouseClick(form<QPushButton>("pushButton_3"), Qt::LeftButton);
        QTest::keyClick(lineEdit(), Qt::Key_X);
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(functionKey("Enter"), Qt::LeftButton);

    QVERIFY(sawStop);
    QCOMPARE(stopText, QString("stop"));
    QCOMPARE(stopGeometry, keyboard()->geometry());
    QCOMPARE(runningChildren, 1);
    QCOMPARE(lineEdit()->text(), line);
    QVERIFY(sawStop);
    QVERIFY(!m_terminal->findChild<QPushButton *>("stopButton"));
    QCOMPARE(childProcesses(), QList<int>());
    const QStringList shown = paragraphs(view());
    QCOMPARE(shown.first(), firstLine);
    QCOMPARE(shown.last(), QString("finished"));
    QVERIFY(shown.size() <= CommandRun::maxChannelLines + 1 + 1 + 3);
    QVERIFY(view()->isVisible());
    QVERIFY(keyboard()->isHidden());
    QCOMPARE(historyRows(), QStringList{ line });

    // The window takes taps again.
    tapKeys("keyboard 26");
    QCOMPARE(lineEdit()->text(), line + "a");
}

void tst_VNTerminal::modeButton()
{
    QVERIFY(createTerminal());
    QPushButton *mode = form<QPushButton>("pushButton_2");
    lineEdit()->setText("echo kept");
    QTest::mouseClick(mode, Qt::LeftButton);
    QCOMPARE(mode->text(), QString("file mode"));
    QTest::mouseClick(mode, Qt::LeftButton);
    QCOMPARE(mode->text(), QString("direct mode"));
    QCOMPARE(lineEdit()->text(), QString("echo kept"));
    QVERIFY(keyboard()->isVisible());
    QCOMPARE(mode->font().pixelSize(), 30);
    QCOMPARE(mode->styleSheet(), functionKeyStyle);

    // Direct mode again: the shell does not see the line.
    enterLine("echo a | wc -l");
    QCOMPARE(paragraphs(view()).first(), QString("a | wc -l"));
}

void tst_VNTerminal::pages()
{
    QVERIFY(createTerminal());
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

    QTest::newRow("a duplicate keeps its first place")
            << QStringList{ "echo a", "echo b", "echo a" } << QStringList{ "echo a", "echo b" };
    QTest::newRow("trailing space is another row")
            << QStringList{ "echo a", "echo a " } << QStringList{ "echo a", "echo a " };
    QTest::newRow("case matters") << QStringList{ "echo a", "echo A" } << QStringList{ "echo a", "echo A" };
    QTest::newRow("empty line") << QStringList{ "" } << QStringList();
    QTest::newRow("a line of spaces, once") << QStringList{ "  ", "  " } << QStringList{ "  " };
    QTest::newRow("built-ins are recorded")
            << QStringList{ "vnt:timeout=-1", "vnt:fsize=40", "vnt:timeout=-1" }
            << QStringList{ "vnt:timeout=-1", "vnt:fsize=40" };
    QTest::newRow("the screenshot is not") << QStringList{ "vnt:ss" } << QStringList();
}

void tst_VNTerminal::history()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);

    QVERIFY(createTerminal());
    const QStringList shots = screenshotFiles();
    for (const QString &line : lines) {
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
    tapKeys("keyboard 26");
    QCOMPARE(lineEdit()->text(), QString("echo seconda"));

    QTest::mouseClick(form<QPushButton>("pushButton_3"), Qt::LeftButton);
    QVERIFY(historyList()->isVisible());
    const QRect firstRow = historyList()->visualItemRect(historyList()->item(0));
    QTest::mouseClick(historyList()->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
    QCOMPARE(lineEdit()->text(), QString("echo first"));
    QCOMPARE(lineEdit()->cursorPosition(), 10);
    QVERIFY(historyList()->isVisible());
    QCOMPARE(historyRows(), QStringList({ "echo first", "echo second" }));

    tapKeys("keyboard Enter");
    QCOMPARE(paragraphs(view()).first(), QString("first"));
    QCOMPARE(historyRows(), QStringList({ "echo first", "echo second" }));
}

QTEST_MAIN(tst_VNTerminal)
#include "tst_vnterminal.moc"
