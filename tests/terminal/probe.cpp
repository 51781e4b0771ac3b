// Enters command lines into the terminal's window the way its Enter key does, in a
// process of its own, so that tests can give it any application directory (a copy
// of this binary lives wherever the test puts it). Then prints what the window
// shows: the output view's paragraphs, each in brackets, and the history rows.
//
//   vnterminal_probe [-mode | LINE]...
//
// -mode taps the mode button. The exit status is the event loop's: 0 when a line
// made the terminal quit, 3 when nothing did.
#include "vnterminal.h"

#include <QApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    VNTerminal terminal;
    terminal.resize(600, 800);
    terminal.show();
    terminal.adjustkeysize();

    const QStringList lines = QCoreApplication::arguments().mid(1);
    QTimer::singleShot(0, &terminal, [&terminal, lines] {
        for (const QString &line : lines) {
            if (line == "-mode") {
                terminal.findChild<QPushButton *>("pushButton_2")->click();
                continue;
            }
            terminal.findChild<QLineEdit *>("lineEdit")->setText(line);
            QMetaObject::invokeMethod(&terminal, "enter");
        }
        QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
    });
    const int status = app.exec();

    QByteArray report = "view:\n";
    const QTextDocument *document = terminal.findChild<QTextEdit *>("textEdit")->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        report += '[' + block.text().toLocal8Bit() + "]\n";
    report += "history:\n";
    const QListWidget *history = terminal.findChild<QListWidget *>("listWidget");
    for (int row = 0; row < history->count(); ++row)
        report += '[' + history->item(row)->text().toLocal8Bit() + "]\n";
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    return status;
}
