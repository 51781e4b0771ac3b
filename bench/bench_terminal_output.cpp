// How long the terminal takes to show a command's output on its output page,
// against QPlainTextEdit::setPlainText of the same bytes in the same run, and
// against appending the four pieces one by one; and from Enter to the final page
// of a command that writes 100,000 lines, with what it has written shown while it
// runs, against running it and loading its page once at its end.
//
// Each figure is the best of a few runs (or of as many as the one argument says):
// from the bytes to the view painted once, with the view already on the screen at
// the device's size.
#include "commandrun.h"
#include "outputview.h"
#include "vnterminal.h"

#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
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

    // From Enter to the final page, in file mode: at once, and in ten bursts a tenth
    // of a second apart, which the page shows as they come.
    QToolButton *enter = nullptr;
    const auto keys = terminal.findChildren<QToolButton *>();
    for (QToolButton *key : keys) {
        if (key->text() == "Enter")
            enter = key;
    }
    QLineEdit *commandLine = terminal.findChild<QLineEdit *>("lineEdit");
    QPushButton *keyboardButton = terminal.findChild<QPushButton *>("pushButton");
    QPushButton *outputButton = terminal.findChild<QPushButton *>("pushButton_4");
    terminal.findChild<QPushButton *>("pushButton_2")->click();
    const QString script = QCoreApplication::applicationDirPath() + "/temp.sh";
    const QStringList commands = {"seq 1 100000", "for i in 1 2 3 4 5 6 7 8 9 10; do seq 1 10000; sleep 0.1; done"};
    double worst = 0;
    for (const QString &command : commands) {
        const int runs = rounds > 0 ? rounds : 3;
        const double enterTime = bestOf(runs, [&] {
            keyboardButton->click();
            commandLine->setText(command);
        }, [&] {
            enter->click();
            view->viewport()->repaint();
        });
        // As the terminal did before: the output loaded once, then the page shown;
        // and the same, then at its end, where the page now opens, the whole text
        // laid out first.
        const auto runAndPageOnce = [&](bool atEnd) {
            return bestOf(runs, [&] {
                keyboardButton->click();
                view->clear();
            }, [&] {
                CommandRun run;
                run.run("sh", {script}, -1);
                OutputView::show(view, run.standardOutput(), run.standardError());
                outputButton->click();
                if (atEnd) {
                    view->document()->documentLayout()->blockBoundingRect(view->document()->lastBlock());
                    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
                }
                view->viewport()->repaint();
            });
        };
        const double onceTime = runAndPageOnce(false);
        const double onceAtEndTime = runAndPageOnce(true);
        const QString name = command.left(20);
        std::printf("%-10d %-34s %10.3f\n", 100000, qPrintable("Enter to page: " + name), enterTime);
        std::printf("%-10d %-34s %10.3f\n", 100000, qPrintable("run, page once: " + name), onceTime);
        std::printf("%-10d %-34s %10.3f\n", 100000, qPrintable("run, page at end: " + name.left(16)),
                    onceAtEndTime);
        std::printf("%-10d %-34s %10.2f\n", 100000, "ratio Enter / run and page once", enterTime / onceTime);
        std::printf("%-10d %-34s %10.2f\n", 100000, "ratio Enter / same, at its end", enterTime / onceAtEndTime);
        worst = std::max(worst, enterTime / onceTime);
    }
    QFile::remove(script);
    std::printf("goals: 1,000,000 lines at most 1.2 x plain; 100,000 lines under 0.35 s; "
                "Enter to page at most 1.1 x run and page once (worst %.2f)\n", worst);
    std::fflush(stdout);
    return 0;
}
