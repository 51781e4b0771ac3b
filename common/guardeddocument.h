#ifndef GUARDEDDOCUMENT_H
#define GUARDEDDOCUMENT_H

#include <QHash>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// A text document that takes the images and style sheets its markup names only from
// the programs' compiled-in resources and from regular files of bounded size. Any
// other name (a FIFO, a device, a directory, a huge file, another scheme) shows as
// a missing image does, without a byte read: a script's text must never block the
// program or fill its memory.
class GuardedDocument : public QTextDocument
{
    Q_OBJECT

public:
    // The largest file a resource is read from, and the most pixels an image from
    // one may decode to.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;
    static constexpr qint64 maxImagePixels = 4096 * 4096;

    explicit GuardedDocument(QObject *parent = nullptr);

    // The bytes of a resource or a regular file no larger than maxFileSize, read
    // without waiting on anything; a null array for any other name.
    static QByteArray readBounded(const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHash<QUrl, QVariant> m_loaded;
};

#endif
