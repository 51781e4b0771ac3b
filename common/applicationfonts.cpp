#include "applicationfonts.h"

#include <QByteArray>
#include <QFile>

#include <fontconfig/fontconfig.h>

bool ApplicationFonts::use(const QString &appDir)
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return false;
    const QString path = appDir + "/fonts/fonts.conf";
    if (!QFile::exists(path))
        return false;
    // Set as the current configuration, it is the one that Qt's font database
    // finds when it starts fontconfig; no variable that the programs' own
    // commands would inherit.
    FcConfig *config = FcConfigCreate();
    const QByteArray file = QFile::encodeName(path);
    // The cache is written at the first start and read at every later one; a
    // relative <cachedir> in the file would be taken from the working directory.
    const QByteArray cache = "<fontconfig><cachedir>"
                             + QFile::encodeName((appDir + "/fonts/cache").toHtmlEscaped())
                             + "</cachedir></fontconfig>";
    const bool used = FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(file.constData()), FcTrue)
                      && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(cache.constData()),
                                                        FcTrue)
                      && FcConfigSetCurrent(config);
    // The current configuration holds a reference of its own.
    FcConfigDestroy(config);
    return used;
}
