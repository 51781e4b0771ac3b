/*
 * Turns named taps into touches on the device screen and pairs them with pictures of what the
 * program drew in answer. tap() counts the successful touches, shown() hands that count to the
 * remote control, and screen() sets it back to zero, so a picture answers for the taps since the
 * one before.
 */
#include "taptyping.h"

#include "devicescreen.h"
#include "processtable.h"
#include "programrun.h"
#include "remotecontrol.h"

#include <QDeadlineTimer>
#include <QTest>

void TapTyping::addPoints(const QMap<QString, QPoint> &points)
{
    for (auto point = points.cbegin(); point != points.cend(); ++point)
        m_points.insert(point.key(), point.value());
}

bool TapTyping::tap(const QString &name)
{
    if (!m_points.contains(name)) {
        qWarning("no tap point %s", qPrintable(name));
        return false;
    }
    if (!m_screen.tap(m_points.value(name)))
        return false;
    ++m_taps;
    return true;
}

// The program has drawn all it had to once it says so: the screen shows it now.
QImage TapTyping::screen(const QImage &settled)
{
    m_taps = 0;
    return settled.isNull() ? QImage() : m_screen.grab();
}

QImage TapTyping::started()
{
    return screen(m_program.settled());
}

QImage TapTyping::shown()
{
    return screen(m_program.touched(m_taps));
}

QImage TapTyping::typeKeys(const QStringList &keys, const QImage &before)
{
    QImage picture = before;
    for (const QString &key : keys) {
        if (!tap("key:" + key))
            return QImage();
        const QImage last = picture;
        picture = shown();
        // Each key is compared with the picture just before it: for "l", "s" the first must differ
        // from `before`, the second from the picture after "l".
        if (picture.isNull() || picture == last) {
            qWarning("the key %s shows nothing", qPrintable(key));
            return QImage();
        }
    }
    return picture;
}

QImage TapTyping::enter(qint64 terminal)
{
    if (!tap("key:Enter"))
        return QImage();
    QImage picture = shown();
    if (!ProcessTable::childrenOf(terminal).isEmpty()) {
        QDeadlineTimer deadline(30000 * ProgramRun::timeoutScale());
        while (!ProcessTable::childrenOf(terminal).isEmpty() && !deadline.hasExpired())
            QTest::qWait(50);
        // The taps are already accounted for by shown(), and the command's end changes the page
        // without one, so this waits for settled(). When the deadline passes first, the picture is
        // still taken.
        picture = screen(m_program.settled());
    }
    return picture;
}
