// The programs on the vornfb platform touched by a finger at each rotation: TUIO
// taps (tuiotouch, turned as the panel is) at panel positions land on what the
// panel shows there: a menu row writes its record, the terminal types and runs a
// line, the viewer turns a page, shows its bar and closes. Then one round of the start-up loop, as
// installed (the plugin found beside the programs), on a turned 8-bit panel.
// tuiotouch listens on a fixed port, so the test has network and PID namespaces of
// its own (DEVICESCREEN_TEST_MAIN).
#include "devicescreen.h"
#include "panelfile.h"
#include "processtable.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "tapmeasure.h"

#include <QtTest>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// As the start-up loop shows them.
const QStringList menuItems = {"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png",
                               "-infotext=Choose_an_action"};

} // namespace

class tst_VornFbTouch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void programs_data();
    void programs();
    void startLoop();

private:
    QProcessEnvironment environment(const PanelFile &panel) const;
    // Taps a measured point of the screen where the panel shows it.
    bool tap(DeviceScreen &finger, const PanelFile &panel, const QString &name);
    // Taps the keys one at a time, each once the last has shown; the panel after, or
    // null when a key shows nothing.
    QImage type(DeviceScreen &finger, const PanelFile &panel, RemoteControl &remote, const QStringList &keys,
                QImage picture);
    // On the terminal's keyboard: "touch NAME" typed and run in direct mode, which
    // makes the file in `directory`; the output page shown, the keyboard again, Exit.
    bool runLine(DeviceScreen &finger, const PanelFile &panel, RemoteControl &remote, const QImage &keyboard,
                 const QString &name, const QString &directory);
    static bool writeFile(const QString &path, const QByteArray &bytes);

    QTemporaryDir m_scratch;
    QSize m_screenSize; // offscreen's, where the tap points are measured
    QMap<QString, QPoint> m_points;
};

// The platform draws onto the panel as the program handles its own update events,
// so the panel shows the program's picture once the program has handled its start
// (or the finger's last tap) and waits idle in its main loop. Null when it does not.
static QImage started(RemoteControl &remote, const PanelFile &panel)
{
    return remote.settled().isNull() ? QImage() : panel.read();
}

static QImage shown(RemoteControl &remote, const PanelFile &panel)
{
    return remote.touched().isNull() ? QImage() : panel.read();
}

bool tst_VornFbTouch::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void tst_VornFbTouch::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_screenSize = QGuiApplication::primaryScreen()->size();
    QVERIFY(TapMeasure::measure(TAPPOINTS_MENU, menuItems, ProgramRun::offscreenEnvironment(), &m_points));
    QVERIFY(TapMeasure::measure(TAPPOINTS_TERMINAL, {}, ProgramRun::offscreenEnvironment(), &m_points));
    QVERIFY(TapMeasure::measure(TAPPOINTS_VIEWER, {}, ProgramRun::offscreenEnvironment(), &m_points));
    QByteArray text;
    for (int i = 1; i <= 400; ++i)
        text += "Reading line " + QByteArray::number(i) + "\n";
    QVERIFY(writeFile(m_scratch.path() + "/reading.txt", text));
}

void tst_VornFbTouch::init()
{
    QFile::remove(m_scratch.path() + "/panel");
}

QProcessEnvironment tst_VornFbTouch::environment(const PanelFile &panel) const
{
    QProcessEnvironment environment = panel.environment();
    environment.insert("QT_QPA_GENERIC_PLUGINS",
                       panel.rotation() ? QString("tuiotouch:rotate=%1").arg(panel.rotation()) : "tuiotouch");
    return environment;
}

bool tst_VornFbTouch::tap(DeviceScreen &finger, const PanelFile &panel, const QString &name)
{
    if (!m_points.contains(name)) {
        qWarning("no tap point %s", qPrintable(name));
        return false;
    }
    return finger.tap(panel.toPanel(m_points.value(name)));
}

QImage tst_VornFbTouch::type(DeviceScreen &finger, const PanelFile &panel, RemoteControl &remote,
                             const QStringList &keys, QImage picture)
{
    for (const QString &key : keys) {
        if (!tap(finger, panel, "key:" + key))
            return QImage();
        const QImage last = picture;
        picture = shown(remote, panel);
        if (picture.isNull() || picture == last) {
            qWarning("the key %s shows nothing", qPrintable(key));
            return QImage();
        }
    }
    return picture;
}

bool tst_VornFbTouch::runLine(DeviceScreen &finger, const PanelFile &panel, RemoteControl &remote,
                              const QImage &keyboard, const QString &name, const QString &directory)
{
    const QImage typed = type(finger, panel, remote, {"t", "o", "u", "c", "h", " ", name}, keyboard);
    if (typed.isNull() || !tap(finger, panel, "key:Enter"))
        return false;
    // The terminal waits for a line of direct mode in a loop of its own, so it is
    // idle again only once the line has ended and its output shows.
    const QImage output = shown(remote, panel);
    if (!QFile::exists(directory + "/" + name) || output.isNull() || output == typed) {
        // The line as typed and the panel now, for whoever reads the failure.
        QDir().mkpath(TEST_OUTPUT_DIR);
        const QString saved = QString(TEST_OUTPUT_DIR "/vornfb-touch-line-%1-%2.png").arg(panel.rotation());
        typed.save(saved.arg("typed"));
        panel.read().save(saved.arg("now"));
        qWarning("the line did not run; the panel is in %s", qPrintable(saved.arg("*")));
        return false;
    }
    if (!tap(finger, panel, "pushButton"))
        return false;
    const QImage again = shown(remote, panel);
    return !again.isNull() && again != output && tap(finger, panel, "key:Exit");
}

void tst_VornFbTouch::programs_data()
{
    QTest::addColumn<int>("rotation");
    for (int rotation : {0, 90, 180, 270})
        QTest::addRow("at %d", rotation) << rotation;
}

void tst_VornFbTouch::programs()
{
    QFETCH(int, rotation);
    const PanelFile panel(m_scratch.path() + "/panel", rotation % 180 ? m_screenSize.transposed() : m_screenSize, 32,
                          rotation);
    QVERIFY(panel.create());
    const QImage black = panel.read();
    DeviceScreen finger(panel.panelSize());

    // A program takes taps once it has handled its start: TUIO's touches go to the
    // focus window, which a loaded machine makes one a while after the first picture.
    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    QProcessEnvironment env = environment(panel);
    remote.addTo(&env);

    ProgramRun menu(VORNMENU_PATH, menuItems, env);
    QVERIFY(menu.start());
    const QImage rows = started(remote, panel);
    QVERIFY(!rows.isNull());
    QVERIFY(rows != black);
    QVERIFY(tap(finger, panel, "row:Power off"));
    QVERIFY(menu.finish());
    QCOMPARE(menu.standardOutput(), QByteArray("Power_off"));

    // A line in direct mode: the program and its arguments.
    const QString work = m_scratch.path() + QString("/work%1").arg(rotation);
    QVERIFY(QDir().mkpath(work));
    ProgramRun terminal(VNTERMINAL_PATH, {}, env);
    terminal.process().setWorkingDirectory(work);
    QVERIFY(terminal.start());
    const QImage keyboard = started(remote, panel);
    QVERIFY(!keyboard.isNull());
    QVERIFY(keyboard != rows);
    QVERIFY(runLine(finger, panel, remote, keyboard, "x", work));
    QVERIFY(terminal.finish());
    QCOMPARE(terminal.exitCode(), 0);

    ProgramRun viewer(VORNMESSAGE_PATH, {"-f", m_scratch.path() + "/reading.txt"}, env);
    QVERIFY(viewer.start());
    const QImage first = started(remote, panel);
    QVERIFY(!first.isNull());
    QVERIFY(first != black);
    QVERIFY(tap(finger, panel, "right"));
    const QImage second = shown(remote, panel);
    QVERIFY(!second.isNull());
    QVERIFY(second != first);
    QVERIFY(tap(finger, panel, "middle"));
    const QImage bar = shown(remote, panel);
    QVERIFY(!bar.isNull());
    QVERIFY(bar != second);
    QVERIFY(tap(finger, panel, "pushButtonClose"));
    QVERIFY(viewer.finish());
    QCOMPARE(viewer.exitCode(), 0);
}

// The program that the loop runs now, once it runs `program` from `appDir`.
static qint64 waitForProgram(qint64 loop, const QString &program, const QString &appDir, qint64 previous)
{
    return ProcessTable::waitForChild(loop, QFileInfo(appDir + "/" + program).canonicalFilePath(), previous,
                                      20000 * ProgramRun::timeoutScale());
}

// Terminal with a line typed and run, Reading with a page turned, Power off, on a
// quarter-turned 8-bit panel; the installed programs find the plugin by themselves.
void tst_VornFbTouch::startLoop()
{
    const QString appDir = m_scratch.path() + "/app";
    ProgramRun install("cmake", {"--install", BUILD_ROOT, "--prefix", appDir});
    QVERIFY(install.run(120000));
    QVERIFY2(install.exitCode() == 0, install.standardError().constData());
    QVERIFY(writeFile(appDir + "/reading.txt", "Reading line 1\n" + QByteArray(2000, '\n') + "The end\n"));
    QVERIFY(writeFile(appDir + "/onstart/suspend.sh", QByteArray()));
    const QString powerOff = m_scratch.path() + "/poweroff";
    QVERIFY(writeFile(powerOff, "#!/bin/sh\necho called >> \"$0.calls\"\n"));
    QVERIFY(QFile::setPermissions(powerOff, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const PanelFile panel(m_scratch.path() + "/panel", m_screenSize.transposed(), 8, 90);
    QVERIFY(panel.create());
    const QImage black = panel.read();
    DeviceScreen finger(panel.panelSize());
    QProcessEnvironment environment = this->environment(panel);
    environment.remove("QT_PLUGIN_PATH");
    environment.remove("vornmenuSleepAfter");
    environment.insert("vornPowerOff", powerOff);
    // The reader's place is kept here, not in the home of the machine.
    environment.insert("XDG_STATE_HOME", m_scratch.path() + "/state");
    // The loop's programs are driven only by touch; the remote control tells when each
    // has handled its start, as a touch before that may miss the window that takes it.
    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    remote.addTo(&environment);
    ProgramRun loop("sh", {appDir + "/start.sh"}, environment);
    loop.process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
    loop.process().setWorkingDirectory(appDir);
    QVERIFY(loop.start());
    qint64 program = waitForProgram(loop.pid(), "vornmenu", appDir, 0);
    QVERIFY(program > 0);
    const QImage menu = started(remote, panel);
    QVERIFY(!menu.isNull());
    QVERIFY(menu != black);
    QVERIFY(tap(finger, panel, "row:Terminal"));

    program = waitForProgram(loop.pid(), "vnterminal", appDir, program);
    QVERIFY(program > 0);
    const QImage keyboard = started(remote, panel);
    QVERIFY(!keyboard.isNull());
    QVERIFY(keyboard != menu);
    QVERIFY(runLine(finger, panel, remote, keyboard, "y", appDir));

    // Each program the loop starts afresh draws the whole panel.
    program = waitForProgram(loop.pid(), "vornmenu", appDir, program);
    QVERIFY(program > 0);
    QCOMPARE(started(remote, panel), menu);
    QVERIFY(tap(finger, panel, "row:Reading"));
    program = waitForProgram(loop.pid(), "vornmessage", appDir, program);
    QVERIFY(program > 0);
    const QImage first = started(remote, panel);
    QVERIFY(!first.isNull());
    QVERIFY(first != menu);
    QVERIFY(tap(finger, panel, "right"));
    const QImage turned = shown(remote, panel);
    QVERIFY(!turned.isNull());
    QVERIFY(turned != first);
    QVERIFY(tap(finger, panel, "middle"));
    const QImage bar = shown(remote, panel);
    QVERIFY(!bar.isNull());
    QVERIFY(bar != turned);
    QVERIFY(tap(finger, panel, "pushButtonClose"));

    program = waitForProgram(loop.pid(), "vornmenu", appDir, program);
    QVERIFY(program > 0);
    QCOMPARE(started(remote, panel), menu);
    QVERIFY(tap(finger, panel, "row:Power off"));
    QVERIFY(loop.finish(15000));
    QCOMPARE(loop.standardOutput(), QByteArray("Terminal\nReading\nPower_off\n"));
    QCOMPARE(loop.exitCode(), 0);
    QFile calls(powerOff + ".calls");
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("called\n"));
}

DEVICESCREEN_TEST_MAIN(tst_VornFbTouch)
#include "tst_vornfb_touch.moc"
