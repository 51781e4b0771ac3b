// Which bytes read as UTF-8 and which as Latin-1, and where bytes that arrive in
// parts may be cut without splitting a character.
#include "textdecoding.h"

#include <QtTest>

// Table-driven checks of three functions that take raw bytes. Qt Test runs decode() and
// completeLength() once for each row of the _data slot of the same name, while decodeToZero()
// holds its cases itself. The rows of the two tables belong together: decode() reads a sequence
// cut at the end as Latin-1, and completeLength() tells how many bytes to decode now so that this
// does not happen.
class tst_TextDecoding : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void completeLength_data();
    void completeLength();
    void decodeToZero();
};

void tst_TextDecoding::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("plain text\n") << QString("plain text\n");
    QTest::newRow("utf-8 two bytes") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9");
    QTest::newRow("utf-8 three bytes") << QByteArray("\xe2\x82\xac 5") << QString(QChar(0x20AC)) + " 5";
    QTest::newRow("utf-8 four bytes") << QByteArray("a\xf0\x9f\x98\x80") << QString::fromUtf8("a\xf0\x9f\x98\x80");
    QTest::newRow("latin-1") << QByteArray("Gr\xfc\xdf") << QString::fromLatin1("Gr\xfc\xdf");
    QTest::newRow("latin-1 that looks like a lead") << QByteArray("\xc3 x") << QString::fromLatin1("\xc3 x");
    // One invalid byte decides for the whole input: the valid pair C3 A9 before it then reads as
    // two Latin-1 characters, not as one é.
    QTest::newRow("mixed: one latin-1 byte among utf-8")
        << QByteArray("\xc3\xa9 and \xe9") << QString::fromLatin1("\xc3\xa9 and \xe9");
    QTest::newRow("cut sequence at the end") << QByteArray("ab\xe2\x82") << QString::fromLatin1("ab\xe2\x82");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QString::fromLatin1("\xc0\xaf");
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << QString::fromLatin1("\xe0\x80\xaf");
    // ED A0 80 would give U+D800, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QString::fromLatin1("\xed\xa0\x80");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QString::fromLatin1("\xf4\x90\x80\x80");
    QTest::newRow("byte order mark dropped") << QByteArray("\xef\xbb\xbfx") << QString("x");
    QTest::newRow("byte order mark of utf-8 text") << QByteArray("\xef\xbb\xbf\xc3\xa9") << QString(QChar(0xE9));
    // The mark is dropped only from valid UTF-8; here E9 lacks its continuation bytes, so the mark
    // stays as three characters.
    QTest::newRow("byte order mark bytes in latin-1") << QByteArray("\xef\xbb\xbf\xe9") << QString::fromLatin1("\xef\xbb\xbf\xe9");
}

void tst_TextDecoding::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextDecoding::decode(bytes), text);
}

void tst_TextDecoding::completeLength_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");

    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("ascii") << QByteArray("abc") << 3;
    QTest::newRow("whole two bytes") << QByteArray("a\xc3\xa9") << 3;
    QTest::newRow("lead of two") << QByteArray("a\xc3") << 1;
    QTest::newRow("one of three") << QByteArray("a\xe2") << 1;
    // E2 announces three bytes and two are there, so only the "a" counts and the two wait for the
    // rest.
    QTest::newRow("two of three") << QByteArray("a\xe2\x82") << 1;
    QTest::newRow("three of four") << QByteArray("a\xf0\x9f\x98") << 1;
    QTest::newRow("whole four") << QByteArray("a\xf0\x9f\x98\x80") << 5;
    // FC can't begin a UTF-8 sequence, so there is nothing to wait for.
    QTest::newRow("latin-1 at the end") << QByteArray("Gr\xfc") << 3;
    // After E0 the second byte must be A0 to BF; with 80 no further byte could complete it, so all
    // three count.
    QTest::newRow("lead with a wrong second byte") << QByteArray("a\xe0\x80") << 3;
    QTest::newRow("stray continuation bytes") << QByteArray("a\x80\x80\x80") << 4;
}

void tst_TextDecoding::completeLength()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QCOMPARE(int(TextDecoding::completeLength(bytes.constData(), bytes.size())), length);
}

void tst_TextDecoding::decodeToZero()
{
    // The explicit size, 7, keeps the zero and what follows in the array. The FF after the zero
    // must not turn the text before it into Latin-1.
    QCOMPARE(TextDecoding::decodeToZero(QByteArray("caf\xc3\xa9\0\xff", 7)), QString::fromUtf8("caf\xc3\xa9"));
    QCOMPARE(TextDecoding::decodeToZero(QByteArray("\xe9\0\xc3\xa9", 4)), QString::fromLatin1("\xe9"));
}

QTEST_APPLESS_MAIN(tst_TextDecoding)
#include "tst_textdecoding.moc"
