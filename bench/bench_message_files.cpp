// make bench: the viewer against yad --text-info, zenity --text-info and a bare
// QTextEdit on the same large files, each a real window on a private X screen of
// the device's size (600x800) with a window manager. Per program and file, the
// median of a few runs of:
//
//   ready      start until the first page stands on the screen and a wheel turn
//              sent then has moved it
//   idle       start until the process has used no processor time for a second
//   peak       peak resident memory
//   wait       the longest a wheel turn, sent every 100 ms while it loads, waited
//              for the screen to move
//   middle     a page turn (a tap or Page Up) after a jump to the middle
//   end        a page turn after a jump to the end
//   zoom       one zoom step (where the program has one)
//
// The viewer runs also with its place kept and its paragraphs flowing
// (vornmessagePlaces, vornmessageReflow=1), and a row gives each figure of that
// run as a ratio to the plain one.
//
// "-" where a program has no such action, ">" where it did not come within the
// time allowed. Usage: bench_message_files [rounds [program]], the program being
// one of the names in the table's first column, to measure that one alone. With
// VORN_BENCH_QUICK=1, the smallest file alone.
#include "bigtext.h"
#include "processtable.h"
#include "screenimage.h"
#include "tappoints.h"
#include "xscreen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

const double timeLimit = 60;

enum Kind { Viewer, QtView, GtkView };

struct Subject {
    QString name;
    Kind kind;
    QStringList command; // %1 is the file
    QStringList environment; // NAME=VALUE
};

struct Figures {
    double ready = -1, idle = -1, wait = -1, middle = -1, end = -1, zoom = -1;
    double peak = -1;
};

bool hasText(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(row[x]) < 100;
    }
    return dark > 300;
}

class Bench
{
public:
    Bench(XScreen *screen, const QPoint &zoomIn) : screen(screen), zoomIn(zoomIn) {}
    Figures run(const Subject &subject, const QString &file, bool probe);

private:
    bool xdo(const QStringList &arguments)
    {
        bool ok = false;
        screen->client("xdotool", arguments, &ok);
        return ok;
    }
    // Seconds until the area no longer looks as before, or -1.
    double untilChanged(const QImage &before, double limit);
    void wheel(bool down, bool control = false);

    XScreen *screen;
    // The viewer's "zoom in" with the bar shown, as its tap-point tool finds it.
    QPoint zoomIn;
    // Where the text lies in every program's window: below a title bar, above
    // the buttons.
    const QRect area{40, 120, 360, 360};
};

double Bench::untilChanged(const QImage &before, double limit)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < limit * 1e9) {
        if (ScreenImage::grab(area) != before)
            return clock.nsecsElapsed() / 1e9;
        QThread::usleep(2000);
    }
    return -1;
}

void Bench::wheel(bool down, bool control)
{
    const QStringList at = {"mousemove", QString::number(area.center().x()), QString::number(area.center().y())};
    QStringList keys = at;
    if (control)
        keys << "keydown" << "ctrl";
    keys << "click" << (down ? "5" : "4");
    if (control)
        keys << "keyup" << "ctrl";
    xdo(keys);
}

Figures Bench::run(const Subject &subject, const QString &file, bool probe)
{
    Figures f;
    QStringList command;
    for (const QString &part : subject.command)
        command << (part.contains("%1") ? part.arg(file) : part);
    QProcess process;
    QProcessEnvironment env = screen->environment();
    env.insert("GTK_OVERLAY_SCROLLING", "0");
    env.insert("NO_AT_BRIDGE", "1");
    env.insert("GSETTINGS_BACKEND", "memory");
    for (const QString &setting : subject.environment) {
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        // Every run opens at the first page, as the plain one does.
        if (setting.startsWith("vornmessagePlaces="))
            QFile::remove(setting.section('=', 1));
    }
    process.setProcessEnvironment(env);
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    process.start();
    clock.start();
    if (!process.waitForStarted(10000))
        return f;
    const qint64 pid = process.processId();
    auto seconds = [&] { return clock.nsecsElapsed() / 1e9; };

    // The first page, once it stands still (a window manager may still be making
    // the window full-screen), and the first wheel turn it answers.
    QImage page = ScreenImage::grab(area);
    QImage last;
    while (!(hasText(page) && page == last) && seconds() < timeLimit) {
        last = page;
        QThread::msleep(20);
        page = ScreenImage::grab(area);
    }
    if (hasText(page)) {
        wheel(true);
        const double answer = untilChanged(page, timeLimit);
        if (answer >= 0) {
            f.ready = seconds();
            f.wait = answer;
        }
    }

    // Idle: a second without processor time; wheel turns meanwhile, if asked.
    qint64 ticks = ProcessTable::cpuTicks(pid);
    double quietSince = seconds();
    bool down = false;
    while (f.ready >= 0 && seconds() < timeLimit) {
        if (probe && seconds() - quietSince < 0.5) {
            const QImage before = ScreenImage::grab(area);
            wheel(down = !down);
            f.wait = qMax(f.wait, untilChanged(before, timeLimit));
            QThread::msleep(100);
        } else {
            QThread::msleep(20);
        }
        const qint64 now = ProcessTable::cpuTicks(pid);
        if (now != ticks) {
            ticks = now;
            quietSince = seconds();
        } else if (seconds() - quietSince >= 1.0) {
            f.idle = quietSince;
            break;
        }
    }

    if (f.idle >= 0 && !probe) {
        const int w = screen->size().width();
        const int h = screen->size().height();
        // A page turn: the viewer's tap on the left third, Page Up elsewhere.
        auto pageTurn = [&]() {
            const QImage before = ScreenImage::grab(area);
            if (subject.kind == Viewer)
                xdo({"mousemove", "60", QString::number(h / 2), "click", "1"});
            else
                xdo({"key", "Prior"});
            return untilChanged(before, 10);
        };
        auto settle = [&]() { QThread::msleep(500); };
        if (subject.kind != GtkView) {
            // A middle click on the bar jumps to that place.
            xdo({"mousemove", QString::number(w - (subject.kind == Viewer ? 18 : 8)),
                 QString::number(h / 2), "click", "2"});
            settle();
            f.middle = pageTurn();
            settle();
        }
        if (subject.kind == GtkView)
            xdo({"mousemove", QString::number(area.center().x()), QString::number(area.center().y()),
                 "click", "1", "key", "ctrl+End"});
        else if (subject.kind == QtView)
            xdo({"mousemove", QString::number(area.center().x()), QString::number(area.center().y()),
                 "click", "1", "key", "End"});
        else
            xdo({"mousemove", QString::number(w - 18), QString::number(h - 30), "click", "2"});
        settle();
        f.end = pageTurn();
        settle();
        if (subject.kind == Viewer) {
            xdo({"mousemove", QString::number(w / 2), QString::number(h / 2), "click", "1"});
            settle();
            const QImage before = ScreenImage::grab(area);
            xdo({"mousemove", QString::number(zoomIn.x()), QString::number(zoomIn.y()), "click", "1"});
            f.zoom = untilChanged(before, 10);
        } else if (subject.kind == QtView) {
            const QImage before = ScreenImage::grab(area);
            wheel(false, true);
            f.zoom = untilChanged(before, 10);
        }
    }
    const qint64 peak = ProcessTable::peakMemory(pid);
    if (peak > 0)
        f.peak = peak / (1024.0 * 1024);
    process.kill();
    process.waitForFinished(10000);
    return f;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

QString shown(const std::vector<double> &values, double scale, const char *unit)
{
    if (values.empty())
        return "-";
    if (std::any_of(values.begin(), values.end(), [](double v) { return v < 0; }))
        return ">";
    return QString::number(median(values) * scale, 'f', scale > 1 ? 0 : 2) + unit;
}

// The bare peer: a QTextEdit given the whole file, full-screen.
int bareTextEdit(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextEdit view;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        view.setPlainText(QString::fromLatin1(file.readAll().constData()));
    view.showFullScreen();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--bare-textedit") == 0)
        return bareTextEdit(argc, argv);

    XScreen screen;
    QString error;
    if (!screen.start(&error)) {
        std::printf("bench: cannot start an X screen: %s\n", qPrintable(error));
        return 0;
    }
    qputenv("DISPLAY", screen.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;

    QTemporaryDir dir(QDir(QCoreApplication::applicationDirPath()).filePath("bench-files-XXXXXX"));
    // Numbered lines, or a book of this many bytes.
    struct File { QString name; QString path; int lines; qint64 bytes; };
    QList<File> files = {{"200,000 lines", dir.filePath("200k.txt"), 200000, 0},
                         {"1,000,000 lines", dir.filePath("1m.txt"), 1000000, 0},
                         {"100 MB text", dir.filePath("100mb.txt"), 0, 100 * 1024 * 1024}};
    if (qEnvironmentVariable("VORN_BENCH_QUICK") == "1")
        files = files.mid(0, 1);
    const auto written = [](const File &file) {
        return file.lines > 0 ? BigText::writeLines(file.path, file.lines) : BigText::writeBook(file.path, file.bytes);
    };
    if (!std::all_of(files.cbegin(), files.cend(), written)) {
        std::printf("bench: cannot write the files\n");
        return 0;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QList<Subject> subjects = {
        {"vornmessage -f", Viewer, {VORNMESSAGE_PATH, "-f", "%1"}, {}},
        // The same with its place kept and its paragraphs flowing, as start.sh runs it.
        {"vornmessage kept+flow", Viewer, {VORNMESSAGE_PATH, "-f", "%1"},
         {"vornmessagePlaces=" + dir.filePath("places"), "vornmessageReflow=1"}},
        {"yad --text-info", GtkView, {"yad", "--text-info", "--filename=%1", "--width=600", "--height=800"}, {}},
        {"zenity --text-info", GtkView, {"zenity", "--text-info", "--filename=%1", "--width=600", "--height=800"}, {}},
        {"bare QTextEdit", QtView, {self, "--bare-textedit", "%1"}, {}},
    };

    bool found = false;
    const QPoint zoomIn = TapPoints::read(screen.client(TAPPOINTS_VIEWER, {}, &found)).value("pushButtonZoomIn");
    if (!found || zoomIn.isNull()) {
        std::printf("bench: cannot find the viewer's zoom button\n");
        return 0;
    }
    Bench bench(&screen, zoomIn);
    std::printf("viewer on files: %d runs each, medians; 600x800 Xvfb with openbox; "
                "\">\": not within %.0f s, \"-\": no such action\n", rounds, timeLimit);
    std::printf("%-16s %-20s %8s %8s %9s %8s %8s %8s %8s\n", "file", "program", "ready", "idle",
                "peak", "wait", "middle", "end", "zoom");
    QVector<double> plainViewer;
    for (const File &file : files) {
        plainViewer.clear();
        for (const Subject &subject : subjects) {
            if (argc > 2 && !subject.name.startsWith(QString::fromLocal8Bit(argv[2])))
                continue;
            if (QStandardPaths::findExecutable(subject.command.first()).isEmpty()
                    && !QFile::exists(subject.command.first())) {
                std::printf("%-16s %-20s not installed\n", qPrintable(file.name), qPrintable(subject.name));
                continue;
            }
            std::vector<double> ready, idle, peak, wait, middle, end, zoom;
            std::vector<double> *figures[] = {&ready, &idle, &peak, &wait, &middle, &end, &zoom};
            for (int round = 0; round < rounds; ++round) {
                const Figures f = bench.run(subject, file.path, false);
                const Figures p = bench.run(subject, file.path, true);
                ready.push_back(f.ready);
                idle.push_back(f.idle);
                peak.push_back(f.peak);
                wait.push_back(p.wait);
                if (subject.kind != GtkView)
                    middle.push_back(f.middle);
                end.push_back(f.end);
                if (subject.kind != GtkView)
                    zoom.push_back(f.zoom);
                if (f.ready < 0 || f.idle < 0)
                    break; // one run that takes too long is enough
            }
            std::printf("%-16s %-20s %8s %8s %9s %8s %8s %8s %8s\n", qPrintable(file.name),
                        qPrintable(subject.name), qPrintable(shown(ready, 1, " s")),
                        qPrintable(shown(idle, 1, " s")), qPrintable(shown(peak, 1.0001, " MiB")),
                        qPrintable(shown(wait, 1000, " ms")), qPrintable(shown(middle, 1000, " ms")),
                        qPrintable(shown(end, 1000, " ms")), qPrintable(shown(zoom, 1000, " ms")));
            std::fflush(stdout);
            // The viewer with its place kept and its paragraphs flowing, against
            // itself without, in this run.
            if (subject.kind == Viewer) {
                QVector<double> medians;
                for (std::vector<double> *values : figures)
                    medians << median(*values);
                if (subject.environment.isEmpty()) {
                    plainViewer = medians;
                } else if (plainViewer.size() == medians.size()) {
                    QStringList ratios;
                    for (int i = 0; i < medians.size(); ++i)
                        ratios << (medians.at(i) > 0 && plainViewer.at(i) > 0
                                   ? QString::number(medians.at(i) / plainViewer.at(i), 'f', 2) + "x" : "-");
                    std::printf("%-16s %-20s %8s %8s %9s %8s %8s %8s %8s\n", qPrintable(file.name), "ratio kept+flow",
                                qPrintable(ratios.at(0)), qPrintable(ratios.at(1)), qPrintable(ratios.at(2)),
                                qPrintable(ratios.at(3)), qPrintable(ratios.at(4)), qPrintable(ratios.at(5)),
                                qPrintable(ratios.at(6)));
                    std::fflush(stdout);
                }
            }
        }
    }
    return 0;
}
