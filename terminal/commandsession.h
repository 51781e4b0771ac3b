#ifndef COMMANDSESSION_H
#define COMMANDSESSION_H

#include <QList>
#include <QtGlobal>

// The processes of one command's session. The command's child starts a session of
// its own, whose id is its process id, and whatever the command starts shares it,
// whatever process group it moves to, unless it starts a session of its own.
//
// Ids are taken again once nothing uses them, so a process is signalled only once
// it is known to be the command's. A process in the session uses its id, so that
// no other session can have it meanwhile: a look at /proc that finds a process
// known to be the command's still in the session (one that was in it when the
// session was last known to be the command's) finds nothing but the command's.
// A look that finds none finds a session that may be another's: it is taken for
// gone and nothing in it is signalled. The one moment the session is not held so
// is between its leader's end and the terminal seeing that end, a few
// microseconds in which its id would have to come round again, within one clock
// tick of /proc's.
//
// A member is signalled through a pidfd, which names one process for good, where
// the kernel has them; else its start time, read at the moment of the signal,
// tells it from a process that took its id since.
class CommandSession
{
public:
    enum Signalling { Automatic, WithoutPidfds };

    // To be made right after the start of the command's child, whose process id
    // is `id`.
    explicit CommandSession(qint64 id, Signalling signalling = Automatic);
    // Ends nothing.
    ~CommandSession();
    CommandSession(const CommandSession &) = delete;
    CommandSession &operator=(const CommandSession &) = delete;

    qint64 id() const { return sessionId; }
    // The command's child has just been seen to end: until then it held the id.
    void leaderEnded();
    // Looks at the members again; false when none is left that could be ended.
    bool update();
    // Stops every member, until no new one turns up, then kills them all.
    void end();

private:
    struct Member
    {
        qint64 pid;
        quint64 start;
        int pidfd;
        bool zombie;
    };

    QList<Member> scan() const;
    bool signal(const Member &member, int signal) const;
    void clear();

    qint64 sessionId;
    bool usePidfds;
    // The boot clock in /proc's ticks when the session was last known to be the
    // command's: a process in it that started no later is the command's.
    quint64 knownUntil;
    QList<Member> members;
};

#endif
