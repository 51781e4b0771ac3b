// What the output page shows of a channel's bytes as a command writes them: the
// text they hold, as a terminal would leave it on its screen.
#include "cappedchannel.h"
#include "terminaltext.h"

#include <QtTest>

class tst_TerminalText : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
};

// Each element of "reads" is handed over as one read, so a row with several elements tests what is
// carried from one read to the next.
void tst_TerminalText::shown_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QString>("text");

    const QString cafe = QString::fromUtf8("caf\xc3\xa9");
    QTest::newRow("UTF-8") << QByteArrayList{ "caf\xc3\xa9\n" } << cafe + "\n";
    // The literal is split because a hex escape takes all the hex digits that follow: "\x80b"
    // would be read as one number.
    QTest::newRow("UTF-8 beyond 16 bits") << QByteArrayList{ "a\xf0\x9f\x98\x80" "b" }
                                          << QString::fromUtf8("a\xf0\x9f\x98\x80" "b");
    QTest::newRow("Latin-1 in colour") << QByteArrayList{ "\x1b[1mgr\xfc\xdf\x1b[0m" }
                                       << QString::fromLatin1("gr\xfc\xdf");
    // The first two bytes are valid UTF-8, but the last is not, and the encoding is chosen for the
    // channel as a whole: all three bytes become Latin-1 characters.
    QTest::newRow("UTF-8 and Latin-1 mixed is Latin-1") << QByteArrayList{ "\xc3\xa9\x1b[0m\xe9" }
                                                        << QString::fromLatin1("\xc3\xa9\xe9");
    QTest::newRow("invalid UTF-8 is Latin-1") << QByteArrayList{ "\xc0\xaf\x1b[K" }
                                              << QString::fromLatin1("\xc0\xaf");
    QTest::newRow("a character split across two reads") << QByteArrayList{ "caf\xc3", "\xa9" } << cafe;
    QTest::newRow("four bytes over three reads") << QByteArrayList{ "\xf0\x9f", "\x98", "\x80" }
                                                 << QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("a sequence split across two reads") << QByteArrayList{ "\x1b[3", "1mred" } << "red";
    QTest::newRow("byte order mark") << QByteArrayList{ "\xef\xbb\xbf" "caf\xc3\xa9" } << cafe;
    QTest::newRow("byte order mark before ASCII") << QByteArrayList{ "\xef\xbb\xbf" "abc" } << "abc";
    QTest::newRow("zero byte still cuts") << QByteArrayList{ QByteArray("\xc3\xa9\0rest", 7) }
                                          << QString::fromUtf8("\xc3\xa9");
    QTest::newRow("CSI colours") << QByteArrayList{ "\x1b[01;34mbin\x1b[0m boot\x1b[m" } << "bin boot";
    QTest::newRow("CSI with private parameters") << QByteArrayList{ "\x1b[?25la\x1b[2J\x1b[1;1H" } << "a";
    QTest::newRow("CSI cut short by a line feed") << QByteArrayList{ "a\x1b[1\nb" } << "a\nb";
    QTest::newRow("OSC ended by BEL and by ST")
            << QByteArrayList{ "\x1b]0;title\x07" "a\x1b]8;;http://x/\x1b\\" "b" } << "ab";
    QTest::newRow("OSC never ended") << QByteArrayList{ "a\x1b]0;title" } << "a";
    QTest::newRow("lone ESC pairs") << QByteArrayList{ "\x1b" "=x\x1b" "7y\x1b" "(Bz" } << "xyz";
    QTest::newRow("ESC at the end") << QByteArrayList{ "abc\x1b" } << "abc";
    QTest::newRow("CR progress") << QByteArrayList{ " 10%\r", " 50%\r", "100%\n" } << "100%\n";
    // The carriage return goes back to the first column without erasing: "XY" replaces "ab", and
    // "cdef" stays.
    QTest::newRow("CR then a shorter line") << QByteArrayList{ "abcdef\rXY" } << "XYcdef";
    QTest::newRow("CR LF is one line end") << QByteArrayList{ "a\r\nb\r", "\nc" } << "a\nb\nc";
    QTest::newRow("CR CR LF") << QByteArrayList{ "a\r\r\n" } << "a\n";
    QTest::newRow("CR at the end") << QByteArrayList{ "done\r" } << "done";
    QTest::newRow("BS removes the character before") << QByteArrayList{ "ab\bc" } << "ac";
    QTest::newRow("BS of an overstrike") << QByteArrayList{ "_\bA" } << "A";
    QTest::newRow("BS at the start of a line") << QByteArrayList{ "x\n\by" } << "x\ny";
    // After the carriage return there is nothing before the cursor to remove, so the backspace
    // does nothing and "c" replaces "a".
    QTest::newRow("BS after CR") << QByteArrayList{ "ab\r\bc" } << "cb";
    QTest::newRow("BS of a character beyond 16 bits") << QByteArrayList{ "a\xf0\x9f\x98\x80\b" "b" } << "ab";
    // The first read is 2 + maxBytes - 3 = maxBytes - 1 bytes long, so one byte of the last
    // character would still fit. That half must go: kept, it would make the channel invalid UTF-8
    // and turn the first character into two Latin-1 ones.
    QTest::newRow("cut at the byte limit inside a character")
            << QByteArrayList{ "\xc3\xa9" + QByteArray(CappedChannel::maxBytes - 3, 'x'), "\xc3\xa9" }
            << QString::fromUtf8("\xc3\xa9") + QString(CappedChannel::maxBytes - 3, 'x') + "\n"
                       + CappedChannel::cutNotice;
}

void tst_TerminalText::shown()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QString, text);

    // The bytes pass through the channel as a command's would, so the byte limit and the joining
    // of reads are tested together with the decoding.
    CappedChannel channel;
    for (const QByteArray &read : reads)
        channel.keep(read);
    const QString shown = TerminalText::shown(channel.shown());
    // The lengths come first, so that a difference in the row as long as the byte limit is
    // reported as two numbers.
    QCOMPARE(shown.size(), text.size());
    QCOMPARE(shown, text);
}

QTEST_MAIN(tst_TerminalText)
#include "tst_terminaltext.moc"
