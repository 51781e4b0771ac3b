#ifndef SCREENIMAGE_H
#define SCREENIMAGE_H

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// What the primary screen shows now, for tests that compare it with what a
// program must show, and keep it as a picture to look at.
class ScreenImage
{
public:
    // An area of the screen, or the whole screen for a null area, in 32-bit RGB.
    static QImage grab(const QRect &area = QRect());
    // The whole screen with a window of this process as it draws itself now.
    static QImage shown(QWidget *window);
    // Saves the whole screen as a PNG file, making its folder if need be.
    static bool save(const QString &path);
    // Whether a picture grabbed from the screen shows what a widget of the test's own
    // window draws when grabbed: the same size, every pixel within a quarter of the
    // colour range. Text at large sizes is drawn as outlines, which come out a few
    // levels apart at their edges on the screen and in a grab; anything else that
    // differs, a label, a colour, a line one pixel off, differs by far more.
    static bool alike(const QImage &onScreen, const QImage &grabbed);
};

#endif
