// The terminal given what a careless or hostile command or script may give it:
// output that is markup naming a FIFO or a device as its image, tables nested
// thousands deep, a word of 120,000 letters, standard descriptors closed. Exit
// answers at once, the status is 0 and the memory stays small.
#include "cappedchannel.h"
#include "processtable.h"
#include "programrun.h"
#include "sanitizer.h"
#include "vnterminal.h"
#include "xscreen.h"

#include <QtTest>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

class tst_VNTerminalUntrusted : public QObject
{
    Q_OBJECT

public:
    explicit tst_VNTerminalUntrusted(XScreen *screen) : screen(screen) {}

private slots:
    void commandOutput_data();
    void commandOutput();
    void noBreakSpaces_data();
    void noBreakSpaces();
    void terminalText_data();
    void terminalText();
    void closedDescriptors_data();
    void closedDescriptors();

private:
    static qint64 probeStart();

    XScreen *screen;
};

void tst_VNTerminalUntrusted::commandOutput_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("a FIFO as image") << "echo '<p><img src=\"FIFO\"></p>'";
    QTest::newRow("/dev/zero as image") << "echo '<img src=\"/dev/zero\">'";
    QTest::newRow("8000 nested tables") << "for i in $(seq 8000); do printf '<table><tr><td>'; done";
    QTest::newRow("a word of 120,000 letters") << "head -c 120000 /dev/zero | tr '\\0' x";
}

// In file mode, through the window's Enter handler (the probe), then vnt:exit.
void tst_VNTerminalUntrusted::commandOutput()
{
    QFETCH(QString, line);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("fifo");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    line.replace("FIFO", fifo);
    const QString probe = dir.filePath("vnterminal_probe");
    QVERIFY(QFile::copy(VNTERMINAL_PROBE_PATH, probe));

    ProgramRun run(probe, {"-mode", line, "vnt:exit"});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.run(5000));
    qInfo("ended %lld ms after the start", clock.elapsed());
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(run.standardOutput().contains("[finished]"), run.standardOutput().right(200).constData());
    const qint64 peak = ProcessTable::largestEndedChild();
    QVERIFY2(peak < Sanitizer::memoryFactor * (qint64(100) << 20), qPrintable(QString::number(peak >> 20)));
}

void tst_VNTerminalUntrusted::noBreakSpaces_data()
{
    QTest::addColumn<QString>("line");

    // Words of eleven letters glued by no-break spaces, which the line breaker does
    // not break at: in UTF-8, and in Latin-1 (a byte 0xA0 every twelve bytes).
    QTest::newRow("180 KB in UTF-8") << "perl -e 'print \"abcdefghijk\\xc2\\xa0\" x 15000'";
    QTest::newRow("300 KB in Latin-1") << "perl -e 'print \"abcdefghijk\\xa0\" x 25000'";
}

// Shown and ended within a second of processor time, in less than 100 MB: the
// program's own time, which on a busy machine is a fraction of the clock's.
void tst_VNTerminalUntrusted::noBreakSpaces()
{
    QFETCH(QString, line);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString probe = dir.filePath("vnterminal_probe");
    QVERIFY(QFile::copy(VNTERMINAL_PROBE_PATH, probe));

    ProgramRun run(probe, {"-mode", line, "vnt:exit"});
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = ProcessTable::endedChildrenCpuMilliseconds();
    QVERIFY(run.run(5000));
    const qint64 ended = ProcessTable::endedChildrenCpuMilliseconds() - cpuBefore;
    qInfo("ended %lld ms after the start, in %lld ms of processor time", clock.elapsed(), ended);
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(run.standardOutput().contains("abcdefghijk"), run.standardOutput().left(200).constData());
    QVERIFY2(ended < 1000 * ProgramRun::timeoutScale() * Sanitizer::timeFactor, qPrintable(QString::number(ended)));
    const qint64 peak = ProcessTable::largestEndedChild();
    QVERIFY2(peak < Sanitizer::memoryFactor * (qint64(100) << 20), qPrintable(QString::number(peak >> 20)));
}

// The processor time the probe takes to start, enter nothing and end: the part of
// a run that is not the command's.
qint64 tst_VNTerminalUntrusted::probeStart()
{
    static qint64 shortest = -1;
    if (shortest < 0) {
        for (int i = 0; i < 2; ++i) {
            ProgramRun run(VNTERMINAL_PROBE_PATH, {"vnt:exit"});
            const qint64 before = ProcessTable::endedChildrenCpuMilliseconds();
            if (!run.run(10000))
                return -1;
            const qint64 used = ProcessTable::endedChildrenCpuMilliseconds() - before;
            shortest = shortest < 0 ? used : qMin(shortest, used);
        }
    }
    return shortest;
}

// What a terminal makes of the bytes: backspaces and carriage returns by the
// million, a control string that never ends, a character split by a carriage
// return. The page shows within a second of processor time more than an empty
// run, the memory stays small, and the last line says what was cut.
void tst_VNTerminalUntrusted::terminalText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("backspaces through a long line")
            << "perl -e 'print \"a\" x 1000000, \"\\r\", \"x\\b\" x 500000'"
            << "view:\n[" + QByteArray(500000, 'a') + "]\n[stderr:]\n[]\n[finished]\n";
    QTest::newRow("a control string that never ends")
            << "perl -e 'print \"\\e]0;\", \"t\" x 3000000'"
            << "view:\n[]\n[" + QByteArray(CappedChannel::cutNotice) + "]\n[stderr:]\n[]\n[finished]\n";
    QTest::newRow("a character split by a carriage return")
            << "printf 'caf\\303\\r\\251\\n'"
            << "view:\n[" + QString::fromLatin1("\xa9" "af\xc3").toUtf8() + "]\n[]\n[stderr:]\n[]\n[finished]\n";
}

void tst_VNTerminalUntrusted::terminalText()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, shown);

    const qint64 start = probeStart();
    QVERIFY(start >= 0);
    ProgramRun run(VNTERMINAL_PROBE_PATH, {"-mode", line, "vnt:exit"});
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = ProcessTable::endedChildrenCpuMilliseconds();
    QVERIFY(run.run(10000 * ProgramRun::timeoutScale()));
    const qint64 elapsed = ProcessTable::endedChildrenCpuMilliseconds() - cpuBefore;
    qInfo("ended %lld ms after the start, %lld ms of processor time more than an empty run",
          clock.elapsed(), elapsed - start);
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
    const QByteArray view = run.standardOutput().left(run.standardOutput().indexOf("history:\n"));
    QCOMPARE(view.size(), shown.size());
    QCOMPARE(view, shown);
    QVERIFY2(elapsed - start < 1000 * ProgramRun::timeoutScale() * Sanitizer::timeFactor, qPrintable(QString::number(elapsed - start)));
    const qint64 peak = ProcessTable::largestEndedChild();
    QVERIFY2(peak < Sanitizer::memoryFactor * (qint64(100) << 20), qPrintable(QString::number(peak >> 20)));
}

void tst_VNTerminalUntrusted::closedDescriptors_data()
{
    QTest::addColumn<QString>("closed");
    QTest::newRow("standard output closed") << "1";
    QTest::newRow("standard error closed") << "2";
    QTest::newRow("both closed") << "12";
}

// The real program in a real window, where the X connection could take a closed
// descriptor's number.
void tst_VNTerminalUntrusted::closedDescriptors()
{
    QFETCH(QString, closed);

    VNTerminal model;
    model.setAttribute(Qt::WA_DontShowOnScreen);
    model.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    model.setGeometry(QGuiApplication::primaryScreen()->geometry());
    model.show();
    model.adjustkeysize();
    QToolButton *exitKey = nullptr;
    for (QToolButton *key : model.findChildren<QToolButton *>()) {
        if (key->text() == "Exit")
            exitKey = key;
    }
    QVERIFY(exitKey);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath("vnterminal");
    QVERIFY(QFile::copy(VNTERMINAL_PATH, program));
    const QStringList command = ProgramRun::withClosed(closed, {program});
    ProgramRun run(command.first(), command.mid(1), screen->environment());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid(), 5000));
    QVERIFY(screen->tap(exitKey->mapTo(&model, exitKey->rect().center())));
    QVERIFY(run.finish(qMax(qint64(1), 5000 - clock.elapsed())));
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
}

XSCREEN_TEST_MAIN(tst_VNTerminalUntrusted)
#include "tst_vnterminal_untrusted.moc"
