/*
 * Ties one framebuffer screen to Qt: it opens the device, announces the screen, starts the input
 * handlers and makes the windows, backing stores and theme Qt asks for. open() has to succeed
 * before initialize(), which relies on the picture that open() has mapped. The input handlers are
 * children of the screen, so its end is theirs too.
 */
#include "vornfbintegration.h"

#include "consolemode.h"
#include "inputdevicescan.h"
#include "vornfbbackingstore.h"
#include "vornfbscreen.h"
#include "vornfbtheme.h"
#include "vornfbwindow.h"

#include <QtFbSupport/private/qfbvthandler_p.h>
#include <QtInputSupport/private/qevdevkeyboardmanager_p.h>
#include <QtInputSupport/private/qevdevmousemanager_p.h>
#include <QtInputSupport/private/qevdevtouchmanager_p.h>
#include <qpa/qwindowsysteminterface.h>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtGui/private/qgenericunixeventdispatcher_p.h>
#include <QtGui/private/qgenericunixfontdatabase_p.h>
#else
#include <QtEventDispatcherSupport/private/qgenericunixeventdispatcher_p.h>
#include <QtFontDatabaseSupport/private/qgenericunixfontdatabase_p.h>
#endif

VornFbIntegration::VornFbIntegration(const FbOptions &options)
    : m_options(options), m_screen(new VornFbScreen(options)), m_fontDatabase(new QGenericUnixFontDatabase)
{
}

VornFbIntegration::~VornFbIntegration()
{
    // Once announced, the screen belongs to Qt, and handleScreenRemoved() deletes it. When open()
    // fails, initialize() has not run, and the screen is still ours to delete.
    if (m_screenAdded)
        QWindowSystemInterface::handleScreenRemoved(m_screen);
    else
        delete m_screen;
}

bool VornFbIntegration::open(QString *error)
{
    return m_screen->open(error);
}

void VornFbIntegration::initialize()
{
    // This sets the geometry, depth and format, which have to be there before Qt learns of the
    // screen on the next line.
    m_screen->initialize();
    QWindowSystemInterface::handleScreenAdded(m_screen);
    m_screenAdded = true;
    m_vtHandler.reset(ConsoleMode::createVtHandler());
    // An unset variable, or one that is no number, reads as 0, so input is on by default.
    if (!qEnvironmentVariableIntValue("QT_QPA_FB_DISABLE_INPUT"))
        createInputHandlers();
}

namespace {

// Qt's evdev handlers read their parameters from the environment, which wins over
// any they are given: they get the platform's there, for as long as they start.
template <typename Manager>
void createWithParameters(const char *variable, InputDeviceScan::Kind kind, int rotation, const QString &key,
                          QObject *parent)
{
    // An empty value and an unset variable read the same through qgetenv(), so this flag is what
    // lets the end of the function put back the right one.
    const bool wasSet = qEnvironmentVariableIsSet(variable);
    const QByteArray user = qgetenv(variable);
    QString parameters = InputDeviceScan::parameters(kind, QString::fromLocal8Bit(user));
    if (kind == InputDeviceScan::TouchScreen)
        parameters = VornFbIntegration::touchParameters(parameters, rotation);
    qputenv(variable, parameters.toLocal8Bit());
    // The parent owns the handler, so the pointer need not be kept.
    new Manager(key, QString(), parent);
    if (wasSet)
        qputenv(variable, user);
    else
        qunsetenv(variable);
}

} // namespace

// Qt's evdev handlers rather than libinput: only they can turn touch coordinates.
// They live as long as the screen.
void VornFbIntegration::createInputHandlers()
{
    const int rotation = m_options.rotation;
    createWithParameters<QEvdevKeyboardManager>("QT_QPA_EVDEV_KEYBOARD_PARAMETERS", InputDeviceScan::Keyboard,
                                                rotation, QStringLiteral("EvdevKeyboard"), m_screen);
    createWithParameters<QEvdevMouseManager>("QT_QPA_EVDEV_MOUSE_PARAMETERS", InputDeviceScan::Mouse, rotation,
                                             QStringLiteral("EvdevMouse"), m_screen);
    createWithParameters<QEvdevTouchManager>("QT_QPA_EVDEV_TOUCHSCREEN_PARAMETERS", InputDeviceScan::TouchScreen,
                                             rotation, QStringLiteral("EvdevTouch"), m_screen);
}

QString VornFbIntegration::touchParameters(const QString &user, int rotation)
{
    // Empty parts are dropped, so a stray colon leaves no gap in the joined result.
    const QStringList parameters = user.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &parameter : parameters) {
        // One rotate= anywhere keeps the user's string exactly as it came, even if its angle
        // differs from the picture's.
        if (parameter.startsWith(QLatin1String("rotate=")))
            return user;
    }
    if (rotation == 0)
        return user;
    // With rotation 90, "/dev/input/event1:invertx" becomes "/dev/input/event1:invertx:rotate=90",
    // and an empty string becomes "rotate=90".
    return (parameters + QStringList{QStringLiteral("rotate=%1").arg(rotation)}).join(QLatin1Char(':'));
}

bool VornFbIntegration::hasCapability(Capability capability) const
{
    switch (capability) {
    case ThreadedPixmaps: return true;
    case WindowManagement: return false;
    default: return QPlatformIntegration::hasCapability(capability);
    }
}

QPlatformWindow *VornFbIntegration::createPlatformWindow(QWindow *window) const
{
    return new VornFbWindow(window);
}

QPlatformBackingStore *VornFbIntegration::createPlatformBackingStore(QWindow *window) const
{
    return new VornFbBackingStore(window);
}

QAbstractEventDispatcher *VornFbIntegration::createEventDispatcher() const
{
    return createUnixEventDispatcher();
}

QPlatformFontDatabase *VornFbIntegration::fontDatabase() const
{
    return m_fontDatabase.get();
}

QStringList VornFbIntegration::themeNames() const
{
    // createPlatformTheme() compares against this same name; change both together, or the theme is
    // no longer made.
    return {QStringLiteral("vornfb")};
}

QPlatformTheme *VornFbIntegration::createPlatformTheme(const QString &name) const
{
    return name == QLatin1String("vornfb") ? new VornFbTheme : nullptr;
}
