#include "shownicons.h"

#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cstring>

QImage ShownIcons::find(const QString &path, const QSize &size)
{
    if (!path.startsWith(QLatin1String(":/")))
        return QImage();
    const QByteArray name = path.mid(2).toUtf8();
    for (int i = 0; i < fileCount; ++i) {
        const File &file = files[i];
        if (file.width == size.width() && file.height == size.height()
                && std::strcmp(file.name, name.constData()) == 0)
        {
            QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(file.data), int(file.size));
            QBuffer buffer(&bytes);
            // As RowIcon::read: naming the format spares asking every image plugin.
            QImageReader reader(&buffer, "png");
            reader.setAutoDetectImageFormat(false);
            return reader.read();
        }
    }
    return QImage();
}

QImage ShownIcons::rowPicture(const QImage &whole, const QSize &size)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(whole));
    return icon.pixmap(size).toImage();
}

QImage ShownIcons::pagingPicture(const QImage &whole, const QSize &size)
{
    return QPixmap::fromImage(whole).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).toImage();
}
