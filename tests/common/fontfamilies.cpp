// fontfamilies APPDIR: hands the fonts of APPDIR to fontconfig as a program of the
// suite does, then prints "used" or "not used" and, a line each, the font families
// that Qt's font database finds.
#include "applicationfonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    const bool used = argc == 2 && ApplicationFonts::use(QString::fromLocal8Bit(argv[1]));
    QGuiApplication app(argc, argv);
    std::printf("%s\n", used ? "used" : "not used");
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QStringList families = QFontDatabase::families();
#else
    const QStringList families = QFontDatabase().families();
#endif
    for (const QString &family : families)
        std::printf("%s\n", qPrintable(family));
    return 0;
}
