#ifndef APPLICATIONFONTS_H
#define APPLICATIONFONTS_H

#include <QString>

// The fonts of an application directory that brings its own (the bundle for
// devices without Debian): when the directory holds fonts/fonts.conf, fontconfig
// reads that file in place of the system's, so text shows on a system without any
// font and looks the same on every system. Elsewhere the system's fonts serve.
class ApplicationFonts
{
public:
    // Before the platform's font database is first used. True if the directory's
    // configuration is now the process's; a FONTCONFIG_FILE of the user's is kept.
    static bool use(const QString &appDir);
};

#endif
