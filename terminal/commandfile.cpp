#include "commandfile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

bool CommandFile::write(const QString &path, const QString &line, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    // A name nobody else has, created here (never an existing file or link), and
    // readable and writable by its owner only.
    QByteArray fresh = target + ".XXXXXX";
    int failure = 0;
    const int fd = ::mkstemp(fresh.data());
    if (fd < 0) {
        failure = errno;
    } else {
        if (!writeAll(fd, line.toLocal8Bit()))
            failure = errno;
        if (::close(fd) != 0 && failure == 0)
            failure = errno;
        // Renaming replaces whatever the name held, a link included, in one step.
        if (failure == 0 && ::rename(fresh.constData(), target.constData()) != 0)
            failure = errno;
        if (failure != 0)
            ::unlink(fresh.constData());
    }
    if (failure == 0)
        return true;
    *error = QString("cannot write %1: %2").arg(path, qt_error_string(failure));
    return false;
}
