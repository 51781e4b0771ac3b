// The output view in process: the tap zones of the view widget, and the page a
// command's two channels make in it.
#include "mytextedit.h"
#include "outputview.h"
#include "terminaltext.h"
#include "textguard.h"

#include <QtTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Walks the document block by block, so an empty paragraph counts as an entry of its own and text
// ending in a line feed gives one more, empty, string. Formats are left out: two documents with
// the same paragraphs compare equal here.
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
    // The reference for outputDocument(): append() puts its text into a new paragraph, and line
    // breaks inside a piece make further ones, so the joints between pieces are where a single
    // load could differ.
    QTextEdit view;
    view.append(TerminalText::shown(out));
    view.append("stderr:");
    view.append(TerminalText::shown(err));
    view.append("finished");
    return paragraphs(&view);
}

} // namespace

// The tap tests send mouse events to the viewport of a MyTextEdit shown as a window. The document
// tests give a plain QTextEdit to OutputView::show() and need no window, since they read its
// blocks and wrap mode.
class tst_OutputView : public QObject
{
    Q_OBJECT

private slots:
    void zones_data();
    void zones();
    void pressPlacesNoCursor();
    void doubleClickIsATap();
    void outputDocument_data();
    void outputDocument();
    void outputWrapping();
};

// The rows stand on both sides of the borders. The third is rounded down before it is doubled: at
// 602 wide it is 200, so the middle runs from 200 to 400 and 401 is right; 2 * 602 / 3 would give
// 401 and keep that pixel in the middle. In height the upper half includes 400, at 800 as at 801.
void tst_OutputView::zones_data()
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

void tst_OutputView::zones()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, press);
    QFETCH(QString, zone);

    MyTextEdit view(nullptr);
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The zones follow from the widget's size, so a window system that gave the window another one
    // would move the borders away from the rows' points.
    QCOMPARE(view.size(), size);

    const QStringList zones = { "lefttap()", "middlehightap()", "middlelowtap()", "righttap()" };
    QList<QSignalSpy *> spies;
    // SIGNAL() builds its string from a "2" and the signature; here the names are run-time
    // strings, so the prefix is put on by hand. Counting all four signals also catches a tap that
    // fires a neighbouring zone.
    for (const QString &name : zones)
        spies << new QSignalSpy(&view, QByteArray("2" + name.toLatin1()).constData());
    // Any button: the button is not looked at.
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, press);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, press);
    for (int i = 0; i < zones.size(); ++i)
        QCOMPARE(spies.at(i)->count(), zones.at(i) == zone ? 1 : 0);
    qDeleteAll(spies);
}

void tst_OutputView::pressPlacesNoCursor()
{
    MyTextEdit view(nullptr);
    view.resize(600, 800);
    view.setPlainText("one two three four five six seven eight nine ten");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    QTest::mouseMove(view.viewport(), QPoint(500, 10));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 10));
    // Position 0 is where setPlainText() leaves the cursor. The press at x 300 and the drag to x
    // 500 both run along the first line of text, where a plain QTextEdit would move the cursor and
    // select.
    QCOMPARE(view.textCursor().position(), 0);
    QVERIFY(!view.textCursor().hasSelection());
}

// A quick second tap comes as a double click: it acts on its zone as the first
// did, and selects no word.
void tst_OutputView::doubleClickIsATap()
{
    MyTextEdit view(nullptr);
    view.resize(600, 800);
    view.setPlainText("one two three four five six seven eight nine ten");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy right(&view, SIGNAL(righttap()));
    // The point is 450 pixels right of the first character: beyond 400, so in the right zone of a
    // view 600 wide, and 5 pixels down, so on the first line, where a double click could select a
    // word.
    const QPoint word(view.cursorRect(QTextCursor(view.document()->findBlockByNumber(0))).topLeft()
                      + QPoint(450, 5));
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, word);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, word);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, word);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, word);
    QCOMPARE(right.count(), 2);
    QVERIFY(!view.textCursor().hasSelection());
}

// The rows put line ends at the start and the end of a piece, where one piece meets the next.
void tst_OutputView::outputDocument_data()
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
    // The lengths are given because a byte array made from a bare literal ends at its first zero
    // byte.
    QTest::newRow("zero bytes") << QByteArray("ab\0cd", 5) << QByteArray("\0x", 2);
}

// One plain-text load gives the document that appending each piece would.
void tst_OutputView::outputDocument()
{
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QTextEdit view;
    view.setPlainText("old text\nof an earlier command");
    OutputView::show(&view, out, err);
    QCOMPARE(paragraphs(&view), appendedParagraphs(out, err));
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A long run without spaces is broken anywhere in either mode; output holding one
// is wrapped anywhere, since word wrapping would take minutes to lay it out.
void tst_OutputView::outputWrapping()
{
    QTextEdit view;
    // Exactly at the limit in both channels, which still wraps by words: the line feed before the
    // run and the space after it keep the neighbouring words out of its length. One character
    // more, in the error channel alone, changes the mode.
    const QByteArray longest(TextGuard::maxWordWrappedRun, 'x');
    OutputView::show(&view, "a few words\n" + longest + " more", longest);
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    OutputView::show(&view, "a few words", longest + 'x');
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(paragraphs(&view), QStringList({ "a few words", "stderr:", QString(longest + 'x'), "finished" }));
    // The mode is chosen anew for each page: after a long run, short output goes back to word
    // wrapping.
    OutputView::show(&view, "a few words", QByteArray());
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QTEST_MAIN(tst_OutputView)
#include "tst_outputview.moc"
