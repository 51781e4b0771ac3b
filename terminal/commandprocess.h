#ifndef COMMANDPROCESS_H
#define COMMANDPROCESS_H

#include <QProcess>

// The child process of one command. It starts a session of its own, and with it a
// process group, whose ids are its process id, so that a command that signals
// "its" group (kill 0, a trap that ends its group) never reaches the terminal, and
// the terminal can end the command together with everything it started
// (CommandSession).
//
// Before the command runs, its session gets a keeper: a small process of the
// terminal's in a group of its own, which does nothing but keep the session's id
// in use, so that no other session can have it while the terminal still looks
// after this one, however the command's own processes come and go. It ends once
// the terminal lets it go, or the terminal ends.
class CommandProcess : public QProcess
{
    Q_OBJECT

public:
    struct Keeper
    {
        qint64 pid = 0;
        int life = -1; // closed, the keeper ends
    };

    explicit CommandProcess(QObject *parent = nullptr);
    ~CommandProcess() override;

    // The keeper of the session started last; once, and only after the start.
    // Empty if it could not be made.
    Keeper takeKeeper();

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override;
#endif

private:
    void prepareKeeper();
    void startSession();
    void closeKeeperPipes();

    int m_lifeRead = -1;
    int m_lifeWrite = -1;
    int m_reportRead = -1;
    int m_reportWrite = -1;
};

#endif
