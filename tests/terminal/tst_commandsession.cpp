// The processes of a command's session, found and ended as the terminal does, with
// pidfds and without: what a command starts ends with it, whatever group it moves
// to; what leaves for a session of its own stays; and a session id that another
// process has taken since is never signalled. The test runs isolated, in a PID
// namespace of its own, where it can choose the id a process gets.
#include "commandprocess.h"
#include "commandsession.h"
#include "processtable.h"
#include "programrun.h"
#include "sanitizer.h"

#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

const QByteArrayList grouped = { "perl", "-e", "setpgrp(0,0); sleep 1011" };
const QByteArrayList plain = { "sleep", "1012" };
const QByteArrayList ownSession = { "sleep", "1013" };

bool running(const QByteArrayList &commandLine)
{
    return !ProcessTable::withCommandLine(commandLine).isEmpty();
}

void killAll(const QByteArrayList &commandLine)
{
    for (const qint64 pid : ProcessTable::withCommandLine(commandLine))
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace

class tst_CommandSession : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void endsEveryMember_data();
    void endsEveryMember();
    void reusedIdNeverSignalled_data();
    void reusedIdNeverSignalled();
    void hopperEnds_data();
    void hopperEnds();
    void forkBombEnds_data();
    void forkBombEnds();

private:
    static void addSignalling();
};

void tst_CommandSession::cleanup()
{
    for (const QByteArrayList &commandLine : { grouped, plain, ownSession })
        killAll(commandLine);
}

void tst_CommandSession::addSignalling()
{
    QTest::addColumn<int>("signalling");
}

void tst_CommandSession::endsEveryMember_data()
{
    addSignalling();
    QTest::addColumn<bool>("leaderEnds");

    for (const int signalling : { CommandSession::Automatic, CommandSession::WithoutPidfds }) {
        const char *how = signalling == CommandSession::Automatic ? "pidfds" : "no pidfds";
        QTest::addRow("%s, while the command runs", how) << signalling << false;
        QTest::addRow("%s, left by a command that ended", how) << signalling << true;
    }
}

void tst_CommandSession::endsEveryMember()
{
    QFETCH(int, signalling);
    QFETCH(bool, leaderEnds);

    CommandProcess command;
    const QString jobs = "perl -e 'setpgrp(0,0); sleep 1011' & sleep 1012 & setsid sleep 1013 &";
    command.start("sh", { "-c", leaderEnds ? jobs : jobs + " wait" });
    QVERIFY(command.waitForStarted());
    CommandSession session(command.processId(), CommandSession::Signalling(signalling), command.takeKeeper());
    QTRY_VERIFY_WITH_TIMEOUT(running(grouped) && running(plain) && running(ownSession), 5000 * ProgramRun::timeoutScale());
    if (leaderEnds) {
        QTRY_COMPARE(command.state(), QProcess::NotRunning);
        session.leaderEnded();
    }
    QVERIFY(session.update());

    session.end();
    QTRY_VERIFY(!running(grouped));
    QTRY_VERIFY(!running(plain));
    QTRY_COMPARE(command.state(), QProcess::NotRunning);
    // Killed, a process is gone from the session a moment later.
    QTRY_VERIFY(!session.update());
    QTest::qWait(200);
    QVERIFY(running(ownSession));
}

void tst_CommandSession::reusedIdNeverSignalled_data()
{
    addSignalling();
    QTest::addColumn<QString>("script");

    for (const int signalling : { CommandSession::Automatic, CommandSession::WithoutPidfds }) {
        const char *how = signalling == CommandSession::Automatic ? "pidfds" : "no pidfds";
        QTest::addRow("%s, a session leader", how) << signalling << "use POSIX; setsid(); sleep 1017";
        QTest::addRow("%s, a group leader", how) << signalling << "setpgrp(0,0); sleep 1017";
    }
}

// What the command left ends; then an unrelated process takes the session's id as
// its own session's or group's, and the session is ended.
void tst_CommandSession::reusedIdNeverSignalled()
{
    QFETCH(int, signalling);
    QFETCH(QString, script);

    CommandProcess command;
    command.start("sh", { "-c", "sleep 1012 & exit" });
    QVERIFY(command.waitForStarted());
    const qint64 id = command.processId();
    CommandSession session(id, CommandSession::Signalling(signalling), command.takeKeeper());
    QTRY_COMPARE(command.state(), QProcess::NotRunning);
    session.leaderEnded();
    QVERIFY(session.update());

    QTRY_VERIFY(running(plain));
    killAll(plain);
    QTRY_VERIFY(!running(plain));
    // Nothing but the keeper is left, and the keeper goes: nothing holds the id
    // any more.
    QTRY_VERIFY(!session.update());
    QTRY_COMPARE(ProcessTable::inSession(id), QList<qint64>());
    // Into a later clock tick than the last look.
    QTest::qWait(50);
    QProcess unrelated;
    QVERIFY(ProcessTable::startAs(id, unrelated, "perl", { "-e", script }));
    // Its command line shows a moment after it has started.
    QTRY_COMPARE(ProcessTable::arguments(id).value(2), script.toUtf8());
    QTRY_COMPARE(script.contains("setsid") ? ::getsid(pid_t(id)) : ::getpgid(pid_t(id)), pid_t(id));

    QVERIFY(!session.update());
    session.end();
    QTest::qWait(200);
    QCOMPARE(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished();
}

void tst_CommandSession::hopperEnds_data()
{
    addSignalling();
    QTest::newRow("pidfds") << int(CommandSession::Automatic);
    QTest::newRow("no pidfds") << int(CommandSession::WithoutPidfds);
}

// A job that forks and ends over and over, left by a command that has ended: by
// the time the session is ended, none of the processes looked at last is left,
// and still the one running then ends.
void tst_CommandSession::hopperEnds()
{
    QFETCH(int, signalling);
    const QByteArrayList hopper = { "hopper" };

    // It hops every 50 ms; under emulation, where a look at /proc takes longer than
    // that, as many times slower as the emulation, or no look would find it.
    const QString interval = QString::number(0.05 * ProgramRun::timeoutScale());
    CommandProcess command;
    command.start("sh", { "-c", "perl -e '$0=\"hopper\"; while(1){select(undef,undef,undef," + interval + "); exit if fork}' &" });
    QVERIFY(command.waitForStarted());
    CommandSession session(command.processId(), CommandSession::Signalling(signalling), command.takeKeeper());
    // Perl starts slowly under emulation and the sanitizers.
    const int timeout = 5000 * ProgramRun::timeoutScale();
    QTRY_COMPARE_WITH_TIMEOUT(command.state(), QProcess::NotRunning, timeout);
    session.leaderEnded();
    // A look can miss the hopper between a fork and its parent's end, so the first
    // one seen, and its session, are kept.
    qint64 first = 0;
    qint64 id = -1;
    const auto seenOne = [&] {
        for (const qint64 pid : ProcessTable::withCommandLine(hopper)) {
            if (first)
                break;
            id = ::getsid(pid_t(pid));
            if (id > 0)
                first = pid;
        }
        return first != 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(seenOne(), timeout);
    QVERIFY(session.update());
    // Hopped a few times since the look.
    for (int hop = 0; hop < 3; ++hop) {
        const QList<qint64> before = ProcessTable::withCommandLine(hopper);
        QTRY_VERIFY_WITH_TIMEOUT(ProcessTable::withCommandLine(hopper) != before, timeout);
    }
    QVERIFY(!ProcessTable::withCommandLine(hopper).contains(first));

    session.end();
    QTRY_COMPARE_WITH_TIMEOUT(ProcessTable::withCommandLine(hopper), QList<qint64>(), timeout);

    QTRY_COMPARE_WITH_TIMEOUT(ProcessTable::inSession(id), QList<qint64>(), timeout);
}

// The same rows: each way of signalling, while the command runs and after it ended.
void tst_CommandSession::forkBombEnds_data()
{
    endsEveryMember_data();
}

// A fork bomb of an ordinary user under a limit on its processes, which keeps
// forking as fast as its processes end: the end takes well under a second, and
// nothing of it is left.
void tst_CommandSession::forkBombEnds()
{
    QFETCH(int, signalling);
    QFETCH(bool, leaderEnds);
    // Under qemu-user the bomb's shells run natively and the sweep emulated, many
    // times slower: a race that no device runs.
    if (qEnvironmentVariableIsSet("VORN_TEST_EMULATED"))
        QSKIP("the bomb outruns an emulated sweep; the native and sanitized builds run it");

    const QString bomb = "prlimit --nproc=300 sh -c 'b(){ b|b& }; b' 2>/dev/null";
    CommandProcess command;
    // A user of its own: the limit counts the user's processes on the whole
    // machine, and a window test's bombs run at the same time.
    const QString user = QString::number(ProcessTable::freshUser());
    command.start("setpriv", { "--reuid=" + user, "--regid=" + user, "--clear-groups", "sh", "-c",
                               leaderEnds ? bomb : bomb + "; sleep 1000" });
    QVERIFY(command.waitForStarted());
    const qint64 id = command.processId();
    CommandSession session(id, CommandSession::Signalling(signalling), command.takeKeeper());
    if (leaderEnds) {
        QTRY_COMPARE(command.state(), QProcess::NotRunning);
        session.leaderEnded();
    }
    // Forking hundreds of processes takes a loaded machine a while; they come and
    // go, so once as many were seen, it has forked.
    bool forked = false;
    QTRY_VERIFY_WITH_TIMEOUT(forked = forked || ProcessTable::inSession(id).size() > 50,
                             15000 * ProgramRun::timeoutScale());
    QVERIFY(session.update());

    QElapsedTimer clock;
    clock.start();
    session.end();
    const qint64 took = clock.elapsed();
    qInfo("ended in %lld ms", took);
    QTRY_COMPARE(ProcessTable::inSession(id), QList<qint64>());
    QVERIFY2(took < 1000 * ProgramRun::timeoutScale() * Sanitizer::timeFactor, qPrintable(QString::number(took)));
    QTRY_COMPARE(command.state(), QProcess::NotRunning);
}

QTEST_MAIN(tst_CommandSession)
#include "tst_commandsession.moc"
