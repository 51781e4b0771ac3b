#ifndef COMMANDPROCESS_H
#define COMMANDPROCESS_H

#include <QProcess>

// The child process of one command. It starts a session of its own, and with it a
// process group whose id is its process id, so that a command that signals "its"
// group (kill 0, a trap that ends its group) never reaches the terminal, and the
// terminal can end the command together with everything it started.
class CommandProcess : public QProcess
{
    Q_OBJECT

public:
    explicit CommandProcess(QObject *parent = nullptr);

    // Ends every process of `group` at once. Ids below 2 name no command's group:
    // a child that did not start reports 0, and -1 or 0 in kill() would reach
    // every process or our own group.
    static void endGroup(qint64 group);
    // Whether any process is still in `group`.
    static bool groupAlive(qint64 group);

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override;
#endif
};

#endif
