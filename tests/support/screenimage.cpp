#include "screenimage.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

QImage ScreenImage::grab(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap pixels = area.isNull()
            ? screen->grabWindow(0)
            : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return pixels.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ScreenImage::settled(const QRect &area)
{
    QImage last = grab(area);
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(100);
        const QImage now = grab(area);
        if (now == last)
            return now;
        last = now;
    }
    return last;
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
