// bench_vornfb: the vornfb platform's costs, which `make bench` prints.
//  - A full-screen update of the biggest panel, 1404 x 1872 at 8-bit grey turned by
//    90 degrees (a page turn there), from the window's flush to the panel's memory,
//    against Qt's own floor for the same work in the same run: QImage's conversion to
//    Grayscale8 and a 90-degree turn of the same picture. Goal: at most 1.15 x that
//    floor.
//  - The three programs left alone on the plugin, on a turned grey panel with an
//    update program: wakeups (context switches of all threads) and update requests
//    from VORN_BENCH_IDLE_FROM (35) seconds after their start, for VORN_BENCH_IDLE
//    seconds (30). Goal: none of either.
//
//   bench_vornfb VORNMENU VNTERMINAL VORNMESSAGE PLUGIN_DIR
#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

// A page of a book: lines of text on white, as the viewer shows it. The lines of
// one page lie between those of the next, so that a turn changes the whole page,
// not just its number.
QImage page(const QSize &size, int number)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font;
    font.setPixelSize(36);
    painter.setFont(font);
    for (int line = 0, y = 50 + 22 * (number % 2); y < size.height(); ++line, y += 44)
        painter.drawText(40, y, QString("Page %1, line %2: the quick brown fox jumps over the lazy dog")
                         .arg(number).arg(line));
    return picture;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The plugin's share of a full-screen update, end to end: a window's picture is
// painted (the toolkit's raster work, timed apart), flushed, and the compositor
// takes it through the plugin onto the panel's memory, the file mapped as a panel.
void fullScreenUpdate(const QString &panelPath)
{
    QWindow window;
    window.setSurfaceType(QSurface::RasterSurface);
    window.showFullScreen();
    const QSize screen = window.screen()->size();
    window.resize(screen);
    QBackingStore store(&window);
    store.resize(screen);
    const QImage pages[2] = {page(screen, 1), page(screen, 2)};
    const QRegion all(QRect(QPoint(0, 0), screen));
    auto *compositor = dynamic_cast<QObject *>(window.screen()->handle());
    QFile panel(panelPath);
    if (!compositor || !panel.open(QIODevice::ReadOnly)) {
        std::printf("full-screen update: not on the vornfb platform\n");
        return;
    }
    const uchar *memory = panel.map(0, panel.size());
    QCoreApplication::processEvents();
    std::vector<double> paint, plugin, floor;
    QElapsedTimer timer;
    bool same = true;
    for (int round = 0; round < 21; ++round) {
        const QImage &picture = pages[round % 2];
        timer.start();
        store.beginPaint(all);
        QPainter painter(store.paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture);
        painter.end();
        store.endPaint();
        paint.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        store.flush(all);
        QCoreApplication::sendPostedEvents(compositor, QEvent::UpdateRequest);
        plugin.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const QImage turned = picture.convertToFormat(QImage::Format_Grayscale8).transformed(QTransform().rotate(270));
        floor.push_back(timer.nsecsElapsed() / 1e6);
        // The panel holds what the floor made, or the figure means nothing.
        for (int y = 0; memory && y < turned.height() && same; ++y)
            same = std::memcmp(turned.constScanLine(y), memory + qsizetype(y) * turned.width(), size_t(turned.width())) == 0;
    }
    const double ratio = median(plugin) / median(floor);
    std::printf("full-screen update, %dx%d 8-bit grey at 90, end to end: paint %.2f ms, flush to the panel "
                "%.2f ms; Qt's floor (convert and turn) %.2f ms; the plugin's share %.2f x the floor (goal: at "
                "most 1.15 x) %s%s\n", screen.width(), screen.height(), median(paint), median(plugin),
                median(floor), ratio, ratio <= 1.15 ? "met" : "MISSED",
                same ? "" : "; the panel does NOT hold the page");
}

// The context switches so far of each thread of the process, by thread id.
QHash<QString, qint64> contextSwitches(qint64 pid)
{
    QHash<QString, qint64> counts;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString &thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + "/" + thread + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        qint64 total = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches") || line.startsWith("nonvoluntary_ctxt_switches"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        counts.insert(thread, total);
    }
    return counts;
}

// A thread that began in between counts whole; one that ended took its count with
// it, and counts as the one switch it made at least, its end.
qint64 wakeups(const QHash<QString, qint64> &before, const QHash<QString, qint64> &after)
{
    qint64 total = 0;
    for (auto thread = after.cbegin(); thread != after.cend(); ++thread)
        total += thread.value() - before.value(thread.key(), 0);
    for (auto thread = before.cbegin(); thread != before.cend(); ++thread)
        total += after.contains(thread.key()) ? 0 : 1;
    return total;
}

int lines(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

void idle(const QStringList &programs, const QString &pluginDir)
{
    const int seconds = qEnvironmentVariableIsSet("VORN_BENCH_IDLE") ? qEnvironmentVariableIntValue("VORN_BENCH_IDLE")
                                                                      : 30;
    QTemporaryDir scratch;
    QFile text(scratch.path() + "/reading.txt");
    text.open(QIODevice::WriteOnly);
    for (int i = 0; i < 500; ++i)
        text.write("Reading line " + QByteArray::number(i) + "\n");
    text.close();
    const QString recorder = scratch.path() + "/record";
    QFile script(recorder);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\necho \"$*\" >> \"$0.$PPID\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QList<QStringList> arguments = {{"Reading", "Terminal", "-autoselectafter=600"}, {},
                                          {"-f", scratch.path() + "/reading.txt"}};
    std::vector<QProcess *> running;
    for (int i = 0; i < programs.size(); ++i) {
        const QString panel = scratch.path() + QString("/panel%1").arg(i);
        QFile(panel).open(QIODevice::WriteOnly);
        auto *process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_PLUGIN_PATH", pluginDir);
        environment.insert("QT_QPA_FB_DISABLE_INPUT", "1");
        environment.insert("QT_QPA_PLATFORM", QString("vornfb:fb=%1:size=1072x1448:depth=8:rotation=90:update=%2")
                           .arg(panel, recorder));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(scratch.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(programs.at(i), arguments.at(i));
        running.push_back(process);
    }
    // From this long after the start: past the start-up and what the toolkit does
    // once, some 30 s in.
    const int from = qEnvironmentVariableIsSet("VORN_BENCH_IDLE_FROM")
            ? qEnvironmentVariableIntValue("VORN_BENCH_IDLE_FROM") : 35;
    QThread::sleep(unsigned(from));
    std::vector<QHash<QString, qint64>> switches;
    std::vector<int> requests;
    for (QProcess *process : running) {
        switches.push_back(contextSwitches(process->processId()));
        requests.push_back(lines(recorder + "." + QString::number(process->processId())));
    }
    QThread::sleep(unsigned(seconds));
    std::printf("left alone on the plugin (1072x1448, 8-bit grey at 90, an update program) from %d s to %d s after "
                "start: wakeups (context switches of all threads, an ended thread as one) and update requests; "
                "goal: 0 and 0\n", from, from + seconds);
    for (size_t i = 0; i < running.size(); ++i) {
        const qint64 pid = running[i]->processId();
        std::printf("%-12s wakeups %5lld  update requests %3d\n", qPrintable(QFileInfo(programs.at(int(i))).fileName()),
                    wakeups(switches[i], contextSwitches(pid)),
                    lines(recorder + "." + QString::number(pid)) - requests[i]);
        running[i]->kill();
        running[i]->waitForFinished();
        delete running[i];
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_vornfb VORNMENU VNTERMINAL VORNMESSAGE PLUGIN_DIR\n");
        return 2;
    }
    // This program itself runs on the plugin, on a file standing in for the device's
    // biggest panel: 1872 x 1404, mounted a quarter turn.
    QTemporaryDir scratch;
    const QString panel = scratch.path() + "/panel";
    QFile(panel).open(QIODevice::WriteOnly);
    qputenv("QT_PLUGIN_PATH", argv[4]);
    qputenv("QT_QPA_FB_DISABLE_INPUT", "1");
    qputenv("QT_QPA_PLATFORM", QString("vornfb:fb=%1:size=1872x1404:depth=8:rotation=90").arg(panel).toLocal8Bit());
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    fullScreenUpdate(panel);
    std::fflush(stdout);
    idle(arguments.mid(1, 3), arguments.at(4));
    return 0;
}
