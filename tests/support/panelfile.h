#ifndef PANELFILE_H
#define PANELFILE_H

#include <QImage>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

// A regular file standing in for a panel's framebuffer on the vornfb platform:
// the options that choose it, what it shows, and what it must show for a picture
// of the screen (converted to its pixel format and turned, the way the panel is
// mounted: rotation 90 is a quarter turn counter-clockwise, matching rotate=90 of
// Qt's touch handlers).
class PanelFile
{
public:
    PanelFile(const QString &path, const QSize &panelSize, int depth, int rotation);

    QSize panelSize() const { return m_panelSize; }
    // The size the programs see.
    QSize screenSize() const;
    int rotation() const { return m_rotation; }
    QImage::Format format() const;
    // Makes the file, all black; false when it cannot.
    bool create() const;
    // "vornfb:fb=...:size=...:depth=...:rotation=..." and the extra options.
    QString platform(const QString &extra = QString()) const;
    // The system environment with that platform (found in the build tree), no
    // input devices of the machine's and no display.
    QProcessEnvironment environment(const QString &extra = QString()) const;

    // The file's pixels now, panel side up.
    QImage read() const;

    // Waits until the file shows `expected` (as same() has it); the file's last
    // picture either way.
    QImage waitFor(const QImage &expected, int timeoutMs = 20000) const;

    // A picture of the screen (any format, the screen's size) as the panel keeps it.
    QImage expected(const QImage &screen) const;
    // A point of the screen on the panel.
    QPoint toPanel(const QPoint &screen) const;
    // Whether two panel pictures agree: the same, grey within one level.
    static bool same(const QImage &a, const QImage &b, QString *difference);

private:
    QString m_path;
    QSize m_panelSize;
    int m_depth;
    int m_rotation;
};

#endif
