#include "commandsession.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <csignal>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

// The numbers are the same on every architecture; older C libraries lack them.
#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif

namespace {

int pidfdOpen(qint64 pid)
{
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

bool pidfdSignal(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

bool kernelHasPidfds()
{
    static const bool has = [] {
        const int pidfd = pidfdOpen(::getpid());
        if (pidfd < 0)
            return false;
        const bool works = pidfdSignal(pidfd, 0);
        ::close(pidfd);
        return works;
    }();
    return has;
}

// The boot clock, which /proc's start times count in ticks.
quint64 nowTicks()
{
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const quint64 perSecond = quint64(::sysconf(_SC_CLK_TCK));
    return quint64(now.tv_sec) * perSecond + quint64(now.tv_nsec) * perSecond / 1000000000u;
}

// What /proc/PID/stat says of a process. Its name may hold spaces and
// parentheses, so the fields are counted from the last ")".
struct Stat
{
    bool valid = false;
    bool zombie = false;
    qint64 session = 0;
    quint64 start = 0;
};

Stat statOf(qint64 pid)
{
    Stat stat;
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return stat;
    const QByteArray line = file.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return stat;
    // state ppid pgrp session ... starttime: the 3rd to the 22nd field.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields.at(0).isEmpty())
        return stat;
    const char state = fields.at(0).at(0);
    stat.zombie = state == 'Z' || state == 'X';
    stat.session = fields.at(3).toLongLong();
    stat.start = fields.at(19).toULongLong(&stat.valid);
    return stat;
}

} // namespace

CommandSession::CommandSession(qint64 id, Signalling signalling)
    : sessionId(id),
      usePidfds(signalling == Automatic && kernelHasPidfds()),
      knownUntil(nowTicks())
{
    // No process had the session's id before its leader was made, and the leader
    // has just started.
    if (id >= 2)
        members = scan();
}

CommandSession::~CommandSession()
{
    clear();
}

void CommandSession::leaderEnded()
{
    knownUntil = nowTicks();
}

QList<CommandSession::Member> CommandSession::scan() const
{
    QList<Member> found;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const Stat stat = statOf(pid);
        if (stat.valid && stat.session == sessionId)
            found << Member { pid, stat.start, -1, stat.zombie };
    }
    return found;
}

bool CommandSession::update()
{
    if (sessionId < 2)
        return false;
    QList<Member> found = scan();
    // A process that was the command's, still in the session after the whole look:
    // every process the look found was the command's.
    const quint64 now = nowTicks();
    bool known = false;
    for (const Member &process : qAsConst(found)) {
        if (process.start > knownUntil)
            continue;
        const Stat stat = statOf(process.pid);
        if (stat.valid && stat.session == sessionId && stat.start == process.start) {
            known = true;
            break;
        }
    }
    if (!known)
        found.clear();
    else
        knownUntil = now;

    QList<Member> kept;
    for (Member &process : found) {
        for (int i = 0; i < members.size(); ++i) {
            if (members.at(i).pid == process.pid && members.at(i).start == process.start) {
                process.pidfd = members.takeAt(i).pidfd;
                break;
            }
        }
        if (process.pidfd < 0 && usePidfds && !process.zombie) {
            process.pidfd = pidfdOpen(process.pid);
            // Opened on whatever has the id now, which must be the process found.
            const Stat stat = statOf(process.pid);
            if (process.pidfd >= 0
                && (!stat.valid || stat.session != sessionId || stat.start != process.start)) {
                ::close(process.pidfd);
                continue;
            }
        }
        kept << process;
    }
    clear();
    members = kept;
    for (const Member &member : qAsConst(members)) {
        if (!member.zombie)
            return true;
    }
    return false;
}

bool CommandSession::signal(const Member &member, int signal) const
{
    if (member.pidfd >= 0)
        return pidfdSignal(member.pidfd, signal);
    const Stat stat = statOf(member.pid);
    if (!stat.valid || stat.session != sessionId || stat.start != member.start)
        return false;
    return ::kill(pid_t(member.pid), signal) == 0;
}

// A stopped member starts nothing more; one that was starting a process as it
// stopped shows it at the next look.
void CommandSession::end()
{
    QList<qint64> stopped;
    const int maxLooks = 1000;
    for (int look = 0; look < maxLooks && update(); ++look) {
        bool newMember = false;
        for (const Member &member : qAsConst(members)) {
            if (member.zombie || stopped.contains(member.pid))
                continue;
            signal(member, SIGSTOP);
            stopped << member.pid;
            newMember = true;
        }
        if (!newMember)
            break;
    }
    for (const Member &member : qAsConst(members)) {
        if (!member.zombie)
            signal(member, SIGKILL);
    }
    clear();
}

void CommandSession::clear()
{
    for (const Member &member : qAsConst(members)) {
        if (member.pidfd >= 0)
            ::close(member.pidfd);
    }
    members.clear();
}
