#include "screenimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#ifdef VORN_TEST_XCB
#include <xcb/xcb.h>

#include <cstdlib>

// Qt 5.15's grab on X (QXcbScreen::grabWindow) now and then overruns its own
// stack frame: "stack smashing detected" in about one run in eight of the
// terminal's window test built with -fstack-protector-all. The kit reads the
// screen with one request of its own instead, where it can.
static QImage grabFromX(const QRect &area)
{
    static xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection))
        return QImage();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    const QRect rect = area.isNull() ? whole : area;
    if (rect.isEmpty() || !whole.contains(rect))
        return QImage();
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(rect.x()), qint16(rect.y()),
                          quint16(rect.width()), quint16(rect.height()), ~0u), nullptr);
    if (!reply)
        return QImage();
    QImage image;
    // 24 bits in 32, as the tests' X server keeps them: the layout of RGB32.
    if (reply->depth == 24 && xcb_get_image_data_length(reply) == rect.width() * rect.height() * 4)
        image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4,
                       QImage::Format_RGB32).copy();
    std::free(reply);
    return image;
}
#endif

QImage ScreenImage::grab(const QRect &area)
{
#ifdef VORN_TEST_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QImage image = grabFromX(area);
        if (!image.isNull())
            return image;
    }
#endif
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

