#ifndef BIGTEXT_H
#define BIGTEXT_H

#include <QString>

// Large texts for the viewer's tests and benchmarks: numbered lines of about 28
// bytes ("line 00000001 of a long text"), or the same lines with a few words each,
// to a size in bytes (a book). Written in blocks of about 1 MiB.
class BigText
{
public:
    static bool writeLines(const QString &path, int lines);
    static bool writeBook(const QString &path, qint64 bytes);
};

#endif
