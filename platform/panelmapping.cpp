#include "panelmapping.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one mapping the fault handler looks after; a process has one screen.
std::atomic<unsigned char *> guardedStart {nullptr};
std::atomic<size_t> guardedSize {0};
std::atomic<bool> faultCaught {false};
struct sigaction previousAction;
// What the handler says, made beforehand: it may only write.
char lostLine[512];
size_t lostLineSize = 0;

void makeLostLine(const QString &device)
{
    const QByteArray line = "vornfb: " + device.toLocal8Bit() + " was cut short while in use: the panel shows no more\n";
    lostLineSize = size_t(qMin<int>(line.size(), int(sizeof lostLine)));
    memcpy(lostLine, line.constData(), lostLineSize);
}

// Memory of the process's own in the place of the file's pages, at the same
// address, so that the picture's pointers stay good.
bool replaceWithOwnMemory(unsigned char *start, size_t size)
{
    return ::mmap(start, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
            != MAP_FAILED;
}

extern "C" void panelFault(int signal, siginfo_t *info, void *context)
{
    unsigned char *start = guardedStart.load();
    const size_t size = guardedSize.load();
    auto *address = static_cast<unsigned char *>(info->si_addr);
    if (info->si_code > 0 && start && address >= start && address < start + size
            && replaceWithOwnMemory(start, size)) {
        // The access is made again, now on memory that is there.
        guardedStart = nullptr;
        faultCaught = true;
        const ssize_t ignored = ::write(STDERR_FILENO, lostLine, lostLineSize);
        (void)ignored;
        return;
    }
    // Any other fault is what it always was.
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    if (info->si_code <= 0)
        ::raise(SIGBUS);
}

void guard(unsigned char *start, size_t size)
{
    static bool installed = false;
    guardedSize = size;
    guardedStart = start;
    if (installed || !start)
        return;
    installed = true;
    struct sigaction action = {};
    action.sa_sigaction = panelFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(SIGBUS, &action, &previousAction);
}

} // namespace

PanelMapping::~PanelMapping()
{
    if (!m_data)
        return;
    guard(nullptr, 0);
    ::munmap(m_data, m_size);
}

bool PanelMapping::map(int fd, size_t size, const QString &device)
{
    void *data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        return false;
    m_fd = fd;
    m_data = static_cast<unsigned char *>(data);
    m_size = size;
    makeLostLine(device);
    guard(m_data, m_size);
    return true;
}

bool PanelMapping::check()
{
    if (m_lost || !m_data)
        return !m_lost;
    struct stat status;
    const bool shrank = ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode)
            && size_t(status.st_size) < m_size;
    if (!shrank && !faultCaught)
        return true;
    m_lost = true;
    // The handler has said it already.
    if (faultCaught)
        return false;
    guard(nullptr, 0);
    if (!replaceWithOwnMemory(m_data, m_size)) {
        // Nothing left to draw on: one line, as for a panel that cannot start.
        const ssize_t ignored = ::write(STDERR_FILENO, lostLine, lostLineSize);
        (void)ignored;
        ::_exit(1);
    }
    const ssize_t ignored = ::write(STDERR_FILENO, lostLine, lostLineSize);
    (void)ignored;
    return false;
}
