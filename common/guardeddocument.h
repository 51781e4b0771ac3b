#ifndef GUARDEDDOCUMENT_H
#define GUARDEDDOCUMENT_H

#include <QHash>
#include <QPointer>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// A text document that takes the images its markup names only from the programs'
// compiled-in resources and from regular files, all of them together within one
// budget of bytes read and pixels decoded. Any other name (a FIFO, a device, a
// directory, another scheme), and anything beyond the budget, shows as a missing
// image does, without a byte read: a script's text must never block the program or
// fill its memory. Style sheets are never loaded: a text has only its own, inline or
// in a <style> block, so none imports another.
class GuardedDocument : public QTextDocument
{
    Q_OBJECT

public:
    // The bytes read and the pixels decoded for all images of a document together:
    // a few times the largest panel's picture.
    static constexpr qint64 maxResourceBytes = 4 * 1024 * 1024;
    static constexpr qint64 maxImagePixels = 4096 * 2048;

    // A document whose images come through `loader` when one is given, within its
    // budget: a text parsed on its own before it is added to the loader's.
    explicit GuardedDocument(QObject *parent = nullptr, GuardedDocument *loader = nullptr);

    // The bytes of a resource or a regular file no larger than `limit`, read without
    // waiting on anything; a null array for any other name.
    static QByteArray readBounded(const QUrl &name, qint64 limit = maxResourceBytes);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QVariant loadImage(const QUrl &name);

    QPointer<GuardedDocument> m_loader;
    // Decoded images by what they were read from: one file under many names (a
    // query or a fragment added) is read and decoded once.
    QHash<QString, QVariant> m_images;
    qint64 m_bytesLeft = maxResourceBytes;
    qint64 m_pixelsLeft = maxImagePixels;
};

#endif
