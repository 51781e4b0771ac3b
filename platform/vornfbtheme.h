#ifndef VORNFBTHEME_H
#define VORNFBTHEME_H

#include <qpa/qplatformtheme.h>

// The programs' look on the panel: the Fusion style, as on the desktop and on the
// offscreen platform that the tests compare with. Without a theme Qt would fall back
// to the Windows style, as it does on linuxfb.
class VornFbTheme : public QPlatformTheme
{
public:
    QVariant themeHint(ThemeHint hint) const override;
};

#endif
