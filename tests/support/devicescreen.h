#ifndef DEVICESCREEN_H
#define DEVICESCREEN_H

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QSize>

// The device's screen and touch panel as the programs meet them there, stood in
// for by two of Qt's own plugins: the vnc platform, built on the same framebuffer
// screen code as linuxfb (no window manager; a window fills the screen), and the
// tuiotouch input plugin, which turns TUIO messages into real touch events.
//
// A test taps by sending TUIO 1.1 cursor bundles over UDP to port 3333 and reads the
// screen back over the VNC protocol from port 5900. Those ports are fixed, so every
// test that uses them runs in a network namespace of its own (DEVICESCREEN_TEST_MAIN).
class DeviceScreen
{
public:
    explicit DeviceScreen(const QSize &size = QSize(600, 800)) : m_size(size) {}

    QSize size() const { return m_size; }
    // The system environment with the vnc platform and the touch plugin chosen; a
    // program started with it shows on this screen and takes its taps.
    QProcessEnvironment environment() const;
    // The same screen for a tool that only measures a window, on a port of its own
    // so that it can run beside a program.
    QProcessEnvironment measuringEnvironment() const;

    // A finger's tap at a screen position: press and lift, a new contact each time.
    // A tap on the spot of the last one comes half a second later, so that it is no
    // double click once the last one has shown.
    bool tap(const QPoint &pos);
    bool tap(int x, int y) { return tap(QPoint(x, y)); }

    // The picture on the screen now; a null image when no program shows one.
    QImage grab(QString *error = nullptr) const;

private:
    bool send(const QByteArray &bundle);

    QSize m_size;
    QPoint m_lastTap = QPoint(-1, -1);
    int m_session = 0;
    int m_frame = 0;
};

// main() for a test that uses the device screen: the test runs in new network and
// PID namespaces (with loopback up), so that its ports are its own and every
// process it leaves behind ends with it.
int deviceScreenMain(int argc, char **argv, int (*run)(int, char **));

#define DEVICESCREEN_TEST_MAIN(TestObject) \
static int runDeviceScreenTest(int argc, char **argv) \
{ \
    QApplication app(argc, argv); \
    TestObject tc; \
    QTEST_SET_MAIN_SOURCE_PATH \
    return QTest::qExec(&tc, argc, argv); \
} \
int main(int argc, char **argv) \
{ \
    return deviceScreenMain(argc, argv, runDeviceScreenTest); \
}

#endif
