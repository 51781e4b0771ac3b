#ifndef PLACEBOOK_H
#define PLACEBOOK_H

#include <QString>
#include <QVector>

// Where the reader was in each file, kept in one small file between runs: the
// file's absolute path and a place in its text, a paragraph and a character in
// it, so that the place holds at any size, zoom and rotation. The books read last
// come first; only the most recent `bound` are kept.
//
// A places file that is missing starts empty. One that cannot be read, or is not
// what this class writes, starts empty too and is replaced when a place is kept;
// writing goes to a temporary file that is then renamed, so that no crash can
// leave it half written. Nothing of it stops a book from showing: at most one line
// on standard error says what went wrong.
class PlaceBook
{
public:
    static constexpr int bound = 200;

    struct Place
    {
        qint64 paragraph = -1;
        int character = 0;
        bool isValid() const { return paragraph >= 0; }
    };

    // Empty when `path` is empty: then nothing is read or written.
    explicit PlaceBook(const QString &path);

    bool isEnabled() const { return !m_path.isEmpty(); }
    Place place(const QString &file) const;
    void keep(const QString &file, Place place);

private:
    struct Entry
    {
        QString file;
        Place place;
    };

    void read();
    void warn(const QString &what);

    QString m_path;
    QVector<Entry> m_entries;
    bool m_warned = false;
};

#endif
