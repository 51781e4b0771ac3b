/*
 * Waits until a window is shown, full screen and laid out, so that the centres of its widgets can
 * be taken as tap positions, and carries named points between processes as text. The lines that
 * print writes are the ones read parses: name, x and y, separated by tabs.
 */
#include "tappoints.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

bool TapPoints::waitForFullScreen(QMainWindow *window, QString *error)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The handle is null until the native window has been created, so it is tested first.
    const auto exposed = [window] { return window->windowHandle() && window->windowHandle()->isExposed(); };
    if (!waitUntil(exposed, 10000)) {
        *error = "the window does not appear";
        return false;
    }
    if (!waitUntil([window, screen] { return window->geometry() == screen; }, 10000)) {
        *error = "the window does not cover the screen";
        return false;
    }
    settle(window);
    return true;
}

// Compares the global rectangles of all descendant widgets before and after each delivery of
// posted events, and stops at the first round that changes none. A child added or removed counts
// as a change too.
void TapPoints::settle(QWidget *window)
{
    const auto places = [window] {
        QList<QRect> rects;
        const auto widgets = window->findChildren<QWidget *>();
        for (const QWidget *widget : widgets)
            rects << QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        return rects;
    };
    // Each round delivers what the one before posted; layouts nest only so deep.
    for (int round = 0; round < 20; ++round) {
        const QList<QRect> before = places();
        QCoreApplication::sendPostedEvents();
        if (places() == before)
            break;
    }
}

// Polls every 20 ms inside a nested event loop, so the window's events go on being handled
// meanwhile. The condition is called repeatedly, and its last call gives the result, even after
// the deadline.
bool TapPoints::waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(20);
    if (!done())
        loop.exec();
    return done();
}

// Integer rounding goes down: a 100 by 40 widget at the screen's origin gives (49, 19).
QPoint TapPoints::centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

int TapPoints::print(const QMap<QString, QPoint> &points, const QString &error)
{
    // An empty map is a failure as well, so a caller that exits with this result reports it.
    if (!error.isEmpty() || points.isEmpty()) {
        std::fprintf(stderr, "tappoints: %s\n", error.isEmpty() ? "nothing to tap" : qPrintable(error));
        return 1;
    }
    for (auto point = points.cbegin(); point != points.cend(); ++point)
        std::printf("%s\t%d\t%d\n", point.key().toLocal8Bit().constData(), point.value().x(), point.value().y());
    return 0;
}

QMap<QString, QPoint> TapPoints::read(const QByteArray &printed)
{
    QMap<QString, QPoint> points;
    for (const QByteArray &line : printed.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // The newline that ends the output leaves an empty last piece with one field, which is
        // skipped here.
        if (fields.size() == 3)
            points.insert(QString::fromLocal8Bit(fields.at(0)), QPoint(fields.at(1).toInt(), fields.at(2).toInt()));
    }
    return points;
}
