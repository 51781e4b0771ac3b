#include "consolemode.h"

#include <QtFbSupport/private/qfbvthandler_p.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifndef KDSKBMUTE
#define KDSKBMUTE 0x4B51
#endif

namespace {

// Read by the signal handler, so plain lock-free atomics, set before it can run.
std::atomic<int> consoleFd{-1};
std::atomic<int> consoleMode{KD_TEXT};
std::atomic<int> keyboardMode{-1};
std::atomic<pid_t> owner{0};

const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What Qt's VT handler writes to bring back the cursor and screen blanking that
// it turned off.
const char cursorOn[] = "\033[9;15]\033[?33h\033[?25h\033[?0c";

void showCursor()
{
    for (const char *tty : {"/dev/tty0", "/dev/tty", "/dev/console"}) {
        const int fd = ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t ignored = ::write(fd, cursorOn, sizeof cursorOn - 1);
        (void)ignored;
        ::close(fd);
        return;
    }
}

extern "C" void endingSignal(int signal)
{
    const int savedErrno = errno;
    // A child between fork and exec shares the handler, not the console.
    if (::getpid() == owner.load()) {
        ConsoleMode::restore();
        showCursor();
    }
    // Blocked while the handler runs: the signal ends the process on return.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

// Once the console is in graphics mode, and again once Qt's VT handler has put in
// its own.
void catchEndingSignals()
{
    static bool known = false;
    static bool ignored[sizeof endingSignals / sizeof *endingSignals];
    owner = ::getpid();
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    for (int signal : endingSignals)
        sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < sizeof endingSignals / sizeof *endingSignals; ++i) {
        if (!known) {
            struct sigaction before = {};
            ::sigaction(endingSignals[i], nullptr, &before);
            ignored[i] = before.sa_handler == SIG_IGN;
        }
        action.sa_handler = ignored[i] ? SIG_IGN : endingSignal;
        ::sigaction(endingSignals[i], &action, nullptr);
    }
    known = true;
}

} // namespace

bool ConsoleMode::switchToGraphics(const QStringList &ttys)
{
    for (const QString &tty : ttys) {
        const int fd = ::open(tty.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        int mode = KD_TEXT;
        if (::ioctl(fd, KDGETMODE, &mode) == 0) {
            // Known before the switch, so that a signal in between finds it.
            consoleMode = mode;
            consoleFd = fd;
            catchEndingSignals();
            if (::ioctl(fd, KDSETMODE, KD_GRAPHICS) == 0)
                return true;
            consoleFd = -1;
        }
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return false;
}

QFbVtHandler *ConsoleMode::createVtHandler()
{
    int mode = 0;
    if (::isatty(STDIN_FILENO) && ::ioctl(STDIN_FILENO, KDGKBMODE, &mode) == 0)
        keyboardMode = mode;
    // Before Qt's handlers, whatever they replace is known.
    catchEndingSignals();
    QFbVtHandler *handler = new QFbVtHandler;
    catchEndingSignals();
    return handler;
}

void ConsoleMode::restore()
{
    const int fd = consoleFd.exchange(-1);
    if (fd >= 0) {
        ::ioctl(fd, KDSETMODE, consoleMode.load());
        ::close(fd);
    }
    const int keyboard = keyboardMode.exchange(-1);
    if (keyboard >= 0) {
        ::ioctl(STDIN_FILENO, KDSKBMUTE, 0);
        ::ioctl(STDIN_FILENO, KDSKBMODE, keyboard);
    }
}
