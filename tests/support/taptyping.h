#ifndef TAPTYPING_H
#define TAPTYPING_H

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

class DeviceScreen;
class RemoteControl;

// A finger on the device screen that taps targets by name, at the points that the
// tap-point tools (tools/tappoints_*) measured, and types on the terminal's keys.
// The program it taps carries `program`, the remote control, which says when the
// program has handled the taps and drawn what follows: the pictures below are the
// screen at that moment.
class TapTyping
{
public:
    TapTyping(DeviceScreen &screen, RemoteControl &program) : m_screen(screen), m_program(program) {}

    void addPoints(const QMap<QString, QPoint> &points);
    bool tap(const QString &name);
    // The screen once a program just started has drawn its first picture and waits
    // in its main loop; taps that went before are not waited for. Null when that
    // does not happen.
    QImage started();
    // The screen once the program has handled every tap since the last picture and
    // waits in its main loop; null when it does not.
    QImage shown();
    // Taps the keys one at a time, each once the last has shown; the picture after,
    // or null when a key shows nothing (the picture stays `before` or the last one).
    QImage typeKeys(const QStringList &keys, const QImage &before);
    // Enter, and the output page once the command has ended: a slow one first shows
    // the stop button, which would take the next tap.
    QImage enter(qint64 terminal);

private:
    QImage screen(const QImage &settled);

    DeviceScreen &m_screen;
    RemoteControl &m_program;
    QMap<QString, QPoint> m_points;
    int m_taps = 0; // since the last picture
};

#endif
