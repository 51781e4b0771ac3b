// Preloaded into a program under test (LD_PRELOAD), so that a test can drive the
// real binary on any platform, offscreen included, and read its picture the way a
// screenshot does. It reads lines from the FIFO named by VORN_REMOTE:
//   tap X Y     a left click at that screen position, through the window system
//   grab PATH   the whole screen as a PNG file, which appears at PATH when written
//   settled PATH   the same, once the program has drawn all it had to and waits for
//               input in its main event loop: nothing posted, queued or due to be
//               painted, and no nested loop (a command the terminal waits for)
//   touched N PATH   the same, once the program has also handled N more touch ends
//               (a finger's tap ends with one) than when it last said it had settled
// And, for the benchmark, when VORN_FIRST_PICTURE names a file, it writes there the
// moment (CLOCK_MONOTONIC, in seconds) the first window had drawn its first picture
// on being exposed, and stays out of the way after that.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <private/qobject_p.h>
#include <private/qthread_p.h>
#include <private/qwindow_p.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

void tap(const QPoint &position)
{
    QWindow *window = QGuiApplication::topLevelAt(position);
    if (!window)
        return;
    const QPointF local = position - window->geometry().topLeft();
    QWindowSystemInterface::handleMouseEvent(window, local, QPointF(position), Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(window, local, QPointF(position), Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
}

void grab(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    const QImage picture = screen->grabWindow(0, 0, 0, area.width(), area.height()).toImage();
    if (picture.save(path + ".part", "png"))
        std::rename(qPrintable(path + ".part"), qPrintable(path));
}

bool idle()
{
    QThreadData *thread = QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed();
    if (thread->loopLevel > 1 || !thread->canWaitLocked() || QWindowSystemInterface::windowSystemEventsQueued() > 0)
        return false;
    bool exposed = false;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (QWindowPrivate::get(window)->updateRequestPending)
            return false;
        exposed = exposed || window->isExposed();
    }
    return exposed;
}

// A tap on a touch screen comes through the program's touch plugin, which reads it
// when the program gets to it: a program can be idle with the tap still unread.
// So a test that taps says how many touches it waits for, counted as the touch ends
// the windows have handled; and from when the program last said it had settled, so
// that the test need not know what came before.
int touchEnds = 0;
int touchEndsSaid = 0;

class TouchEnds : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window hands the touch on to its widgets: each is counted once.
        if (event->type() == QEvent::TouchEnd && watched->isWindowType())
            ++touchEnds;
        return false;
    }
};

// How often the main loop has gone to wait for events since the last look. A chain
// of zero-interval timers (a file read or laid out in steps) posts nothing, so the
// look cannot see it; but the loop goes round for every step, where an idle one
// waits once between two looks, for the look's own timer, and seldom more.
int loopWaits = 0;

// Looks every few milliseconds and grabs once the program has handled `touches`
// more touch ends and is idle at two looks in a row: one look can fall between two
// steps of a chain of events.
void grabWhenSettled(const QString &path, int touches = 0)
{
    auto *look = new QTimer(QCoreApplication::instance());
    auto *idleLooks = new int(0);
    loopWaits = 0;
    QObject::connect(look, &QTimer::timeout, [look, idleLooks, path, touches] {
        const bool waited = loopWaits <= 3;
        loopWaits = 0;
        *idleLooks = touchEnds - touchEndsSaid >= touches && waited && idle() ? *idleLooks + 1 : 0;
        if (*idleLooks < 2)
            return;
        delete idleLooks;
        look->deleteLater();
        look->stop();
        touchEndsSaid = touchEnds;
        grab(path);
    });
    look->start(10);
}

void command(const QByteArray &line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() == 3 && words.at(0) == "tap")
        tap(QPoint(words.at(1).toInt(), words.at(2).toInt()));
    else if (words.size() == 2 && words.at(0) == "grab")
        grab(QString::fromLocal8Bit(words.at(1)));
    else if (words.size() == 2 && words.at(0) == "settled")
        grabWhenSettled(QString::fromLocal8Bit(words.at(1)));
    else if (words.size() == 3 && words.at(0) == "touched")
        grabWhenSettled(QString::fromLocal8Bit(words.at(2)), words.at(1).toInt());
}

void listen()
{
    const QByteArray path = qgetenv("VORN_REMOTE");
    // Read and write, so that the FIFO never reports an end when a writer closes.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    auto *pending = new QByteArray;
    QObject::connect(notifier, &QSocketNotifier::activated, [fd, pending] {
        char buffer[512];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            pending->append(buffer, int(n));
        int end;
        while ((end = pending->indexOf('\n')) >= 0) {
            command(pending->left(end));
            pending->remove(0, end + 1);
        }
    });
}

// A widget window draws its picture while it handles its expose event, so the
// moment that handling ends is the one the screen can show it. The filter hands
// the event on itself to learn that moment at once: a tap that follows can end
// the program before anything posted then would run.
class FirstPicture : public QObject
{
public:
    explicit FirstPicture(const QByteArray &path) : m_path(path) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType()
                || !static_cast<QWindow *>(watched)->isExposed())
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        watched->event(event);
        write();
        deleteLater();
        return true;
    }

private:
    void write()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (FILE *file = std::fopen(m_path.constData(), "w")) {
            std::fprintf(file, "%ld.%09ld\n", long(now.tv_sec), long(now.tv_nsec));
            std::fclose(file);
        }
    }

    QByteArray m_path;
};

void start()
{
    if (qEnvironmentVariableIsSet("VORN_FIRST_PICTURE") && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QCoreApplication::instance()->installEventFilter(new FirstPicture(qgetenv("VORN_FIRST_PICTURE")));
    if (qEnvironmentVariableIsSet("VORN_REMOTE") && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QCoreApplication::instance()->installEventFilter(new TouchEnds);
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [] { ++loopWaits; });
        QTimer::singleShot(0, listen);
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
