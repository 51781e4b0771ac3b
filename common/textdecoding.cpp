#include "textdecoding.h"

#include <cstring>

namespace {

// The length of the UTF-8 sequence that the lead byte begins, 0 if it begins none
// (a continuation byte, or a byte that never occurs in UTF-8).
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the second byte may follow the lead byte: this rules out overlong forms,
// surrogates and code points above U+10FFFF, which Qt would read as replacement
// characters.
bool secondByteFits(unsigned char lead, unsigned char second)
{
    if ((second & 0xC0) != 0x80)
        return false;
    switch (lead) {
    case 0xE0: return second >= 0xA0;
    case 0xED: return second < 0xA0;
    case 0xF0: return second >= 0x90;
    case 0xF4: return second < 0x90;
    default: return true;
    }
}

// How many of the available bytes from `at` form a valid start of a sequence: the
// whole sequence's length if it is complete and valid, -1 if it is invalid, or, as
// a negative count below -1, -(2 + bytes) for a valid but unfinished one.
int checkSequence(const unsigned char *bytes, qsizetype at, qsizetype size)
{
    const int length = sequenceLength(bytes[at]);
    if (length == 0)
        return -1;
    for (int i = 1; i < length; ++i) {
        if (at + i >= size)
            return -(2 + i);
        const unsigned char next = bytes[at + i];
        if (i == 1 ? !secondByteFits(bytes[at], next) : (next & 0xC0) != 0x80)
            return -1;
    }
    return length;
}

} // namespace

namespace TextDecoding {

Encoding encodingOf(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    bool multiByte = false;
    qsizetype at = 0;
    while (at < size) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const int length = checkSequence(bytes, at, size);
        if (length < 0)
            return Latin1;
        multiByte = true;
        at += length;
    }
    return multiByte ? Utf8 : Latin1;
}

qsizetype completeLength(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    // A sequence is at most four bytes: only its lead among the last three can be
    // waiting for more.
    for (qsizetype at = size - 1; at >= 0 && at >= size - 3; --at) {
        if ((bytes[at] & 0xC0) == 0x80)
            continue;
        return checkSequence(bytes, at, size) < -1 ? at : size;
    }
    return size;
}

QString decode(const char *data, qsizetype size)
{
    return decode(data, size, encodingOf(data, size));
}

QString decode(const char *data, qsizetype size, Encoding encoding)
{
    if (encoding == Utf8) {
        // A byte order mark says only that the text is UTF-8; Qt 5 drops it by
        // itself, and both versions should read alike.
        if (size >= 3 && std::memcmp(data, "\xef\xbb\xbf", 3) == 0) {
            data += 3;
            size -= 3;
        }
        return QString::fromUtf8(data, int(size));
    }
    return QString::fromLatin1(data, int(size));
}

QString decodeToZero(const QByteArray &bytes)
{
    return decode(bytes.constData(), qsizetype(std::strlen(bytes.constData())));
}

} // namespace TextDecoding
