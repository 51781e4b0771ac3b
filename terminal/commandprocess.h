#ifndef COMMANDPROCESS_H
#define COMMANDPROCESS_H

#include <QProcess>

// The child process of one command. It starts a session of its own, and with it a
// process group, whose ids are its process id, so that a command that signals
// "its" group (kill 0, a trap that ends its group) never reaches the terminal, and
// the terminal can end the command together with everything it started
// (CommandSession).
class CommandProcess : public QProcess
{
    Q_OBJECT

public:
    explicit CommandProcess(QObject *parent = nullptr);

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override;
#endif
};

#endif
