#ifndef VORNFBPLUGIN_H
#define VORNFBPLUGIN_H

#include <qpa/qplatformintegrationplugin.h>

// The plugin's factory: "vornfb", as -platform vornfb:OPTIONS or QT_QPA_PLATFORM.
class VornFbPlugin : public QPlatformIntegrationPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformIntegrationFactoryInterface_iid FILE "vornfb.json")

public:
    QPlatformIntegration *create(const QString &system, const QStringList &options) override;
};

#endif
