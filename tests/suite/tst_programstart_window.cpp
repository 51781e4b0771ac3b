// What every program does to its process at start, seen from outside in the real
// window: left alone it wakes up no more often than a bare Qt window beside it (no
// blinking text cursor, nothing else that ticks; on the device every repaint is a
// refresh of the panel and every wakeup costs battery), and under X it leaves the
// GL driver unloaded unless the environment asks for a GL integration, while the
// commands it runs get the environment it was started with.
//
// A wakeup is counted as a context switch of any of the process's threads
// (/proc/PID/task/*/status). A process asleep in its event loop does not switch
// however busy the machine is, so load does not blur the count: a ticking timer
// shows as a switch or two per tick, while the bare window, measured over the
// same interval on the same screen, shows 0 or 1 (an event from the window
// manager or the X server now and then). The allowance below covers such an
// event and nothing that ticks.
#include "processtable.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "tappoints.h"
#include "xscreen.h"

#include <QtTest>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace {

const int quietInterval = 6000;
const int settleTime = 1500;
const int allowance = 2;

bool mapsGlIntegration(qint64 pid)
{
    return ProcessTable::entry(pid, "maps").contains("xcbglintegrations/");
}

} // namespace

class tst_ProgramStartWindow : public QObject
{
    Q_OBJECT

public:
    explicit tst_ProgramStartWindow(XScreen *screen) : m_screen(screen) {}

private slots:
    void initTestCase();
    void idle_data();
    void idle();
    void steadyCursor();
    void glIntegration_data();
    void glIntegration();
    void commandEnvironment_data();
    void commandEnvironment();

private:
    QMap<QString, QPoint> tapPoints(const QString &tool);

    XScreen *m_screen;
    QTemporaryDir m_scratch;
};

void tst_ProgramStartWindow::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QFile text(m_scratch.path() + "/text.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    for (int i = 0; i < 200; ++i)
        text.write("A line of the file that the viewer shows and then leaves alone.\n");
}

// The tool prints "name<TAB>x<TAB>y" for each place to tap on the program's window.
QMap<QString, QPoint> tst_ProgramStartWindow::tapPoints(const QString &tool)
{
    return TapPoints::read(m_screen->client(TAPPOINTS_DIR "/" + tool, {}));
}

void tst_ProgramStartWindow::idle_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("madeFile"); // by the command the keys ran

    QTest::newRow("chooser, both timers armed")
            << VORNMENU_PATH
            << QStringList{"Reading:book.png", "Terminal:execute.png", "-infotext=Choose_an_action",
                           "-autoselectafter=600", "-autoselectoption=Reading"}
            << QStringList{"vornmenuSleepAfter=600000"} << QStringList() << QString();
    QTest::newRow("terminal at start")
            << VNTERMINAL_PATH << QStringList() << QStringList() << QStringList() << QString();
    QTest::newRow("terminal after a command")
            << VNTERMINAL_PATH << QStringList() << QStringList()
            << QStringList{"key:t", "key:o", "key:u", "key:c", "key:h", "key: ", "key:a", "key:Enter"}
            << "a";
    QTest::newRow("viewer after a file")
            << VORNMESSAGE_PATH << QStringList{"-f", m_scratch.path() + "/text.txt"} << QStringList()
            << QStringList() << QString();
}

void tst_ProgramStartWindow::idle()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, keys);
    QFETCH(QString, madeFile);

    QMap<QString, QPoint> points;
    if (!keys.isEmpty())
        points = tapPoints("tappoints-terminal");
    for (const QString &key : keys)
        QVERIFY2(points.contains(key), qPrintable(key));

    ProgramRun bare(BAREWINDOW_PATH, {"One", "Two"}, m_screen->environment());
    QVERIFY(bare.start());
    QVERIFY(m_screen->waitForWindow(bare.pid()));

    QProcessEnvironment env = m_screen->environment();
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    QTemporaryDir remoteDir;
    RemoteControl remote(remoteDir.path());
    QVERIFY(remote.open());
    remote.addTo(&env);
    QTemporaryDir workDir;
    ProgramRun run(program, arguments, env);
    run.process().setWorkingDirectory(workDir.path());
    QVERIFY(run.start());
    QVERIFY(m_screen->waitForWindow(run.pid()));
    for (const QString &key : keys) {
        QTest::qWait(200);
        QVERIFY(m_screen->tap(points.value(key)));
    }
    if (!madeFile.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(workDir.path() + "/" + madeFile), 10000);
    // At rest: the command, if any, has ended and its page is drawn; the program
    // waits in its main loop. A loaded machine can take seconds to get there.
    QVERIFY(!remote.settled().isNull());

    const qint64 bareBefore = ProcessTable::contextSwitches(bare.pid());
    const qint64 before = ProcessTable::contextSwitches(run.pid());
    QTest::qWait(quietInterval);
    const qint64 bareWakeups = ProcessTable::contextSwitches(bare.pid()) - bareBefore;
    const qint64 wakeups = ProcessTable::contextSwitches(run.pid()) - before;

    QVERIFY(run.isRunning());
    QVERIFY2(wakeups <= bareWakeups + allowance,
             qPrintable(QString("%1 wakeups in %2 ms, the bare window %3")
                        .arg(wakeups).arg(quietInterval).arg(bareWakeups)));
}

// The command line has the focus at start: its text cursor shows, and stays as it
// is for longer than a blink would take.
void tst_ProgramStartWindow::steadyCursor()
{
    // The row of buttons below the command line is black-rimmed: it stays out.
    const QMap<QString, QPoint> points = tapPoints("tappoints-terminal");
    QVERIFY(points.contains("pushButton_2"));
    const int commandLineBottom = points.value("pushButton_2").y() - 30;
    ProgramRun run(VNTERMINAL_PATH, {}, m_screen->environment());
    QTemporaryDir workDir;
    run.process().setWorkingDirectory(workDir.path());
    QVERIFY(run.start());
    QVERIFY(m_screen->waitForWindow(run.pid()));
    QTest::qWait(settleTime);

    // The top of the screen: the empty command line, white, with the black cursor.
    const QRect strip(0, 0, m_screen->size().width() / 3, commandLineBottom);
    const auto grab = [&strip] {
        return QGuiApplication::primaryScreen()->grabWindow(0, strip.x(), strip.y(), strip.width(),
                                                            strip.height()).toImage();
    };
    const QImage first = grab();
    int dark = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            dark += qGray(first.pixel(x, y)) < 0x40 ? 1 : 0;
    }
    first.save(QString(TEST_OUTPUT_DIR) + "/steady-cursor.png");
    QVERIFY2(dark > 0, "no text cursor on the command line");
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(300);
        QCOMPARE(grab(), first);
    }
}

void tst_ProgramStartWindow::glIntegration_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("integration");
    QTest::addColumn<bool>("loaded");

    const struct { const char *name; QString path; } programs[] = {
        { "chooser", VORNMENU_PATH }, { "terminal", VNTERMINAL_PATH }, { "viewer", VORNMESSAGE_PATH },
    };
    for (const auto &p : programs) {
        QTest::addRow("%s, none chosen", p.name) << p.path << QString() << false;
        QTest::addRow("%s, chosen empty", p.name) << p.path << QString("") << false;
        QTest::addRow("%s, GLX chosen", p.name) << p.path << QString("xcb_glx") << true;
    }
}

void tst_ProgramStartWindow::glIntegration()
{
    QFETCH(QString, program);
    QFETCH(QString, integration);
    QFETCH(bool, loaded);
    if (loaded && QT_VERSION >= QT_VERSION_CHECK(6, 0, 0))
        QSKIP("Qt 6 loads the GL integration only once a window needs GL, chosen or not");

    QProcessEnvironment env = m_screen->environment();
    env.remove("QT_XCB_GL_INTEGRATION");
    if (!integration.isNull())
        env.insert("QT_XCB_GL_INTEGRATION", integration);
    ProgramRun run(program, {"Row"}, env);
    QVERIFY(run.start());
    QVERIFY(m_screen->waitForWindow(run.pid()));
    QCOMPARE(mapsGlIntegration(run.pid()), loaded);
}

void tst_ProgramStartWindow::commandEnvironment_data()
{
    QTest::addColumn<QString>("integration");
    QTest::addColumn<QByteArray>("seen");

    QTest::newRow("none chosen") << QString() << QByteArray();
    QTest::newRow("chosen empty") << QString("") << QByteArray("QT_XCB_GL_INTEGRATION=\n");
    QTest::newRow("EGL chosen") << QString("xcb_egl") << QByteArray("QT_XCB_GL_INTEGRATION=xcb_egl\n");
}

// "env>e" in file mode: the command's environment lands in a file.
void tst_ProgramStartWindow::commandEnvironment()
{
    QFETCH(QString, integration);
    QFETCH(QByteArray, seen);

    const QMap<QString, QPoint> points = tapPoints("tappoints-terminal");
    const QStringList keys = {"pushButton_2", "key:e", "key:n", "key:v", "key:CAPS", "key:.",
                              "key:CAPS", "key:e", "key:Enter"};
    for (const QString &key : keys)
        QVERIFY2(points.contains(key), qPrintable(key));

    QTemporaryDir appDir;
    QTemporaryDir workDir;
    QVERIFY(QFile::copy(VNTERMINAL_PATH, appDir.path() + "/vnterminal"));
    QProcessEnvironment env = m_screen->environment();
    env.remove("QT_XCB_GL_INTEGRATION");
    if (!integration.isNull())
        env.insert("QT_XCB_GL_INTEGRATION", integration);
    ProgramRun run(appDir.path() + "/vnterminal", {}, env);
    run.process().setWorkingDirectory(workDir.path());
    QVERIFY(run.start());
    QVERIFY(m_screen->waitForWindow(run.pid()));
    for (const QString &key : keys) {
        QTest::qWait(100);
        QVERIFY(m_screen->tap(points.value(key)));
    }
    QFile written(workDir.path() + "/e");
    // Whole once the command's shell (or env in its place) has ended.
    const auto ended = [&run] {
        const QStringList running = ProcessTable::childNamesOf(run.pid());
        return !running.contains("sh") && !running.contains("env");
    };
    QTRY_VERIFY_WITH_TIMEOUT(written.exists() && written.size() > 0 && ended(), 10000);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    QByteArray found;
    for (const QByteArray &line : lines) {
        if (line.startsWith("QT_XCB_GL_INTEGRATION="))
            found = line + '\n';
    }
    QCOMPARE(found, seen);
}

XSCREEN_TEST_MAIN(tst_ProgramStartWindow)
#include "tst_programstart_window.moc"
