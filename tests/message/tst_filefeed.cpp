// The viewer's feed of a file's text: the text that bytes give, streams and FIFOs
// read as they arrive and cut at their limit, special files, and files that change
// while they are shown.
#include "filefeed.h"
#include "textindex.h"
#include "viewertest.h"

#include <QtTest>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ViewerTest;

class tst_FileFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void text_data();
    void text();
    void changingFile_data();
    void changingFile();
    void specialFiles_data();
    void specialFiles();
    void fifo();
    void streamCut();
    void streamSplitCharacter();

private:
    QTemporaryDir dir;
    QString previousDir;
};

void tst_FileFeed::initTestCase()
{
    QVERIFY(dir.isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_FileFeed::cleanupTestCase()
{
    QDir::setCurrent(previousDir);
}

void tst_FileFeed::text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("zero byte ends the text") << QByteArray("A\0B", 3) << "A";
    QTest::newRow("zero byte first") << QByteArray("\0AB", 3) << "";
    QTest::newRow("carriage returns removed") << QByteArray("one\r\ntwo\r\n") << "one\ntwo\n";
    QTest::newRow("lone carriage return removed") << QByteArray("one\rtwo") << "onetwo";
    QTest::newRow("bytes that are not UTF-8 are Latin-1") << QByteArray("gr\xFC\xDF \xE9")
            << QString::fromUtf8("grüß é");
    QTest::newRow("every high byte") << QByteArray("\x80\xFF") << QString(QChar(0x80)) + QChar(0xFF);
    QTest::newRow("UTF-8") << QByteArray("gr\xC3\xBC\xC3\x9F dich\n") << QString::fromUtf8("grüß dich\n");
    QTest::newRow("UTF-8 of three and four bytes") << QByteArray("\xE2\x82\xAC \xF0\x9F\x98\x80")
            << QString::fromUtf8("€ 😀");
    QTest::newRow("a byte order mark is dropped") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << QString::fromUtf8("café");
    QTest::newRow("a byte order mark before ASCII") << QByteArray("\xEF\xBB\xBFplain\n") << "plain\n";
    // Decided for each segment: a Latin-1 part does not turn a UTF-8 part into Latin-1.
    QTest::newRow("Latin-1 lines, then UTF-8 lines") << QByteArray("caf\xE9\n").repeated(TextIndex::segmentBlocks) + "\xC3\xA9\n"
            << QString::fromUtf8("café\n").repeated(TextIndex::segmentBlocks) + QString::fromUtf8("é\n");
    QTest::newRow("invalid UTF-8 lines, then UTF-8 lines")
            << QByteArray("\xC3\xA9\xC3\n").repeated(TextIndex::segmentBlocks) + "\xC3\xA9\n"
            << QString::fromLatin1("\xC3\xA9\xC3\n").repeated(TextIndex::segmentBlocks) + QString::fromUtf8("é\n");
    // Taken on the bytes as the file has them, before its carriage returns go.
    QTest::newRow("a carriage return inside a character") << QByteArray("caf\xC3\r\xA9\n")
            << QString::fromLatin1("caf\xC3\xA9\n");
    QTest::newRow("UTF-8 and Latin-1 in one segment is Latin-1") << QByteArray("\xC3\xA9 \xE9")
            << QString::fromLatin1("\xC3\xA9 \xE9");
    // A cut in a long line never falls inside a character.
    QTest::newRow("a two-byte character across a piece edge")
            << QByteArray(TextIndex::pieceBytes - 1, 'x') + "\xC3\xA9y\n"
            << QString(TextIndex::pieceBytes - 1, 'x') + QString::fromUtf8("\néy\n");
    QTest::newRow("a four-byte character across a piece edge")
            << QByteArray(TextIndex::pieceBytes - 2, 'x') + "\xF0\x9F\x98\x80"
            << QString(TextIndex::pieceBytes - 2, 'x') + QString::fromUtf8("\n😀");
    // A document would begin a paragraph at them, as at a line feed.
    QTest::newRow("a paragraph separator breaks the line") << QByteArray("one\xE2\x80\xA9two")
            << QString("one") + QChar(QChar::LineSeparator) + "two";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("markup is kept as it is") << QByteArray("<b>bold</b>\nline") << "<b>bold</b>\nline";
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

// What the feed gives for the bytes of a file, once it is read.
void tst_FileFeed::text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    const QString path = dir.filePath("file.txt");
    QVERIFY(writeFile(path, bytes));
    QScopedPointer<FileFeed> feed(FileFeed::open(path));
    QVERIFY(feed);
    QTRY_VERIFY(feed->isFinished());
    QCOMPARE(feed->text(), shown);
}

void tst_FileFeed::changingFile_data()
{
    QTest::addColumn<bool>("grow");
    QTest::newRow("truncated") << false;
    QTest::newRow("grown") << true;
}

// A file that changes while it is shown shows what it holds when a part of it is
// laid out, and nothing breaks.
void tst_FileFeed::changingFile()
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

void tst_FileFeed::specialFiles_data()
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
void tst_FileFeed::specialFiles()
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
    if (const FileLayout *layout = viewer.layout())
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
void tst_FileFeed::fifo()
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
void tst_FileFeed::streamCut()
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
    QVERIFY(written > FileFeed::streamLimit);
    const QString text = viewer.shown();
    QVERIFY(text.endsWith(QString("\n") + FileFeed::cutNotice));
    QCOMPARE(text.size(), int(FileFeed::streamLimit) + 1 + int(qstrlen(FileFeed::cutNotice)));
    QVERIFY(QString::fromLatin1(chunk.repeated(2)).startsWith(text.left(chunk.size() * 2)));
}

// A character that arrives in two reads is shown once it is whole, never as the
// Latin-1 of its first bytes.
void tst_FileFeed::streamSplitCharacter()
{
    int fds[2];
    QVERIFY(pipe(fds) == 0);
    QScopedPointer<FileFeed> feed(FileFeed::open(QString("/proc/self/fd/%1").arg(fds[0])));
    ::close(fds[0]);
    QVERIFY(feed);
    QCOMPARE(write(fds[1], "caf\xC3", 4), ssize_t(4));
    QTRY_VERIFY(feed->index().size() == 4);
    QCOMPARE(feed->text(), QString("caf"));
    QCOMPARE(write(fds[1], "\xA9\n", 2), ssize_t(2));
    ::close(fds[1]);
    QTRY_VERIFY(feed->isFinished());
    QCOMPARE(feed->text(), QString::fromUtf8("café\n"));
}

QTEST_MAIN(tst_FileFeed)
#include "tst_filefeed.moc"
