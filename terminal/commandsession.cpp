#include "commandsession.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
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
    bool zombie = false; // or on its way to be one
    bool stopped = false;
    qint64 session = 0;
    quint64 start = 0;
};

Stat statOf(qint64 pid)
{
    Stat stat;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return stat;
    char buffer[1024];
    ssize_t size;
    while ((size = ::read(fd, buffer, sizeof buffer - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (size <= 0)
        return stat;
    const QByteArray line = QByteArray::fromRawData(buffer, int(size));
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return stat;
    // state ppid pgrp session ... starttime: the 3rd to the 22nd field.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields.at(0).isEmpty())
        return stat;
    const char state = fields.at(0).at(0);
    // PF_EXITING: in the kernel's exit already, never to run or fork again, though
    // freeing its memory can take seconds under a fork bomb.
    const quint64 exiting = 0x4;
    stat.zombie = state == 'Z' || state == 'X' || (fields.at(6).toULongLong() & exiting);
    stat.stopped = state == 'T' || state == 't';
    stat.session = fields.at(3).toLongLong();
    stat.start = fields.at(19).toULongLong(&stat.valid);
    return stat;
}

// The process ids in /proc, for one look.
QList<qint64> processIds()
{
    QList<qint64> ids;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return ids;
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && pid > 0)
            ids << pid;
    }
    ::closedir(proc);
    return ids;
}

} // namespace

CommandSession::CommandSession(qint64 id, Signalling signalling, CommandProcess::Keeper keeper)
    : sessionId(id),
      usePidfds(signalling == Automatic && kernelHasPidfds()),
      knownUntil(nowTicks()),
      keeperLife(keeper.life)
{
    // No process had the session's id before its leader was made, and the leader
    // has just started; the keeper was made before the leader's program started.
    if (id < 2)
        return;
    if (keeper.pid > 1) {
        this->keeper = Member {keeper.pid, 0, -1, false, false};
        const Stat stat = statOf(keeper.pid);
        if (stat.valid && stat.session == id && !stat.zombie && stat.start <= knownUntil
                && opened(&this->keeper))
            this->keeper.start = stat.start;
        else
            letKeeperGo();
    }
    members = scan();
}

CommandSession::~CommandSession()
{
    clear();
    letKeeperGo();
}

void CommandSession::leaderEnded()
{
    knownUntil = nowTicks();
}

// Whether the keeper is still there, holding the id.
bool CommandSession::keeperHolds() const
{
    if (keeper.pid <= 1)
        return false;
    if (keeper.pidfd >= 0)
        return pidfdSignal(keeper.pidfd, 0);
    const Stat stat = statOf(keeper.pid);
    return stat.valid && stat.session == sessionId && stat.start == keeper.start && !stat.zombie;
}

void CommandSession::letKeeperGo()
{
    if (keeper.pid > 1 && keeperHolds())
        signal(keeper, SIGKILL);
    if (keeper.pidfd >= 0)
        ::close(keeper.pidfd);
    keeper = Member {0, 0, -1, false, false};
    if (keeperLife >= 0)
        ::close(keeperLife);
    keeperLife = -1;
}

// Opens a pidfd on whatever has the member's id now, which must be the process
// found: false if it is not (or no longer) in the session.
bool CommandSession::opened(Member *member) const
{
    if (!usePidfds || member->pidfd >= 0)
        return true;
    member->pidfd = pidfdOpen(member->pid);
    const Stat stat = statOf(member->pid);
    if (member->pidfd >= 0 && stat.valid && stat.session == sessionId
            && (member->start == 0 || stat.start == member->start))
        return true;
    if (member->pidfd >= 0)
        ::close(member->pidfd);
    member->pidfd = -1;
    return false;
}

QList<CommandSession::Member> CommandSession::scan() const
{
    QList<Member> found;
    for (const qint64 pid : processIds()) {
        if (pid == keeper.pid)
            continue;
        const Stat stat = statOf(pid);
        if (stat.valid && stat.session == sessionId)
            found << Member { pid, stat.start, -1, stat.zombie, stat.stopped };
    }
    return found;
}

bool CommandSession::update()
{
    if (sessionId < 2)
        return false;
    // Once the process ids have wrapped around, a child forked while a look reads
    // /proc can have a lower id than the look has got to, and its parent can end
    // before the look reaches it. A look that finds nothing alive is checked by a
    // second one, which finds such a child.
    if (look() || look())
        return true;
    // Nothing of the command's is left to hold the id: the keeper need not either.
    letKeeperGo();
    return false;
}

bool CommandSession::look()
{
    const bool held = keeperHolds();
    QList<Member> found = scan();
    // A process that was the command's, still in the session after the whole look:
    // every process the look found was the command's.
    const quint64 now = nowTicks();
    bool known = held;
    for (int i = 0; !known && i < found.size(); ++i) {
        const Member &process = found.at(i);
        if (process.start > knownUntil)
            continue;
        const Stat stat = statOf(process.pid);
        known = stat.valid && stat.session == sessionId && stat.start == process.start;
    }
    if (!known)
        found.clear();
    else
        knownUntil = now;

    // A process of the session that ended between the look and its opening may have
    // forked first: the session is given up only after a look that found nothing
    // alive, however fast its members come and go.
    bool alive = false;
    for (const Member &process : qAsConst(found))
        alive = alive || !process.zombie;
    QList<Member> kept;
    for (Member &process : found) {
        for (int i = 0; i < members.size(); ++i) {
            if (members.at(i).pid == process.pid && members.at(i).start == process.start) {
                process.pidfd = members.takeAt(i).pidfd;
                break;
            }
        }
        if (process.zombie || opened(&process))
            kept << process;
    }
    clear();
    members = kept;
    for (const Member &member : qAsConst(members)) {
        if (!member.zombie)
            return true;
    }
    return alive;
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

// A member that has been sent SIGKILL starts nothing more, yet under a fork bomb
// a look at /proc may miss a child that its parent made just before the signal,
// and that child lives on as an orphan; once the process ids have wrapped around,
// a child can also get a lower id than a look has reached while its parent ends
// before the look gets to it. So the members are stopped first: a stopped process
// neither forks nor ends, and the next look finds it for certain. Once a look finds
// none running, or after a few looks, every look kills whatever it finds alive,
// and the session is over only once a look finds nothing in it but processes that
// are dead or in their exit. While the keeper holds the id, every process in the
// session is the command's.
void CommandSession::end()
{
    QElapsedTimer clock;
    clock.start();
    // A fork bomb is over within a few looks; the limit is for a machine so busy
    // that the looks cannot keep up, and for a process that cannot stop (one
    // waiting in the kernel stops only when the wait is over).
    const int mostMs = 2000;
    // A stop takes effect when the process next runs, which on a busy machine can
    // be a while; a process that has one pending cannot finish a fork either. So a
    // few looks stop what they find, then the kill starts, stopped or not, and what
    // was found is always killed.
    const int stopLooks = 3;
    // Most of a command's processes stay in the group its child leads, whose id is
    // the session's: a signal to a group reaches every member at once, and a fork
    // under way when it is sent is made again after it, so no child escapes it. The
    // keeper, in a group of its own, holds the id of both; the looks find those
    // that moved to another group of the session.
    if (keeperHolds())
        ::kill(-pid_t(sessionId), SIGKILL);
    bool running = true;
    for (int round = 0; running && round < stopLooks && update(); ++round) {
        running = false;
        for (const Member &member : qAsConst(members)) {
            if (member.zombie)
                continue;
            running = running || !member.stopped;
            signal(member, SIGSTOP);
        }
    }
    do {
        for (const Member &member : qAsConst(members)) {
            if (!member.zombie)
                signal(member, SIGKILL);
        }
    } while (clock.elapsed() < mostMs && update());
    clear();
    letKeeperGo();
}

void CommandSession::clear()
{
    for (const Member &member : qAsConst(members)) {
        if (member.pidfd >= 0)
            ::close(member.pidfd);
    }
    members.clear();
}
