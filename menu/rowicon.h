#ifndef ROWICON_H
#define ROWICON_H

#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <QSize>
#include <QString>

// A row's icon of the built-in set, read only once a row shows it and scaled once
// for the size it is shown at. It looks as an icon made from the whole picture
// does; such an icon would scale it again at every repaint.
class RowIcon : public QIconEngine
{
public:
    // A null icon when the file holds no PNG picture.
    static QIcon fromFile(const QString &path);
    // The set's pictures are PNG files. Naming the format spares the image reader
    // asking every image plugin there is whether it would rather read them.
    static QImage read(const QString &path);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    RowIcon(const QString &path, const QSize &pictureSize);

    QString m_path;
    QSize m_pictureSize;
    QIcon m_whole;
    QPixmap m_shown;
    QSize m_shownSize;
    QIcon::Mode m_shownMode = QIcon::Normal;
    QIcon::State m_shownState = QIcon::Off;
};

#endif
