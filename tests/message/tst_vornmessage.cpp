// The viewer's window in process: where the text comes from, files of any size and
// streams, the tap zones, the button bar, the start font, zoom, paging and close.
#include "mytextedit.h"
#include "textfeed.h"
#include "vornmessage.h"
#include "windowlayout.h"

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

namespace {

const QString notesText = "first line\nsecond line\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The window as main() shows it, at a given size instead of the screen's.
class Viewer
{
public:
    explicit Viewer(const QSize &size = QSize(600, 800))
    {
        window.resize(size);
        view = window.findChild<MyTextEdit *>("textEdit");
        frame = window.findChild<QFrame *>("frame");
        zoomOut = window.findChild<QPushButton *>("pushButtonZoomOut");
        close = window.findChild<QPushButton *>("pushButtonClose");
        zoomIn = window.findChild<QPushButton *>("pushButtonZoomIn");
    }

    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // A finger on the text view; y is irrelevant to the zones.
    void tap(int x, int y = 10) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, y)); }
    void tapMiddle() { tap(view->width() / 2); }
    int viewSize() const { return view->font().pixelSize(); }
    void setViewSize(int size)
    {
        QFont font = view->font();
        font.setPixelSize(size);
        view->setFont(font);
    }
    QScrollBar *bar() const { return view->verticalScrollBar(); }
    // The whole text the view shows, laid out or not.
    QString shown() const
    {
        if (const WindowLayout *layout = WindowLayout::of(view))
            return layout->feed()->text();
        return view->toPlainText();
    }
    const WindowLayout *layout() const { return WindowLayout::of(view); }
    // What a finger does: a third of the view, or a button of the bar.
    void act(char step)
    {
        switch (step) {
        case 'r': tap(view->width() - 10); break;
        case 'l': tap(10); break;
        case 'm': tapMiddle(); break;
        case '+': QTest::mouseClick(zoomIn, Qt::LeftButton); break;
        case '-': QTest::mouseClick(zoomOut, Qt::LeftButton); break;
        }
    }

    VornMessage window;
    MyTextEdit *view;
    QFrame *frame;
    QPushButton *zoomOut;
    QPushButton *close;
    QPushButton *zoomIn;
};

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QString("line %1\n").arg(i);
    return text;
}

// Paragraphs of 0 to about 300 characters, words of varying length: some fill
// several rows, some none.
QByteArray paragraphs(int count, const QByteArray &lineEnd = "\n")
{
    static const char *const words[] = {"a", "reader", "keeps", "whole", "books", "and", "logs",
                                        "on", "such", "a", "device", "incomprehensibilities"};
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += QByteArray::number(i);
        for (int w = 0; w < (i * 7) % 45; ++w)
            text += QByteArray(" ") + words[(i + w) % 12];
        text += lineEnd;
    }
    return text;
}

QByteArray numberedBytes(int count)
{
    QByteArray text;
    text.reserve(count * 26);
    for (int i = 1; i <= count; ++i)
        text += "line " + QByteArray::number(i).rightJustified(7, '0') + " of a long file\n";
    return text;
}

// Waits until the screen has stopped changing for a moment.
bool settled(QWidget *window, QImage *picture)
{
    QImage last = window->grab().toImage();
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(30);
        const QImage now = window->grab().toImage();
        if (now == last) {
            *picture = now;
            return true;
        }
        last = now;
    }
    return false;
}

} // namespace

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
    void unreadableFile_data();
    void unreadableFile();
    void longText_data();
    void longText();
    void longTextReplaced();
    void sameScreensAsWholeDocument_data();
    void sameScreensAsWholeDocument();
    void largeFile();
    void zoomKeepsTopLine();
    void narrowShortText();
    void changingFile_data();
    void changingFile();
    void specialFiles_data();
    void specialFiles();
    void fifo();
    void streamCut();
    void streamRichText();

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
    void doubleTapPagesOnce();

    // Last: once the application has been asked to quit, no nested event loop
    // runs in this process any more.
    void close();

private:
    QTemporaryDir dir;
    QString previousDir;
};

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

void tst_VornMessage::showArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("shown");

    const QString absent = dir.filePath("absent.txt");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("words") << QStringList{"Battery", "low"} << "Battery low ";
    QTest::newRow("lone dash ends the words") << QStringList{"Sync", "done", "-", "restart"} << "Sync done ";
    QTest::newRow("dash inside the first word") << QStringList{"Wi-Fi", "off"} << "";
    QTest::newRow("dash at the end of a word") << QStringList{"ok", "now-", "later"} << "ok ";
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
    viewer.view->setPlainText("left over");
    viewer.window.showArguments(QStringList{"vornmessage"} + arguments);
    QCOMPARE(viewer.shown(), shown);
}

void tst_VornMessage::richText()
{
    Viewer viewer;
    viewer.window.showArguments({"vornmessage", "<b>Saved</b>"});
    QCOMPARE(viewer.view->toPlainText(), QString("Saved "));
    QTextCursor cursor(viewer.view->document());
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));

    viewer.window.puttext("Saved");
    cursor = QTextCursor(viewer.view->document());
    cursor.setPosition(1);
    QVERIFY(cursor.charFormat().fontWeight() != QFont::Bold);
}

void tst_VornMessage::readfile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("zero byte ends the text") << QByteArray("A\0B", 3) << "A";
    QTest::newRow("zero byte first") << QByteArray("\0AB", 3) << "";
    QTest::newRow("carriage returns removed") << QByteArray("one\r\ntwo\r\n") << "one\ntwo\n";
    QTest::newRow("lone carriage return removed") << QByteArray("one\rtwo") << "onetwo";
    QTest::newRow("bytes are Latin-1") << QByteArray("\xC3\xA9") << QString(QChar(0xC3)) + QChar(0xA9);
    QTest::newRow("every high byte") << QByteArray("\x80\xFF") << QString(QChar(0x80)) + QChar(0xFF);
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("markup first is rich text") << QByteArray("<b>bold</b>\nline") << "bold line";
    QTest::newRow("no line feed at the end") << QByteArray("one\ntwo") << "one\ntwo";
    QTest::newRow("empty lines") << QByteArray("\n\n\n") << "\n\n\n";
    const QByteArray piece(TextIndex::pieceBytes, 'x');
    QTest::newRow("a line of one piece") << piece + "\nend" << QString(piece) + "\nend";
    QTest::newRow("a line of one piece, no line feed") << piece << QString(piece);
    // Such a line would take seconds to lay out in one paragraph.
    QTest::newRow("a longer line is shown in pieces") << piece + piece + "y\n"
            << QString(piece) + "\n" + QString(piece) + "\ny\n";
    QTest::newRow("a zero byte after a piece") << piece + QByteArray("\0y", 2) << QString(piece);
    QTest::newRow("carriage returns at segment ends")
            << paragraphs(2000, "\r\n") << QString::fromLatin1(paragraphs(2000));
    QTest::newRow("many lines") << numberedBytes(5000) << QString::fromLatin1(numberedBytes(5000));
    QTest::newRow("a zero byte far in")
            << numberedBytes(5000) + QByteArray("\0tail", 5) << QString::fromLatin1(numberedBytes(5000));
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
    viewer.window.adjustfontsize();
    const QString whole = reference.toPlainText();
    QVERIFY(viewer.view->toPlainText().size() <= whole.size());
    QTRY_COMPARE_WITH_TIMEOUT(viewer.view->toPlainText().size(), whole.size(), 30000);
    QCOMPARE(viewer.view->toPlainText(), whole);
    QCOMPARE(viewer.view->document()->blockCount(), reference.document()->blockCount());
    QCOMPARE(viewer.view->document()->lastBlock().charFormat().font().pixelSize(),
             viewer.view->document()->firstBlock().charFormat().font().pixelSize());
    QVERIFY(!viewer.view->document()->isUndoAvailable());
}

// A new text while a long one is still arriving replaces it for good.
void tst_VornMessage::longTextReplaced()
{
    Viewer viewer;
    viewer.window.puttext(numberedLines(20000));
    QVERIFY(viewer.show());
    QVERIFY(viewer.view->toPlainText().size() < numberedLines(20000).size());
    viewer.window.puttext("Battery low ");
    QTest::qWait(200);
    QCOMPARE(viewer.view->toPlainText(), QString("Battery low "));
}

void tst_VornMessage::sameScreensAsWholeDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("numbered lines") << numberedBytes(2000);
    QTest::newRow("wrapped paragraphs") << paragraphs(600);
    QTest::newRow("CR LF line ends") << paragraphs(600, "\r\n");
}

// A file is laid out only near the screen; one small enough is still, screen for
// screen, what the whole document in the view shows, with the same bar. Zoom steps
// are taken at the top of the text, where the whole document keeps its place too.
void tst_VornMessage::sameScreensAsWholeDocument()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() <= WindowLayout::exactLimit);
    const QString path = dir.filePath("screens.txt");
    QVERIFY(writeFile(path, bytes));

    Viewer whole;
    whole.view->setText(QString::fromLatin1(bytes).remove('\r'));
    Viewer windowed;
    windowed.window.readfile(path);
    QVERIFY(windowed.layout());
    QVERIFY(whole.show());
    QVERIFY(windowed.show());
    whole.window.adjustfontsize();
    windowed.window.adjustfontsize();

    const QByteArray steps = QByteArray("rrrrrrlllllll") + "m+m" + "rrrrllll" + "m+m" + "rrlll"
            + "m-m" + "m-m" + "m-m" + "m-m" + QByteArray(40, 'r') + "lll" + "m" + "rrrll" + "m";
    QImage expected, got;
    for (int i = -1; i < steps.size(); ++i) {
        if (i >= 0) {
            whole.act(steps.at(i));
            windowed.act(steps.at(i));
        }
        const QString step = QString("step %1 (%2)").arg(i).arg(i >= 0 ? steps.at(i) : ' ');
        // Both lay out the rest of the text in the background.
        bool same = false;
        for (int wait = 0; wait < 100 && !same; ++wait) {
            QVERIFY2(settled(&whole.window, &expected), qPrintable(step));
            QVERIFY2(settled(&windowed.window, &got), qPrintable(step));
            same = got == expected && windowed.bar()->value() == whole.bar()->value()
                    && windowed.bar()->maximum() == whole.bar()->maximum();
        }
        if (!same) {
            QDir().mkpath(TEST_OUTPUT_DIR);
            expected.save(TEST_OUTPUT_DIR "/screens-whole.png");
            got.save(TEST_OUTPUT_DIR "/screens-windowed.png");
        }
        QVERIFY2(same, qPrintable(step));
        QVERIFY2(windowed.bar()->value() == whole.bar()->value()
                 && windowed.bar()->maximum() == whole.bar()->maximum(),
                 qPrintable(step + QString(": value %1 of %2, whole document %3 of %4")
                            .arg(windowed.bar()->value()).arg(windowed.bar()->maximum())
                            .arg(whole.bar()->value()).arg(whole.bar()->maximum())));
    }
    QCOMPARE(windowed.viewSize(), 10);
    QVERIFY(windowed.bar()->value() > 0);
    // Only the part near the screen was laid out.
    QVERIFY2(windowed.layout()->windowBlockCount() < whole.view->document()->blockCount() / 2,
             qPrintable(QString::number(windowed.layout()->windowBlockCount())));
}

// A file far longer than anything laid out: the bar's range is the whole text, its
// end shows the last line and its middle the middle lines.
void tst_VornMessage::largeFile()
{
    const int lines = 200000;
    const QString path = dir.filePath("large.txt");
    QVERIFY(writeFile(path, numberedBytes(lines)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QTRY_VERIFY(viewer.layout()->feed()->isFinished());
    QScrollBar *bar = viewer.bar();
    QVERIFY(viewer.layout()->windowBlockCount() < 2000);
    QVERIFY2(bar->maximum() > lines * 25, qPrintable(QString::number(bar->maximum())));

    const int move = bar->pageStep() - 2 * bar->singleStep();
    viewer.tap(500);
    QCOMPARE(bar->value(), move);
    QCOMPARE(viewer.layout()->paragraphAt(10), QString("line 0000001 of a long file"));

    bar->setValue(bar->maximum());
    QCOMPARE(bar->value(), bar->maximum());
    const qint64 bottom = bar->value() + viewer.view->viewport()->height() - 50;
    QCOMPARE(viewer.layout()->paragraphAt(bottom), QString("line 0200000 of a long file"));
    viewer.tap(500);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(bar->maximum() / 2);
    const QString middle = viewer.layout()->paragraphAt(bar->value() + 10);
    QVERIFY2(middle.startsWith("line 0"), qPrintable(middle));
    const int number = middle.mid(5, 7).toInt();
    QVERIFY2(qAbs(number - lines / 2) < lines / 100, qPrintable(middle));

    // Paging from the middle moves by a page less two steps, back and forth.
    const int at = bar->value();
    viewer.tap(500);
    viewer.tap(500);
    QCOMPARE(bar->value(), at + 2 * move);
    viewer.tap(0);
    viewer.tap(0);
    QCOMPARE(bar->value(), at);
    QCOMPARE(viewer.layout()->paragraphAt(at + 10), middle);
}

// Deep in a text, a zoom step keeps the line at the top of the screen there.
void tst_VornMessage::zoomKeepsTopLine()
{
    const QString path = dir.filePath("zoom.txt");
    QVERIFY(writeFile(path, paragraphs(20000)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QScrollBar *bar = viewer.bar();
    bar->setValue(bar->maximum() / 3);
    for (int i = 0; i < 5; ++i)
        viewer.act('r');
    const QString top = viewer.layout()->paragraphAt(bar->value() + 1);
    QVERIFY(!top.isEmpty());
    viewer.act('m');
    for (char step : QByteArray("++-----+")) {
        viewer.act(step);
        QCOMPARE(viewer.layout()->paragraphAt(bar->value() + 1), top);
    }
}

// Narrow letters: the rows a text needs are estimated higher than they turn out.
// A text that fits gets no bar, not even for a moment, and the view comes to rest
// instead of laying out with and without the bar in turn.
void tst_VornMessage::narrowShortText()
{
    const QString path = dir.filePath("narrow.txt");
    QVERIFY(writeFile(path, QByteArray(60, 'i').append('\n').repeated(20)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QSignalSpy resized(viewer.layout(), SIGNAL(documentSizeChanged(QSizeF)));
    QTest::qWait(500);
    QCOMPARE(resized.count(), 0);
    QVERIFY(!viewer.bar()->isVisible());
    QCOMPARE(viewer.bar()->maximum(), 0);
}

void tst_VornMessage::changingFile_data()
{
    QTest::addColumn<bool>("grow");
    QTest::newRow("truncated") << false;
    QTest::newRow("grown") << true;
}

// A file that changes while it is shown shows what it holds when a part of it is
// laid out, and nothing breaks.
void tst_VornMessage::changingFile()
{
    QFETCH(bool, grow);
    const QString path = dir.filePath("changing.txt");
    QVERIFY(writeFile(path, numberedBytes(50000)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QTRY_VERIFY(viewer.layout()->feed()->isFinished());

    QFile file(path);
    if (grow) {
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(numberedBytes(1000)) > 0);
    } else {
        QVERIFY(file.resize(100));
    }
    file.close();
    QScrollBar *bar = viewer.bar();
    for (int value : {bar->maximum(), bar->maximum() / 2, 0}) {
        bar->setValue(value);
        viewer.act('r');
        viewer.act('l');
        QCOMPARE(viewer.layout()->paragraphAt(bar->value() + 10).isEmpty(), !grow && value > 0);
    }
    // What the file held when it was opened is what the view pages through.
    QCOMPARE(viewer.layout()->feed()->index().size(), numberedBytes(50000).size());
}

void tst_VornMessage::specialFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // The size of a sparse file made for the row.
    QTest::addColumn<qint64>("size");

    const qint64 gib = qint64(1) << 30;
    QTest::newRow("/dev/zero") << "/dev/zero" << "" << qint64(0);
    QTest::newRow("/dev/null") << "/dev/null" << "" << qint64(0);
    QTest::newRow("/dev/urandom") << "/dev/urandom" << "*" << qint64(0);
    QTest::newRow("sparse 1 GB") << "sparse" << "" << gib;
    QTest::newRow("text, then a hole of 1 GB") << "holed" << "text before the hole\n" << gib;
    // Past what a 32-bit file offset can reach.
    QTest::newRow("text, then a hole of 3 GB") << "holed" << "text before the hole\n" << 3 * gib;
    QTest::newRow("directory") << "." << "" << qint64(0);
    QTest::newRow("symbolic link loop") << "loop" << "cannot open file: loop" << qint64(0);
}

// Read up to the first zero byte, never waiting: a window at once and bounded
// memory, whatever the device or the size.
void tst_VornMessage::specialFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QFETCH(qint64, size);

    QVERIFY(QDir().mkpath(TEST_OUTPUT_DIR));
    QTemporaryDir here(QDir(TEST_OUTPUT_DIR).filePath("special-XXXXXX"));
    QVERIFY(here.isValid());
    if (path == "sparse" || path == "holed") {
        path = here.filePath(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (shown.size())
            QVERIFY(file.write(shown.toLatin1()) > 0);
        QVERIFY(file.resize(size));
    } else if (path == "loop") {
        QVERIFY(QFile::link(here.filePath("loop2"), here.filePath("loop")));
        QVERIFY(QFile::link(here.filePath("loop"), here.filePath("loop2")));
        QVERIFY(QDir::setCurrent(here.path()));
    }

    Viewer viewer;
    viewer.window.readfile(path);
    QDir::setCurrent(dir.path());
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    if (const WindowLayout *layout = viewer.layout())
        QTRY_VERIFY(layout->feed()->isFinished());
    const QString text = viewer.shown();
    if (shown == "*") {
        QVERIFY(!text.contains(QChar(0)));
        QVERIFY(text.size() < 1024 * 1024);
    } else {
        QCOMPARE(text, shown);
    }
    viewer.act('r');
    viewer.act('l');
}

// A FIFO without a writer gives an empty page; what a writer sends shows as it
// arrives; its end is the text's end.
void tst_VornMessage::fifo()
{
    const QString path = dir.filePath("fifo");
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QTest::qWait(100);
    QCOMPARE(viewer.shown(), QString());

    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(writer >= 0);
    QCOMPARE(write(writer, "first\n", 6), ssize_t(6));
    QTRY_COMPARE(viewer.shown(), QString("first\n"));
    const QByteArray more = numberedBytes(3000);
    for (int done = 0; done < more.size(); QCoreApplication::processEvents()) {
        const ssize_t n = write(writer, more.constData() + done, size_t(more.size() - done));
        if (n > 0)
            done += int(n);
    }
    QTRY_COMPARE(viewer.shown(), "first\n" + QString::fromLatin1(more));
    viewer.act('r');
    QVERIFY(viewer.bar()->value() > 0);
    QVERIFY(!viewer.layout()->feed()->isFinished());
    ::close(writer);
    QTRY_VERIFY(viewer.layout()->feed()->isFinished());
    QCOMPARE(viewer.shown(), "first\n" + QString::fromLatin1(more));
}

// A stream is kept up to its limit and then ends with a line that says it was cut.
void tst_VornMessage::streamCut()
{
    int fds[2];
    QVERIFY(pipe(fds) == 0);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    Viewer viewer;
    viewer.window.readfile(QString("/proc/self/fd/%1").arg(fds[0]));
    ::close(fds[0]);
    QVERIFY(viewer.layout());
    const QByteArray chunk = numberedBytes(2000);
    qint64 written = 0;
    QElapsedTimer clock;
    clock.start();
    while (!viewer.layout()->feed()->isFinished() && clock.elapsed() < 60000) {
        const ssize_t n = write(fds[1], chunk.constData(), chunk.size());
        if (n > 0)
            written += n;
        QCoreApplication::processEvents();
    }
    ::close(fds[1]);
    QVERIFY(viewer.layout()->feed()->isFinished());
    QVERIFY(written > TextFeed::streamLimit);
    const QString text = viewer.shown();
    QVERIFY(text.endsWith(QString("\n") + TextFeed::cutNotice));
    QCOMPARE(text.size(), int(TextFeed::streamLimit) + 1 + int(qstrlen(TextFeed::cutNotice)));
    QVERIFY(QString::fromLatin1(chunk.repeated(2)).startsWith(text.left(chunk.size() * 2)));
}

// A stream that turns out to be markup, once it has ended, shows as rich text.
void tst_VornMessage::streamRichText()
{
    int fds[2];
    QVERIFY(pipe(fds) == 0);
    Viewer viewer;
    viewer.window.readfile(QString("/proc/self/fd/%1").arg(fds[0]));
    ::close(fds[0]);
    QCOMPARE(write(fds[1], "<b>Saved</b>", 12), ssize_t(12));
    ::close(fds[1]);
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
    QVERIFY(QFile::setPermissions(parent.path(), QFile::permissions(parent.path())
                                  | QFile::ExeGroup | QFile::ExeOther));
    const QString path = parent.filePath("locked");
    if (directory) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QVERIFY(writeFile(path, "secret\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }

    Viewer viewer;
    viewer.view->setPlainText("left over");
    const uid_t ordinaryUser = geteuid() == 0 ? 65534 : geteuid();
    setfsuid(ordinaryUser);
    QFile probe(path);
    const bool readable = probe.open(QIODevice::ReadOnly);
    probe.close();
    if (!readable)
        viewer.window.readfile(path);
    setfsuid(geteuid());

    QVERIFY2(!readable, "the file can be read, the case cannot be made here");
    QVERIFY(QFile::exists(path));
    QCOMPARE(viewer.shown(), QString());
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
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(0);
    view.setTextCursor(cursor);

    QTextCursor inside(view.document());
    inside.setPosition(10);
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
    QTRY_VERIFY(viewer.view->height() < fullHeight);
    QCOMPARE(viewer.viewSize(), size);

    // A press on the bar is not a tap on the view.
    QSignalSpy middle(viewer.view, SIGNAL(middletap()));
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

    Viewer viewer(QSize(600, viewHeight + 22));
    QVERIFY(viewer.show());
    QCOMPARE(viewer.view->height(), viewHeight);
    viewer.window.adjustfontsize();
    QCOMPARE(viewer.viewSize(), size);
    for (QPushButton *button : {viewer.zoomOut, viewer.close, viewer.zoomIn})
        QCOMPARE(button->font().pixelSize(), size);
}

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
    QTRY_VERIFY(bar->maximum() > 3 * bar->pageStep());
    const int pageStep = bar->pageStep();
    const int move = pageStep - 2 * bar->singleStep();
    QVERIFY(move > 0);

    viewer.tap(100);
    QCOMPARE(bar->value(), 0);
    viewer.tap(500);
    QCOMPARE(bar->value(), move);
    viewer.tap(500);
    QCOMPARE(bar->value(), 2 * move);
    viewer.tap(0);
    QCOMPARE(bar->value(), move);
    QCOMPARE(bar->pageStep(), pageStep);

    // Two line steps of one page are still shown on the next.
    const int lastOnPage = viewer.view->cursorForPosition(QPoint(5, viewer.view->viewport()->height() - 1))
            .blockNumber();
    viewer.tap(500);
    const int firstOnPage = viewer.view->cursorForPosition(QPoint(5, 0)).blockNumber();
    QVERIFY2(firstOnPage < lastOnPage, qPrintable(QString("%1 %2").arg(firstOnPage).arg(lastOnPage)));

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

// The toolkit reports a quick second tap as a double click, which the view's own
// handling takes.
void tst_VornMessage::doubleTapPagesOnce()
{
    Viewer viewer;
    viewer.window.puttext(numberedLines(300));
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QScrollBar *bar = viewer.bar();
    QTRY_VERIFY(bar->maximum() > 3 * bar->pageStep());
    const int move = bar->pageStep() - 2 * bar->singleStep();

    QWidget *viewport = viewer.view->viewport();
    const QPointF at(500, 100);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    QCOMPARE(bar->value(), move);
}

void tst_VornMessage::close()
{
    Viewer viewer;
    QVERIFY(viewer.show());
    viewer.tapMiddle();
    // The application's own loop, as in main(): Qt 6 quits only that one.
    QTimer::singleShot(0, viewer.close, [&] { QTest::mouseClick(viewer.close, Qt::LeftButton); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

QTEST_MAIN(tst_VornMessage)
#include "tst_vornmessage.moc"
