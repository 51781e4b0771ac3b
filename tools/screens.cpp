// screens DIR [WxH...]: the gallery behind `make screens`. Starts each program at each
// panel size on a private X screen, taps it as a finger would, saves what it shows
// into DIR/<size>/ and writes DIR/index.html with one row of pictures per size.
// Headless: it needs no display of its own.
#include "programrun.h"
#include "xscreen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

// Starts itself again as one child process per panel size, then gathers the pictures of all sizes
// in one page. In a child, shootSize opens an X screen and hands it to a Gallery, which drives the
// menu, the terminal and the viewer in turn. For each program the Gallery first loads the tap
// points, then starts the program, taps points by name and saves what the screen shows. A step
// that goes wrong records a message and ends the run of that program only. These sizes apply when
// the command line names none.
const QStringList panelSizes = QString(VORN_PANEL_SIZES).split(',');

// The screens of a row, in the order the page shows them, with their captions.
const QList<QPair<QString, QString>> screens = {
    {"menu", "menu"},
    {"options", "Options menu"},
    {"options-developer", "Options menu, developer mode"},
    {"emergency-box", "emergency box"},
    {"keyboard", "terminal keyboard"},
    {"caps", "CAPS"},
    {"output", "output page"},
    {"history", "history page"},
    {"viewer", "viewer page"},
    {"viewer-bar", "viewer page with its bar"},
};

// The menu of the device's start-up loop, as scripts/menu-arguments.sh reads it from
// device/start.sh.
QStringList deviceMenu()
{
    QProcess script;
    script.start(SOURCE_ROOT "/scripts/menu-arguments.sh", QStringList());
    script.waitForFinished(30000);
    // One menu argument per line; a script that prints nothing gives an empty list, which
    // Gallery::menu reports.
    return QString::fromLocal8Bit(script.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The work for one panel size. It uses the screen without owning it, so the screen must outlive
// it, and the directory must exist before anything is saved. The tap points belong to one program
// at a time, so the programs have to run one after another.
class Gallery
{
public:
    Gallery(XScreen *screen, const QString &dir) : m_screen(screen), m_dir(dir) {}

    bool menu(bool developer);
    bool terminal();
    bool viewer(const QString &textFile);
    // What went wrong, one line per program that failed.
    QStringList errors() const { return m_errors; }

private:
    // Always false, so that a step can return it directly or put it after ||.
    bool fail(const QString &what)
    {
        m_errors << what;
        return false;
    }
    QProcessEnvironment environment(bool developer) const;
    bool readTapPoints(const QString &tool, const QStringList &arguments, bool developer = false);
    bool tap(const QString &name);
    bool waitForWindows(qint64 pid, int count);
    QImage grab();
    bool save(const QString &name);
    bool finish(ProgramRun *run);

    XScreen *m_screen;
    QString m_dir;
    QMap<QString, QPoint> m_points;
    QStringList m_errors;
};

QProcessEnvironment Gallery::environment(bool developer) const
{
    QProcessEnvironment env = m_screen->environment();
    // Settings of whoever runs the tool must not change the pictures, so they are removed before
    // the mode is set.
    for (const char *name : {"vornmenuSleepAfter", "vornmenuFontsize", "vornmenuMenuBarFontsize", "vornmenuMode"})
        env.remove(name);
    if (developer)
        env.insert("vornmenuMode", "developer");
    return env;
}

// The tools print "name<TAB>x<TAB>y" for the window they build on this screen.
bool Gallery::readTapPoints(const QString &tool, const QStringList &arguments, bool developer)
{
    // The tool gets the same environment as the program it stands for, developer mode included, so
    // that both lay out their windows alike.
    ProgramRun run(TAPPOINTS_DIR "/" + tool, arguments, environment(developer));
    if (!run.run(60000) || run.exitCode() != 0)
        return fail(tool + " fails: " + QString::fromLocal8Bit(run.standardError()));
    // Drops the points of the program before, so that a name only it had cannot be tapped by
    // mistake.
    m_points.clear();
    const QList<QByteArray> lines = run.standardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        // Other lines are skipped. A line of "options", 120 and 40 makes m_points["options"] the
        // point (120, 40).
        if (fields.size() == 3)
            m_points.insert(QString::fromUtf8(fields.at(0)), QPoint(fields.at(1).toInt(), fields.at(2).toInt()));
    }
    return true;
}

bool Gallery::tap(const QString &name)
{
    // Without this check value() would give (0, 0) for an unknown name, and the tap would land in
    // the corner.
    if (!m_points.contains(name))
        return fail("no tap point " + name);
    return m_screen->tap(m_points.value(name)) || fail("cannot tap " + name);
}

bool Gallery::waitForWindows(qint64 pid, int count)
{
    QDeadlineTimer deadline(15000);
    // The count has to match exactly, so this also waits for surplus windows to close.
    while (m_screen->windowCount(pid) != count) {
        if (deadline.hasExpired())
            return fail(QString("no %1 windows").arg(count));
        QThread::msleep(100);
    }
    return true;
}

QImage Gallery::grab()
{
    // The grab is made by another process, so the picture comes back through a file. If that
    // fails, the result is a null image.
    const QString file = m_dir + "/grab.png";
    bool ok = false;
    m_screen->client(TAPPOINTS_DIR "/screengrab", {file}, &ok, 30000);
    QImage picture;
    if (ok)
        picture.load(file);
    // Removed after each grab, so that an old picture cannot pass for the next one.
    QFile::remove(file);
    return picture;
}

// Saves the screen once two grabs in a row agree: the program has painted.
bool Gallery::save(const QString &name)
{
    QImage last = grab();
    QDeadlineTimer deadline(15000);
    for (;;) {
        QThread::msleep(250);
        const QImage now = grab();
        // Two null images are equal too, so without the first test two failed grabs would look
        // like a settled screen.
        if (!now.isNull() && now == last)
            break;
        if (deadline.hasExpired())
            return fail("the screen does not settle for " + name);
        last = now;
    }
    if (!last.save(m_dir + "/" + name + ".png"))
        return fail("cannot save " + name);
    return true;
}

bool Gallery::finish(ProgramRun *run)
{
    // The program must end by itself with status 0, so the tap that closes it has to come before.
    return (run->finish(15000) && run->exitCode() == 0) || fail(run->process().program() + " does not end");
}

bool Gallery::menu(bool developer)
{
    const QStringList items = deviceMenu();
    if (items.isEmpty())
        return fail("no menu in device/start.sh");
    if (!readTapPoints("tappoints-menu", items, developer))
        return false;
    ProgramRun run(VORNMENU_PATH, items, environment(developer));
    if (!run.start() || !m_screen->waitForWindow(run.pid()))
        return fail("the menu does not show");
    // The developer pass goes the same way but saves only its options menu; the other pictures
    // come from the normal pass.
    if (!developer && !save("menu"))
        return false;
    // Two windows are the menu itself and its popup.
    if (!tap("options") || !waitForWindows(run.pid(), 2) || !save(developer ? "options-developer" : "options"))
        return false;
    if (!tap("option:Emergency Exit"))
        return false;
    // The popup closes and the box opens in its place.
    QThread::msleep(300);
    // With the popup the count was 2 as well, so the count alone cannot tell the box from it; the
    // pause before gives the popup time to go.
    if (!waitForWindows(run.pid(), 2))
        return false;
    if (!developer && !save("emergency-box"))
        return false;
    return tap("box:Yes") && finish(&run);
}

bool Gallery::terminal()
{
    if (!readTapPoints("tappoints-terminal", {}))
        return false;
    // The command file goes beside the program: a copy of it in a directory of its own.
    QDir scratch(m_dir + "/terminal-app");
    scratch.mkpath(".");
    const QString program = scratch.filePath("vnterminal");
    // QFile::copy does not overwrite, so a copy left by an earlier run would make it fail.
    QFile::remove(program);
    if (!QFile::copy(VNTERMINAL_PATH, program))
        return fail("cannot copy the terminal");
    ProgramRun run(program, {}, environment(false));
    run.process().setWorkingDirectory(QDir::rootPath());
    if (!run.start() || !m_screen->waitForWindow(run.pid()))
        return fail("the terminal does not show");
    // The second tap on CAPS undoes the first before the command is typed.
    bool ok = save("keyboard") && tap("key:CAPS") && save("caps") && tap("key:CAPS");
    // Types "seq 60", whose sixty lines give the output page something to show. After a failure ok
    // stays false and no further key is tapped.
    for (const QString key : {"s", "e", "q", " ", "6", "0"})
        ok = ok && tap("key:" + key);
    ok = ok && tap("key:Enter") && save("output") && tap("pushButton_3") && save("history")
            && tap("pushButton") && tap("key:Exit") && finish(&run);
    // Failed taps come through here too: the result is kept in ok until the copy is removed.
    scratch.removeRecursively();
    return ok;
}

bool Gallery::viewer(const QString &textFile)
{
    if (!readTapPoints("tappoints-viewer", {}))
        return false;
    ProgramRun run(VORNMESSAGE_PATH, {"-f", textFile}, environment(false));
    if (!run.start() || !m_screen->waitForWindow(run.pid()))
        return fail("the viewer does not show");
    // The order matters: the plain page is saved before the tap in the middle brings up the bar,
    // and the close button is tapped after that.
    return save("viewer") && tap("middle") && save("viewer-bar") && tap("pushButtonClose") && finish(&run);
}

bool writeIndex(const QString &dir, const QStringList &sizes)
{
    QFile page(dir + "/index.html");
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Vorn on every panel</title>\n"
                   "<style>body { font-family: sans-serif; } table { border-collapse: collapse; }\n"
                   "td, th { padding: 6px; vertical-align: top; text-align: center; }\n"
                   "img { height: 260px; border: 1px solid #888; }</style></head>\n<body>\n"
                   "<h1>Vorn on every panel</h1>\n<table>\n<tr><th>size</th>";
    for (const auto &screen : screens)
        html += "<th>" + screen.second + "</th>";
    html += "</tr>\n";
    for (const QString &size : sizes) {
        // Only the heading gets the multiplication sign; the change is made on a copy, because
        // size is also the directory name below.
        html += "<tr><th>" + QString(size).replace('x', QChar(0xd7)) + "</th>";
        for (const auto &screen : screens) {
            // Relative to the page, so the gallery can be moved as a whole.
            const QString file = size + "/" + screen.first + ".png";
            // A picture that was not saved still gets a cell, so the columns stay under their
            // captions.
            html += QFile::exists(dir + "/" + file)
                    ? "<td><a href=\"" + file + "\"><img src=\"" + file + "\" alt=\"" + screen.second + "\"></a></td>"
                    : QString("<td>(missing)</td>");
        }
        html += "</tr>\n";
    }
    html += "</table>\n</body></html>\n";
    return page.write(html.toUtf8()) > 0;
}

// One size on an X screen of its own; the number of programs that failed.
int shootSize(const QString &dir, const QString &size)
{
    const QString textFile = QFile::exists(SOURCE_ROOT "/device/reading.txt")
            ? QString(SOURCE_ROOT "/device/reading.txt") : QString(SOURCE_ROOT "/README.md");
    // "600x800" gives 600 and 800; value() makes a missing part an empty string, which counts as
    // 0.
    const QStringList wh = size.split('x');
    XScreen screen(QSize(wh.value(0).toInt(), wh.value(1).toInt()));
    QString error;
    // The pictures and the grabs go into this directory, so it has to exist before the Gallery
    // starts.
    QDir(dir).mkpath(size);
    if (!screen.start(&error)) {
        std::fprintf(stderr, "screens: %s: %s\n", qPrintable(size), qPrintable(error));
        // Without a screen no program can run, so the whole size counts as one failure.
        return 1;
    }
    // Each program on its own: one that fails leaves the others' screens.
    Gallery gallery(&screen, dir + "/" + size);
    // The results are not needed here, since each failure has left its message in the gallery.
    gallery.menu(false);
    gallery.menu(true);
    gallery.terminal();
    gallery.viewer(textFile);
    const QStringList errors = gallery.errors();
    for (const QString &message : errors)
        std::fprintf(stderr, "screens: %s: %s\n", qPrintable(size), qPrintable(message));
    return errors.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screens DIR [WxH...]\n");
        return 2;
    }
    const QString dir = QDir(arguments.takeFirst()).absolutePath();
    // The form in which the parent calls its children. The number of failures becomes 0 or 1,
    // because an exit status holds only 8 bits and 256 would read as success.
    if (arguments.size() == 2 && arguments.first() == "--one")
        return shootSize(dir, arguments.last()) == 0 ? 0 : 1;
    const QStringList sizes = arguments.isEmpty() ? panelSizes : arguments;

    // The sizes side by side, each in a process of its own with its own X screen.
    std::fflush(stdout);
    QList<QProcess *> runs;
    for (const QString &size : sizes) {
        auto *run = new QProcess(&app);
        // The children's messages go straight to this process's output, each with its size in
        // front.
        run->setProcessChannelMode(QProcess::ForwardedChannels);
        // Does not wait, so all sizes run at the same time.
        run->start(QCoreApplication::applicationFilePath(), {dir, "--one", size});
        runs << run;
    }
    int failures = 0;
    for (QProcess *run : qAsConst(runs)) {
        // Waits for up to ten minutes per child, in the order of their start. exitStatus is tested
        // as well because the exit code means nothing after a crash.
        if (!run->waitForFinished(600000) || run->exitStatus() != QProcess::NormalExit || run->exitCode() != 0)
            ++failures;
    }
    // Written only after the wait, because it looks at which pictures exist, and also after
    // failures, so that the pictures that were saved can be seen.
    if (!writeIndex(dir, sizes)) {
        std::fprintf(stderr, "screens: cannot write %s/index.html\n", qPrintable(dir));
        return 1;
    }
    std::printf("screens: the gallery is %s/index.html\n", qPrintable(dir));
    return failures == 0 ? 0 : 1;
}
