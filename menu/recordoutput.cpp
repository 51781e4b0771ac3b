/*
 * Writes a byte array to a descriptor in as many pieces as it takes, waiting on a full pipe up to
 * a deadline.
 */
#include "recordoutput.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

void report(const char *what, qsizetype done, qsizetype size)
{
    std::fprintf(stderr, "vornmenu: standard output took %lld of the record's %lld bytes: %s\n",
                 static_cast<long long>(done), static_cast<long long>(size), what);
}

} // namespace

bool RecordOutput::write(int fd, const QByteArray &bytes, int waitMs)
{
    // One deadline covers the whole record; progress does not extend it.
    const QDeadlineTimer deadline(waitMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0) {
            // A short write resumes where it stopped: 4 of 10 bytes taken leaves 6, from offset 4.
            done += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (deadline.hasExpired()) {
                char what[64];
                std::snprintf(what, sizeof what, "the pipe stayed full for %d seconds", waitMs / 1000);
                report(what, done, bytes.size());
                return false;
            }
            // Waits at least 1 ms, as the time may run out after the check above. The result is
            // not needed: the next write tells.
            pollfd wanted = {fd, POLLOUT, 0};
            ::poll(&wanted, 1, int(qMax<qint64>(1, deadline.remainingTime())));
            continue;
        }
        if (written < 0 && errno == EPIPE)
            return false;
        // A write that returns 0 sets no errno, hence the fixed text.
        report(written < 0 ? std::strerror(errno) : "nothing taken", done, bytes.size());
        return false;
    }
    return true;
}
