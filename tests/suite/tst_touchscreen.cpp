// The built programs on the device's kind of platform, touched by a finger: the
// framebuffer screen (Qt's vnc platform) and real touch events (tuiotouch), read
// back over VNC. A row tapped writes its record; the terminal types and runs a line;
// the viewer pages, shows its bar and closes; and one round of the start-up loop.
#include "devicescreen.h"
#include "processtable.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "tapmeasure.h"
#include "tappoints.h"
#include "taptyping.h"

#include <QtTest>
#include <QApplication>
#include <QTemporaryDir>

class tst_TouchScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void menuRow_data();
    void menuRow();
    void terminalLine();
    void viewer();
    void startLoop();

private:
    // Runs a tap-point tool on a screen like this one; its points join m_taps.
    bool measure(const QString &tool, const QStringList &arguments = {});
    void saveScreen(const QImage &picture, const QString &name) const;
    static bool writeFile(const QString &path, const QByteArray &bytes);
    // The screen's environment with the remote control, which tells when a program
    // has handled its start: a touch before that may miss the window that takes it.
    QProcessEnvironment environment() const;

    DeviceScreen m_screen;
    QTemporaryDir m_scratch;
    RemoteControl m_remote{m_scratch.path()};
    TapTyping m_taps{m_screen, m_remote};
};

static const QStringList menuItems = {"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png",
                                      "-infotext=Choose_an_action"};

// Enough lines for several pages at any font the viewer picks.
static QByteArray readingText()
{
    QByteArray text;
    for (int i = 1; i <= 400; ++i)
        text += "Reading line " + QByteArray::number(i) + "\n";
    return text;
}

void tst_TouchScreen::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QVERIFY(m_remote.open());
    QVERIFY(QDir().mkpath(TEST_OUTPUT_DIR));
    QVERIFY(measure(TAPPOINTS_MENU, menuItems));
    QVERIFY(measure(TAPPOINTS_TERMINAL));
    QVERIFY(measure(TAPPOINTS_VIEWER));
}

bool tst_TouchScreen::measure(const QString &tool, const QStringList &arguments)
{
    QMap<QString, QPoint> points;
    if (!TapMeasure::measure(tool, arguments, m_screen.measuringEnvironment(), &points))
        return false;
    m_taps.addPoints(points);
    return true;
}

void tst_TouchScreen::saveScreen(const QImage &picture, const QString &name) const
{
    picture.save(TEST_OUTPUT_DIR "/touchscreen-" + name + ".png");
}

QProcessEnvironment tst_TouchScreen::environment() const
{
    QProcessEnvironment environment = m_screen.environment();
    m_remote.addTo(&environment);
    return environment;
}

bool tst_TouchScreen::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void tst_TouchScreen::menuRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("Terminal") << "row:Terminal" << QByteArray("Terminal");
    QTest::newRow("Power off") << "row:Power off" << QByteArray("Power_off");
}

void tst_TouchScreen::menuRow()
{
    QFETCH(QString, row);
    QFETCH(QByteArray, record);

    ProgramRun menu(VORNMENU_PATH, menuItems, environment());
    QVERIFY(menu.start());
    const QImage shown = m_taps.started();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.size(), m_screen.size());
    QVERIFY(m_taps.tap(row));
    QVERIFY(menu.finish());
    QCOMPARE(menu.standardOutput(), record);
    QCOMPARE(menu.exitCode(), 0);
}

// In file mode, so that the line needs CAPS and the shell: echo Touch > typed
void tst_TouchScreen::terminalLine()
{
    const QString appDir = m_scratch.path() + "/terminal";
    QVERIFY(QDir().mkpath(appDir));
    QVERIFY(QFile::copy(VNTERMINAL_PATH, appDir + "/vnterminal"));
    ProgramRun terminal(appDir + "/vnterminal", {}, environment());
    terminal.process().setWorkingDirectory(appDir);
    QVERIFY(terminal.start());
    const QImage keyboard = m_taps.started();
    QVERIFY(!keyboard.isNull());
    saveScreen(keyboard, "terminal-keyboard");

    QVERIFY(m_taps.tap("pushButton_2"));
    const QImage fileMode = m_taps.shown();
    QVERIFY(!fileMode.isNull());
    QVERIFY(fileMode != keyboard);
    const QImage typed = m_taps.typeKeys({"e", "c", "h", "o", " ", "CAPS", "t", "CAPS", "o", "u", "c", "h",
                                          " ", "CAPS", ".", "CAPS", " ", "t", "y", "p", "e", "d"}, fileMode);
    QVERIFY(!typed.isNull());
    const QImage output = m_taps.enter(terminal.pid());
    QVERIFY(!output.isNull());
    saveScreen(output, "terminal-output");

    QFile result(appDir + "/typed");
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), QByteArray("Touch\n"));
    QFile script(appDir + "/temp.sh");
    QVERIFY(script.open(QIODevice::ReadOnly));
    QCOMPARE(script.readAll(), QByteArray("echo Touch > typed"));

    QVERIFY(m_taps.tap("pushButton"));
    const QImage keyboardAgain = m_taps.shown();
    QVERIFY(!keyboardAgain.isNull());
    QVERIFY(keyboardAgain != output);
    QVERIFY(m_taps.tap("key:Exit"));
    QVERIFY(terminal.finish());
    QCOMPARE(terminal.exitCode(), 0);
}

void tst_TouchScreen::viewer()
{
    const QString reading = m_scratch.path() + "/reading.txt";
    QVERIFY(writeFile(reading, readingText()));
    ProgramRun viewer(VORNMESSAGE_PATH, {"-f", reading}, environment());
    QVERIFY(viewer.start());
    const QImage first = m_taps.started();
    QVERIFY(!first.isNull());

    // Two pages on and back again, a finger tapping each side twice.
    QVERIFY(m_taps.tap("right"));
    const QImage second = m_taps.shown();
    QVERIFY(!second.isNull());
    QVERIFY(second != first);
    QVERIFY(m_taps.tap("right"));
    const QImage third = m_taps.shown();
    QVERIFY(!third.isNull());
    QVERIFY(third != second);
    QVERIFY(m_taps.tap("left"));
    QCOMPARE(m_taps.shown(), second);
    QVERIFY(m_taps.tap("left"));
    QCOMPARE(m_taps.shown(), first);

    QVERIFY(m_taps.tap("middle"));
    const QImage bar = m_taps.shown();
    QVERIFY(!bar.isNull());
    QVERIFY(bar != first);
    saveScreen(bar, "viewer-bar");
    QVERIFY(m_taps.tap("pushButtonClose"));
    QVERIFY(viewer.finish());
    QCOMPARE(viewer.exitCode(), 0);
}

// The program that the loop runs now, once it runs `program` from `appDir`.
static qint64 waitForProgram(qint64 loop, const QString &program, const QString &appDir, qint64 previous)
{
    return ProcessTable::waitForChild(loop, QFileInfo(appDir + "/" + program).canonicalFilePath(), previous, 20000);
}

// One round as a user of the device goes it: Terminal, uname -a typed and run, Exit;
// Reading, a page on, the bar, close; Power off (a stand-in).
void tst_TouchScreen::startLoop()
{
    const QString appDir = m_scratch.path() + "/app";
    ProgramRun install("cmake", {"--install", BUILD_ROOT, "--prefix", appDir});
    QVERIFY(install.run(120000));
    QVERIFY2(install.exitCode() == 0, install.standardError().constData());
    QVERIFY(writeFile(appDir + "/reading.txt", readingText()));
    // The suspend hook never runs (no vornmenuSleepAfter), but must not suspend this machine if it did.
    QVERIFY(writeFile(appDir + "/onstart/suspend.sh", QByteArray()));
    const QString powerOff = m_scratch.path() + "/poweroff";
    QVERIFY(writeFile(powerOff, "#!/bin/sh\necho called >> \"$0.calls\"\n"));
    QVERIFY(QFile::setPermissions(powerOff, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment environment = this->environment();
    environment.remove("vornmenuSleepAfter");
    environment.insert("vornPowerOff", powerOff);
    // The reader's place is kept here, not in the home of the machine.
    environment.insert("XDG_STATE_HOME", m_scratch.path() + "/state");
    ProgramRun loop("sh", {appDir + "/start.sh"}, environment);
    loop.process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(loop.start());
    QString records;
    auto recordsSoFar = [&] { return records += QString::fromLocal8Bit(loop.process().readAllStandardOutput()); };
    qint64 program = 0;

    program = waitForProgram(loop.pid(), "vornmenu", appDir, program);
    QVERIFY(program > 0);
    const QImage menu = m_taps.started();
    QVERIFY(!menu.isNull());
    saveScreen(menu, "loop-menu");
    QVERIFY(m_taps.tap("row:Terminal"));
    QTRY_COMPARE_WITH_TIMEOUT(recordsSoFar(), QString("Terminal\n"), 10000);

    program = waitForProgram(loop.pid(), "vnterminal", appDir, program);
    QVERIFY(program > 0);
    const QImage keyboard = m_taps.started();
    QVERIFY(!keyboard.isNull());
    const QImage typed = m_taps.typeKeys({"u", "n", "a", "m", "e", " ", "-", "a"}, keyboard);
    QVERIFY(!typed.isNull());
    const QImage output = m_taps.enter(program);
    QVERIFY(!output.isNull());
    saveScreen(output, "loop-uname");
    QVERIFY(m_taps.tap("pushButton"));
    const QImage keyboardAgain = m_taps.shown();
    QVERIFY(!keyboardAgain.isNull());
    QVERIFY(keyboardAgain != output);
    QVERIFY(m_taps.tap("key:Exit"));

    program = waitForProgram(loop.pid(), "vornmenu", appDir, program);
    QVERIFY(program > 0);
    QCOMPARE(m_taps.started(), menu);
    QVERIFY(m_taps.tap("row:Reading"));
    QTRY_COMPARE_WITH_TIMEOUT(recordsSoFar(), QString("Terminal\nReading\n"), 10000);

    program = waitForProgram(loop.pid(), "vornmessage", appDir, program);
    QVERIFY(program > 0);
    QCOMPARE(ProcessTable::arguments(program).mid(1),
             QByteArrayList({"-f", (appDir + "/reading.txt").toLocal8Bit()}));
    const QImage first = m_taps.started();
    QVERIFY(!first.isNull());
    QVERIFY(m_taps.tap("right"));
    const QImage turned = m_taps.shown();
    QVERIFY(!turned.isNull());
    QVERIFY(turned != first);
    saveScreen(turned, "loop-page");
    QVERIFY(m_taps.tap("middle"));
    const QImage bar = m_taps.shown();
    QVERIFY(!bar.isNull());
    QVERIFY(bar != turned);
    QVERIFY(m_taps.tap("pushButtonClose"));

    program = waitForProgram(loop.pid(), "vornmenu", appDir, program);
    QVERIFY(program > 0);
    QCOMPARE(m_taps.started(), menu);
    QVERIFY(m_taps.tap("row:Power off"));
    QVERIFY(loop.finish(15000));
    QCOMPARE(records + QString::fromLocal8Bit(loop.standardOutput()), QString("Terminal\nReading\nPower_off\n"));
    QCOMPARE(loop.exitCode(), 0);
    QFile calls(powerOff + ".calls");
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("called\n"));
}

DEVICESCREEN_TEST_MAIN(tst_TouchScreen)
#include "tst_touchscreen.moc"
