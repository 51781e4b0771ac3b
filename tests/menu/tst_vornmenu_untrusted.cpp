// The chooser given what a careless or hostile script may give it: markup that
// names a FIFO or a device as its image, tables nested thousands deep, a word of
// 120,000 letters, standard descriptors closed. The record comes at once, the
// status is 0 and the memory stays small, in a real window on an X screen (where a
// closed descriptor could be taken by the connection).
#include "processtable.h"
#include "programrun.h"
#include "sanitizer.h"
#include "xscreen.h"

#include <QtTest>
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

XSCREEN_TEST_MAIN(tst_VornMenuUntrusted)
#include "tst_vornmenu_untrusted.moc"
