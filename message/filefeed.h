#ifndef FILEFEED_H
#define FILEFEED_H

#include "textindex.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

// A file's text as it becomes known, for a view that shows it in parts.
//
// A regular file is read in slices between events up to the size it had when it
// was opened, and read back from the file when a part of it is shown, so its size
// does not matter. Anything else (a pipe, a FIFO, a terminal, a device) is read
// when it has data, never waiting for it, and kept in memory up to streamLimit
// bytes; a longer stream ends with the line cutNotice. Either way the text ends at
// the first zero byte.
class FileFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 streamLimit = 16 * 1024 * 1024;
    static constexpr const char *cutNotice = "[text cut: too long to keep]";

    // Null when the path cannot be opened for reading. A regular file's first
    // slice is read before this returns.
    // With `flow`, the paragraphs of a text wrapped by hand flow (LineFlow), at the
    // width its first bytes show.
    static FileFeed *open(const QString &path, QObject *parent = nullptr, bool flow = false);
    ~FileFeed() override;

    const TextIndex &index() const { return m_index; }
    bool isFinished() const { return m_finished; }
    // What segment i shows: its bytes as TextDecoding reads them, carriage returns
    // dropped, its paragraphs joined by line feeds. If the file changed since it was read, whatever it
    // holds now, made to fit the segment's paragraphs.
    QString text(int segment) const;
    // The whole text, for texts small enough to hold.
    QString text() const;
    // The same as the file holds it, its line breaks all there.
    QString unflowedText() const;

signals:
    // Segments from `first` on are new or have grown.
    void grown(int first);
    void finished();

private slots:
    void readFileSlice();
    void readStream();

private:
    FileFeed(int fd, bool stream, qint64 size, QObject *parent);
    // Reads for a slice of time, or until more than `limit` bytes if not negative.
    void readFile(qint64 limit);
    void take(const char *data, int size);
    void finish();
    QByteArray bytes(qint64 offset, int size) const;

    int m_fd;
    bool m_stream;
    qint64 m_size;
    bool m_finished = false;
    bool m_flow = false;
    TextIndex m_index;
    QByteArray m_kept;
    QTimer *m_timer = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};

#endif
