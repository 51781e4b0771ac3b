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
