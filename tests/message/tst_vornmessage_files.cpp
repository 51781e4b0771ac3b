// The real viewer in a real window with files of any size, streams and special
// files: it answers at once, pages and drags through the whole text, goes idle
// and stays small, and "close" ends it with 0. Files of a book's size are made at
// test time in the build tree. What the program shows is compared with the same
// window built first in this process on the same screen, given the same input.
#include "bigtext.h"
#include "mytextedit.h"
#include "processtable.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "screenimage.h"
#include "filefeed.h"
#include "viewerbar.h"
#include "viewertest.h"
#include "xscreen.h"

#include <QtTest>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const qint64 memoryBound = 150 * 1024 * 1024;

// The number of the "line N" shown in a paragraph, or -1.
int lineNumber(const QString &paragraph)
{
    return paragraph.startsWith("line ") ? paragraph.mid(5, 8).toInt() : -1;
}

} // namespace

using namespace ViewerTest;

class tst_VornMessageFiles : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMessageFiles(XScreen *screen) : screen(screen) {}

private slots:
    void initTestCase();
    void largeFile_data();
    void largeFile();
    void specialFile_data();
    void specialFile();

private:
    bool idleAndSmall(qint64 pid);

    XScreen *screen;
    ViewerBar buttonBar;
};

void tst_VornMessageFiles::initTestCase()
{
    QVERIFY(QDir().mkpath(TEST_OUTPUT_DIR));
    QVERIFY(buttonBar.measure());
}

// No work left in the background once the window is ready, and the memory that a
// book needs stays far below what the device has.
bool tst_VornMessageFiles::idleAndSmall(qint64 pid)
{
    QTest::qWait(2000);
    const qint64 before = ProcessTable::cpuTicks(pid);
    QTest::qWait(2000);
    const qint64 ticks = ProcessTable::cpuTicks(pid) - before;
    const qint64 peak = ProcessTable::peakMemory(pid);
    qInfo("busy for %lld ticks in two idle seconds; peak memory %lld MiB", ticks, peak >> 20);
    // A tick or two for the odd event; a loop in the background takes 200.
    return ticks <= 5 && peak > 0 && peak < memoryBound;
}

void tst_VornMessageFiles::largeFile_data()
{
    QTest::addColumn<bool>("book");
    QTest::newRow("1,000,000 lines") << false;
    QTest::newRow("100 MB") << true;
}

// The bar's end shows the last line and its middle the middle lines, in this
// process and in the program alike.
void tst_VornMessageFiles::largeFile()
{
    QFETCH(bool, book);
    QTemporaryDir dir(QDir(TEST_OUTPUT_DIR).filePath("large-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("large.txt");
    QVERIFY(book ? BigText::writeBook(path, 100 * 1024 * 1024) : BigText::writeLines(path, 1000000));

    QList<QImage> expected;
    QList<QPoint> slider;
    QRect groove;
    int lastLine = 0;
    int middleY = 0;
    int bottomY = 0;
    {
        VornMessage window;
        window.start({"vornmessage", "-f", path});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MyTextEdit *view = window.findChild<MyTextEdit *>("textEdit");
        const FileLayout *layout = FileLayout::of(view);
        QVERIFY(layout);
        QTRY_VERIFY_WITH_TIMEOUT(layout->feed()->isFinished(), 30000);
        // A book's paragraphs get their true heights in the background, which moves
        // the slider: the pictures are those of the finished layout, as the program
        // has it once it is idle.
        const QTimer *measuring = layout->findChild<QTimer *>();
        QVERIFY(measuring);
        QTRY_VERIFY_WITH_TIMEOUT(!measuring->isActive(), 60000);
        QScrollBar *bar = view->verticalScrollBar();
        expected << ScreenImage::shown(&window);

        QVERIFY(screen->tap(QPoint(screen->size().width() / 2, screen->size().height() / 2)));
        QTRY_VERIFY(window.findChild<QFrame *>("frame")->isVisible());
        expected << ScreenImage::shown(&window);

        groove = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        bottomY = groove.bottom() + 40;
        slider << handleCentre(bar);
        QVERIFY(dragFrom(screen, slider.last(), bottomY));
        QTRY_COMPARE(bar->value(), bar->maximum());
        // A drag may set the layout measuring again where it lands.
        QTRY_VERIFY_WITH_TIMEOUT(!measuring->isActive(), 60000);
        QCOMPARE(bar->value(), bar->maximum());
        const int rows = view->viewport()->height();
        lastLine = lineNumber(layout->paragraphAt(bar->value() + rows - 40));
        QVERIFY2(lastLine > 0, qPrintable(layout->paragraphAt(bar->value() + rows - 40)));
        const int count = layout->feed()->index().count();
        QStringList end = (layout->feed()->text(count - 2) + '\n' + layout->feed()->text(count - 1)).split('\n');
        while (end.last().isEmpty())
            end.removeLast();
        QCOMPARE(lastLine, lineNumber(end.last()));
        expected << ScreenImage::shown(&window);

        middleY = groove.center().y();
        slider << handleCentre(bar);
        QVERIFY(dragFrom(screen, slider.last(), middleY));
        QTRY_VERIFY(bar->value() < bar->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(!measuring->isActive(), 60000);
        const int middle = lineNumber(layout->paragraphAt(bar->value() + rows / 2));
        QVERIFY2(qAbs(middle - lastLine / 2) < lastLine / 50, qPrintable(QString::number(middle)));
        expected << ScreenImage::shown(&window);
    }
    // The program's window, not this one, is measured next.
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(QCoreApplication::applicationPid()), 0, 10000);

    // Says when the program has handled all it was sent and waits for more.
    RemoteControl remote(dir.path());
    QVERIFY(remote.open());
    QProcessEnvironment environment = screen->environment();
    remote.addTo(&environment);
    ProgramRun run(VORNMESSAGE_PATH, {"-f", path}, environment);
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid()));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(screen->tap(QPoint(screen->size().width() / 2, screen->size().height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == expected.at(1), 10000);
    qInfo("the bar was shown %lld ms after the window appeared", clock.elapsed());
    QVERIFY(idleAndSmall(run.pid()));

    // The same drags on the program's bar show the same pages.
    // Each drag starts from the page it started from in this process, with the
    // program at rest.
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == expected.at(1), 10000);
    QVERIFY(!remote.settled().isNull());
    QVERIFY(dragFrom(screen, slider.at(0), bottomY));
    if (!QTest::qWaitFor([&] { return ScreenImage::grab() == expected.at(2); }, 30000)) {
        // Both pictures, for whoever reads the failure.
        ScreenImage::save(TEST_OUTPUT_DIR "/vornmessage-large-end-shown.png");
        expected.at(2).save(TEST_OUTPUT_DIR "/vornmessage-large-end-expected.png");
        QFAIL("dragged to the end");
    }
    QVERIFY(!remote.settled().isNull());
    QVERIFY(dragFrom(screen, slider.at(1), middleY));
    QTRY_VERIFY2_WITH_TIMEOUT(ScreenImage::grab() == expected.at(3), "dragged to the middle", 30000);
    QVERIFY(ScreenImage::save(TEST_OUTPUT_DIR "/vornmessage-large-middle.png"));
    QVERIFY(ProcessTable::peakMemory(run.pid()) < memoryBound);
    QVERIFY(screen->tap(buttonBar.closeButton));
    QVERIFY(run.finish(10000));
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
}

void tst_VornMessageFiles::specialFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("/dev/zero") << "/dev/zero";
    QTest::newRow("/dev/urandom") << "/dev/urandom";
    QTest::newRow("1 GB sparse file") << "sparse";
    QTest::newRow("-f /dev/stdin, a pipe that stays open") << "/dev/stdin";
}

// A window at once, whatever the file: the bar answers, and "close" ends it with 0.
void tst_VornMessageFiles::specialFile()
{
    QFETCH(QString, path);
    QTemporaryDir dir(QDir(TEST_OUTPUT_DIR).filePath("special-XXXXXX"));
    QVERIFY(dir.isValid());
    if (path == "fifo") {
        path = dir.filePath("fifo");
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (path == "sparse") {
        path = dir.filePath("sparse");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30));
    }

    ProgramRun run(VORNMESSAGE_PATH, {"-f", path}, screen->environment());
    QVERIFY(run.start());
    if (path == "/dev/stdin")
        QVERIFY(run.process().write("piped text\n") > 0);
    QVERIFY(screen->waitForWindow(run.pid()));
    QVERIFY(screen->tap(QPoint(screen->size().width() / 2, screen->size().height() / 2)));
    QVERIFY(buttonBar.waitUntilShown());
    QVERIFY(idleAndSmall(run.pid()));
    QVERIFY(screen->tap(buttonBar.closeButton));
    QVERIFY(run.finish(10000));
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
}

XSCREEN_TEST_MAIN(tst_VornMessageFiles)
#include "tst_vornmessage_files.moc"
