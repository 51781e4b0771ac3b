#ifndef PROCESSTABLE_H
#define PROCESSTABLE_H

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

// What /proc tells about the processes a test started.
class ProcessTable
{
public:
    // The contents of /proc/PID/ENTRY ("stat", "cmdline", ...), empty if it is gone.
    static QByteArray entry(qint64 pid, const char *name);
    static qint64 parentOf(qint64 pid);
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
    // How often the process's threads have been switched out so far, willingly or
    // not: every time one of them woke up, at least once.
    static qint64 contextSwitches(qint64 pid);
};

#endif
