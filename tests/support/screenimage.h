#ifndef SCREENIMAGE_H
#define SCREENIMAGE_H

#include <QImage>
#include <QRect>
#include <QString>

// What the primary screen shows now, for tests that compare it with what a
// program must show, and keep it as a picture to look at.
class ScreenImage
{
public:
    // An area of the screen, or the whole screen for a null area, in 32-bit RGB.
    static QImage grab(const QRect &area = QRect());
    // Saves the whole screen as a PNG file, making its folder if need be.
    static bool save(const QString &path);
};

#endif
