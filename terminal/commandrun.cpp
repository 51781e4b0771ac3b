#include "commandrun.h"

#include <QEventLoop>
#include <QTimer>

CommandRun::CommandRun()
{
}

// Shown in the place of the standard error of a program that never ran. The
// toolkit says "execvp: " and the system's reason.
QString CommandRun::startFailure(const QString &program) const
{
    QString reason = process.errorString();
    const QLatin1String exec("execvp: ");
    if (reason.startsWith(exec))
        reason = reason.mid(exec.size());
    return QString("cannot run %1: %2").arg(program, reason);
}

CommandRun::~CommandRun()
{
    disconnect(&process, nullptr, this, nullptr);
    endChild();
}

// The child is a member of its session and ends with it. Should it still run
// after all, it has not been reaped, and the toolkit may signal it by its id.
void CommandRun::endChild()
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (session)
        session->end();
    session.reset();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

std::unique_ptr<CommandSession> CommandRun::leftSession()
{
    return std::move(session);
}

void CommandRun::run(const QString &program, const QStringList &arguments, int timeout)
{
    connect(&process, &QProcess::readyReadStandardOutput, this,
            [this] { output.keep(process.readAllStandardOutput()); });
    connect(&process, &QProcess::readyReadStandardError, this,
            [this] { error.keep(process.readAllStandardError()); });

    process.start(program, arguments, QIODevice::ReadWrite);
    // Once started the child has its own session, whose id is its process id.
    if (process.waitForStarted())
        session.reset(new CommandSession(process.processId(), CommandSession::Automatic, process.takeKeeper()));
    else
        error.keep(startFailure(program).toUtf8());
    // Nothing is ever written to the child: a command that reads its input finds
    // its end at once instead of waiting for a keyboard it cannot have.
    process.closeWriteChannel();

    if (timeout != 0 && process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        connect(&process, &QProcess::stateChanged, &loop, [&loop](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                loop.quit();
        });
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (timeout > 0)
            limit.start(timeout);
        waiting = &loop;
        loop.exec();
        waiting = nullptr;
    }

    // The output is what has been gathered by the end of the wait; whatever the
    // child writes after that is never shown.
    output.keep(process.readAllStandardOutput());
    error.keep(process.readAllStandardError());
    disconnect(&process, nullptr, this, nullptr);
    if (session && process.state() == QProcess::NotRunning)
        session->leaderEnded();
    endChild();
}

void CommandRun::stop()
{
    if (!waiting)
        return;
    stopTapped = true;
    waiting->quit();
}
