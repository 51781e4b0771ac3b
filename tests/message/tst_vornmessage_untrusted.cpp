// The viewer given what a careless or hostile script may give it, as its words or
// in a file: markup that names a FIFO or a device as its image, tables nested
// thousands deep, a word of 120,000 letters, standard descriptors closed. "close"
// answers at once, the status is 0 and the memory stays small, in a real window on
// an X screen (where a closed descriptor could be taken by the connection).
#include "markupfixtures.h"
#include "processtable.h"
#include "programrun.h"
#include "sanitizer.h"
#include "screenimage.h"
#include "viewerbar.h"
#include "xscreen.h"

#include <QtTest>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

class tst_VornMessageUntrusted : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMessageUntrusted(XScreen *screen) : screen(screen) {}

private slots:
    void initTestCase();
    void closeAnswers_data();
    void closeAnswers();
    void markupWithinBounds_data();
    void markupWithinBounds();
    void fileBytes_data();
    void fileBytes();

private:
    void showAndClose(const QStringList &arguments, const QString &closed, int closeWithinMs);

    XScreen *screen;
    ViewerBar buttonBar;
};

void tst_VornMessageUntrusted::initTestCase()
{
    QVERIFY(buttonBar.measure());
}

void tst_VornMessageUntrusted::closeAnswers_data()
{
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("closed");

    const QString fifo = "<p><img src=\"FIFO\"></p>";
    const QString zero = "<p><img src=\"/dev/zero\"></p>";
    const QString tables = QString("<table><tr><td>").repeated(8000);
    const QString someTables = QString("<table><tr><td>").repeated(25) + "x";
    const QString word(120000, 'x');
    for (const bool inFile : {false, true}) {
        const char *where = inFile ? "file: " : "words: ";
        QTest::addRow("%sa FIFO as image", where) << inFile << fifo << "";
        QTest::addRow("%s/dev/zero as image", where) << inFile << zero << "";
        QTest::addRow("%s8000 nested tables", where) << inFile << tables << "";
        QTest::addRow("%s25 nested tables", where) << inFile << someTables << "";
        QTest::addRow("%sa word of 120,000 letters", where) << inFile << word << "";
    }
    QTest::newRow("standard output closed") << true << "<b>Saved</b>" << "1";
    QTest::newRow("standard error closed") << true << "<b>Saved</b>" << "2";
    QTest::newRow("both closed") << true << "<b>Saved</b>" << "12";
}

void tst_VornMessageUntrusted::closeAnswers()
{
    QFETCH(bool, inFile);
    QFETCH(QString, text);
    QFETCH(QString, closed);

    // Neither "_" (a space to the chooser) nor "-" (the end of the viewer's words)
    // in the path.
    QTemporaryDir dir(QDir::tempPath() + "/vornXXXXXX");
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("fifo");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    text.replace("FIFO", fifo);
    QStringList arguments{VORNMESSAGE_PATH, text};
    if (inFile) {
        QFile file(dir.filePath("text.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text.toUtf8()) > 0);
        file.close();
        arguments = QStringList{VORNMESSAGE_PATH, "-f", file.fileName()};
    }

    showAndClose(arguments, closed, 5000);
}

// Bytes that a terminal would act on: backspaces and carriage returns by the
// million, a control string that never ends, a character split by a carriage
// return. The viewer shows them as text; "close" ends it within a second.
void tst_VornMessageUntrusted::fileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("backspaces through a long line")
            << QByteArray(1000000, 'a') + "\r" + QByteArray("x\b").repeated(500000);
    QTest::newRow("a control string that never ends") << "\x1b]0;" + QByteArray(3000000, 't');
    QTest::newRow("a character split by a carriage return") << QByteArray("caf\xc3\r\xa9\n");
}

void tst_VornMessageUntrusted::fileBytes()
{
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("text"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();
    showAndClose({VORNMESSAGE_PATH, "-f", file.fileName()}, "", 1000);
}

// Shows the bar with a tap on the middle, then taps "close": the program ends
// within five seconds of its start and `closeWithinMs` of processor time after the
// tap (longer under emulation), with status 0, its memory small all the while.
void tst_VornMessageUntrusted::showAndClose(const QStringList &arguments, const QString &closed,
                                            int closeWithinMs)
{
    const QStringList command = ProgramRun::withClosed(closed, arguments);
    ProgramRun run(command.first(), command.mid(1), screen->environment());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid(), 5000));
    QVERIFY(screen->tap(QPoint(screen->size().width() / 2, screen->size().height() / 2)));
    QVERIFY(buttonBar.waitUntilShown(5000));
    const qint64 peak = ProcessTable::peakMemory(run.pid());
    const qint64 cpuShown = ProcessTable::cpuMilliseconds(run.pid());
    const qint64 cpuBefore = ProcessTable::endedChildrenCpuMilliseconds();
    QElapsedTimer closing;
    closing.start();
    QVERIFY(screen->tap(buttonBar.closeButton));
    QVERIFY(run.finish(qMax(qint64(1), 5000 * ProgramRun::timeoutScale() - clock.elapsed())));
    const qint64 cpuClosing = ProcessTable::endedChildrenCpuMilliseconds() - cpuBefore - cpuShown;
    qInfo("closed %lld ms after the start, %lld ms after the tap, in %lld ms of processor time",
          clock.elapsed(), closing.elapsed(), cpuClosing);
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(cpuClosing < closeWithinMs * ProgramRun::timeoutScale() * Sanitizer::timeFactor, qPrintable(QString::number(cpuClosing)));
    QVERIFY2(peak > 0 && peak < Sanitizer::memoryFactor * (qint64(100) << 20),
             qPrintable(QString::number(peak >> 20)));
}

// Markup that got past a parser of the guard's own, or costs the toolkit minutes or
// gigabytes: DIR is the directory of the MarkupFixtures.
void tst_VornMessageUntrusted::markupWithinBounds_data()
{
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<QString>("text");

    const QList<QPair<QString, QString>> texts = MarkupFixtures::hostileTexts(1000, "\n");
    for (const bool inFile : {false, true}) {
        for (const auto &text : texts)
            QTest::addRow("%s%s", inFile ? "file: " : "words: ", qPrintable(text.first)) << inFile << text.second;
    }
    const QString bold = "<b>x</b>";
    QTest::newRow("file: 8000 tables nested, values with \"/\"")
            << true << bold + QString("<table x=a/b border=1><tr x=a/b><td x=a/b>").repeated(8000) + "x";
    QTest::newRow("file: 20,000 images") << true << bold + QString("<img src=n>").repeated(20000);
    QString rules = "<style>";
    QString elements;
    for (int i = 0; i < 20000; ++i) {
        rules += QString(".c%1{color:red}").arg(i);
        elements += QString("<span class=c%1>x</span>").arg(i);
    }
    QTest::newRow("file: 20,000 style rules over 20,000 elements") << true << rules + "</style>" + elements;
    QTest::newRow("file: 180 KB of words glued by no-break spaces")
            << true << QString("abcdefghijk" + QString(QChar(0x00a0))).repeated(15000);
}

// Shown, and the bar answering, within a second of processor time from the start,
// "close" within another, in less than 100 MB. The program's own time is measured:
// on a busy machine the clock mostly counts other programs.
void tst_VornMessageUntrusted::markupWithinBounds()
{
    QFETCH(bool, inFile);
    QFETCH(QString, text);

    QTemporaryDir dir(QDir::tempPath() + "/vornXXXXXX");
    QVERIFY(dir.isValid());
    QVERIFY(MarkupFixtures::write(dir.path()));
    text.replace("DIR", dir.path());
    QStringList arguments{text};
    if (inFile) {
        QFile file(dir.filePath("text.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text.toUtf8()) > 0);
        file.close();
        arguments = QStringList{"-f", file.fileName()};
    }

    const int second = 1000 * ProgramRun::timeoutScale() * Sanitizer::timeFactor;
    ProgramRun run(VORNMESSAGE_PATH, arguments, screen->environment());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid(), 5000));
    QVERIFY(screen->tap(QPoint(screen->size().width() / 2, screen->size().height() / 2)));
    QVERIFY(buttonBar.waitUntilShown(5000));
    const qint64 shownAfter = clock.elapsed();
    const qint64 peak = ProcessTable::peakMemory(run.pid());
    const qint64 shown = ProcessTable::cpuMilliseconds(run.pid());
    const qint64 cpuBefore = ProcessTable::endedChildrenCpuMilliseconds();
    QVERIFY(screen->tap(buttonBar.closeButton));
    clock.restart();
    QVERIFY(run.finish(5000));
    const qint64 closed = ProcessTable::endedChildrenCpuMilliseconds() - cpuBefore - shown;
    qInfo("answered %lld ms after the start, closed %lld ms after the tap; %lld and %lld ms of processor time",
          shownAfter, clock.elapsed(), shown, closed);
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(shown < second, qPrintable(QString::number(shown)));
    QVERIFY2(closed < second, qPrintable(QString::number(closed)));
    QVERIFY2(peak > 0 && peak < Sanitizer::memoryFactor * (qint64(100) << 20),
             qPrintable(QString::number(peak >> 20)));
}

XSCREEN_TEST_MAIN(tst_VornMessageUntrusted)
#include "tst_vornmessage_untrusted.moc"
