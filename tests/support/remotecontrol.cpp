#include "remotecontrol.h"

#include "programrun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RemoteControl::RemoteControl(const QString &directory) : m_directory(directory)
{
}

RemoteControl::~RemoteControl()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RemoteControl::open()
{
    const QByteArray fifo = QFile::encodeName(m_directory + "/remote");
    ::unlink(fifo.constData());
    if (::mkfifo(fifo.constData(), 0600) != 0)
        return false;
    // Read and write: opening never waits for the program, and lines wait for it.
    m_fd = ::open(fifo.constData(), O_RDWR | O_CLOEXEC);
    return m_fd >= 0;
}

void RemoteControl::addTo(QProcessEnvironment *environment, const QString &library) const
{
    environment->insert("VORN_REMOTE", m_directory + "/remote");
    ProgramRun::preload(environment, {library.isEmpty() ? QString(REMOTECONTROL_LIBRARY) : library});
}

bool RemoteControl::send(const QByteArray &line)
{
    return m_fd >= 0 && ::write(m_fd, line.constData(), size_t(line.size())) == line.size();
}

// Two taps on one spot within the double-click interval (400 ms) are a double click,
// which a text view takes as no tap: a finger that taps twice waits a moment more.
bool RemoteControl::tap(const QPoint &position)
{
    if (position == m_lastTap)
        QThread::msleep(500);
    m_lastTap = position;
    return send("tap " + QByteArray::number(position.x()) + " " + QByteArray::number(position.y()) + "\n");
}

QImage RemoteControl::grab(int timeoutMs)
{
    return picture("grab", timeoutMs);
}

QImage RemoteControl::settled(int timeoutMs)
{
    return picture("settled", timeoutMs);
}

QImage RemoteControl::touched(int touches, int timeoutMs)
{
    return picture("touched " + QByteArray::number(touches), timeoutMs);
}

QImage RemoteControl::picture(const QByteArray &command, int timeoutMs)
{
    const QString path = QString("%1/grab%2.png").arg(m_directory).arg(++m_grabs);
    if (!send(command + " " + QFile::encodeName(path) + "\n"))
        return QImage();
    const QDeadlineTimer deadline(timeoutMs * ProgramRun::timeoutScale());
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    QImage shown(path);
    QFile::remove(path);
    return shown;
}

