// shown-icons DIR: writes every built-in icon as the chooser shows it by default,
// a row's icon and a paging button's, into DIR as NAME@WIDTHxHEIGHT.rgba, the
// files of menu/icons/shown: the pixels as they are drawn, red, green, blue and
// alpha bytes premultiplied, row after row, which the chooser takes as they are.
// Run it after scripts/render-icons.sh and commit them.
#include "rowicon.h"
#include "shownicons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: shown-icons DIR\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "shown-icons: cannot make %s\n", argv[1]);
        return 1;
    }
    const QSize row(ShownIcons::rowSize, ShownIcons::rowSize);
    int failed = 0;
    QDirIterator entries(":/");
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!path.endsWith(".png"))
            continue;
        const QImage whole = RowIcon::read(path);
        const QString name = entries.fileInfo().completeBaseName();
        const struct { QImage picture; QSize size; } shown[] = {
            { ShownIcons::rowPicture(whole, row), row },
            { ShownIcons::pagingPicture(whole, ShownIcons::pagingSize()), ShownIcons::pagingSize() },
        };
        for (const auto &one : shown) {
            const QString path = out.filePath(QString("%1@%2x%3.rgba").arg(name).arg(one.size.width())
                                              .arg(one.size.height()));
            const QImage pixels = one.picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            QFile file(path);
            bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (int y = 0; written && y < pixels.height(); ++y) {
                const qint64 row = qint64(pixels.width()) * 4;
                written = file.write(reinterpret_cast<const char *>(pixels.constScanLine(y)), row) == row;
            }
            if (!written || !file.flush()) {
                std::fprintf(stderr, "shown-icons: cannot write %s\n", qPrintable(path));
                failed = 1;
            }
        }
    }
    return failed;
}
