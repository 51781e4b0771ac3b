#ifndef DISPLAYCHOICE_H
#define DISPLAYCHOICE_H

#include <QObject>
#include <QString>

class FileFeed;
class QTextEdit;

// Chooses how the viewer's view shows a text, and is the one place that does: a
// string as the view's own document, a file of any size laid out near the screen
// (FileLayout), and a file that turns out to be short markup as rich text, as the
// view's setText() would show it.
class DisplayChoice : public QObject
{
    Q_OBJECT

public:
    // A text that looks like markup is shown as rich text if it is no longer.
    static constexpr qint64 richLimit = 1024 * 1024;

    static void showText(QTextEdit *view, const QString &text);
    // Only a missing file is reported; one that cannot be read shows as empty.
    // With `flow`, a plain text wrapped by hand shows its paragraphs flowing.
    static void showFile(QTextEdit *view, const QString &path, bool flow = false);

private slots:
    void fileRead();

private:
    // Watches a file still being read, whose end decides whether it is markup.
    DisplayChoice(QTextEdit *view, FileFeed *feed);
    static void clear(QTextEdit *view);
    static bool richText(const FileFeed *feed, QString *text);

    QTextEdit *m_view;
    FileFeed *m_feed;
};

#endif
