/*
 * Writes numbered lines to a file through one generator, which stops either at a line count or
 * once a byte size is reached.
 */
#include "bigtext.h"

#include <QByteArray>
#include <QFile>

namespace {

// Either `lines` lines, or lines with words until `bytes` are written.
bool write(const QString &path, int lines, qint64 bytes)
{
    static const char *const words[] = {"the", "reader", "keeps", "whole", "books", "and",
                                        "logs", "on", "such", "a", "device"};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A count of zero or less selects the book, so writeLines() with 0 leaves an empty file.
    const bool book = lines <= 0;
    QByteArray block;
    qint64 written = 0;
    // A book ends on a whole line, so it may run a little past `bytes`.
    for (int i = 1; book ? written + block.size() < bytes : i <= lines; ++i) {
        block += "line " + QByteArray::number(i).rightJustified(8, '0');
        for (int w = 0; book && w < 4 + i % 5; ++w)
            block += QByteArray(" ") + words[(i + w) % 11];
        block += " of a long text\n";
        if (block.size() > (1 << 20)) {
            if (file.write(block) != block.size())
                return false;
            written += block.size();
            block.clear();
        }
    }
    return file.write(block) == block.size();
}

} // namespace

bool BigText::writeLines(const QString &path, int lines)
{
    return write(path, lines, 0);
}

bool BigText::writeBook(const QString &path, qint64 bytes)
{
    return write(path, 0, bytes);
}
