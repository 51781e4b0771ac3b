#include "processtable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// "pid (name) state ppid ...": the name may hold spaces and parentheses, so the
// fields are counted from its last ")".
struct Stat
{
    explicit Stat(const QByteArray &line)
    {
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            return;
        name = QString::fromLatin1(line.mid(open + 1, close - open - 1));
        parent = line.mid(close + 2).split(' ').value(1).toLongLong();
    }
    QString name;
    qint64 parent = 0;
};

QString exeTarget(qint64 pid)
{
    return QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// Under qemu-user through binfmt_misc, /proc/PID/exe is the emulator, and its
// command line is itself, the program as execve() was given it (relative to the
// working directory), then the program's own command line.
bool emulated(const QString &exe)
{
    return QFileInfo(exe).fileName().startsWith("qemu-");
}

} // namespace

QByteArray ProcessTable::entry(qint64 pid, const char *name)
{
    QFile file(QString("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 ProcessTable::parentOf(qint64 pid)
{
    return Stat(entry(pid, "stat")).parent;
}

QString ProcessTable::executable(qint64 pid)
{
    const QString exe = exeTarget(pid);
    if (!emulated(exe))
        return exe;
    const QString program = QFile::decodeName(entry(pid, "cmdline").split('\0').value(1));
    const QDir cwd(QFileInfo(QString("/proc/%1/cwd").arg(pid)).symLinkTarget());
    return QFileInfo(cwd, program).canonicalFilePath();
}

QByteArrayList ProcessTable::arguments(qint64 pid)
{
    QByteArrayList arguments = entry(pid, "cmdline").split('\0');
    arguments.removeLast(); // after the last argument's own zero byte
    if (emulated(exeTarget(pid)))
        arguments = arguments.mid(2);
    return arguments;
}

QList<qint64> ProcessTable::childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs);
    for (const QString &name : entries) {
        bool isPid = false;
        const qint64 child = name.toLongLong(&isPid);
        if (isPid && parentOf(child) == pid)
            children << child;
    }
    return children;
}

QStringList ProcessTable::childNamesOf(qint64 pid)
{
    QStringList names;
    for (const qint64 child : childrenOf(pid)) {
        const QString name = Stat(entry(child, "stat")).name;
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QList<qint64> ProcessTable::withCommandLine(const QByteArrayList &commandLine)
{
    const QByteArray wanted = commandLine.join('\0') + '\0';
    QList<qint64> found;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs);
    for (const QString &name : entries) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        // A process that has ended but not been reaped has an empty command line.
        if (isPid && entry(pid, "cmdline") == wanted)
            found << pid;
    }
    return found;
}

qint64 ProcessTable::contextSwitches(qint64 pid)
{
    qint64 switches = 0;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile status(tasks + "/" + thread + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return switches;
}

qint64 ProcessTable::waitForChild(qint64 parent, const QString &program, qint64 previous, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (qint64 pid : childrenOf(parent)) {
            if (pid != previous && executable(pid) == program)
                return pid;
        }
        QThread::msleep(50);
    }
    return 0;
}
