#include "processtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    const QString exe = QString("/proc/%1/exe").arg(pid);
    const QString target = QFileInfo(exe).symLinkTarget();
    if (!QFileInfo(target).fileName().startsWith("qemu-"))
        return target;
    // The emulator's command line: itself, the program as execve() was given it
    // (relative to the working directory), then the program's own arguments.
    const QString program = QFile::decodeName(entry(pid, "cmdline").split('\0').value(1));
    const QDir cwd(QFileInfo(QString("/proc/%1/cwd").arg(pid)).symLinkTarget());
    return QFileInfo(cwd, program).canonicalFilePath();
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
