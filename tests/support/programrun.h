#ifndef PROGRAMRUN_H
#define PROGRAMRUN_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs one of the suite's programs the way a device script does and keeps what
// the script could see of it: the bytes on standard output and the exit status.
class ProgramRun
{
public:
    // The system environment with the offscreen platform, for runs without a screen.
    static QProcessEnvironment offscreenEnvironment();
    // The command line that runs `command` (program, then arguments) in a PID
    // namespace and a session of its own (isolated.sh). A program that may signal
    // its process group runs only so.
    static QStringList isolated(const QStringList &command);
    // How many times longer than natively a wait may take (emulated: the slowdown).
    static int timeoutScale();
    // Adds preloaded libraries to a program's environment; under qemu-user they go
    // to the emulated program through the sandbox's QEMU_SET_ENV.
    static void preload(QProcessEnvironment *environment, const QStringList &libraries);

    ProgramRun(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = offscreenEnvironment());
    ~ProgramRun();

    bool start();
    qint64 pid() const { return m_process.processId(); }
    // Waits for the end; a program still running then is killed and counts as failed.
    bool finish(int timeoutMs = 30000);
    // start() and finish() in one.
    bool run(int timeoutMs = 30000) { return start() && finish(timeoutMs); }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QByteArray standardOutput() const { return m_out; }
    QByteArray standardError() const { return m_err; }
    bool exitedNormally() const { return m_finished && m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    bool m_finished = false;
};

#endif
