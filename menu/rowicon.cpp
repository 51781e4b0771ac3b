#include "rowicon.h"

#include "shownicons.h"

#include <QImageReader>
#include <QPainter>

RowIcon::RowIcon(const QString &path, const QSize &pictureSize) : m_path(path), m_pictureSize(pictureSize)
{
}

QImage RowIcon::read(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon RowIcon::fromFile(const QString &path)
{
    // The picture's size is in its header: nothing is decoded yet.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return QIcon();
    return QIcon(new RowIcon(path, size));
}

// As an icon of one picture: that picture's size, made smaller to fit.
QSize RowIcon::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    QSize actual = m_pictureSize;
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap RowIcon::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (m_shown.isNull() || size != m_shownSize || mode != m_shownMode || state != m_shownState) {
        // At the size rows have by default the picture was scaled when it was committed.
        const QImage shown = mode == QIcon::Normal && state == QIcon::Off ? ShownIcons::find(m_path, size) : QImage();
        if (!shown.isNull()) {
            m_shown = QPixmap::fromImage(shown);
        } else {
            if (m_whole.isNull())
                m_whole.addPixmap(QPixmap::fromImage(read(m_path)));
            m_shown = m_whole.pixmap(size, mode, state);
        }
        m_shownSize = size;
        m_shownMode = mode;
        m_shownState = state;
    }
    return m_shown;
}

void RowIcon::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QIconEngine *RowIcon::clone() const
{
    return new RowIcon(*this);
}

QString RowIcon::key() const
{
    return QStringLiteral("RowIcon");
}
