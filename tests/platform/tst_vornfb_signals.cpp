// The console under a program on vornfb, and the signals that end one: TERM, INT
// and HUP give the console back its text mode and then end the program as that
// signal does (128 + n to a shell), a signal ignored at start stays ignored, and a
// program that ends by itself leaves the console as it found it. The console is a
// file here, its mode kept by a stand-in for the driver preloaded into the program.
#include "panelfile.h"
#include "programrun.h"
#include "remotecontrol.h"

#include <QtTest>
#include <QTemporaryDir>

#include <csignal>

class tst_VornFbSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ending_data();
    void ending();

private:
    QByteArray consoleMode() const;

    QTemporaryDir m_scratch;
    QString m_console;
};

void tst_VornFbSignals::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_console = m_scratch.path() + "/tty";
}

QByteArray tst_VornFbSignals::consoleMode() const
{
    QFile console(m_console);
    return console.open(QIODevice::ReadOnly) ? console.readAll() : QByteArray("unreadable");
}

void tst_VornFbSignals::ending_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("ignored"); // the signal the program is started with ignored, by trap
    QTest::addColumn<QList<int>>("sent"); // in turn; none: the program ends by itself
    QTest::addColumn<int>("killedBy");    // 0: exits with status 0

    QTest::newRow("TERM") << VORNMENU_PATH << "" << QList<int>{SIGTERM} << int(SIGTERM);
    QTest::newRow("INT") << VORNMENU_PATH << "" << QList<int>{SIGINT} << int(SIGINT);
    QTest::newRow("HUP") << VORNMENU_PATH << "" << QList<int>{SIGHUP} << int(SIGHUP);
    QTest::newRow("viewer TERM") << VORNMESSAGE_PATH << "" << QList<int>{SIGTERM} << int(SIGTERM);
    QTest::newRow("terminal INT") << VNTERMINAL_PATH << "" << QList<int>{SIGINT} << int(SIGINT);
    // A background job of a shell without job control has INT ignored.
    QTest::newRow("INT ignored") << VORNMENU_PATH << "INT" << QList<int>{SIGINT, SIGTERM} << int(SIGTERM);
    QTest::newRow("HUP ignored") << VORNMENU_PATH << "HUP" << QList<int>{SIGHUP, SIGINT} << int(SIGINT);
    QTest::newRow("by itself") << VORNMENU_PATH << "" << QList<int>{} << 0;
}

void tst_VornFbSignals::ending()
{
    QFETCH(QString, program);
    QFETCH(QString, ignored);
    QFETCH(QList<int>, sent);
    QFETCH(int, killedBy);

    const QString file = m_scratch.path() + "/panel";
    const PanelFile panel(file, QSize(600, 800), 8, 0);
    QVERIFY(panel.create());
    const QImage black = panel.read();
    QFile console(m_console);
    QVERIFY(console.open(QIODevice::WriteOnly | QIODevice::Truncate));
    console.close();
    QProcessEnvironment environment = panel.environment("tty=" + m_console);
    environment.insert("VORN_FAKEFB_PATH", file);
    environment.insert("VORN_FAKEFB_INFO", "600 800 8 1 0 8 0 8 0 8");
    environment.insert("VORN_FAKEFB_TTY", m_console);
    ProgramRun::preload(&environment, {FAKEFB_LIBRARY});
    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    remote.addTo(&environment);
    QStringList arguments;
    if (program == VORNMENU_PATH)
        arguments << "Reading" << QString("-autoselectafter=%1").arg(sent.isEmpty() ? 1 : 600)
                  << "-autoselectoption=Reading";
    else if (program == VORNMESSAGE_PATH)
        arguments << "Battery" << "low";
    // The shell becomes the program, with the signal ignored as it started it.
    const QString script = (ignored.isEmpty() ? QString() : QString("trap '' %1; ").arg(ignored))
            + "exec \"$0\" \"$@\"";
    ProgramRun run("sh", QStringList{"-c", script, program} + arguments, environment);
    QVERIFY(run.start());
    // Signalled once it has handled its start and waits in its main loop. One that
    // ends by itself is not asked: it may be gone before it would answer.
    if (!sent.isEmpty()) {
        QVERIFY(!remote.settled().isNull());
        QCOMPARE(consoleMode(), QByteArray("1"));
    }
    for (int signal : sent)
        QCOMPARE(::kill(pid_t(run.pid()), signal), 0);
    QVERIFY(run.finish());
    // It drew on the panel, which keeps its last picture.
    QVERIFY(panel.read() != black);
    if (killedBy) {
        QCOMPARE(run.process().exitStatus(), QProcess::CrashExit);
        QCOMPARE(run.exitCode(), killedBy);
    } else {
        QVERIFY(run.exitedNormally());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.standardOutput(), QByteArray("Reading"));
    }
    QCOMPARE(consoleMode(), QByteArray("0"));
}

QTEST_GUILESS_MAIN(tst_VornFbSignals)
#include "tst_vornfb_signals.moc"
