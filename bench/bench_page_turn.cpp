// bench_page_turn: a page turn of the viewer, from the tap's page step until the
// page is on the screen, on whatever platform the environment names: on X until the
// server has it, on vornfb until it is in the panel's memory. scripts/bench.sh runs
// it on both at the same size and prints the ratio. It prints the median and the
// fastest in milliseconds of VORN_BENCH_ROUNDS (21) page turns.
//
//   bench_page_turn TEXTFILE
#include "programstart.h"
#include "vornmessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QScreen>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformscreen.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Whatever the toolkit has queued, then the screen's own redraw where the platform
// composes (vornfb), then until the window system has done what it was asked (X).
void settle(QObject *compositor)
{
    QCoreApplication::sendPostedEvents();
    if (compositor)
        QCoreApplication::sendPostedEvents(compositor, QEvent::UpdateRequest);
    QGuiApplicationPrivate::platformIntegration()->sync();
}

} // namespace

int main(int argc, char *argv[])
{
    if (ProgramStart::prepare(argc, argv, "bench_page_turn", "usage: bench_page_turn TEXTFILE\n")
            == ProgramStart::Answered)
        return 0;
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().size() != 2) {
        std::fprintf(stderr, "usage: bench_page_turn TEXTFILE\n");
        return 2;
    }
    VornMessage viewer;
    viewer.start({QCoreApplication::applicationFilePath(), "-f", QCoreApplication::arguments().at(1)});
    while (!viewer.windowHandle() || !viewer.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *compositor = dynamic_cast<QObject *>(viewer.windowHandle()->screen()->handle());
    settle(compositor);
    const int rounds = qEnvironmentVariableIsSet("VORN_BENCH_ROUNDS")
            ? qMax(1, qEnvironmentVariableIntValue("VORN_BENCH_ROUNDS")) : 21;
    std::vector<double> times;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        QMetaObject::invokeMethod(&viewer, "pageDown");
        settle(compositor);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %.3f\n", times[times.size() / 2], times.front());
    return 0;
}
