#include "vornfbplugin.h"

#include "vornfbintegration.h"

#include <cstdio>

// A platform that cannot start says why in one line; Qt then goes on to say that
// no platform could start.
QPlatformIntegration *VornFbPlugin::create(const QString &system, const QStringList &options)
{
    if (system.compare(QLatin1String("vornfb"), Qt::CaseInsensitive) != 0)
        return nullptr;
    FbOptions parsed;
    QString error;
    if (!parsed.parse(options, &error)) {
        std::fprintf(stderr, "vornfb: %s\n", qPrintable(error));
        return nullptr;
    }
    auto *integration = new VornFbIntegration(parsed);
    if (!integration->open(&error)) {
        std::fprintf(stderr, "vornfb: %s\n", qPrintable(error));
        delete integration;
        return nullptr;
    }
    return integration;
}
