#include "panelfile.h"

#include "programrun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTransform>

PanelFile::PanelFile(const QString &path, const QSize &panelSize, int depth, int rotation)
    : m_path(path), m_panelSize(panelSize), m_depth(depth), m_rotation(rotation)
{
}

QSize PanelFile::screenSize() const
{
    return m_rotation % 180 ? m_panelSize.transposed() : m_panelSize;
}

QImage::Format PanelFile::format() const
{
    switch (m_depth) {
    case 8: return QImage::Format_Grayscale8;
    case 16: return QImage::Format_RGB16;
    default: return QImage::Format_RGB32;
    }
}

bool PanelFile::create() const
{
    QFile file(m_path);
    const qint64 size = qint64(m_panelSize.width()) * m_panelSize.height() * m_depth / 8;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

QString PanelFile::platform(const QString &extra) const
{
    QString platform = QString("vornfb:fb=%1:size=%2x%3:depth=%4:rotation=%5")
            .arg(m_path).arg(m_panelSize.width()).arg(m_panelSize.height()).arg(m_depth).arg(m_rotation);
    return extra.isEmpty() ? platform : platform + ":" + extra;
}

QProcessEnvironment PanelFile::environment(const QString &extra) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", platform(extra));
    environment.insert("QT_PLUGIN_PATH", VORNFB_PLUGIN_DIR);
    environment.insert("QT_QPA_FB_DISABLE_INPUT", "1");
    return environment;
}

QImage PanelFile::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    const int bytesPerLine = m_panelSize.width() * m_depth / 8;
    if (bytes.size() < bytesPerLine * m_panelSize.height())
        return QImage();
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), m_panelSize.width(), m_panelSize.height(),
                  bytesPerLine, format()).copy();
}

QImage PanelFile::waitFor(const QImage &expected, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs * ProgramRun::timeoutScale());
    QString difference;
    QImage shown = read();
    while (!same(shown, expected, &difference) && !deadline.hasExpired()) {
        QThread::msleep(20);
        shown = read();
    }
    return shown;
}

QImage PanelFile::expected(const QImage &screen) const
{
    const QImage converted = screen.convertToFormat(QImage::Format_RGB32).convertToFormat(format());
    return m_rotation ? converted.transformed(QTransform().rotate(360 - m_rotation)) : converted;
}

QPoint PanelFile::toPanel(const QPoint &screen) const
{
    const QSize size = screenSize();
    switch (m_rotation) {
    case 90: return QPoint(screen.y(), size.width() - 1 - screen.x());
    case 180: return QPoint(size.width() - 1 - screen.x(), size.height() - 1 - screen.y());
    case 270: return QPoint(size.height() - 1 - screen.y(), screen.x());
    default: return screen;
    }
}

bool PanelFile::same(const QImage &a, const QImage &b, QString *difference)
{
    if (a.size() != b.size() || a.format() != b.format()) {
        *difference = QString("sizes %1x%2 and %3x%4, formats %5 and %6").arg(a.width()).arg(a.height())
                .arg(b.width()).arg(b.height()).arg(a.format()).arg(b.format());
        return false;
    }
    const int tolerance = a.format() == QImage::Format_Grayscale8 ? 1 : 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance) {
                *difference = QString("pixel %1,%2 is #%3, not #%4").arg(x).arg(y)
                        .arg(p & 0xffffff, 6, 16, QChar('0')).arg(q & 0xffffff, 6, 16, QChar('0'));
                return false;
            }
        }
    }
    return true;
}
