#ifndef OUTPUTVIEW_H
#define OUTPUTVIEW_H

#include <QByteArray>
#include <QString>

class QTextEdit;

// What the output page shows of a command that has run: its standard output,
// "stderr:", its standard error and "finished", each channel as TerminalText
// shows it.
class OutputView
{
public:
    // The four pieces with one paragraph separator between them. A `note` of the
    // terminal's own (why the command ended) is the standard error's last line.
    static QString text(const QByteArray &standardOutput, const QByteArray &standardError,
                        const QString &note = QString());
    // What a command that still runs has written so far: the pieces up to its
    // standard error.
    static QString sofar(const QByteArray &standardOutput, const QByteArray &standardError,
                         const QString &note = QString());
    // Replaces what `view` shows with the four pieces.
    static void show(QTextEdit *view, const QByteArray &standardOutput,
                     const QByteArray &standardError);
};

#endif
