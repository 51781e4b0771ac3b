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

QByteArray readRegularFile(const QString &path)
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
            && status.st_size <= GuardedDocument::maxFileSize) {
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

} // namespace

GuardedDocument::GuardedDocument(QObject *parent)
    : QTextDocument(parent)
{
}

QByteArray GuardedDocument::readBounded(const QUrl &name)
{
    const QString scheme = name.scheme();
    if (scheme == QLatin1String("qrc")) {
        QFile resource(QLatin1Char(':') + name.path());
        if (resource.size() > maxFileSize || !resource.open(QIODevice::ReadOnly))
            return QByteArray();
        return resource.readAll();
    }
    // A name without a scheme is a path, relative to the working directory.
    if (!scheme.isEmpty() && scheme != QLatin1String("file"))
        return QByteArray();
    QUrl file = name;
    file.setScheme(QStringLiteral("file"));
    const QString path = file.toLocalFile();
    if (path.isEmpty())
        return QByteArray();
    // Asked before opening, so that a device or FIFO is not even opened.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_size > maxFileSize)
        return QByteArray();
    return readRegularFile(path);
}

QVariant GuardedDocument::loadResource(int type, const QUrl &name)
{
    const auto known = m_loaded.constFind(name);
    if (known != m_loaded.constEnd())
        return *known;

    QVariant resource;
    const QByteArray bytes = readBounded(name);
    if (type == ImageResource) {
        QImage image;
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The size is in the header: a small file of a huge picture is refused
        // before its pixels are made.
        if (!bytes.isNull() && size.isValid()
                && qint64(size.width()) * size.height() <= maxImagePixels)
            image = reader.read();
        resource = image.isNull() ? missingImage() : QPixmap::fromImage(image);
    } else {
        // A valid answer also when refused: the toolkit then looks no further.
        resource = bytes.isNull() ? QByteArray("") : bytes;
    }
    m_loaded.insert(name, resource);
    return resource;
}
