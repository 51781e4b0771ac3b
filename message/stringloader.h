#ifndef STRINGLOADER_H
#define STRINGLOADER_H

#include <QObject>
#include <QString>

class QTextEdit;

// Puts a text into a view the way QTextEdit::setText() does, but a long plain text
// a slice at a time: the view shows the first slice at once and takes taps while
// the rest follows between events. The finished document is the same.
class StringLoader : public QObject
{
    Q_OBJECT

public:
    static void setText(QTextEdit *view, const QString &text);
    // Stops a text that is still arriving; the view keeps what it has.
    static void stop(QTextEdit *view);

private slots:
    void appendSlice();

private:
    StringLoader(QTextEdit *view, const QString &text, int position);
    static int sliceEnd(const QString &text, int position);

    QTextEdit *m_view;
    QString m_text;
    int m_position;
};

#endif
