// One round of the device's start-up loop with the installed programs on a private X
// screen of device size: menu, Terminal, Exit, menu, Reading, close, menu, Power off.
// Then commands typed in the terminal that signal their process group, after which
// the loop still shows the menu. A stand-in takes the place of the device's
// power-off command. The test runs isolated, so those signals reach nothing else.
#include "processtable.h"
#include "programrun.h"
#include "screenimage.h"
#include "tappoints.h"
#include "vornmessage.h"
#include "xscreen.h"

#include <QtTest>
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextEdit>

class tst_StartScript : public QObject
{
    Q_OBJECT

public:
    explicit tst_StartScript(XScreen *screen) : m_screen(screen) {}

private slots:
    void initTestCase();
    void cleanup();

    void oneRound();
    void terminalCommandSignalsItsGroup_data();
    void terminalCommandSignalsItsGroup();

private:
    // The process that shows a full-screen window with this title, once it does.
    qint64 waitForWindow(const QString &title);
    bool readTapPoints(const QString &tool, const QStringList &arguments);
    bool tap(const QString &name);
    bool startLoop();
    void saveScreen(const QString &name) const;
    // The first page of the shipped reading text as the viewer shows it, and where:
    // the text area without the scroll bar, which follows the text as it loads.
    static QImage readingPage(QRect *area);
    // Every record that the loop has written so far, one a line.
    QString records()
    {
        m_records += QString::fromLocal8Bit(m_loop.readAllStandardOutput());
        return m_records;
    }

    XScreen *m_screen;
    QTemporaryDir m_scratch;
    QString m_appDir;
    QMap<QString, QPoint> m_points;
    QProcess m_loop;
    QString m_records;
};

void tst_StartScript::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_appDir = m_scratch.path() + "/app";
    ProgramRun install("cmake", {"--install", BUILD_ROOT, "--prefix", m_appDir});
    QVERIFY(install.run(120000));
    QVERIFY2(install.exitCode() == 0, install.standardError().constData());

    QFile powerOff(m_scratch.path() + "/poweroff");
    QVERIFY(powerOff.open(QIODevice::WriteOnly));
    powerOff.write("#!/bin/sh\necho called >> \"$0.calls\"\n");
    powerOff.close();
    QVERIFY(powerOff.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The suspend hook never runs (no vornmenuSleepAfter), but must not suspend this machine if it did.
    QFile hook(m_appDir + "/onstart/suspend.sh");
    QVERIFY(hook.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hook.close();

    QVERIFY(readTapPoints("tappoints-menu", {"Reading:book.png", "Terminal:execute.png",
                                             "Power_off:poweroff.png", "-infotext=Choose_an_action"}));
    QVERIFY(readTapPoints("tappoints-terminal", {}));
    QVERIFY(readTapPoints("tappoints-viewer", {}));
    QDir().mkpath(TEST_OUTPUT_DIR);
}

void tst_StartScript::cleanup()
{
    if (m_loop.state() != QProcess::NotRunning) {
        m_loop.kill();
        m_loop.waitForFinished();
    }
}

qint64 tst_StartScript::waitForWindow(const QString &title)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_loop.state() == QProcess::Running) {
        const QByteArray ids = m_screen->client("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
        for (const QByteArray &id : ids.split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            const QString window = QString::fromLatin1(id.trimmed());
            const QByteArray shell = m_screen->client("xdotool", {"getwindowgeometry", "--shell", window});
            if (shell.contains("X=0\nY=0\nWIDTH=600\nHEIGHT=800\n"))
                return m_screen->client("xdotool", {"getwindowpid", window}).trimmed().toLongLong();
        }
        QTest::qWait(100);
    }
    return 0;
}

// Each tool builds its program's window on this screen and prints "name<TAB>x<TAB>y".
bool tst_StartScript::readTapPoints(const QString &tool, const QStringList &arguments)
{
    bool ok = false;
    const QMap<QString, QPoint> points = TapPoints::read(m_screen->client(TAPPOINTS_DIR "/" + tool, arguments, &ok));
    for (auto point = points.cbegin(); point != points.cend(); ++point)
        m_points.insert(point.key(), point.value());
    return ok;
}

bool tst_StartScript::tap(const QString &name)
{
    return m_points.contains(name) && m_screen->tap(m_points.value(name));
}

void tst_StartScript::saveScreen(const QString &name) const
{
    ScreenImage::save(TEST_OUTPUT_DIR "/startscript-" + name + ".png");
}

QImage tst_StartScript::readingPage(QRect *area)
{
    VornMessage model;
    model.setAttribute(Qt::WA_DontShowOnScreen);
    model.start({"vornmessage", "-f", SOURCE_ROOT "/device/reading.txt"});
    QCoreApplication::processEvents();
    QWidget *text = model.findChild<QTextEdit *>("textEdit")->viewport();
    *area = QRect(text->mapToGlobal(QPoint(0, 0)), text->size());
    return text->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool tst_StartScript::startLoop()
{
    m_records.clear();
    QProcessEnvironment environment = m_screen->environment();
    environment.remove("vornmenuSleepAfter");
    environment.insert("vornPowerOff", m_scratch.path() + "/poweroff");
    // The reader's place is kept here, not in the home of the machine.
    environment.insert("XDG_STATE_HOME", m_scratch.path() + "/state");
    m_loop.setProcessEnvironment(environment);
    m_loop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_loop.start("sh", {m_appDir + "/start.sh"});
    return m_loop.waitForStarted();
}

void tst_StartScript::oneRound()
{
    QVERIFY(startLoop());

    // Each program is a child of the loop, run from the application directory.
    const auto checkProgram = [&](qint64 pid, const QString &program, const QByteArrayList &arguments) {
        QVERIFY(pid > 0);
        QCOMPARE(ProcessTable::parentOf(pid), m_loop.processId());
        QCOMPARE(QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget(),
                 QFileInfo(m_appDir + "/" + program).canonicalFilePath());
        QCOMPARE(ProcessTable::entry(pid, "cmdline").split('\0').mid(1), arguments + QByteArrayList{""});
    };
    const QByteArrayList menuArguments{"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png",
                                       "-infotext=Choose_an_action", "-autoselectafter=30", "-autoselectoption=Reading"};

    checkProgram(waitForWindow("VornMenu"), "vornmenu", menuArguments);
    saveScreen("menu");
    QVERIFY(tap("row:Terminal"));
    QTRY_COMPARE_WITH_TIMEOUT(records(), QString("Terminal\n"), 10000);

    checkProgram(waitForWindow("VNTerminal"), "vnterminal", {});
    saveScreen("terminal");
    QVERIFY(tap("key:Exit"));

    checkProgram(waitForWindow("VornMenu"), "vornmenu", menuArguments);
    QVERIFY(tap("row:Reading"));
    QTRY_COMPARE_WITH_TIMEOUT(records(), QString("Terminal\nReading\n"), 10000);

    checkProgram(waitForWindow("VornMessage"), "vornmessage", {"-f", (m_appDir + "/reading.txt").toLocal8Bit()});
    // The installed suite shows the text it ships.
    QRect pageArea;
    const QImage page = readingPage(&pageArea);
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab(pageArea) == page, 10000);
    // The close button is there once the middle tap has brought up the bar.
    const QPoint close = m_points.value("pushButtonClose");
    const QImage noBar = ScreenImage::grab(QRect(close - QPoint(20, 10), QSize(40, 20)));
    QVERIFY(tap("middle"));
    QTRY_VERIFY(ScreenImage::grab(QRect(close - QPoint(20, 10), QSize(40, 20))) != noBar);
    saveScreen("viewer");
    QVERIFY(tap("pushButtonClose"));

    checkProgram(waitForWindow("VornMenu"), "vornmenu", menuArguments);
    // The viewer kept its place under the state directory, by the text's path.
    QFile places(m_scratch.path() + "/state/vorn/places");
    QVERIFY(places.open(QIODevice::ReadOnly));
    const QByteArray kept = places.readAll();
    QVERIFY2(kept.contains(" " + QFile::encodeName(m_appDir + "/reading.txt") + "\n"), kept.constData());
    QVERIFY(tap("row:Power off"));
    QVERIFY(m_loop.waitForFinished(15000));
    QCOMPARE(records(), QString("Terminal\nReading\nPower_off\n"));
    QCOMPARE(m_loop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_loop.exitCode(), 0);

    QFile calls(m_scratch.path() + "/poweroff.calls");
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("called\n"));
}

void tst_StartScript::terminalCommandSignalsItsGroup_data()
{
    QTest::addColumn<bool>("fileMode");
    QTest::addColumn<QString>("line");

    QTest::newRow("direct mode") << false << "kill 0";
    QTest::newRow("file mode") << true << "sh -c 'kill 0'";
}

// The command's group is its own: the terminal stays, and after Exit the menu
// comes back.
void tst_StartScript::terminalCommandSignalsItsGroup()
{
    QFETCH(bool, fileMode);
    QFETCH(QString, line);

    QVERIFY(startLoop());
    QVERIFY(waitForWindow("VornMenu") > 0);
    QVERIFY(tap("row:Terminal"));
    const qint64 terminal = waitForWindow("VNTerminal");
    QVERIFY(terminal > 0);
    // The Enter key's label, once the keys are painted.
    const QPoint enter = m_points.value("key:Enter");
    const auto uniform = [](const QImage &image) {
        const QImage plain = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) != plain.pixel(0, 0))
                    return false;
            }
        }
        return true;
    };
    QTRY_VERIFY(!uniform(ScreenImage::grab(QRect(enter - QPoint(20, 10), QSize(40, 20)))));
    const QImage keyboard = ScreenImage::grab(QRect(enter - QPoint(20, 10), QSize(40, 20)));
    if (fileMode)
        QVERIFY(tap("pushButton_2"));
    for (const QChar c : line)
        QVERIFY2(tap("key:" + QString(c)), qPrintable(QString(c)));
    QVERIFY(tap("key:Enter"));

    // The output page comes up over the keyboard, in the same terminal.
    QTRY_VERIFY(ScreenImage::grab(QRect(enter - QPoint(20, 10), QSize(40, 20))) != keyboard);
    QCOMPARE(waitForWindow("VNTerminal"), terminal);
    QCOMPARE(m_loop.state(), QProcess::Running);
    saveScreen(QString("kill0-%1").arg(fileMode ? "file" : "direct"));

    QVERIFY(tap("pushButton"));
    QTRY_VERIFY(ScreenImage::grab(QRect(enter - QPoint(20, 10), QSize(40, 20))) == keyboard);
    QVERIFY(tap("key:Exit"));
    QVERIFY(waitForWindow("VornMenu") > 0);
    QVERIFY(tap("row:Power off"));
    QVERIFY(m_loop.waitForFinished(15000));
    QCOMPARE(records(), QString("Terminal\nPower_off\n"));
    QCOMPARE(m_loop.exitCode(), 0);
}

XSCREEN_TEST_MAIN(tst_StartScript)
#include "tst_startscript.moc"
