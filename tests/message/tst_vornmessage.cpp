// The viewer's window in process: where the text comes from, the tap zones, the
// button bar, the start font, zoom, paging and close.
#include "rowpaging.h"
#include "stringloader.h"
#include "viewertest.h"

#include <QtTest>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ViewerTest;

namespace {

const QString notesText = "first line\nsecond line\n";

} // namespace

// Qt Test runs the private slots in the order they are declared, and runs a slot once for each row
// of the slot with the same name plus _data. Each test builds its own Viewer or a bare MyTextEdit,
// so what the tests share is the temporary directory, the working directory and the QApplication.
class tst_VornMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void showArguments_data();
    void showArguments();
    void richText();
    void readfile_data();
    void readfile();
    void streamRichText();
    void unreadableFile_data();
    void unreadableFile();
    void longText_data();
    void longText();
    void longTextReplaced();
    void form();
    void tapZones_data();
    void tapZones();
    void pressIsNotPassedOn();
    void toggleBar();
    void startFont_data();
    void startFont();
    void zoom_data();
    void zoom();
    void paging();
    void pagingShortText();
    void doubleTapPagesTwice();

    // Last: once the application has been asked to quit, no nested event loop
    // runs in this process any more.
    void close();

private:
    // The directory goes away with the test object. The two files put there at the start are read
    // by later rows and must not be rewritten; file.txt is the scratch file that readfile()
    // overwrites for each of its rows.
    QTemporaryDir dir;
    // The working directory as it was before the tests, put back so that the process no longer
    // stands in the temporary directory when that is removed.
    QString previousDir;
};

// A check that fails here makes Qt Test skip all the test functions, which is right, since the
// rows with relative paths mean nothing without this directory and its files.
void tst_VornMessage::initTestCase()
{
    QVERIFY(dir.isValid());
    // Relative paths, as a script passes them, resolve against the working directory.
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(writeFile("notes.txt", notesText.toLatin1()));
    QVERIFY(writeFile("my-notes.txt", "dashes are fine here\n"));
}

void tst_VornMessage::cleanupTestCase()
{
    QDir::setCurrent(previousDir);
}

// The rows pin down two readings of the arguments. With -f first and a path after it, the file is
// shown and the rest is ignored. Otherwise words are joined, each followed by a space, up to the
// first one that contains a dash: "ok", "now-", "later" gives "ok ", with neither "now" nor
// "later".
void tst_VornMessage::showArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("shown");

    // This name must never be created in the directory. It serves as argument and as part of the
    // expected message, so the message has to repeat the path exactly as it was given.
    const QString absent = dir.filePath("absent.txt");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("words") << QStringList{"Battery", "low"} << "Battery low ";
    QTest::newRow("lone dash ends the words") << QStringList{"Sync", "done", "-", "restart"} << "Sync done ";
    QTest::newRow("dash inside the first word") << QStringList{"Wi-Fi", "off"} << "";
    QTest::newRow("dash at the end of a word") << QStringList{"ok", "now-", "later"} << "ok ";
    // Without a path, -f falls under the rule for words, and its dash ends the text before it
    // begins. That gives an empty view, not a message about a file.
    QTest::newRow("-f alone is a word") << QStringList{"-f"} << "";
    QTest::newRow("-f not first") << QStringList{"hello", "-f", "notes.txt"} << "hello ";
    QTest::newRow("-F is not -f") << QStringList{"-F", "notes.txt"} << "";
    QTest::newRow("missing file") << QStringList{"-f", absent} << "cannot open file: " + absent;
    QTest::newRow("missing relative file") << QStringList{"-f", "nothere.txt"} << "cannot open file: nothere.txt";
    QTest::newRow("empty path") << QStringList{"-f", ""} << "cannot open file: ";
    QTest::newRow("file") << QStringList{"-f", "notes.txt"} << notesText;
    QTest::newRow("arguments after the path ignored") << QStringList{"-f", "notes.txt", "extra", "words"} << notesText;
    QTest::newRow("path with a dash") << QStringList{"-f", "my-notes.txt"} << "dashes are fine here\n";
    QTest::newRow("absolute path") << QStringList{"-f", dir.filePath("notes.txt")} << notesText;
}

void tst_VornMessage::showArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, shown);

    Viewer viewer;
    // Many rows expect little or nothing to be shown. Text put in beforehand makes an empty result
    // prove that the view was cleared, not merely that it was never filled.
    viewer.view->setPlainText("left over");
    // The program name takes the first place, as in argv, so the arguments proper start at index
    // 1.
    viewer.window.showArguments(QStringList{"vornmessage"} + arguments);
    QCOMPARE(viewer.shown(), shown);
}

void tst_VornMessage::richText()
{
    Viewer viewer;
    viewer.window.showArguments({"vornmessage", "<b>Saved</b>"});
    QCOMPARE(viewer.view->toPlainText(), QString("Saved "));
    QTextCursor cursor(viewer.view->document());
    // A cursor's charFormat() is that of the character before it, so position 1 asks about the "S"
    // of "Saved".
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));

    // Plain text straight after rich text: the bold of the old text must not carry over into the
    // new one.
    viewer.window.puttext("Saved");
    cursor = QTextCursor(viewer.view->document());
    cursor.setPosition(1);
    QVERIFY(cursor.charFormat().fontWeight() != QFont::Bold);
}

void tst_VornMessage::readfile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain text") << notesText.toLatin1() << notesText;
    // Once the text is taken as HTML, a line feed is mere white space, so the two lines come out
    // as one with a space between them.
    QTest::newRow("markup first is rich text") << QByteArray("<b>bold</b>\nline") << "bold line";
}

void tst_VornMessage::readfile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    const QString path = dir.filePath("file.txt");
    QVERIFY(writeFile(path, bytes));
    Viewer viewer;
    viewer.window.readfile(path);
    // Markup turns into rich text once the whole file is read, which may take a
    // while on a slow or busy machine.
    QTRY_COMPARE(viewer.shown(), shown);
}

// A stream that turns out to be markup, once it has ended, shows as rich text.
void tst_VornMessage::streamRichText()
{
    int fds[2];
    QVERIFY(pipe(fds) == 0);
    Viewer viewer;
    // The path opens the pipe a second time through /proc, so the test can close its own read end
    // straight away. This relies on readfile() holding the pipe open when it returns; otherwise
    // the write below would have no reader and raise SIGPIPE.
    viewer.window.readfile(QString("/proc/self/fd/%1").arg(fds[0]));
    ::close(fds[0]);
    // Twelve bytes is the markup without the string's closing zero. They fit in the pipe's buffer,
    // so the write cannot block although nothing has read from the pipe yet.
    QCOMPARE(write(fds[1], "<b>Saved</b>", 12), ssize_t(12));
    ::close(fds[1]);
    // The stream ends only when the last write end is closed, just above. The wait lets the event
    // loop run until viewer.layout() is null, and only then is the text compared.
    QTRY_VERIFY(!viewer.layout());
    QCOMPARE(viewer.view->toPlainText(), QString("Saved"));
    QTextCursor cursor(viewer.view->document());
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
}

void tst_VornMessage::unreadableFile_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("directory") << true;
    QTest::newRow("no read permission") << false;
}

// Root reads every file whatever its mode, so the file is read with the file-system
// identity of an ordinary user; a directory cannot be read as a file by anyone.
void tst_VornMessage::unreadableFile()
{
    QFETCH(bool, directory);

    QTemporaryDir parent;
    // A QTemporaryDir is open to its owner alone. Search permission for the others lets the
    // ordinary user reach the entry inside, so that a refusal comes from the entry itself and not
    // from its parent.
    QVERIFY(QFile::setPermissions(parent.path(), QFile::permissions(parent.path())
                                  | QFile::ExeGroup | QFile::ExeOther));
    const QString path = parent.filePath("locked");
    if (directory) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QVERIFY(writeFile(path, "secret\n"));
        // No permission bits at all, so that even the owner is refused. That matters when the
        // tests do not run as root and the reading user is the one who made the file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }

    Viewer viewer;
    viewer.view->setPlainText("left over");
    // Root becomes user 65534 for file access; anyone else keeps their own identity, and the
    // switch changes nothing.
    const uid_t ordinaryUser = geteuid() == 0 ? 65534 : geteuid();
    // On Linux this changes the identity used for file access only, and moving it away from root
    // also drops root's right to pass over file modes. The effective user stays root, which is
    // what allows the way back.
    setfsuid(ordinaryUser);
    QFile probe(path);
    // The test tries the file itself first, under the same identity. If it can be read after all,
    // readfile() is not called and the check below says why the case fails.
    const bool readable = probe.open(QIODevice::ReadOnly);
    probe.close();
    if (!readable)
        viewer.window.readfile(path);
    // The identity goes back before any check, because a failing check returns from the function
    // at once and would leave the later tests running as the ordinary user.
    setfsuid(geteuid());

    QVERIFY2(!readable, "the file can be read, the case cannot be made here");
    QVERIFY(QFile::exists(path));
    // The old text is gone and no message takes its place, unlike a missing file, for which
    // "cannot open file: " and the path are shown.
    QCOMPARE(viewer.shown(), QString());
}

// The rows carry no expected result, as longText() takes that from a plain QTextEdit. They differ
// in how paragraphs fall: 50000 line feeds make 50001 empty paragraphs, while 20000 times "x" is a
// single one.
void tst_VornMessage::longText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("many lines") << numberedLines(20000);
    QTest::newRow("line feeds at slice ends") << QString(50000, '\n');
    QTest::newRow("one long line") << QString(20000, 'x');
    QTest::newRow("long line, then lines") << QString(20000, 'y') + numberedLines(20000);
    QTest::newRow("CR LF line ends") << QString("a line\r\n").repeated(20000);
}

// A long text shows at once and the rest follows; the document ends up as the
// toolkit's setText() makes it, paragraph for paragraph, with the view's font.
void tst_VornMessage::longText()
{
    QFETCH(QString, text);

    QTextEdit reference;
    reference.setText(text);

    Viewer viewer;
    viewer.window.puttext(text);
    QVERIFY(viewer.show());
    // The font is set while the rest of the text may still be arriving, so paragraphs added later
    // have to pick it up too. The comparison of the last block with the first one checks this.
    viewer.window.adjustfontsize();
    const QString whole = reference.toPlainText();
    // Not strictly smaller: by now the whole text may already have arrived, and that is no failure
    // here.
    QVERIFY(viewer.view->toPlainText().size() <= whole.size());
    // The size is polled first because it is cheap to report; two long texts are compared only
    // once they are equally long.
    QTRY_COMPARE_WITH_TIMEOUT(viewer.view->toPlainText().size(), whole.size(), 30000);
    QCOMPARE(viewer.view->toPlainText(), whole);
    // toPlainText() turns paragraph separators and line separators alike into line feeds, so equal
    // text does not prove equal paragraphs. The block count does.
    QCOMPARE(viewer.view->document()->blockCount(), reference.document()->blockCount());
    QCOMPARE(viewer.view->document()->lastBlock().charFormat().font().pixelSize(),
             viewer.view->document()->firstBlock().charFormat().font().pixelSize());
    // Parts appended later must not pile up as undo steps in a view that cannot be edited.
    QVERIFY(!viewer.view->document()->isUndoAvailable());
}

// A new text while a long one is still arriving replaces it for good.
void tst_VornMessage::longTextReplaced()
{
    Viewer viewer;
    viewer.window.puttext(numberedLines(20000));
    QVERIFY(viewer.show());
    // Here the size has to be strictly smaller. If the whole text had arrived already, there would
    // be nothing left to interrupt and the test would prove nothing.
    QVERIFY(viewer.view->toPlainText().size() < numberedLines(20000).size());
    // The rest of the long text is still on its way; the new text ends it.
    const QPointer<StringLoader> loading = viewer.view->findChild<StringLoader *>();
    QVERIFY(loading);
    viewer.window.puttext("Battery low ");
    // The guarded pointer turns null when the loader is destroyed. Waiting for that also runs the
    // event loop, so a late part of the old text would have its chance to arrive before the final
    // comparison.
    QTRY_VERIFY(loading.isNull());
    QCOMPARE(viewer.view->toPlainText(), QString("Battery low "));
}

void tst_VornMessage::form()
{
    Viewer viewer;
    QVERIFY(viewer.show());
    QCOMPARE(viewer.window.objectName(), QString("VornMessage"));
    QCOMPARE(viewer.window.windowTitle(), QString("VornMessage"));
    QCOMPARE(viewer.zoomOut->text(), QString("zoom out"));
    QCOMPARE(viewer.close->text(), QString("close"));
    QCOMPARE(viewer.zoomIn->text(), QString("zoom in"));
    QVERIFY(viewer.window.centralWidget()->isAncestorOf(viewer.view));

    // isHidden() looks at the widget's own state, while isVisible() also depends on its parents.
    // So these checks mean that each part was hidden itself.
    QVERIFY(viewer.frame->isHidden());
    QVERIFY(viewer.window.findChild<QMenuBar *>("menuBar")->isHidden());
    QVERIFY(viewer.window.findChild<QToolBar *>("mainToolBar")->isHidden());
    QVERIFY(viewer.window.findChild<QStatusBar *>("statusBar")->isHidden());
    QVERIFY(viewer.view->isReadOnly());
    QCOMPARE(viewer.view->textInteractionFlags(), Qt::NoTextInteraction);

    // Margins of 11: the view fills the window but for them.
    QCOMPARE(viewer.view->geometry(), QRect(11, 11, 578, 778));

    // The bar lies below the view, zoom out on the left, zoom in on the right.
    viewer.tapMiddle();
    QVERIFY(viewer.frame->isVisible());
    QVERIFY(viewer.frame->geometry().top() > viewer.view->geometry().bottom());
    QVERIFY(viewer.zoomOut->x() < viewer.close->x());
    QVERIFY(viewer.close->x() < viewer.zoomIn->x());
}

// The edges come from the whole-number third of the width, and the right zone starts beyond twice
// that third. Widths 600 to 602 all have a third of 200, so 200 to 400 is the middle. At 602 this
// differs from two thirds of the width, which is 401 and would still count x 401 as middle.
void tst_VornMessage::tapZones_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("zone");

    for (int width : {600, 601, 602}) {
        const QByteArray w = QByteArray::number(width);
        QTest::newRow(w + " wide, x 0") << width << 0 << 10 << "left";
        QTest::newRow(w + " wide, x 199") << width << 199 << 10 << "left";
        QTest::newRow(w + " wide, x 200") << width << 200 << 10 << "middle";
        QTest::newRow(w + " wide, x 400") << width << 400 << 10 << "middle";
        QTest::newRow(w + " wide, x 401") << width << 401 << 10 << "right";
    }
    QTest::newRow("middle, top") << 600 << 300 << 0 << "middle";
    QTest::newRow("middle, bottom") << 600 << 300 << 295 << "middle";
    QTest::newRow("left, bottom") << 600 << 199 << 295 << "left";
    QTest::newRow("right, bottom") << 600 << 401 << 295 << "right";
    // The smallest case has a third of 1: x 0 is left, 1 and 2 are middle. Only x 3 is beyond
    // twice the third, and it lies just outside the widget, which an event sent directly allows.
    QTest::newRow("3 wide, x 0") << 3 << 0 << 1 << "left";
    QTest::newRow("3 wide, x 1") << 3 << 1 << 1 << "middle";
    QTest::newRow("3 wide, x 2") << 3 << 2 << 1 << "middle";
    QTest::newRow("3 wide, x 3") << 3 << 3 << 1 << "right";
}

// The thirds are of the widget's width, the position is the event's, in the text area.
void tst_VornMessage::tapZones()
{
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, zone);

    MyTextEdit view(nullptr);
    view.resize(width, 300);
    QSignalSpy left(&view, SIGNAL(lefttap()));
    QSignalSpy middle(&view, SIGNAL(middletap()));
    QSignalSpy right(&view, SIGNAL(righttap()));

    // A press of the right button, with no release after it: the zone must be reported on the
    // press itself, whichever button made it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);

    QCOMPARE(left.count(), zone == "left" ? 1 : 0);
    QCOMPARE(middle.count(), zone == "middle" ? 1 : 0);
    QCOMPARE(right.count(), zone == "right" ? 1 : 0);
}

// The view's own cursor and selection never see a press.
void tst_VornMessage::pressIsNotPassedOn()
{
    MyTextEdit view(nullptr);
    view.resize(600, 300);
    view.setPlainText("some words to click on and to select");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The cursor starts at 0 and the press lands near position 10, so a press that got through to
    // QTextEdit would visibly move it.
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(0);
    view.setTextCursor(cursor);

    QTextCursor inside(view.document());
    inside.setPosition(10);
    // cursorRect() answers in viewport coordinates, which is what the mouse calls on the viewport
    // need. The second cursor only locates the text and leaves the view's own cursor alone.
    const QPoint onText = view.cursorRect(inside).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, onText);
    QTest::mouseMove(view.viewport(), onText + QPoint(100, 0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, onText + QPoint(100, 0));
    QCOMPARE(view.textCursor().position(), 0);
    QVERIFY(!view.textCursor().hasSelection());
}

void tst_VornMessage::toggleBar()
{
    Viewer viewer;
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    const int size = viewer.viewSize();
    const int fullHeight = viewer.view->height();

    viewer.tapMiddle();
    QVERIFY(viewer.frame->isVisible());
    // The layout gives the bar its room through the event loop, so the new height has to be waited
    // for.
    QTRY_VERIFY(viewer.view->height() < fullHeight);
    // The start size is taken from the view's height, but showing the bar, which makes the view
    // shorter, must not set it anew.
    QCOMPARE(viewer.viewSize(), size);

    // A press on the bar is not a tap on the view.
    QSignalSpy middle(viewer.view, SIGNAL(middletap()));
    // The point halfway between two buttons belongs to the bar's frame alone. The check below
    // makes sure that it does not fall on either button.
    const QPoint gap((viewer.zoomOut->geometry().right() + viewer.close->geometry().left()) / 2,
                     viewer.close->geometry().center().y());
    QVERIFY(!viewer.zoomOut->geometry().contains(gap) && !viewer.close->geometry().contains(gap));
    QTest::mouseClick(viewer.frame, Qt::LeftButton, {}, gap);
    QCOMPARE(middle.count(), 0);
    QVERIFY(viewer.frame->isVisible());

    viewer.tapMiddle();
    QVERIFY(viewer.frame->isHidden());
    QTRY_COMPARE(viewer.view->height(), fullHeight);
    viewer.tapMiddle();
    QVERIFY(viewer.frame->isVisible());
}

// The size is the view's height divided by 30, rounded down: 779 / 30 gives 25 and 780 / 30 gives
// 26. At 240 it is 8, so the lower limit that holds for zooming out does not apply here.
void tst_VornMessage::startFont_data()
{
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<int>("size");

    QTest::newRow("778") << 778 << 25;
    QTest::newRow("779") << 779 << 25;
    QTest::newRow("780") << 780 << 26;
    QTest::newRow("269") << 269 << 8;
    QTest::newRow("240") << 240 << 8;
}

void tst_VornMessage::startFont()
{
    QFETCH(int, viewHeight);
    QFETCH(int, size);

    // The two margins of 11 come on top of the wanted height, and the check after show() confirms
    // that the view really gets it.
    Viewer viewer(QSize(600, viewHeight + 22));
    QVERIFY(viewer.show());
    QCOMPARE(viewer.view->height(), viewHeight);
    viewer.window.adjustfontsize();
    QCOMPARE(viewer.viewSize(), size);
    for (QPushButton *button : {viewer.zoomOut, viewer.close, viewer.zoomIn})
        QCOMPARE(button->font().pixelSize(), size);
}

// A step is 10 pixels and the result is kept within 10 and 300. So 295 goes to 300 and 15 goes to
// 10, not 5. From 8, zooming out ends at 10, which is larger than before, while zooming in gives
// 18, since the limit applies to the result and not to the size it starts from.
void tst_VornMessage::zoom_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("in from 290") << 290 << "in" << QList<int>{300, 300};
    QTest::newRow("in from 295") << 295 << "in" << QList<int>{300};
    QTest::newRow("in from 25") << 25 << "in" << QList<int>{35, 45};
    QTest::newRow("out from 25") << 25 << "out" << QList<int>{15, 10, 10};
    QTest::newRow("out from 8") << 8 << "out" << QList<int>{10};
    QTest::newRow("in from 8") << 8 << "in" << QList<int>{18};
}

// Zoom changes the view's font alone; the buttons keep the start size.
void tst_VornMessage::zoom()
{
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(QList<int>, sizes);

    // Start sizes of 25 and 8 come from the view's height, the others are set.
    const int viewHeight = start == 8 ? 250 : 778;
    Viewer viewer(QSize(600, viewHeight + 22));
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    const int buttonSize = viewer.close->font().pixelSize();
    QCOMPARE(buttonSize, viewHeight / 30);
    // Only the view is set to 290 or 295; the buttons keep the 25 that comes from a height of 778,
    // which the last check relies on.
    if (viewer.viewSize() != start)
        viewer.setViewSize(start);

    viewer.tapMiddle();
    QVERIFY(viewer.frame->isVisible());
    QPushButton *target = button == "in" ? viewer.zoomIn : viewer.zoomOut;
    for (int size : sizes) {
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(viewer.viewSize(), size);
    }
    for (QPushButton *b : {viewer.zoomOut, viewer.close, viewer.zoomIn})
        QCOMPARE(b->font().pixelSize(), buttonSize);
}

void tst_VornMessage::paging()
{
    Viewer viewer;
    viewer.window.puttext(numberedLines(300));
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    viewer.view->document()->documentLayout()->documentSize();
    QScrollBar *bar = viewer.bar();
    // The taps below go no further than two pages from the top. With more than three pages to
    // scroll, none of them is cut short by the end of the text.
    QTRY_VERIFY(bar->maximum() > 3 * bar->pageStep());
    const int pageStep = bar->pageStep();
    const int move = RowPaging::expected(viewer.view, 0, true);
    QVERIFY(move > 0);

    // The view is 578 wide, so a third is 192: x 100 pages back and x 500, beyond 384, pages
    // forward. At the top, paging back stays at 0.
    viewer.tap(100);
    QCOMPARE(bar->value(), 0);
    viewer.tap(500);
    QCOMPARE(bar->value(), move);
    const int second = RowPaging::expected(viewer.view, move, true);
    viewer.tap(500);
    QCOMPARE(bar->value(), second);
    viewer.tap(0);
    // The way back is worked out anew from the second position and not taken to be the first one.
    QCOMPARE(bar->value(), RowPaging::expected(viewer.view, second, false));
    QCOMPARE(bar->pageStep(), pageStep);

    // Two line steps of one page are still shown on the next.
    const int lastOnPage = viewer.view->cursorForPosition(QPoint(5, viewer.view->viewport()->height() - 1))
            .blockNumber();
    viewer.tap(500);
    const int firstOnPage = viewer.view->cursorForPosition(QPoint(5, 0)).blockNumber();
    // Strictly smaller: the page now starts with a line before the last one of the previous page,
    // so the two overlap.
    QVERIFY2(firstOnPage < lastOnPage, qPrintable(QString("%1 %2").arg(firstOnPage).arg(lastOnPage)));

    // One step short of the end, a full page would go too far. The bar must stop at its maximum
    // and stay there on another tap.
    bar->setValue(bar->maximum() - 1);
    viewer.tap(500);
    QCOMPARE(bar->value(), bar->maximum());
    viewer.tap(500);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(viewer.frame->isHidden());
}

void tst_VornMessage::pagingShortText()
{
    Viewer viewer;
    viewer.window.puttext("Battery low ");
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    viewer.tap(500);
    viewer.tap(0);
    QCOMPARE(viewer.bar()->maximum(), 0);
    QCOMPARE(viewer.bar()->value(), 0);
}

// The toolkit reports a quick second tap as a double click: it pages as the first
// tap did, and selects nothing.
void tst_VornMessage::doubleTapPagesTwice()
{
    Viewer viewer;
    viewer.window.puttext(numberedLines(300));
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QScrollBar *bar = viewer.bar();
    QTRY_VERIFY(bar->maximum() > 3 * bar->pageStep());
    // The second page is worked out from where the first one ends, since a move need not be the
    // same length each time.
    const int twice = RowPaging::expected(viewer.view, RowPaging::expected(viewer.view, 0, true), true);

    QWidget *viewport = viewer.view->viewport();
    const QPointF at(500, 100);
    // This is the order in which Qt delivers a double click: the second press comes as
    // MouseButtonDblClick in place of MouseButtonPress, so a view that handles presses alone would
    // page only once.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The buttons of a mouse event are those held after it, so a release of the only button
        // reports none.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    QCOMPARE(bar->value(), twice);
    QVERIFY(!viewer.view->textCursor().hasSelection());
}

void tst_VornMessage::close()
{
    Viewer viewer;
    QVERIFY(viewer.show());
    viewer.tapMiddle();
    // The application's own loop, as in main(): Qt 6 quits only that one.
    QTimer::singleShot(0, viewer.close, [&] { QTest::mouseClick(viewer.close, Qt::LeftButton); });
    // If the click does not end the loop, this does so after ten seconds with code 1, and the
    // comparison below fails instead of the test hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Creates the QApplication that the widgets need and runs the slots. The moc file included after
// it is needed because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_VornMessage)
#include "tst_vornmessage.moc"
