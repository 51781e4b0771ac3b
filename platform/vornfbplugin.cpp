#include "vornfbplugin.h"

#include "vornfbintegration.h"

#include <QtGlobal>

// A platform that cannot start says why in one line, as a warning: the suite's
// programs make it the one line they end with, other programs show it before Qt
// says that no platform could start.
QPlatformIntegration *VornFbPlugin::create(const QString &system, const QStringList &options)
{
    if (system.compare(QLatin1String("vornfb"), Qt::CaseInsensitive) != 0)
        return nullptr;
    FbOptions parsed;
    QString error;
    if (!parsed.parse(options, &error)) {
        qWarning("vornfb: %s", qPrintable(error));
        return nullptr;
    }
    auto *integration = new VornFbIntegration(parsed);
    if (!integration->open(&error)) {
        qWarning("vornfb: %s", qPrintable(error));
        delete integration;
        return nullptr;
    }
    return integration;
}
