#ifndef TEXTLOADER_H
#define TEXTLOADER_H

#include <QObject>
#include <QString>

class QTextEdit;

// Puts a text into a view the way QTextEdit::setText() does, but a long plain text
// a slice at a time: the view shows the first slice at once and takes taps while
// the rest follows between events. The finished document is the same.
class TextLoader : public QObject
{
    Q_OBJECT

public:
    static void setText(QTextEdit *view, const QString &text);

private slots:
    void appendSlice();

private:
    TextLoader(QTextEdit *view, const QString &text, int position);
    static int sliceEnd(const QString &text, int position);

    QTextEdit *m_view;
    QString m_text;
    int m_position;
};

#endif
