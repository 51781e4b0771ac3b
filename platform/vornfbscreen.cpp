#include "vornfbscreen.h"

#include "consolemode.h"
#include "panelupdater.h"

#include <QtFbSupport/private/qfbbackingstore_p.h>
#include <QtFbSupport/private/qfbcursor_p.h>
#include <QtFbSupport/private/qfbwindow_p.h>
#include <QPainter>
#include <QPixmap>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace {

// The first picture has settled when the program has not redrawn for this long, or
// at the latest this long after the first window showed.
const int settleMs = 250;
const int settleAtMostMs = 2000;

} // namespace

VornFbScreen::VornFbScreen(const FbOptions &options) : m_options(options)
{
    m_settling.setSingleShot(true);
    connect(&m_settling, &QTimer::timeout, this, &VornFbScreen::firstPictureSettled);
}

VornFbScreen::~VornFbScreen()
{
    m_updater.reset();
    delete mCursor;
    ConsoleMode::restore();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool VornFbScreen::open(QString *error)
{
    const QByteArray path = m_options.device.toLocal8Bit();
    m_fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(m_options.device, systemError(errno));
        return false;
    }
    struct stat status;
    if (::fstat(m_fd, &status) != 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(m_options.device, systemError(errno));
        return false;
    }
    // The framebuffer ioctls fail on a regular file, which stands in for a panel.
    fb_fix_screeninfo fixed;
    fb_var_screeninfo info;
    std::memset(&fixed, 0, sizeof fixed);
    std::memset(&info, 0, sizeof info);
    if (::ioctl(m_fd, FBIOGET_FSCREENINFO, &fixed) == 0 && ::ioctl(m_fd, FBIOGET_VSCREENINFO, &info) == 0)
        return openDevice(fixed, info, error);
    if (S_ISREG(status.st_mode))
        return openFile(int(qMin<off_t>(status.st_size, INT_MAX)), error);
    *error = QStringLiteral("%1 is no framebuffer device: %2").arg(m_options.device, systemError(errno));
    return false;
}

// A file has no description of its own: size= and depth= give it one, and a file
// too short for that picture is made long enough.
bool VornFbScreen::openFile(int size, QString *error)
{
    if (!m_options.size.isValid()) {
        *error = QStringLiteral("%1 is a regular file: give its size=WIDTHxHEIGHT (and depth=8|16|24|32)")
                .arg(m_options.device);
        return false;
    }
    const PixelLayout layout = PixelLayout::forDepth(m_options.depth);
    const int bytesPerLine = m_options.size.width() * layout.bitsPerPixel() / 8;
    m_mapSize = size_t(bytesPerLine) * size_t(m_options.size.height());
    if (size_t(size) < m_mapSize && ::ftruncate(m_fd, off_t(m_mapSize)) != 0) {
        *error = QStringLiteral("cannot make %1 large enough: %2").arg(m_options.device, systemError(errno));
        return false;
    }
    if (!m_mapping.map(m_fd, m_mapSize, m_options.device)) {
        *error = QStringLiteral("cannot map %1: %2").arg(m_options.device, systemError(errno));
        return false;
    }
    m_map = m_mapping.data();
    m_panel.reset(new PanelImage(m_map, m_options.size, bytesPerLine, layout, m_options.rotation));
    return true;
}

bool VornFbScreen::openDevice(const fb_fix_screeninfo &fixed, const fb_var_screeninfo &info, QString *error)
{
    const PixelLayout layout = PixelLayout::fromScreenInfo(info);
    if (!layout.isValid()) {
        *error = QStringLiteral("%1 has %2: vornfb draws 8-bit grey, RGB565, BGR565, RGB888, BGR888, "
                                "XRGB8888 and XBGR8888")
                .arg(m_options.device, PixelLayout::describe(info));
        return false;
    }
    const QSize size(int(info.xres), int(info.yres));
    const int bytesPerLine = fixed.line_length ? int(fixed.line_length) : size.width() * layout.bitsPerPixel() / 8;
    const size_t offset = size_t(info.yoffset) * size_t(bytesPerLine) + info.xoffset * layout.bitsPerPixel() / 8;
    m_mapSize = qMax<size_t>(fixed.smem_len, offset + size_t(bytesPerLine) * size_t(size.height()));
    if (size.isEmpty() || bytesPerLine < size.width() * layout.bitsPerPixel() / 8) {
        *error = QStringLiteral("%1 describes no usable picture (%2x%3, %4 bytes a line)")
                .arg(m_options.device).arg(size.width()).arg(size.height()).arg(bytesPerLine);
        return false;
    }
    if (!m_mapping.map(m_fd, m_mapSize, m_options.device)) {
        *error = QStringLiteral("cannot map %1: %2").arg(m_options.device, systemError(errno));
        return false;
    }
    m_map = m_mapping.data();
    m_panel.reset(new PanelImage(m_map + offset, size, bytesPerLine, layout, m_options.rotation));
    if (info.width > 0 && info.height > 0 && info.width < UINT_MAX / 2)
        m_panelMillimetres = QSizeF(info.width, info.height);
    if (m_options.graphicsModeSwitch)
        switchToGraphicsMode();
    return true;
}

// The console would draw its text and cursor over the picture; linuxfb does the same.
void VornFbScreen::switchToGraphicsMode()
{
    const QStringList ttys = m_options.tty.isEmpty()
            ? QStringList{QStringLiteral("/dev/tty0"), QStringLiteral("/dev/tty")} : QStringList{m_options.tty};
    if (!ConsoleMode::switchToGraphics(ttys) && !m_options.tty.isEmpty())
        std::fprintf(stderr, "vornfb: %s takes no graphics mode: %s\n", qPrintable(m_options.tty),
                     std::strerror(errno));
}

bool VornFbScreen::initialize()
{
    const QSize size = m_panel->screenSize();
    mGeometry = QRect(QPoint(0, 0), size);
    mDepth = m_panel->layout().bitsPerPixel();
    // The windows are drawn as on any 32-bit screen; the panel gets them converted.
    mFormat = QImage::Format_RGB32;
    QSizeF millimetres = m_options.mmSize.isValid() ? QSizeF(m_options.mmSize) : m_panelMillimetres;
    if (millimetres.isEmpty())
        millimetres = QSizeF(m_panel->panelSize()) * (25.4 / 100); // 100 dpi, as offscreen's
    mPhysicalSize = m_options.rotation % 180 ? millimetres.transposed() : millimetres;
    if (m_options.update != FbOptions::NoUpdates) {
        m_policy.reset(new UpdatePolicy(m_panel->panelSize(), m_options.flashEvery));
        m_updater.reset(new PanelUpdater(m_options, m_fd));
    }
    mCursor = new QFbCursor(this);
    QFbScreen::initializeCompositor();
    return true;
}

// The compositor's work, done so that a program's redraw goes from its window's
// own picture onto the panel in one pass. Qt's compositor first paints the changed
// part black, then copies every window into the screen image, which is then
// converted: three passes over every pixel of a page turn. With the mouse pointer
// on the screen, Qt's compositor does it all, to draw the pointer on top.
QRegion VornFbScreen::doRedraw()
{
    m_mapping.check();
    QRegion touched;
    QRect changed;
    qint64 pixels = 0;
    const bool pointer = mCursor && (mCursor->isDirty() || mRepaintRegion.intersects(mCursor->lastPainted()));
    if (pointer) {
        touched = QFbScreen::doRedraw();
        for (const QRect &rect : touched) {
            const QRect drawn = m_panel->draw(mScreenImage, rect);
            changed |= drawn;
            pixels += qint64(drawn.width()) * drawn.height();
        }
    } else {
        touched = mRepaintRegion;
        mRepaintRegion = QRegion();
        for (const QRect &rect : touched) {
            const QRect drawn = drawOntoPanel(rect);
            changed |= drawn;
            pixels += qint64(drawn.width()) * drawn.height();
        }
    }
    QRect region;
    UpdatePolicy::Kind kind;
    if (!m_policy)
        return touched;
    if (m_policy->next(changed, pixels, !mWindowStack.isEmpty(), &region, &kind)) {
        m_updater->request(region, kind);
    } else if (m_policy->isSettling()) {
        if (!m_firstPicture.isValid())
            m_firstPicture.start();
        if (!m_firstPicture.hasExpired(settleAtMostMs - settleMs) || !m_settling.isActive())
            m_settling.start(settleMs);
    }
    return touched;
}

// The part of the panel that changed. A part that the top window covers whole comes
// from that window's picture; elsewhere the windows are laid on black in the screen
// image, the lowest first, as Qt's compositor lays them.
QRect VornFbScreen::drawOntoPanel(const QRect &area)
{
    for (QFbWindow *window : qAsConst(mWindowStack)) {
        if (!window->window()->isVisible() || !window->geometry().intersects(area))
            continue;
        QFbBackingStore *store = window->backingStore();
        if (!store)
            break;
        store->lock();
        const QImage picture = store->image();
        QRect drawn;
        const bool whole = QRect(window->geometry().topLeft(), picture.size()).contains(area);
        if (whole)
            drawn = m_panel->draw(picture, window->geometry().topLeft(), area);
        store->unlock();
        if (whole)
            return drawn;
        break;
    }
    QPainter painter(&mScreenImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::black);
    for (int layer = mWindowStack.size() - 1; layer >= 0; --layer) {
        QFbWindow *window = mWindowStack.at(layer);
        const QRect overlap = area & window->geometry();
        QFbBackingStore *store = window->backingStore();
        if (!window->window()->isVisible() || overlap.isEmpty() || !store)
            continue;
        store->lock();
        painter.drawImage(overlap, store->image(), overlap.translated(-window->geometry().topLeft()));
        store->unlock();
    }
    painter.end();
    return m_panel->draw(mScreenImage, area);
}

void VornFbScreen::firstPictureSettled()
{
    QRect region;
    UpdatePolicy::Kind kind;
    m_policy->settled(&region, &kind);
    m_updater->request(region, kind);
}

// A screenshot is what the panel shows, the right way up.
QPixmap VornFbScreen::grabWindow(WId wid, int x, int y, int width, int height) const
{
    QRect area = mGeometry;
    if (wid) {
        const QFbWindow *window = windowForId(wid);
        if (!window)
            return QPixmap();
        area = window->geometry();
    }
    if (width < 0)
        width = area.width() - x;
    if (height < 0)
        height = area.height() - y;
    return QPixmap::fromImage(m_panel->read().copy(QRect(area.x() + x, area.y() + y, width, height)));
}
