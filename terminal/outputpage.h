#ifndef OUTPUTPAGE_H
#define OUTPUTPAGE_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QTextEdit;

// The output page of a command: what it has written so far while it runs, and the
// four pieces of OutputView once it has ended.
//
// Every redraw costs the panel an update, so a running command's page is redrawn
// only a few times a second, and only where its text changed: the document keeps
// what it holds up to the first difference. A page at its end follows the new
// lines; one the user has paged back to stays where it is.
class OutputPage : public QObject
{
    Q_OBJECT

public:
    // How often a running command's page is redrawn at most, in milliseconds.
    static constexpr int redrawInterval = 250;

    explicit OutputPage(QTextEdit *view, QObject *parent = nullptr);

    // Empties the page, which follows its end from now on.
    void clear();
    // The channels of a command that still runs, as gathered so far.
    void showRunning(const QByteArray &standardOutput, const QByteArray &standardError);
    // The four pieces of a command that has ended, `note` ending its standard
    // error; the page opens at its end, where "finished" is.
    void showFinished(const QByteArray &standardOutput, const QByteArray &standardError,
                      const QString &note = QString());

private:
    void showText(const QString &text);

    QTextEdit *view;
    // What the document holds, character for character.
    QString shown;
    QByteArray shownOutput;
    QByteArray shownError;
    bool following = true;
};

#endif
