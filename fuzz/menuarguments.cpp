// The chooser's start as main() does it, with any command line and font settings,
// up to its first picture: the information text is laid out and painted too.
// Input: zero-byte-separated parts; the first two are vornmenuFontsize and
// vornmenuMenuBarFontsize, every further part is one argument.
#include "fuzzapplication.h"
#include "vornmenu.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeFuzzApplication("fuzz_menuarguments");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts =
            QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\0');
    const QString fontsize = QString::fromLocal8Bit(parts.value(0));
    const QString menuBarFontsize = QString::fromLocal8Bit(parts.value(1));
    QStringList arguments{"vornmenu"};
    for (int i = 2; i < parts.size(); ++i)
        arguments << QString::fromLocal8Bit(parts.at(i));

    VornMenu menu;
    menu.initTimer(QString());
    menu.setFontsize(fontsize.isEmpty() ? QString("44") : fontsize);
    menu.setMenuBarFontsize(menuBarFontsize.isEmpty() ? QString("50") : menuBarFontsize);
    menu.addArguments(arguments);
    // The device's screen, laid out as when shown.
    menu.resize(600, 800);
    menu.layout()->activate();
    menu.setTextEditHeight();
    menu.initAutoSelectionTimer();
    QImage picture(menu.size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    menu.render(&painter);
    return 0;
}
