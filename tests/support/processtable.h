#ifndef PROCESSTABLE_H
#define PROCESSTABLE_H

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// What /proc tells about the processes a test started.
class ProcessTable
{
public:
    // The contents of /proc/PID/ENTRY ("stat", "cmdline", ...), empty if it is gone.
    static QByteArray entry(qint64 pid, const char *name);
    static qint64 parentOf(qint64 pid);
    // The processes whose session id is `session` and that have not ended (zombies
    // are left out: they run nothing and wait only to be reaped).
    static QList<qint64> inSession(qint64 session);
    // The canonical path of the program that `pid` runs, and its command line,
    // argv[0] first: what /proc/PID/exe and cmdline say, or, for a program that
    // qemu-user runs (a cross build's tests), what they say of the emulator's guest.
    static QString executable(qint64 pid);
    static QByteArrayList arguments(qint64 pid);
    // The processes whose parent is `pid`, and their command names.
    static QList<qint64> childrenOf(qint64 pid);
    static QStringList childNamesOf(qint64 pid);
    // Waits for a child of `parent` other than `previous` that runs `program` (its
    // canonical path); its pid, or 0 after the time-out.
    static qint64 waitForChild(qint64 parent, const QString &program, qint64 previous, int timeoutMs);
    // The live processes whose command line is exactly `commandLine`. A test that
    // runs isolated sees only those of its own namespace.
    static QList<qint64> withCommandLine(const QByteArrayList &commandLine);
    // Starts `process` with the id `pid`, which nothing may use: a test in a PID
    // namespace of its own can choose the id the next process gets. False when the
    // process could not be given that id.
    static bool startAs(qint64 pid, QProcess &process, const QString &program,
                        const QStringList &arguments);
    // How often the process's threads have been switched out so far, willingly or
    // not: every time one of them woke up, at least once.
    static qint64 contextSwitches(qint64 pid);
    // The processor time the process has used so far, user and system together, in
    // clock ticks; and the peak of its resident memory in bytes (-1: it is gone).
    static qint64 cpuTicks(qint64 pid);
    static qint64 peakMemory(qint64 pid);
    // The same for the largest of this process's children that have ended and been
    // waited for (and theirs): a program's peak after its end.
    static qint64 largestEndedChild();
    // Processor time in milliseconds: what the process has used so far, and what
    // all of this process's ended children (and theirs) used together. A program's
    // own time is what a check of its cost compares, since on a busy machine the
    // time on the clock is mostly other programs'.
    static qint64 cpuMilliseconds(qint64 pid);
    static qint64 endedChildrenCpuMilliseconds();
    // A user id for processes that run under a limit on a user's processes, which
    // the kernel counts over the whole machine: one drawn at random, so that test
    // runs side by side, each in a PID namespace that cannot see the others, do not
    // fill each other's limit.
    static qint64 freshUser();
};

#endif
