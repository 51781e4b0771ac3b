#include "screencapture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

QString ScreenCapture::filePath(const QDateTime &when)
{
    return QCoreApplication::applicationDirPath() + "/screen"
            + when.toString("yyyyMMddhhmmss") + ".png";
}

// Nothing is reported: an unwritable directory or an empty grab simply leaves no file.
void ScreenCapture::save()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QPixmap picture = screen->grabWindow(0, 0, 0, -1, -1);
    picture.save(filePath(QDateTime::currentDateTime()), "png", -1);
}
