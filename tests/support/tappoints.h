#ifndef TAPPOINTS_H
#define TAPPOINTS_H

#include <QMap>
#include <QPoint>
#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

// Where a finger has to land on a program's real window. The tappoints-* tools build
// the program's window in their own process, the way the program's main() does, on
// the same X screen (same size, fonts and layout as the real program gets there), and
// print the screen positions of its widgets. The terminal and the viewer each have a
// class MyTextEdit of their own, so each program gets a tool of its own.
class TapPoints
{
public:
    // The window manager gives the window the whole screen a moment after it is
    // mapped; positions read before that would be those of the design size.
    static bool waitForFullScreen(QMainWindow *window, QString *error);
    // Layouts follow a new size, or a widget shown or hidden, through posted events:
    // delivers them until the widgets of `window` stay where they are, so that the
    // positions read next are final.
    static void settle(QWidget *window);
    // Runs the event loop until `done` holds or `ms` milliseconds have passed; says
    // whether it holds.
    static bool waitUntil(const std::function<bool()> &done, int ms);
    static QPoint centreOf(const QWidget *widget);
    // Prints "name<TAB>x<TAB>y" lines, or the error; the result is main()'s.
    static int print(const QMap<QString, QPoint> &points, const QString &error);
    // The points in what print() wrote, for a test that taps them.
    static QMap<QString, QPoint> read(const QByteArray &printed);
};

#endif
