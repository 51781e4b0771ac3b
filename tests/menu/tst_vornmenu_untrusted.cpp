// The chooser given what a careless or hostile script may give it: markup that
// names a FIFO or a device as its image, tables nested thousands deep, a word of
// 120,000 letters, standard descriptors closed. The record comes at once, the
// status is 0 and the memory stays small, in a real window on an X screen (where a
// closed descriptor could be taken by the connection).
#include "markupfixtures.h"
#include "processtable.h"
#include "programrun.h"
#include "sanitizer.h"
#include "xscreen.h"

#include <QtTest>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

class tst_VornMenuUntrusted : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMenuUntrusted(XScreen *screen) : screen(screen) {}

private slots:
    void answersAtOnce_data();
    void answersAtOnce();
    void markupWithinBounds_data();
    void markupWithinBounds();

private:
    XScreen *screen;
};

void tst_VornMenuUntrusted::answersAtOnce_data()
{
    QTest::addColumn<QString>("infotext");
    QTest::addColumn<QString>("closed");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("a FIFO as image") << "<img src=\"FIFO\">" << "" << QByteArray("done");
    QTest::newRow("/dev/zero as image") << "<img src=\"/dev/zero\">" << "" << QByteArray("done");
    QTest::newRow("8000 nested tables") << QString("<table><tr><td>").repeated(8000) << ""
                                        << QByteArray("done");
    QTest::newRow("25 nested tables") << QString("<table><tr><td>").repeated(25) + "x" << ""
                                      << QByteArray("done");
    QTest::newRow("a word of 120,000 letters") << QString(120000, 'x') << "" << QByteArray("done");
    QTest::newRow("standard output closed") << "Choose" << "1" << QByteArray();
    QTest::newRow("standard error closed") << "Choose" << "2" << QByteArray("done");
    QTest::newRow("both closed") << "Choose" << "12" << QByteArray();
}

void tst_VornMenuUntrusted::answersAtOnce()
{
    QFETCH(QString, infotext);
    QFETCH(QString, closed);
    QFETCH(QByteArray, record);

    // Neither "_" (a space to the chooser) nor "-" (the end of the viewer's words)
    // in the path.
    QTemporaryDir dir(QDir::tempPath() + "/vornXXXXXX");
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("fifo");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    infotext.replace("FIFO", fifo);

    const QStringList command = ProgramRun::withClosed(closed, {VORNMENU_PATH, "A", "B",
            "-infotext=" + infotext, "-autoselectafter=0", "-autoselectoption=done"});
    ProgramRun menu(command.first(), command.mid(1), screen->environment());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(menu.run(5000));
    qInfo("answered in %lld ms", clock.elapsed());
    QVERIFY(menu.exitedNormally());
    QCOMPARE(menu.exitCode(), 0);
    QCOMPARE(menu.standardOutput(), record);
    const qint64 peak = ProcessTable::largestEndedChild();
    QVERIFY2(peak < Sanitizer::memoryFactor * (qint64(100) << 20), qPrintable(QString::number(peak >> 20)));
}

// Markup that got past a parser of the guard's own, or costs the toolkit minutes or
// gigabytes, each as large as one argument may be: DIR is the directory of the
// MarkupFixtures.
void tst_VornMenuUntrusted::markupWithinBounds_data()
{
    QTest::addColumn<QString>("infotext");

    for (const auto &text : MarkupFixtures::hostileTexts(3000, QString()))
        QTest::newRow(qPrintable(text.first)) << text.second;
    const QString bold = "<b>x</b>";
    QTest::newRow("2,500 tables nested, values with \"/\"")
            << bold + QString("<table x=a/b border=1><tr x=a/b><td x=a/b>").repeated(2500) + "x";
    QTest::newRow("11,000 images") << bold + QString("<img src=n>").repeated(11000);
    QString rules = "<style>";
    QString elements;
    for (int i = 0; i < 2500; ++i) {
        rules += QString(".c%1{color:red}").arg(i);
        elements += QString("<span class=c%1>x</span>").arg(i);
    }
    QTest::newRow("2,500 style rules over 2,500 elements") << rules + "</style>" + elements;
    QTest::newRow("108,000 letters glued by no-break spaces")
            << QString("abcdefghijk" + QString(QChar(0x00a0))).repeated(9000);
}

// The record within a second of processor time from the start, in less than 100 MB.
void tst_VornMenuUntrusted::markupWithinBounds()
{
    QFETCH(QString, infotext);

    QTemporaryDir dir(QDir::tempPath() + "/vornXXXXXX");
    QVERIFY(dir.isValid());
    QVERIFY(MarkupFixtures::write(dir.path()));
    infotext.replace("DIR", dir.path());

    ProgramRun menu(VORNMENU_PATH, {"A", "B", "-infotext=" + infotext, "-autoselectafter=0",
                                    "-autoselectoption=done"}, screen->environment());
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = ProcessTable::endedChildrenCpuMilliseconds();
    QVERIFY(menu.run(5000));
    const qint64 answered = ProcessTable::endedChildrenCpuMilliseconds() - cpuBefore;
    qInfo("answered in %lld ms, %lld ms of processor time", clock.elapsed(), answered);
    QVERIFY(menu.exitedNormally());
    QCOMPARE(menu.exitCode(), 0);
    QCOMPARE(menu.standardOutput(), QByteArray("done"));
    QVERIFY2(answered < 1000 * ProgramRun::timeoutScale() * Sanitizer::timeFactor, qPrintable(QString::number(answered)));
    const qint64 peak = ProcessTable::largestEndedChild();
    QVERIFY2(peak < Sanitizer::memoryFactor * (qint64(100) << 20), qPrintable(QString::number(peak >> 20)));
}

XSCREEN_TEST_MAIN(tst_VornMenuUntrusted)
#include "tst_vornmenu_untrusted.moc"
