#ifndef TEXTDECODING_H
#define TEXTDECODING_H

#include <QByteArray>
#include <QString>

// How bytes from a file or a command become text. Text written today is UTF-8;
// older text, and text from devices without a locale, is Latin-1. Bytes that are
// valid UTF-8 and hold at least one character of more than one byte are read as
// UTF-8; anything else is read one Latin-1 character per byte, so Latin-1 and plain
// ASCII read exactly as they always did.
namespace TextDecoding {

enum Encoding { Latin1, Utf8 };

Encoding encodingOf(const char *data, qsizetype size);

// The length of the longest start of the bytes that does not end inside a UTF-8
// sequence, for bytes that arrive in parts: what lies beyond it may still be
// completed by the next part. Anything that cannot begin a valid sequence counts
// as complete, so Latin-1 text is never held back.
qsizetype completeLength(const char *data, qsizetype size);

// A leading byte order mark of UTF-8 text is dropped.
QString decode(const char *data, qsizetype size);
// The same in an encoding decided before, on the bytes as they were before
// anything was taken out of them: a byte removed between two others must not join
// them into a character.
QString decode(const char *data, qsizetype size, Encoding encoding);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

// As decode(), up to the first zero byte.
QString decodeToZero(const QByteArray &bytes);

} // namespace TextDecoding

#endif
