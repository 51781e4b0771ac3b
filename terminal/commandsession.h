#ifndef COMMANDSESSION_H
#define COMMANDSESSION_H

#include "commandprocess.h"

#include <QList>
#include <QtGlobal>

// The processes of one command's session. The command's child starts a session of
// its own, whose id is its process id, and whatever the command starts shares it,
// whatever process group it moves to, unless it starts a session of its own.
//
// Ids are taken again once nothing uses them, so a process is signalled only once
// it is known to be the command's. The session's keeper (CommandProcess) uses its
// id for as long as the session is looked after: every process in the session is
// then the command's, however quickly its processes come and go (one that forks
// and ends over and over included). Once nothing but the keeper is left, the
// keeper is let go, and the session is over.
//
// Without a keeper (it could not be made, or something killed it) a process
// known to be the command's still in the session (one that was in it when the
// session was last known to be the command's) is what holds the id: a look that
// finds one finds nothing but the command's; a look that finds none finds a
// session that may be another's, which is taken for gone, and nothing in it is
// signalled.
//
// A member is signalled through a pidfd, which names one process for good, where
// the kernel has them; else its start time, read at the moment of the signal,
// tells it from a process that took its id since.
class CommandSession
{
public:
    enum Signalling { Automatic, WithoutPidfds };

    // To be made right after the start of the command's child, whose process id
    // is `id`, with the keeper of its session if it has one.
    explicit CommandSession(qint64 id, Signalling signalling = Automatic,
                            CommandProcess::Keeper keeper = CommandProcess::Keeper());
    // Ends nothing but the keeper.
    ~CommandSession();
    CommandSession(const CommandSession &) = delete;
    CommandSession &operator=(const CommandSession &) = delete;

    qint64 id() const { return sessionId; }
    // The command's child has just been seen to end: until then it held the id.
    void leaderEnded();
    // Looks at the members again; false when none is left that could be ended.
    bool update();
    // Kills every member, looking again until a look finds none alive.
    void end();

private:
    struct Member
    {
        qint64 pid;
        quint64 start;
        int pidfd;
        bool zombie;
        bool stopped;
    };

    // One look at /proc: whether it found a member alive.
    bool look();
    QList<Member> scan() const;
    bool signal(const Member &member, int signal) const;
    bool opened(Member *member) const;
    bool keeperHolds() const;
    void letKeeperGo();
    void clear();

    qint64 sessionId;
    bool usePidfds;
    // The boot clock in /proc's ticks when the session was last known to be the
    // command's: a process in it that started no later is the command's.
    quint64 knownUntil;
    QList<Member> members;
    Member keeper {0, 0, -1, false, false};
    int keeperLife = -1;
};

#endif
