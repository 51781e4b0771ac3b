#include "taptyping.h"

#include "devicescreen.h"
#include "processtable.h"
#include "programrun.h"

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
    return m_screen.tap(m_points.value(name));
}

QImage TapTyping::typeKeys(const QStringList &keys, const QImage &before)
{
    QImage picture = before;
    for (const QString &key : keys) {
        if (!tap("key:" + key))
            return QImage();
        picture = m_screen.waitForChange(picture);
        if (picture.isNull()) {
            qWarning("the key %s shows nothing", qPrintable(key));
            return QImage();
        }
    }
    return picture;
}

QImage TapTyping::enter(qint64 terminal, const QImage &typed)
{
    if (!tap("key:Enter"))
        return QImage();
    QImage picture = m_screen.waitForChange(typed);
    if (!ProcessTable::childrenOf(terminal).isEmpty()) {
        QDeadlineTimer deadline(30000 * ProgramRun::timeoutScale());
        while (!ProcessTable::childrenOf(terminal).isEmpty() && !deadline.hasExpired())
            QTest::qWait(50);
        picture = m_screen.waitForChange(picture);
    }
    return picture;
}
