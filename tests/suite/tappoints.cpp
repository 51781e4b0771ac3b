/*
 * Brings a window up over the whole primary screen, waits until its layout can be measured there,
 * and turns widgets into screen points printed as tab-separated lines. Setting window flags hides
 * a window already visible, so makeFullScreen() belongs before show(), and centres are worth
 * reading once waitForFullScreen() has returned true.
 */
#include "tappoints.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <cstdio>

void TapPoints::makeFullScreen(QMainWindow *window)
{
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setWindowState(Qt::WindowFullScreen);
}

bool TapPoints::waitForFullScreen(QMainWindow *window, QString *error)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (!QTest::qWaitForWindowExposed(window, 10000)) {
        *error = "the window does not appear";
        return false;
    }
    // Exposure can come before the full-screen size does, so the geometry is polled, 200 times 50
    // ms: about ten seconds.
    for (int i = 0; i < 200 && window->geometry() != screen; ++i)
        QTest::qWait(50);
    if (window->geometry() != screen) {
        *error = "the window does not cover the screen";
        return false;
    }
    QTest::qWait(100);
    return true;
}

QPoint TapPoints::centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

int TapPoints::print(const QMap<QString, QPoint> &points, const QString &error)
{
    if (!error.isEmpty() || points.isEmpty()) {
        std::fprintf(stderr, "tappoints: %s\n", error.isEmpty() ? "nothing to tap" : qPrintable(error));
        return 1;
    }
    for (auto point = points.cbegin(); point != points.cend(); ++point)
        std::printf("%s\t%d\t%d\n", point.key().toLocal8Bit().constData(), point.value().x(), point.value().y());
    return 0;
}
