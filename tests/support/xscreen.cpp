/*
 * Starts Xvfb, learns its display number, starts openbox on that display, and then drives it
 * through short-lived X clients. The display name set in start() feeds environment(), which the
 * window manager and the clients run with, so start() has to succeed before taps and window
 * queries can work. Readiness is found by polling against deadlines.
 */
#include "xscreen.h"

#include <QDeadlineTimer>
#include <QThread>

XScreen::XScreen(const QSize &size)
    : m_size(size)
{
}

XScreen::~XScreen()
{
    stop();
}

QSize XScreen::sizeFromEnvironment()
{
    const QStringList size = qEnvironmentVariable("VORN_SCREEN_SIZE").split('x');
    const QSize parsed(size.value(0).toInt(), size.value(1).toInt());
    // "758x1024" gives 758 x 1024. An unset variable splits into one part and "758x" gives a
    // height of 0, so both fall back to 600 x 800.
    return size.size() == 2 && parsed.isValid() && !parsed.isEmpty() ? parsed : QSize(600, 800);
}

bool XScreen::start(QString *error)
{
    // -displayfd 1 lets the server pick a free display and print its number, so
    // tests running side by side never compete for one.
    m_server.setProgram("Xvfb");
    // -noreset keeps the server from resetting when its last client disconnects, which matters
    // because xdotool and xprop connect only for a moment.
    m_server.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-noreset",
                           "-screen", "0",
                           QString("%1x%2x24").arg(m_size.width()).arg(m_size.height())});
    // The display number is read from standard output, so the server's messages must not mix with
    // it; they are kept for the error text below.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(10000)) {
        *error = "Xvfb does not start: " + m_server.errorString();
        return false;
    }
    QDeadlineTimer deadline(20000);
    QByteArray number;
    while (!number.contains('\n') && !deadline.hasExpired()) {
        // A false result may only mean that 200 ms went by without output. The loop gives up early
        // only when the server has also ended.
        if (!m_server.waitForReadyRead(200) && m_server.state() == QProcess::NotRunning)
            break;
        number += m_server.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        *error = "Xvfb gave no display: " + QString::fromLocal8Bit(m_server.readAllStandardError());
        stop();
        return false;
    }
    // "5\n" from the server becomes ":5". This must be set before environment() is called for the
    // window manager below.
    m_display = ":" + QString::fromLatin1(number);

    m_windowManager.setProgram("openbox");
    m_windowManager.setArguments({"--sm-disable"});
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start();
    // A started process does not manage windows yet, so the root window is checked as well.
    if (!m_windowManager.waitForStarted(10000) || !waitForWindowManager(20000)) {
        *error = "openbox does not manage " + m_display;
        stop();
        return false;
    }
    return true;
}

void XScreen::stop()
{
    // The window manager goes first because it is a client of the server. Processes that are not
    // running are skipped, so this also serves a start() that failed halfway and a second call
    // from the destructor.
    for (QProcess *p : {&m_windowManager, &m_server}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QProcessEnvironment XScreen::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // With a Wayland display still named here, a client could connect to the desktop session
    // instead of this server.
    env.remove("WAYLAND_DISPLAY");
    return env;
}

QByteArray XScreen::client(const QString &program, const QStringList &arguments,
                           bool *ok, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, arguments);
    // The limit applies to starting and to finishing separately. The call blocks without running
    // the caller's event loop, so windows of the calling process do not repaint meanwhile.
    bool done = p.waitForStarted(timeoutMs) && p.waitForFinished(timeoutMs);
    if (!done) {
        p.kill();
        p.waitForFinished(2000);
    }
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

bool XScreen::tap(const QPoint &pos)
{
    bool ok = false;
    // No --sync: it waits for the pointer to move, forever when it is already there.
    // The server handles the warp before the click anyway.
    client("xdotool", {"mousemove", QString::number(pos.x()), QString::number(pos.y()),
                       "click", "1"}, &ok);
    return ok;
}

bool XScreen::waitForWindow(qint64 pid, int timeoutMs)
{
    // Mapped is not enough: the window manager makes it full-screen a moment later,
    // and a tap before that would land somewhere else.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        bool ok = false;
        const QByteArray ids = client("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}, &ok);
        const auto idList = ids.split('\n');
        for (const QByteArray &id : idList) {
            if (!ok || id.trimmed().isEmpty())
                continue;
            const QByteArray shell = client("xdotool", {"getwindowgeometry", "--shell", QString::fromLatin1(id.trimmed())});
            // The line break belongs to the match: without it, "WIDTH=600" would also be found in
            // "WIDTH=6000".
            if (shell.contains("X=0\n") && shell.contains("Y=0\n")
                    && shell.contains("WIDTH=" + QByteArray::number(m_size.width()) + "\n")
                    && shell.contains("HEIGHT=" + QByteArray::number(m_size.height()) + "\n"))
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

int XScreen::windowCount(qint64 pid)
{
    const QByteArray ids = client("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    // One id per line: "11\n12\n" is trimmed to two parts. Splitting empty output would still give
    // one part, hence the separate 0.
    return ids.trimmed().isEmpty() ? 0 : ids.trimmed().split('\n').size();
}

bool XScreen::waitForWindowManager(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A window manager following the EWMH standard sets this property on the root window;
        // xprop prints "window id" only once it is there.
        if (client("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
            return true;
        QThread::msleep(100);
    }
    return false;
}
