#include "screenimage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

QImage ScreenImage::grab(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap pixels = area.isNull()
            ? screen->grabWindow(0)
            : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return pixels.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ScreenImage::shown(QWidget *window)
{
    // What is still posted (layouts, updates) is handled and the window painted
    // now; the grab goes to the X server after the picture, on the same connection,
    // so it sees it.
    QCoreApplication::sendPostedEvents();
    window->repaint();
    return grab();
}

bool ScreenImage::save(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    const bool saved = grab().save(path, "png");
    if (saved)
        qInfo("screenshot: %s", qPrintable(path));
    return saved;
}

bool ScreenImage::alike(const QImage &onScreen, const QImage &grabbed)
{
    if (onScreen.size() != grabbed.size())
        return false;
    const QImage a = onScreen.convertToFormat(QImage::Format_RGB32);
    const QImage b = grabbed.convertToFormat(QImage::Format_RGB32);
    const int tolerance = 64;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (qAbs(qRed(lineA[x]) - qRed(lineB[x])) > tolerance
                    || qAbs(qGreen(lineA[x]) - qGreen(lineB[x])) > tolerance
                    || qAbs(qBlue(lineA[x]) - qBlue(lineB[x])) > tolerance)
                return false;
        }
    }
    return true;
}

static bool isBlack(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 5) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 5) {
            if (line[x] & 0xffffff)
                return false;
        }
    }
    return true;
}

QImage ScreenImage::waitForChange(const std::function<QImage()> &grab, const QImage &before, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QImage last;
    int same = 0;
    while (!deadline.hasExpired()) {
        const QImage now = grab();
        if (!now.isNull() && !isBlack(now) && now != before) {
            same = now == last ? same + 1 : 0;
            if (same == 2)
                return now;
            last = now;
        } else {
            last = QImage();
            same = 0;
        }
        QThread::msleep(100);
    }
    return QImage();
}
