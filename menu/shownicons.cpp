/*
 * Looks up ready-scaled icon pixels by resource path and exact size, and holds the two ways of
 * scaling a whole picture.
 */
#include "shownicons.h"

#include <QIcon>
#include <QPixmap>

#include <cstring>

QImage ShownIcons::find(const QString &path, const QSize &size)
{
    if (!path.startsWith(QLatin1String(":/")))
        return QImage();
    // The table's names lack the ":/" prefix: ":/book.png" is sought as "book.png".
    const QByteArray name = path.mid(2).toUtf8();
    for (int i = 0; i < fileCount; ++i) {
        const File &file = files[i];
        if (file.width == size.width() && file.height == size.height()
                && std::strcmp(file.name, name.constData()) == 0)
            return QImage(file.pixels, file.width, file.height, file.width * 4,
                          QImage::Format_RGBA8888_Premultiplied);
    }
    return QImage();
}

// QIcon keeps the proportions and never enlarges, so the result can be smaller than asked.
QImage ShownIcons::rowPicture(const QImage &whole, const QSize &size)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(whole));
    return icon.pixmap(size).toImage();
}

// Stretches to exactly the given size, whatever the proportions.
QImage ShownIcons::pagingPicture(const QImage &whole, const QSize &size)
{
    return QPixmap::fromImage(whole).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).toImage();
}
