#include "touchtap.h"

#include "programwindow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// The same device for every touch of the process: Qt keeps state per device.
auto *touchScreen()
{
    static auto *device = QTest::createTouchDevice();
    return device;
}

// Every tap is a new contact with a touch point of its own, as a touch screen
// reports it: Qt 6 makes a double click of two taps at one place with the same
// point, however far apart in time.
int nextTouchPoint()
{
    static int id = 0;
    return id++;
}

// Two taps in quick succession on nearby points make a double click, which these
// taps do not mean; they stand apart by more than the double-click interval, which
// is shortened so that this costs little. The events take their times as they are
// delivered, so the gap counts from the end of the last tap: on a busy machine its
// delivery may come well after the tap began.
QElapsedTimer &sinceLastTap()
{
    static QElapsedTimer timer;
    return timer;
}

void waitForSeparateTap()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(20);
    if (sinceLastTap().isValid()) {
        while (sinceLastTap().elapsed() <= 25)
            QTest::qSleep(5);
    }
}

} // namespace

void TouchTap::addRows(const char *tag, const std::function<void(QTestData &)> &columns)
{
    for (Input input : {Mouse, Touch}) {
        QTestData &row = QTest::newRow(qPrintable(QString("%1: %2").arg(name(input), tag)));
        row << input;
        columns(row);
    }
}

bool TouchTap::showOnScreen(QWidget *window, const QSize &size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Frameless, as the programs' windows are, so that no frame lies off the screen.
    window->setWindowFlags(ProgramWindow::flags());
    window->setGeometry(QRect(screen.topLeft(), size));
    window->show();
    return QTest::qWaitForWindowExposed(window) && screen.contains(window->frameGeometry());
}

bool TouchTap::tap(Input input, QWidget *widget, QPoint pos)
{
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    if (!QGuiApplication::primaryScreen()->geometry().contains(widget->mapToGlobal(pos)))
        return false;
    waitForSeparateTap();
    if (input == Mouse) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    } else {
        const int point = nextTouchPoint();
        QTest::touchEvent(widget, touchScreen()).press(point, pos, widget);
        QTest::touchEvent(widget, touchScreen()).release(point, pos, widget);
    }
    sinceLastTap().start();
    return true;
}

bool TouchTap::endsEventLoop(const std::function<void()> &taps, int timeoutMs)
{
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, taps);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    start.start(0);
    guard.start(timeoutMs);
    return QCoreApplication::exec() == 0;
}
