#ifndef TOUCHTAP_H
#define TOUCHTAP_H

#include <QMetaType>
#include <QPoint>
#include <QSize>

#include <functional>

class QTestData;
class QWidget;

// Taps a widget in process the way the device's touch screen does, or with the
// mouse, so that one test can check that both give the same outcome. A touch goes
// through the window system as a real touch point: a widget that does not take
// touch events gets the mouse events that Qt makes of it, as on the device.
class TouchTap
{
public:
    enum Input { Mouse, Touch };

    static const char *name(Input input) { return input == Touch ? "touch" : "mouse"; }
    // Two rows of a data table, "mouse: tag" and "touch: tag": the first column is
    // the input, `columns` adds the rest.
    static void addRows(const char *tag, const std::function<void(QTestData &)> &columns);

    // Shows a top-level window frameless at the screen's top-left corner, at a size
    // that fits the screen: Qt drops touch points that lie off the screen, and the
    // offscreen platform's screen is 800 x 600 whatever the window's size.
    static bool showOnScreen(QWidget *window, const QSize &size = QSize(450, 600));

    // A tap (press and release) at a point of the widget, by default its centre.
    // False when the point lies off the screen, where a finger cannot reach.
    static bool tap(Input input, QWidget *widget, QPoint pos = QPoint(-1, -1));

    // Runs the application's own event loop, as main() does, with `taps` done in it;
    // true when they end it with status 0. A program asks that loop to quit, and
    // Qt 6 quits no other.
    static bool endsEventLoop(const std::function<void()> &taps, int timeoutMs = 10000);
};

Q_DECLARE_METATYPE(TouchTap::Input)

#endif
