#include "panelupdater.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The EPDC driver's update request (linux/mxcfb.h of NXP's kernels), in the two
// layouts in use: the newer one has two dithering fields before the alternate
// buffer. The ioctl's number carries the size, so each layout has its own.
struct MxcfbRect {
    quint32 top, left, width, height;
};
struct MxcfbAltBuffer {
    quint32 physAddr, width, height;
    MxcfbRect region;
};
struct MxcfbUpdate {
    MxcfbRect region;
    quint32 waveformMode, updateMode, updateMarker;
    qint32 temp;
    quint32 flags;
    MxcfbAltBuffer altBuffer;
};
struct MxcfbUpdateDither {
    MxcfbRect region;
    quint32 waveformMode, updateMode, updateMarker;
    qint32 temp;
    quint32 flags;
    qint32 ditherMode, quantBit;
    MxcfbAltBuffer altBuffer;
};
static_assert(sizeof(MxcfbUpdate) == 64 && sizeof(MxcfbUpdateDither) == 72, "the driver's layouts");

const unsigned long sendUpdate = _IOW('F', 0x2E, MxcfbUpdate);
const unsigned long sendUpdateDither = _IOW('F', 0x2E, MxcfbUpdateDither);
const quint32 updateModePartial = 0;
const quint32 updateModeFull = 1;
const quint32 waveformGc16 = 2;
const quint32 waveformAuto = 257;
const qint32 tempUseAmbient = 0x1000;

// How long an update program may take, and how long once the program is ending.
const std::chrono::seconds programWait(5);
const std::chrono::seconds stopWait(1);

template <typename Update>
void fill(Update *update, const QRect &region, UpdatePolicy::Kind kind, unsigned marker)
{
    std::memset(update, 0, sizeof *update);
    update->region = {quint32(region.top()), quint32(region.left()), quint32(region.width()),
                      quint32(region.height())};
    // A partial update leaves the waveform to the driver; full and flashing ones
    // take the 16-level one, over the changed pixels or over all of them.
    update->waveformMode = kind == UpdatePolicy::Partial ? waveformAuto : waveformGc16;
    update->updateMode = kind == UpdatePolicy::Flash ? updateModeFull : updateModePartial;
    update->updateMarker = marker;
    update->temp = tempUseAmbient;
}

} // namespace

PanelUpdater::PanelUpdater(const FbOptions &options, int fbFd)
    : m_options(options), m_fd(fbFd), m_thread(&PanelUpdater::run, this)
{
}

PanelUpdater::~PanelUpdater()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool PanelUpdater::stopping()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_stopping;
}

void PanelUpdater::request(const QRect &region, UpdatePolicy::Kind kind)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_region = m_pending ? m_region.united(region) : region;
        m_kind = m_pending ? qMax(m_kind, kind) : kind;
        m_pending = true;
    }
    m_wake.notify_one();
}

void PanelUpdater::run()
{
    bool warned = false;
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return;
        const QRect region = m_region;
        const UpdatePolicy::Kind kind = m_kind;
        m_pending = false;
        hold.unlock();
        QString error;
        if (!send(region, kind, &error) && !warned) {
            warned = true;
            std::fprintf(stderr, "vornfb: %s (further failures are not reported)\n", qPrintable(error));
        }
        hold.lock();
    }
}

bool PanelUpdater::send(const QRect &region, UpdatePolicy::Kind kind, QString *error)
{
    if (m_options.update == FbOptions::MxcfbUpdates)
        return sendMxcfb(region, kind, error);
    return runProgram(region, kind, error);
}

bool PanelUpdater::sendMxcfb(const QRect &region, UpdatePolicy::Kind kind, QString *error)
{
    ++m_marker;
    int result;
    if (m_options.mxcfbDither) {
        MxcfbUpdateDither update;
        fill(&update, region, kind, m_marker);
        result = ::ioctl(m_fd, sendUpdateDither, &update);
    } else {
        MxcfbUpdate update;
        fill(&update, region, kind, m_marker);
        result = ::ioctl(m_fd, sendUpdate, &update);
    }
    if (result != 0) {
        *error = QStringLiteral("MXCFB_SEND_UPDATE on %1 failed: %2")
                .arg(m_options.device, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool PanelUpdater::runProgram(const QRect &region, UpdatePolicy::Kind kind, QString *error)
{
    const QByteArray program = m_options.updateProgram.toLocal8Bit();
    const QList<QByteArray> arguments = {program, QByteArray::number(region.x()), QByteArray::number(region.y()),
                                         QByteArray::number(region.width()), QByteArray::number(region.height()),
                                         UpdatePolicy::name(kind)};
    char *argv[7];
    for (int i = 0; i < arguments.size(); ++i)
        argv[i] = const_cast<char *>(arguments.at(i).constData());
    argv[arguments.size()] = nullptr;
    // Standard input and output on /dev/null: what the program prints must never
    // join the chooser's record, nor may a child it leaves behind hold the
    // record's pipe open. Standard error stays, for its complaints. Its own
    // process group, so that the whole of it can be ended with it.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    // Signals as a program started by a shell has them, whatever this thread
    // blocks or the program ignores.
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigfillset(&mask);
    sigdelset(&mask, SIGKILL);
    sigdelset(&mask, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        *error = QStringLiteral("cannot run the update program %1: %2")
                .arg(m_options.updateProgram, QString::fromLocal8Bit(std::strerror(spawned)));
        return false;
    }
    // A program that hangs must not hold up the panel for good, nor the program's
    // end: it is given a few seconds, one once the program is ending. Its end is
    // seen without reaping it, so that its id, and with it its group's, stays its
    // own until the whole group has been ended: what it left running goes with it.
    const auto started = std::chrono::steady_clock::now();
    bool killed = false;
    for (;;) {
        siginfo_t info;
        info.si_pid = 0;
        const int waited = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | (killed ? 0 : WNOHANG));
        if (waited == 0 && info.si_pid == pid)
            break;
        if (waited < 0 && errno != EINTR) {
            *error = QStringLiteral("the update program %1 was lost").arg(m_options.updateProgram);
            return false;
        }
        if (waited == 0) {
            if (std::chrono::steady_clock::now() - started > (stopping() ? stopWait : programWait)) {
                ::kill(-pid, SIGKILL);
                killed = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed) {
        *error = QStringLiteral("the update program %1 did not end in time").arg(m_options.updateProgram);
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("the update program %1 failed (%2)").arg(m_options.updateProgram,
                 WIFEXITED(status) ? QStringLiteral("status %1").arg(WEXITSTATUS(status))
                                   : QStringLiteral("signal %1").arg(WTERMSIG(status)));
        return false;
    }
    return true;
}
