#ifndef XSCREEN_H
#define XSCREEN_H

#include "programstyle.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

// A private X server of device size with a window manager that honours the
// full-screen state, for tests that run the real programs in real windows and tap
// them as a finger would (xdotool).
class XScreen
{
public:
    explicit XScreen(const QSize &size = QSize(600, 800));
    ~XScreen();

    // The panel size a real-window test runs at: VORN_SCREEN_SIZE ("758x1024"), which
    // CTest sets for each size a test is registered at, or the device's 600 x 800.
    static QSize sizeFromEnvironment();

    bool start(QString *error);
    void stop();

    QString display() const { return m_display; }
    QSize size() const { return m_size; }
    // The system environment with DISPLAY pointing here and the xcb platform chosen.
    QProcessEnvironment environment() const;

    // Moves the pointer to a screen position and clicks the left button there.
    bool tap(const QPoint &pos);
    bool tap(int x, int y) { return tap(QPoint(x, y)); }
    // Waits until a window of the given process covers the whole screen.
    bool waitForWindow(qint64 pid, int timeoutMs = 15000);
    // How many windows of the process are mapped now (a popup menu or a box adds one).
    int windowCount(qint64 pid);
    // Runs an X client (xdotool, xprop ...) against this screen; returns its output.
    QByteArray client(const QString &program, const QStringList &arguments,
                      bool *ok = nullptr, int timeoutMs = 15000);

private:
    bool waitForWindowManager(int timeoutMs);

    QSize m_size;
    QString m_display;
    QProcess m_server;
    QProcess m_windowManager;
};

// main() for a real-window test: the X screen is up before the test's own
// QApplication connects to it, so the test can measure, grab and tap the screen.
// The screen is static so that it goes down also when the test library ends the
// process with exit(), as it does for a test function name it does not know.
#define XSCREEN_TEST_MAIN(TestObject) \
int main(int argc, char **argv) \
{ \
    static XScreen screen(XScreen::sizeFromEnvironment()); \
    QString error; \
    if (!screen.start(&error)) { \
        qCritical("cannot start the X screen: %s", qPrintable(error)); \
        return 1; \
    } \
    qputenv("DISPLAY", screen.display().toLatin1()); \
    qputenv("QT_QPA_PLATFORM", "xcb"); \
    QApplication app(argc, argv); \
    /* The programs' own style, so that a window built here looks as theirs do. */ \
    QApplication::setStyle(new ProgramStyle); \
    TestObject tc(&screen); \
    QTEST_SET_MAIN_SOURCE_PATH \
    return QTest::qExec(&tc, argc, argv); \
}

#endif
