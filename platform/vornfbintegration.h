#ifndef VORNFBINTEGRATION_H
#define VORNFBINTEGRATION_H

#include "fboptions.h"

#include <qpa/qplatformintegration.h>

#include <memory>

class QFbVtHandler;
class VornFbScreen;

// The platform: one framebuffer screen and Qt's evdev touch, keyboard and mouse
// handlers, the touch handler turned with the picture.
class VornFbIntegration : public QPlatformIntegration
{
public:
    explicit VornFbIntegration(const FbOptions &options);
    ~VornFbIntegration() override;

    // Opens the framebuffer; false with the reason.
    bool open(QString *error);

    void initialize() override;
    bool hasCapability(Capability capability) const override;
    QPlatformWindow *createPlatformWindow(QWindow *window) const override;
    QPlatformBackingStore *createPlatformBackingStore(QWindow *window) const override;
    QAbstractEventDispatcher *createEventDispatcher() const override;
    QPlatformFontDatabase *fontDatabase() const override;
    QStringList themeNames() const override;
    QPlatformTheme *createPlatformTheme(const QString &name) const override;

    // The touch handler's parameters: the user's own (QT_QPA_EVDEV_TOUCHSCREEN_
    // PARAMETERS), turned with the picture unless they give a rotation themselves.
    static QString touchParameters(const QString &user, int rotation);

private:
    void createInputHandlers();

    FbOptions m_options;
    VornFbScreen *m_screen;
    bool m_screenAdded = false;
    std::unique_ptr<QPlatformFontDatabase> m_fontDatabase;
    std::unique_ptr<QFbVtHandler> m_vtHandler;
};

#endif
