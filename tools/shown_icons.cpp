// shown-icons DIR: writes every built-in icon as the chooser shows it by default,
// a row's icon and a paging button's, into DIR as NAME@WIDTHxHEIGHT.png, the
// files of menu/icons/shown. Run it after scripts/render-icons.sh and commit them.
#include "rowicon.h"
#include "shownicons.h"

#include <QDir>
#include <QDirIterator>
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
            const QString file = out.filePath(QString("%1@%2x%3.png").arg(name).arg(one.size.width())
                                              .arg(one.size.height()));
            if (!one.picture.save(file, "png")) {
                std::fprintf(stderr, "shown-icons: cannot write %s\n", qPrintable(file));
                failed = 1;
            }
        }
    }
    return failed;
}
