/*
 * Polls the sessions it owns with a timer that runs only while there are some, dropping each whose
 * update finds nothing left.
 */
#include "leftsessions.h"

#include "commandsession.h"

LeftSessions::LeftSessions(QObject *parent)
    : QObject(parent)
{
    lookTimer.setInterval(lookInterval);
    connect(&lookTimer, &QTimer::timeout, this, &LeftSessions::look);
}

LeftSessions::~LeftSessions()
{
    endAll();
}

void LeftSessions::keep(std::unique_ptr<CommandSession> session)
{
    look();
    if (!session || !session->update())
        return;
    // From here the list owns the session; one turned away above is deleted on return.
    sessions << session.release();
    lookTimer.start();
}

void LeftSessions::look()
{
    // Backwards, since takeAt shifts only the indexes already visited.
    for (int i = sessions.size() - 1; i >= 0; --i) {
        if (!sessions.at(i)->update())
            delete sessions.takeAt(i);
    }
    if (sessions.isEmpty())
        lookTimer.stop();
}

void LeftSessions::endAll()
{
    lookTimer.stop();
    for (CommandSession *session : qAsConst(sessions))
        session->end();
    qDeleteAll(sessions);
    sessions.clear();
}
