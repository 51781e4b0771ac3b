#include "commandprocess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A fork in the child between fork and exec, where the handlers that fork() runs
// could wait for locks that a thread of the terminal held at the first fork.
pid_t forkInChild()
{
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    return _Fork();
#else
    return pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
}

// The numbers are the same on every architecture; older C libraries lack it.
#ifndef SYS_close_range
#define SYS_close_range 436
#endif

void closeFrom(int first, int last)
{
    if (first > last || ::syscall(SYS_close_range, unsigned(first), unsigned(last), 0u) == 0)
        return;
    for (int fd = first; fd <= last; ++fd)
        ::close(fd);
}

// The keeper's life: nothing of the command's, and no signal of the kind a
// command sends to all it sees, ends it; only the end of the terminal's pipe does.
[[noreturn]] void keep(int life)
{
    // What the terminal handles, the keeper leaves to the system, and ignores
    // what a command may send to all it sees.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &action, nullptr);
    }
    ::setpgid(0, 0);
    ::prctl(PR_SET_NAME, "vnt-keeper", 0, 0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        if (null >= 0 && null != fd)
            ::dup2(null, fd);
    }
    rlimit files {};
    const int most = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? int(files.rlim_cur) : 65536;
    closeFrom(3, life - 1);
    closeFrom(life + 1, most - 1);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                             SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(signal, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    char byte;
    while (::read(life, &byte, 1) != 0) {
        if (errno != EINTR && errno != EAGAIN)
            break;
    }
    ::_exit(0);
}

} // namespace

// Qt 5 and Qt 6 share no way to run code in the child before exec: Qt 5 has the
// virtual setupChildProcess(), which Qt 6 removed for setChildProcessModifier(),
// which Qt 5 lacks. This class is the one place that knows.
CommandProcess::CommandProcess(QObject *parent)
    : QProcess(parent)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    setChildProcessModifier([this] { startSession(); });
#endif
    prepareKeeper();
}

CommandProcess::~CommandProcess()
{
    closeKeeperPipes();
}

void CommandProcess::closeKeeperPipes()
{
    for (int *fd : {&m_lifeRead, &m_lifeWrite, &m_reportRead, &m_reportWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// The pipes are made before the start, so that the child only has to use them.
void CommandProcess::prepareKeeper()
{
    int life[2];
    int report[2];
    if (::pipe2(life, O_CLOEXEC) != 0)
        return;
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(life[0]);
        ::close(life[1]);
        return;
    }
    m_lifeRead = life[0];
    m_lifeWrite = life[1];
    m_reportRead = report[0];
    m_reportWrite = report[1];
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
void CommandProcess::setupChildProcess()
{
    startSession();
}
#endif

// Runs in the child between fork and exec, so it makes only calls that are safe
// there. A process in between makes the keeper and ends at once, so that the
// command never has the keeper as a child of its own to wait for.
void CommandProcess::startSession()
{
    ::setsid();
    if (m_lifeRead < 0)
        return;
    const pid_t between = forkInChild();
    if (between == 0) {
        const pid_t keeper = forkInChild();
        if (keeper == 0)
            keep(m_lifeRead);
        if (keeper > 0) {
            // In a group of its own before the command can signal its group.
            ::setpgid(keeper, keeper);
            const qint64 pid = keeper;
            const ssize_t ignored = ::write(m_reportWrite, &pid, sizeof pid);
            (void)ignored;
        }
        ::_exit(0);
    }
    if (between > 0) {
        while (::waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

CommandProcess::Keeper CommandProcess::takeKeeper()
{
    Keeper keeper;
    if (m_reportRead < 0 || state() == QProcess::Starting)
        return keeper;
    // Written before the command's program was started, or never: the writers
    // are all closed but this process's own.
    ::close(m_reportWrite);
    m_reportWrite = -1;
    qint64 pid = 0;
    ssize_t got;
    while ((got = ::read(m_reportRead, &pid, sizeof pid)) < 0 && errno == EINTR) {
    }
    if (got == ssize_t(sizeof pid) && pid > 1) {
        keeper.pid = pid;
        keeper.life = m_lifeWrite;
        m_lifeWrite = -1;
    }
    closeKeeperPipes();
    return keeper;
}
