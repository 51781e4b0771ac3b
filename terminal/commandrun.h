#ifndef COMMANDRUN_H
#define COMMANDRUN_H

#include "cappedchannel.h"
#include "commandprocess.h"
#include "commandsession.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <memory>

class QEventLoop;

// One command's child process, started and waited for on the GUI thread within
// one call of the Enter handler. While it waits the event loop runs, so that the
// window repaints and stop() can be called (StopControl keeps every other input
// away meanwhile).
//
// Both output channels are read as the child writes, so a child that floods its
// output never blocks on a full pipe; each keeps only its head (CappedChannel).
//
// The child runs in a session of its own (CommandProcess). A stop or a time-out
// ends every process of that session, and with it whatever the command started
// but what left for a session of its own. A command that ends by itself may leave
// processes running in its session, such as a job it started in the background;
// leftSession() hands them on, so that the terminal can end them when it quits.
class CommandRun : public QObject
{
    Q_OBJECT

public:
    CommandRun();
    // A child still running is ended here, with its session.
    ~CommandRun() override;

    // Starts the program with its standard input already at its end, then waits
    // until it ends, `timeout` milliseconds have passed (-1 or any negative value:
    // no limit; 0: no wait) or stop() has been called. A child still running then
    // is ended with its whole session.
    void run(const QString &program, const QStringList &arguments, int timeout);
    // Ends the wait of run() as a time-out would; nothing while it does not wait.
    void stop();

    // What was gathered of each channel by the end of the wait. For a program that
    // could not be started, the standard error says why.
    QByteArray standardOutput() const { return output.shown(); }
    QByteArray standardError() const { return error.shown(); }
    bool stopped() const { return stopTapped; }
    // The session of a command that ended by itself, to see what is left in it;
    // once. Empty for a command that was ended or never started.
    std::unique_ptr<CommandSession> leftSession();

private:
    QString startFailure(const QString &program) const;
    void endChild();

    CommandProcess process;
    std::unique_ptr<CommandSession> session;
    CappedChannel output;
    CappedChannel error;
    QEventLoop *waiting = nullptr;
    bool stopTapped = false;
};

#endif
