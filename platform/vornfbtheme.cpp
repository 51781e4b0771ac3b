/*
 * Names the widget style itself; Qt's base theme answers every other hint.
 */
#include "vornfbtheme.h"

#include <QStringList>
#include <QVariant>

QVariant VornFbTheme::themeHint(ThemeHint hint) const
{
    if (hint == StyleNames)
        return QStringList{QStringLiteral("Fusion")};
    return QPlatformTheme::themeHint(hint);
}
