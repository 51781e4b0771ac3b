#include "processtable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Every process now in /proc, by its id.
QList<qint64> processes()
{
    QList<qint64> pids;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs);
    for (const QString &name : entries) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (isPid)
            pids << pid;
    }
    return pids;
}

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
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        const QByteArray stateField = fields.value(0);
        state = stateField.isEmpty() ? 0 : stateField.at(0);
        parent = fields.value(1).toLongLong();
        session = fields.value(3).toLongLong();
        // utime and stime, the 14th and 15th fields of the line.
        ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }
    QString name;
    char state = 0;
    qint64 parent = 0;
    qint64 session = 0;
    qint64 ticks = 0;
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

QList<qint64> ProcessTable::inSession(qint64 session)
{
    QList<qint64> found;
    for (const qint64 pid : processes()) {
        const Stat stat(entry(pid, "stat"));
        // A zombie has ended; it waits only for its parent to take its status.
        if (stat.session == session && stat.state != 'Z' && stat.state != 'X')
            found << pid;
    }
    return found;
}

bool ProcessTable::startAs(qint64 pid, QProcess &process, const QString &program,
                           const QStringList &arguments)
{
    // Another process of the namespace may take the id first: then again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QFile next("/proc/sys/kernel/ns_last_pid");
        if (!next.open(QIODevice::WriteOnly) || next.write(QByteArray::number(pid - 1)) < 0)
            return false;
        next.close();
        process.start(program, arguments);
        if (!process.waitForStarted())
            return false;
        if (process.processId() == pid)
            return true;
        process.kill();
        process.waitForFinished();
    }
    return false;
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
    for (const qint64 child : processes()) {
        if (parentOf(child) == pid)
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
    for (const qint64 pid : processes()) {
        // A process that has ended but not been reaped has an empty command line.
        if (entry(pid, "cmdline") == wanted)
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

qint64 ProcessTable::cpuTicks(qint64 pid)
{
    return Stat(entry(pid, "stat")).ticks;
}

qint64 ProcessTable::peakMemory(qint64 pid)
{
    const QList<QByteArray> lines = entry(pid, "status").split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

qint64 ProcessTable::largestEndedChild()
{
    struct rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

qint64 ProcessTable::cpuMilliseconds(qint64 pid)
{
    return cpuTicks(pid) * 1000 / sysconf(_SC_CLK_TCK);
}

qint64 ProcessTable::endedChildrenCpuMilliseconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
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

qint64 ProcessTable::freshUser()
{
    return 100000 + QRandomGenerator::global()->bounded(1000000);
}
