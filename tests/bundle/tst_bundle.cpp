// The bundle of this build's architecture as a device without Debian runs it:
// unpacked into a root that holds only libc6's files and dash, its programs started
// there by chroot, on the suite's framebuffer platform with a file for a panel, or
// on Qt's vnc platform and touched over TUIO. Nothing of the build machine is at
// hand there, so whatever the bundle lacks fails loudly. The same bundle unpacked
// outside the root draws the pictures to compare with. Every program carries the
// test's remote control, loaded with the bundle's own Qt, which tells when it has
// drawn what it had to.
#include "devicescreen.h"
#include "panelfile.h"
#include "processtable.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "tapmeasure.h"
#include "taptyping.h"

#include <QtTest>
#include <QApplication>
#include <QTemporaryDir>

#include <unistd.h>

class tst_Bundle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void menuRecord_data();
    void menuRecord();
    void viewerInk();
    void terminalBuiltIn();
    void terminalFileMode();
    void openedFiles_data();
    void openedFiles();
    void startLoop();
    void refusalLine_data();
    void refusalLine();

private:
    // A program of the bundle in the root, or outside it, in the environment that a
    // device's start-up gives it: a path and what chooses the platform, nothing more.
    ProgramRun *inRoot(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &screen = DeviceScreen().environment());
    ProgramRun *outside(const QString &program, const QStringList &arguments,
                        const QProcessEnvironment &screen = DeviceScreen().environment());
    static bool run(const QStringList &command);
    // The environment that a device's start-up gives a program, with the remote
    // control beside the bundle in the root or outside it.
    QProcessEnvironment deviceEnvironment(const QProcessEnvironment &screen, bool inTheRoot) const;
    // Puts a copy of the remote control library beside the bundle unpacked in `top`.
    static bool addRemoteControl(const QString &top);
    // What the terminal shows once `line` has run in file mode.
    QImage fileModeOutput(ProgramRun *terminal, const QStringList &line);
    void saveScreen(const QImage &picture, const QString &name) const;
    // The viewer's page on a panel file, once it has drawn it: in the root or
    // outside it.
    QImage viewerPage(const QStringList &words, bool inTheRoot);

    QTemporaryDir m_scratch;
    QString m_root = m_scratch.filePath("root");
    QString m_outside = m_scratch.filePath("outside");
    QStringList m_mounts;
    DeviceScreen m_screen;
    RemoteControl m_remote{m_root + "/testkit"};
    TapTyping m_taps{m_screen, m_remote};
    QList<ProgramRun *> m_runs;
};

#ifdef NOPIDFD_PATH
static const QString preloadInRoot = "/nopidfd.so";
static const QString preloadOutside = NOPIDFD_PATH;
#else
static const QString preloadInRoot;
static const QString preloadOutside;
#endif

// The remote control library beside a bundle: the build's own, which was built
// against the same Qt that the bundle carries.
static const QString remoteControlCopy = "/testkit/" + QFileInfo(REMOTECONTROL_LIBRARY).fileName();

// A device's shell finds dash as /bin/sh; under emulation the ARM programs get the
// library that keeps Qt's QProcess off pidfds (tests/cross), from inside the root.
QProcessEnvironment tst_Bundle::deviceEnvironment(const QProcessEnvironment &screen, bool inTheRoot) const
{
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    for (const char *key : {"QT_QPA_PLATFORM", "QT_QPA_GENERIC_PLUGINS", "QT_QPA_FB_DISABLE_INPUT"}) {
        if (screen.contains(key))
            environment.insert(key, screen.value(key));
    }
    const QString preload = inTheRoot ? preloadInRoot : preloadOutside;
    if (!preload.isEmpty())
        environment.insert("QEMU_SET_ENV", "LD_PRELOAD=" + preload);
    // The copy in the root by the path it has here too (initTestCase): the chroot
    // command, which loads the preload first, finds it there.
    m_remote.addTo(&environment, (inTheRoot ? m_root : m_outside) + remoteControlCopy);
    return environment;
}

// A link's own text: QFileInfo would make "pipe:[42]" a path.
static QString linkTarget(const QString &link)
{
    char target[4096];
    const ssize_t length = readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

bool tst_Bundle::run(const QStringList &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command.first(), command.mid(1));
    const bool finished = process.waitForFinished(120000 * ProgramRun::timeoutScale());
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("failed: %s", qPrintable(command.join(' ')));
        return false;
    }
    return true;
}

// The bundle's binaries find its libraries by a RUNPATH relative to themselves, and
// the copy finds them the same way; the libraries of this machine would not do in
// the root, nor be the bundle's outside it.
bool tst_Bundle::addRemoteControl(const QString &top)
{
    const QString copy = top + remoteControlCopy;
    return QDir().mkpath(QFileInfo(copy).path()) && QFile::copy(REMOTECONTROL_LIBRARY, copy)
            && run({"patchelf", "--set-rpath", "$ORIGIN/../vorn/lib", copy});
}

void tst_Bundle::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QVERIFY(QDir().mkpath(TEST_OUTPUT_DIR));
    QVERIFY2(QFile::exists(BUNDLE_PATH), "no bundle: scripts/bundle.sh makes it");
    QVERIFY(run({"sh", BAREROOT_SCRIPT, DEB_ARCH, m_root}));
    QVERIFY(QDir().mkpath(m_outside));
    QVERIFY(run({"tar", "-xzf", BUNDLE_PATH, "-C", m_root}));
    QVERIFY(run({"tar", "-xzf", BUNDLE_PATH, "-C", m_outside}));
#ifdef NOPIDFD_PATH
    QVERIFY(QFile::copy(NOPIDFD_PATH, m_root + preloadInRoot));
#endif
    QVERIFY(addRemoteControl(m_root));
    QVERIFY(addRemoteControl(m_outside));
    // In the root, the root's own path on this machine leads back to its /: a path
    // below the root (the remote control's FIFO, the pictures the programs write
    // for it, the library they preload) names one file for the test and for them.
    const QString rootInRoot = m_root + m_root;
    const QString above = QFileInfo(rootInRoot).path();
    QVERIFY(QDir().mkpath(above));
    QVERIFY(QFile::link(QDir(above).relativeFilePath(m_root), rootInRoot));
    QVERIFY(m_remote.open());

    // The kernel's file systems, and the few devices any program opens: each node is
    // bound on its own, so that nothing below the root leads to the machine's /dev.
    QVERIFY(QDir().mkpath(m_root + "/proc"));
    QVERIFY(QDir().mkpath(m_root + "/dev"));
    QVERIFY(QDir().mkpath(m_root + "/tmp"));
    QVERIFY(run({"mount", "-t", "proc", "proc", m_root + "/proc"}));
    m_mounts << m_root + "/proc";
    for (const char *device : {"null", "zero", "full", "random", "urandom"}) {
        const QString node = m_root + "/dev/" + device;
        QFile file(node);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(run({"mount", "--bind", QString("/dev/") + device, node}));
        m_mounts << node;
    }

    // The terminal's keys, the viewer's zones and bar, the rows of the start-up
    // loop's menu.
    const QStringList menuItems = {"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png",
                                   "-infotext=Choose_an_action"};
    for (const auto &[tool, arguments] : {std::make_pair(TAPPOINTS_TERMINAL, QStringList()),
                                          std::make_pair(TAPPOINTS_VIEWER, QStringList()),
                                          std::make_pair(TAPPOINTS_MENU, menuItems)}) {
        QMap<QString, QPoint> points;
        QVERIFY(TapMeasure::measure(tool, arguments, m_screen.measuringEnvironment(), &points));
        m_taps.addPoints(points);
    }
}

void tst_Bundle::cleanupTestCase()
{
    qDeleteAll(m_runs);
    m_runs.clear();
    // Nothing of the machine may remain below the root when the scratch directory
    // goes.
    for (auto mount = m_mounts.crbegin(); mount != m_mounts.crend(); ++mount)
        QVERIFY(run({"umount", *mount}));
    m_mounts.clear();
}

ProgramRun *tst_Bundle::inRoot(const QString &program, const QStringList &arguments,
                               const QProcessEnvironment &screen)
{
    m_runs << new ProgramRun("/usr/sbin/chroot", QStringList{m_root, "/vorn/" + program} + arguments,
                             deviceEnvironment(screen, true));
    return m_runs.last();
}

ProgramRun *tst_Bundle::outside(const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &screen)
{
    QProcessEnvironment environment = deviceEnvironment(screen, false);
    environment.insert("PATH", QProcessEnvironment::systemEnvironment().value("PATH"));
    m_runs << new ProgramRun(m_outside + "/vorn/" + program, arguments, environment);
    return m_runs.last();
}

void tst_Bundle::saveScreen(const QImage &picture, const QString &name) const
{
    picture.save(TEST_OUTPUT_DIR "/bundle-" + name + ".png");
}

QImage tst_Bundle::viewerPage(const QStringList &words, bool inTheRoot)
{
    // A turned 8-bit grey panel, as on the devices of this class. The program in
    // the root finds the file below its own /.
    const QString name = QString("/tmp/panel-%1").arg(inTheRoot ? "root" : "outside");
    const PanelFile panel((inTheRoot ? m_root : m_scratch.path()) + name, QSize(600, 800), 8, 90);
    const PanelFile seen(inTheRoot ? name : m_scratch.path() + name, panel.panelSize(), 8, 90);
    if (!QDir().mkpath(m_scratch.filePath("tmp")) || !panel.create())
        return QImage();
    const QProcessEnvironment screen = seen.environment();
    ProgramRun *viewer = inTheRoot ? inRoot("vornmessage", words, screen) : outside("vornmessage", words, screen);
    if (!viewer->start())
        return QImage();
    const QImage page = m_remote.settled().isNull() ? QImage() : panel.read();
    viewer->process().kill();
    viewer->finish();
    return page;
}

void tst_Bundle::menuRecord_data()
{
    QTest::addColumn<QString>("platform");

    QTest::newRow("offscreen") << "offscreen";
    QTest::newRow("vnc") << "vnc:size=600x800";
    QTest::newRow("vornfb") << "vornfb:fb=/tmp/panel-menu:size=600x800:depth=16";
}

// Each platform plugin loads with what the bundle brought.
void tst_Bundle::menuRecord()
{
    QFETCH(QString, platform);

    QVERIFY(PanelFile(m_root + "/tmp/panel-menu", QSize(600, 800), 16, 0).create());
    QProcessEnvironment screen;
    screen.insert("QT_QPA_PLATFORM", platform);
    screen.insert("QT_QPA_FB_DISABLE_INPUT", "1");
    ProgramRun *menu = inRoot("vornmenu", {"A", "B", "-autoselectafter=0", "-autoselectoption=B"}, screen);
    QVERIFY(menu->run(60000));
    QVERIFY2(menu->exitedNormally(), menu->standardError().constData());
    QCOMPARE(menu->standardOutput(), QByteArray("B"));
    QCOMPARE(menu->exitCode(), 0);
}

// Text with ink: the page differs from an empty one, and shows the glyphs that the
// bundled font draws outside the root.
void tst_Bundle::viewerInk()
{
    const QStringList words = {"Ink", "on", "a", "bare", "root"};
    const QImage page = viewerPage(words, true);
    QVERIFY(!page.isNull());
    saveScreen(page, "viewer");
    const QImage empty = viewerPage({""}, true);
    QVERIFY(!empty.isNull());
    QVERIFY(page != empty);
    const QImage drawn = viewerPage(words, false);
    QVERIFY(!drawn.isNull());
    saveScreen(drawn, "viewer-outside");
    QVERIFY(page == drawn);
}

void tst_Bundle::terminalBuiltIn()
{
    ProgramRun *terminal = inRoot("vnterminal", {});
    QVERIFY(terminal->start());
    const QImage keyboard = m_taps.started();
    QVERIFY(!keyboard.isNull());
    QVERIFY(!m_taps.typeKeys({"v", "n", "t", "CAPS", ";", "CAPS", "e", "x", "i", "t"}, keyboard).isNull());
    QVERIFY(m_taps.tap("key:Enter"));
    QVERIFY(terminal->finish());
    QVERIFY2(terminal->exitedNormally(), terminal->standardError().constData());
    QCOMPARE(terminal->exitCode(), 0);
}

QImage tst_Bundle::fileModeOutput(ProgramRun *terminal, const QStringList &line)
{
    if (!terminal->start())
        return QImage();
    const QImage keyboard = m_taps.started();
    if (keyboard.isNull() || !m_taps.tap("pushButton_2"))
        return QImage();
    QImage fileMode = m_taps.shown();
    if (fileMode == keyboard) {
        qWarning("the file mode button shows nothing");
        fileMode = QImage();
    }
    const QImage typed = fileMode.isNull() ? QImage() : m_taps.typeKeys(line, fileMode);
    const QImage output = typed.isNull() ? QImage() : m_taps.enter(terminal->pid());
    terminal->process().kill();
    terminal->finish();
    return output;
}

// The shell of the root runs the line, and its output shows as it does outside.
void tst_Bundle::terminalFileMode()
{
    const QStringList line = {"e", "c", "h", "o", " ", "h", "i"};
    const QImage output = fileModeOutput(inRoot("vnterminal", {}), line);
    QVERIFY(!output.isNull());
    saveScreen(output, "terminal");
    QFile script(m_root + "/vorn/temp.sh");
    QVERIFY(script.open(QIODevice::ReadOnly));
    QCOMPARE(script.readAll(), QByteArray("echo hi"));

    const QImage drawn = fileModeOutput(outside("vnterminal", {}), line);
    QVERIFY(!drawn.isNull());
    saveScreen(drawn, "terminal-outside");
    QVERIFY(output == drawn);
}

void tst_Bundle::openedFiles_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("vornmenu") << "vornmenu" << QStringList{"A", "B"};
    QTest::newRow("vnterminal") << "vnterminal" << QStringList();
    QTest::newRow("vornmessage") << "vornmessage" << QStringList{"words"};
}

// Every file a program has mapped or open, once it shows its window, is one of the
// root's, the kernel's (/proc, /dev), or under emulation the emulator itself.
void tst_Bundle::openedFiles()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    ProgramRun *run = inRoot(program, arguments);
    QVERIFY(run->start());
    QVERIFY(!m_taps.started().isNull());
    const QString process = QString("/proc/%1").arg(run->pid());
    const QString self = linkTarget(process + "/exe");

    QStringList paths;
    QFile maps(process + "/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int path = line.indexOf(" /");
        if (path >= 0)
            paths << QString::fromUtf8(line.mid(path + 1));
    }
    const QStringList fds = QDir(process + "/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY(!fds.isEmpty());
    for (const QString &fd : fds) {
        // Pipes, sockets and the like have no path; what the program got from the
        // test (ctest's log, its standard input) it did not open.
        const QString target = linkTarget(process + "/fd/" + fd);
        if (target.startsWith('/') && target != linkTarget("/proc/self/fd/" + fd))
            paths << target;
    }
    QVERIFY(!paths.isEmpty());
    QStringList foreign;
    for (const QString &path : qAsConst(paths)) {
        if (!path.startsWith(m_root + "/") && path != self)
            foreign << path;
    }
    foreign.removeDuplicates();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
    run->process().kill();
    run->finish();
}

// One round of the start-up loop, started by its full path from the root's /: the
// menu, the viewer with the reading text, the menu again and the power-off, with
// nothing but the root's shell to run the script.
void tst_Bundle::startLoop()
{
    QFile powerOff(m_root + "/poweroff");
    QVERIFY(powerOff.open(QIODevice::WriteOnly));
    powerOff.write("#!/bin/sh\necho called > /tmp/poweroff.calls\n");
    powerOff.close();
    QVERIFY(powerOff.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = deviceEnvironment(m_screen.environment(), true);
    environment.insert("vornPowerOff", "/poweroff");
    ProgramRun loop("/usr/sbin/chroot", {m_root, "/vorn/start.sh"}, environment);
    QVERIFY(loop.start());
    QString records;
    auto recordsSoFar = [&] { return records += QString::fromLocal8Bit(loop.process().readAllStandardOutput()); };

    const QImage menu = m_taps.started();
    QVERIFY(!menu.isNull());
    QVERIFY(m_taps.tap("row:Reading"));
    // The loop writes the record once the menu has ended: the remote control's
    // next question is the viewer's.
    QTRY_COMPARE_WITH_TIMEOUT(recordsSoFar(), QString("Reading\n"), 20000 * ProgramRun::timeoutScale());
    const QImage reading = m_taps.started();
    QVERIFY(!reading.isNull());
    QVERIFY(reading != menu);
    saveScreen(reading, "loop-reading");
    QVERIFY(m_taps.tap("middle"));
    const QImage bar = m_taps.shown();
    QVERIFY(!bar.isNull());
    QVERIFY(bar != reading);
    const QList<qint64> viewer = ProcessTable::childrenOf(loop.pid());
    QCOMPARE(viewer.size(), 1);
    QVERIFY(m_taps.tap("pushButtonClose"));
    // The loop runs one program at a time: another one is the menu, the viewer
    // ended.
    auto anotherProgram = [&] {
        const QList<qint64> now = ProcessTable::childrenOf(loop.pid());
        return !now.isEmpty() && now != viewer;
    };
    QTRY_VERIFY_WITH_TIMEOUT(anotherProgram(), 20000 * ProgramRun::timeoutScale());
    QCOMPARE(m_taps.started(), menu);
    QVERIFY(m_taps.tap("row:Power off"));
    QVERIFY(loop.finish(20000));
    QCOMPARE(records + QString::fromLocal8Bit(loop.standardOutput()), QString("Reading\nPower_off\n"));
    // The script's own commands are all the shell's.
    QVERIFY2(!loop.standardError().contains("not found"), loop.standardError().constData());
    QCOMPARE(loop.exitCode(), 0);
    QFile calls(m_root + "/tmp/poweroff.calls");
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("called\n"));
}

void tst_Bundle::refusalLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("vornmenu") << "vornmenu";
    QTest::newRow("vnterminal") << "vnterminal";
    QTest::newRow("vornmessage") << "vornmessage";
}

// On a root without /etc/fonts and without XDG_RUNTIME_DIR, a program that cannot
// start says why in one line, the plugin's own reason: fontconfig has the bundle's
// configuration before the platform starts, and the runtime directory is a private
// one of the user's own, made without a word.
void tst_Bundle::refusalLine()
{
    QFETCH(QString, program);
    QVERIFY(!QFileInfo::exists(m_root + "/etc/fonts"));
    QProcessEnvironment screen;
    screen.insert("QT_QPA_PLATFORM", "vornfb:fb=/dev/fb9");
    ProgramRun *run = inRoot(program, {}, screen);
    QVERIFY(run->run(60000));
    QCOMPARE(run->standardError(), program.toLatin1() + ": cannot start: vornfb: cannot open /dev/fb9: "
                                                        "No such file or directory\n");
    QCOMPARE(run->exitCode(), 1);
    const QFileInfo runtime(m_root + QString("/tmp/runtime-%1").arg(geteuid()));
    QVERIFY(runtime.isDir());
    QCOMPARE(int(runtime.permissions() & 0x7777), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
}

DEVICESCREEN_TEST_MAIN(tst_Bundle)
#include "tst_bundle.moc"
