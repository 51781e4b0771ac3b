// How fast the viewer shows a large file: from the start of the window until it is
// shown and ready for a tap, against the toolkit's own text views showing the same
// file in the same run.
#include "vornmessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Writes one generated text file, then shows it in three views in turn, five rounds over, and
// prints the median times. Taking the views in turn within a round spreads a slow spell of the
// machine over all three. Each run starts its clock before it builds its view, hangs a PaintWatch
// on the viewport before showing it, and spins nested event loops until the view is ready. All
// runs share one application object, whose start is timed apart.
const int lineCount = 200000;

// 200,000 lines of 11.5 bytes on average: 2.3 MB.
QByteArray largeText()
{
    static const char *const words[] = {"a", "be", "cat", "door", "event", "signal"};
    QByteArray text;
    // A line is six digits, a space, a word and a line feed: 8 bytes plus 3.5 for the average
    // word. Twelve a line therefore covers the whole text, and appending never has to reallocate.
    text.reserve(lineCount * 12);
    for (int i = 0; i < lineCount; ++i)
        text += QByteArray::number(i).rightJustified(6, '0') + ' ' + words[i % 6] + '\n';
    return text;
}

// Ready for a tap: the view has painted and the event loop has nothing queued.
class PaintWatch : public QObject
{
public:
    // Scroll areas paint on their viewport, so the filter has to sit there and not on the view
    // itself.
    explicit PaintWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // False passes the event on; true would swallow the paint and leave the view undrawn.
        return false;
    }
};

// The zero timer asks done() between other events, so the work waited for goes on meanwhile. After
// 60 seconds the wait returns in the same way, so a figure near 60 means that it ran out.
void waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(0);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

void waitReady(const PaintWatch &watch)
{
    waitUntil([&] { return watch.painted; });
    QEventLoop idle;
    QTimer::singleShot(0, &idle, &QEventLoop::quit);
    idle.exec();
}

int laidOutParagraphs(QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        count += block.layout()->lineCount() > 0;
    return count;
}

// Times are seconds since the run's clock started. A value not measured keeps its default: -1 for
// paragraphsBeforeFont, where 0 is a real answer, and 0 for laidOut with QPlainTextEdit.
struct Figures {
    double ready = 0;
    double laidOut = 0;
    int paragraphsBeforeFont = -1;
    int paragraphs = 0;
};

double seconds(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e9;
}

// The steps of the viewer's main(), timed.
Figures viewer(const QString &path)
{
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    VornMessage window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setWindowState(Qt::WindowFullScreen);
    window.showArguments({"vornmessage", "-f", path});
    window.setGeometry(window.screen()->geometry());
    QTextEdit *view = window.findChild<QTextEdit *>("textEdit");
    PaintWatch watch(view->viewport());
    window.show();
    // Has to stand between show() and adjustfontsize(): it counts the paragraphs already laid out
    // before the start font is set.
    figures.paragraphsBeforeFont = laidOutParagraphs(view->document());
    window.adjustfontsize();
    waitReady(watch);
    figures.ready = seconds(clock);
    // The rest of a long file follows between events; wait for the last line.
    waitUntil([&] { return view->document()->blockCount() == lineCount + 1; });
    // The text ends in a line feed, which opens one more, empty paragraph: 200,001 blocks for
    // 200,000 lines. Only when all are there is lastBlock() the real end of the text.
    const QTextBlock last = view->document()->lastBlock();
    waitUntil([&] { return last.layout()->lineCount() > 0; });
    figures.laidOut = seconds(clock);
    figures.paragraphs = view->document()->blockCount();
    return figures;
}

QString readLatin1(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    // A bare pointer is read up to its first zero byte; largeText() writes none, and its text is
    // plain ASCII, so nothing is lost.
    return QString::fromLatin1(file.readAll().constData());
}

template <class View>
Figures toolkit(const QString &path)
{
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    View view;
    view.setWindowState(Qt::WindowFullScreen);
    view.setGeometry(view.screen()->geometry());
    view.setPlainText(readLatin1(path));
    PaintWatch watch(view.viewport());
    view.show();
    waitReady(watch);
    figures.ready = seconds(clock);
    // QPlainTextEdit lays paragraphs out only as they are needed, so waiting for its last one
    // could run to the limit. This is an ordinary if, so the branch has to compile for both views.
    if (std::is_same<View, QTextEdit>::value) {
        const QTextBlock last = view.document()->lastBlock();
        waitUntil([&] { return last.layout()->lineCount() > 0; });
        figures.laidOut = seconds(clock);
    }
    figures.paragraphs = view.document()->blockCount();
    return figures;
}

// Takes a copy, as sorting reorders it, and needs at least one value. Five runs give index 2, the
// middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer processClock;
    processClock.start();
    QApplication app(argc, argv);
    const double applicationStart = seconds(processClock);

    QTemporaryDir dir;
    const QString path = dir.filePath("large.txt");
    QFile file(path);
    const QByteArray text = largeText();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    // Closing writes out what is still buffered, so that the views find the whole file.
    file.close();

    const int rounds = 5;
    std::vector<Figures> runs[3];
    for (int round = 0; round < rounds; ++round) {
        runs[0].push_back(viewer(path));
        runs[1].push_back(toolkit<QTextEdit>(path));
        runs[2].push_back(toolkit<QPlainTextEdit>(path));
    }

    std::printf("file: %d lines, %lld bytes; platform %s; median of %d runs\n",
                lineCount, static_cast<long long>(text.size()),
                qPrintable(QGuiApplication::platformName()), rounds);
    std::printf("application object: %.3f s (once per process, not in the figures below)\n",
                applicationStart);
    // In the order in which runs is filled above; only the first two have a time for the whole
    // document.
    const char *const names[] = {"vornmessage -f", "bare QTextEdit", "bare QPlainTextEdit"};
    for (int i = 0; i < 3; ++i) {
        std::vector<double> ready, laidOut;
        for (const Figures &f : runs[i]) {
            ready.push_back(f.ready);
            laidOut.push_back(f.laidOut);
        }
        std::printf("%-20s shown, ready for a tap: %.3f s", names[i], median(ready));
        if (i < 2)
            std::printf("; whole document laid out (in the background): %.3f s", median(laidOut));
        std::printf("\n");
    }
    // These counts come from the last round alone and are not medians.
    const Figures &last = runs[0].back();
    std::printf("vornmessage: paragraphs laid out before the start font was set: %d of %d in the end\n",
                last.paragraphsBeforeFont, last.paragraphs);
    std::printf("reference: yad --text-info on this file, as the issue measured it: 0.25 s\n");
    return 0;
}
