#ifndef REMOTECONTROL_H
#define REMOTECONTROL_H

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>

// Drives a real program on any platform through the library that the tests
// preload into it (tests/support/remotecontrolpreload.cpp): clicks at screen positions
// and pictures of its screen as a screenshot takes them.
class RemoteControl
{
public:
    // The FIFO and the pictures live in `directory`.
    explicit RemoteControl(const QString &directory);
    ~RemoteControl();

    // Makes the FIFO; false when it cannot.
    bool open();
    // What a program needs in its environment to be driven. `library` is a copy of
    // the build's remote control library (REMOTECONTROL_LIBRARY) where the program
    // can reach it; empty, the build's own.
    void addTo(QProcessEnvironment *environment, const QString &library = QString()) const;

    bool tap(const QPoint &position);
    // The screen now, as the program grabs it; null when it does not answer.
    QImage grab(int timeoutMs = 10000);
    // The screen once the program has handled everything sent to it and drawn what
    // follows, and waits in its main event loop; null when that does not happen.
    QImage settled(int timeoutMs = 20000);
    // The same, once the program has also handled `touches` more taps of a finger on
    // its touch screen (DeviceScreen::tap) than when it last gave a settled picture:
    // the program reads them when it gets to them, so being idle alone does not say
    // that a tap has been seen.
    QImage touched(int touches = 1, int timeoutMs = 20000);

private:
    bool send(const QByteArray &line);
    QImage picture(const QByteArray &command, int timeoutMs);

    QString m_directory;
    int m_fd = -1;
    int m_grabs = 0;
    QPoint m_lastTap = QPoint(-1, -1);
};

#endif
