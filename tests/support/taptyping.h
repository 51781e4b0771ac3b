#ifndef TAPTYPING_H
#define TAPTYPING_H

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

class DeviceScreen;

// A finger on the device screen that taps targets by name, at the points that the
// tap-point tools (tools/tappoints_*) measured, and types on the terminal's keys.
class TapTyping
{
public:
    explicit TapTyping(DeviceScreen &screen) : m_screen(screen) {}

    void addPoints(const QMap<QString, QPoint> &points);
    bool tap(const QString &name);
    // Taps the keys one at a time, each once the last has shown; the picture after.
    QImage typeKeys(const QStringList &keys, const QImage &before);
    // Enter, and the output page once the command has ended: a slow one first shows
    // the stop button, which would take the next tap.
    QImage enter(qint64 terminal, const QImage &typed);

private:
    DeviceScreen &m_screen;
    QMap<QString, QPoint> m_points;
};

#endif
