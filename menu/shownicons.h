#ifndef SHOWNICONS_H
#define SHOWNICONS_H

#include <QImage>
#include <QSize>
#include <QString>

// The built-in icons at the sizes the chooser shows them by default, scaled once
// when they were committed (menu/icons/shown, made by tools/shown-icons): at
// start the chooser takes their pixels as they are instead of decoding a
// 128 x 128 picture and scaling it. Each is the picture that the scaling below
// makes at run time, pixel for pixel; tst_rowicon checks that they still are.
class ShownIcons
{
public:
    // A row's icon at the default font size; the paging buttons' icons.
    static constexpr int rowSize = 44;
    static QSize pagingSize() { return QSize(50, 20); }

    // The committed picture of the icon at `path` (":/book.png") at `size`, or a null
    // image when there is none at that size. It holds the compiled-in pixels
    // without a copy, so a change to it makes one.
    static QImage find(const QString &path, const QSize &size);

    // How the chooser scales a whole picture: a row's icon as an icon of the whole
    // picture draws it, a paging button's as the button has always had it.
    static QImage rowPicture(const QImage &whole, const QSize &size);
    static QImage pagingPicture(const QImage &whole, const QSize &size);

private:
    // The committed files, premultiplied red, green, blue and alpha bytes, compiled
    // in by cmake/ShownIcons.cmake. They are not resources: the resource root lists
    // the icon set itself.
    struct File
    {
        const char *name;
        int width;
        int height;
        const unsigned char *pixels;
    };
    static const File files[];
    static const int fileCount;
};

#endif
