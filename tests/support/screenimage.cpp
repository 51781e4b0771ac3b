#include "screenimage.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

QImage ScreenImage::grab(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap pixels = area.isNull()
            ? screen->grabWindow(0)
            : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return pixels.toImage().convertToFormat(QImage::Format_RGB32);
}

bool ScreenImage::save(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    const bool saved = grab().save(path, "png");
    if (saved)
        qInfo("screenshot: %s", qPrintable(path));
    return saved;
}
