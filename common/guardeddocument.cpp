#include "guardeddocument.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the toolkit shows for an image it cannot find. A null answer would make it
// open the name itself, which is what this class is there to prevent.
QPixmap missingImage()
{
    QPixmap picture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    if (picture.isNull()) {
        picture = QPixmap(1, 1);
        picture.fill(Qt::transparent);
    }
    return picture;
}

QByteArray readRegularFile(const QString &path, qint64 limit)
{
    // The type is checked on the open descriptor, which no longer changes: a name
    // swapped for a FIFO between a check and the open cannot block the open, since
    // it never waits.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
            && status.st_size <= limit) {
        bytes.resize(int(status.st_size));
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        bytes.resize(int(done));
        if (bytes.isNull())
            bytes = QByteArray("");
    }
    ::close(fd);
    return bytes;
}

// Where a name's bytes come from: a compiled-in resource, a file, or nowhere (empty).
// A query or a fragment names the same bytes.
QString sourceOf(const QUrl &name)
{
    const QString scheme = name.scheme();
    if (scheme == QLatin1String("qrc"))
        return QLatin1Char(':') + name.path();
    // A name without a scheme is a path, relative to the working directory.
    if (!scheme.isEmpty() && scheme != QLatin1String("file"))
        return QString();
    QUrl file = name;
    file.setScheme(QStringLiteral("file"));
    return file.toLocalFile();
}

} // namespace

GuardedDocument::GuardedDocument(QObject *parent, GuardedDocument *loader)
    : QTextDocument(parent),
      m_loader(loader)
{
}

QByteArray GuardedDocument::readBounded(const QUrl &name, qint64 limit)
{
    const QString source = sourceOf(name);
    if (source.startsWith(QLatin1Char(':'))) {
        QFile resource(source);
        if (resource.size() > limit || !resource.open(QIODevice::ReadOnly))
            return QByteArray();
        return resource.readAll();
    }
    if (source.isEmpty())
        return QByteArray();
    // Asked before opening, so that a device or FIFO is not even opened.
    struct stat status;
    if (::stat(QFile::encodeName(source).constData(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_size > limit)
        return QByteArray();
    return readRegularFile(source, limit);
}

QVariant GuardedDocument::loadResource(int type, const QUrl &name)
{
    if (m_loader)
        return m_loader->loadResource(type, name);
    if (type == ImageResource)
        return loadImage(name);
    // A valid answer also for a style sheet: the toolkit then looks no further.
    return QByteArray("");
}

QVariant GuardedDocument::loadImage(const QUrl &name)
{
    const QString source = sourceOf(name);
    const auto known = m_images.constFind(source);
    if (known != m_images.constEnd())
        return *known;

    QImage image;
    const QByteArray bytes = readBounded(name, m_bytesLeft);
    m_bytesLeft -= bytes.size();
    if (!bytes.isNull()) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        // The size is in the header: a small file of a huge picture is refused
        // before its pixels are made.
        const QSize size = reader.size();
        const qint64 pixels = qint64(size.width()) * size.height();
        if (size.isValid() && pixels <= m_pixelsLeft) {
            image = reader.read();
            if (!image.isNull())
                m_pixelsLeft -= pixels;
        }
    }
    const QVariant picture = image.isNull() ? QVariant(missingImage()) : QVariant(QPixmap::fromImage(image));
    m_images.insert(source, picture);
    return picture;
}
