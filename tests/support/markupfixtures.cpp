#include "markupfixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>

bool MarkupFixtures::write(const QString &dir)
{
    const QDir folder(dir);
    if (!QImage(4096, 4096, QImage::Format_Mono).save(folder.filePath("big.png"), "png")
            || !QImage(4096, 2048, QImage::Format_Mono).save(folder.filePath("within.png"), "png"))
        return false;
    QFile sheet(folder.filePath("s.css"));
    if (!sheet.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < 1000; ++i) {
        if (sheet.write(QString("@import url(\"s.css?%1\");\n").arg(i).toUtf8()) <= 0)
            return false;
    }
    return true;
}

QList<QPair<QString, QString>> MarkupFixtures::hostileTexts(int imports, const QString &separator)
{
    const QString bold = "<b>x</b>";
    QString images = bold;
    QString imagesWithin = bold;
    QString backgrounds = bold;
    for (int i = 0; i < 100; ++i) {
        images += QString("<img src=\"DIR/big.png?%1\"><img src=\"DIR/big.png#%1\">").arg(i);
        imagesWithin += QString("<img src=\"DIR/within.png?%1\"><img src=\"DIR/within.png#%1\">").arg(i);
    }
    for (int i = 0; i < 60; ++i)
        backgrounds += QString("<table background=\"DIR/big.png?%1\"><tr><td>x</td></tr></table>").arg(i);
    QString sheet = "<style>";
    for (int i = 0; i < imports; ++i)
        sheet += QString("@import url(\"DIR/s.css?%1\");").arg(i) + separator;
    return {
        {"20 tables nested, values with \"/\"",
         bold + QString("<table x=a/b border=1><tr x=a/b><td x=a/b>").repeated(20) + "x"},
        {"20 tables nested, quoted attribute names",
         bold + QString("<table \"></table>\" border=1><tr><td>").repeated(20) + "x"},
        {"20 tables nested, escaped quotes", bold + QString("<table title='a\\' border=1><tr><td>").repeated(20) + "x"},
        {"200 names of one large image", images},
        {"200 names of one image within the budget", imagesWithin},
        {"60 tables with a large background", backgrounds},
        {"a style sheet importing itself", sheet + "</style>" + bold},
        {"a linked style sheet importing itself",
         "<html><head><link rel=stylesheet href=\"DIR/s.css\"></head><body>" + bold + "</body></html>"},
        {"a margin of 10,000,000 pixels", "<p style=\"margin:10000000px\">x</p>"},
        {"the largest cellpadding", "<table cellpadding=2147483647><tr><td>x</td></tr></table>"},
        {"the largest cellspacing", "<table cellspacing=2147483647><tr><td>x</td></tr></table>"},
    };
}
