// How long the terminal takes to show a command's output on its output page,
// against QPlainTextEdit::setPlainText of the same bytes in the same run, and
// against appending the four pieces one by one.
//
// Each figure is the best of a few runs (or of as many as the one argument says):
// from the bytes to the view painted once, with the view already on the screen at
// the device's size.
#include "outputview.h"
#include "vnterminal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QByteArray seq(int lines)
{
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i) {
        bytes += QByteArray::number(i);
        bytes += '\n';
    }
    return bytes;
}

double bestOf(int runs, const std::function<void()> &prepare, const std::function<void()> &load)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        prepare();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        load();
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 0;

    VNTerminal terminal;
    terminal.resize(600, 800);
    terminal.show();
    terminal.adjustkeysize();
    terminal.findChild<QPushButton *>("pushButton_4")->click();
    QTextEdit *view = terminal.findChild<QTextEdit *>("textEdit");

    QPlainTextEdit plain;
    plain.setFont(view->font());
    plain.resize(view->size());
    plain.show();

    const auto clearView = [view] { view->clear(); };
    const auto clearPlain = [&plain] { plain.clear(); };

    std::printf("output view loading (%s, view %dx%d, %d px font)\n",
                qPrintable(QGuiApplication::platformName()), view->width(), view->height(),
                view->font().pixelSize());
    std::printf("%-10s %-34s %10s\n", "lines", "method", "seconds");

    for (const int lines : { 100000, 1000000 }) {
        const QByteArray bytes = seq(lines);
        const int runs = rounds > 0 ? rounds : lines > 100000 ? 3 : 5;
        const double terminalTime = bestOf(runs, clearView, [&] {
            OutputView::show(view, bytes, QByteArray());
            view->viewport()->repaint();
        });
        const double plainTime = bestOf(runs, clearPlain, [&] {
            plain.setPlainText(QString::fromLatin1(bytes.constData()));
            plain.viewport()->repaint();
        });
        std::printf("%-10d %-34s %10.3f\n", lines, "terminal (one plain-text load)", terminalTime);
        std::printf("%-10d %-34s %10.3f\n", lines, "QPlainTextEdit::setPlainText", plainTime);
        std::printf("%-10d %-34s %10.2f\n", lines, "ratio terminal / plain", terminalTime / plainTime);
        if (lines == 100000) {
            const double appendTime = bestOf(1, clearView, [&] {
                view->append(QString::fromLatin1(bytes.constData()));
                view->append("stderr:");
                view->append(QString());
                view->append("finished");
                view->viewport()->repaint();
            });
            std::printf("%-10d %-34s %10.3f\n", lines, "four QTextEdit::append calls", appendTime);
        }
    }
    // Output a terminal has to clean up first: colours around every line, CR LF.
    QByteArray coloured;
    for (int i = 1; i <= 100000; ++i)
        coloured += "\x1b[01;34m" + QByteArray::number(i) + "\x1b[0m\r\n";
    const double colouredTime = bestOf(5, clearView, [&] {
        OutputView::show(view, coloured, QByteArray());
        view->viewport()->repaint();
    });
    std::printf("%-10d %-34s %10.3f\n", 100000, "terminal, in colour with CR LF", colouredTime);
    std::printf("goals: 1,000,000 lines at most 1.2 x plain; 100,000 lines under 0.35 s\n");
    std::fflush(stdout);
    return 0;
}
