#ifndef LEFTSESSIONS_H
#define LEFTSESSIONS_H

#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class CommandSession;

// The sessions of commands that ended while something they started still ran in
// them, such as a job in the background: those processes go on while the terminal
// is used, and end with it. Each session is looked at every second, so that the
// processes it starts meanwhile are known to be the command's when it ends.
class LeftSessions : public QObject
{
    Q_OBJECT

public:
    static constexpr int lookInterval = 1000;

    explicit LeftSessions(QObject *parent = nullptr);
    // Ends every session still kept.
    ~LeftSessions() override;

    // Keeps `session` if anything is left in it.
    void keep(std::unique_ptr<CommandSession> session);
    void endAll();

private:
    void look();

    QList<CommandSession *> sessions;
    QTimer lookTimer;
};

#endif
