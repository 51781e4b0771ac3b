// The command runner in process: the child's standard input.
#include "commandrun.h"

#include <QtTest>

class tst_CommandRun : public QObject
{
    Q_OBJECT

private slots:
    void standardInputClosed_data();
    void standardInputClosed();
};

void tst_CommandRun::standardInputClosed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("cat") << "cat; echo done" << QByteArray("done\n");
    QTest::newRow("shell read") << "read x; echo \"got:$x.\"" << QByteArray("got:.\n");
}

// A command that reads its input finds its end at once. Were it left waiting, the
// time-out would end it before it printed anything (and keeps a failure from
// hanging the test).
void tst_CommandRun::standardInputClosed()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, expected);

    CommandRun run;
    run.run("sh", { "-c", line }, 20000);
    QCOMPARE(run.standardOutput(), expected);
    QVERIFY(run.standardError().isEmpty());
    QVERIFY(!run.stopped());
}

QTEST_MAIN(tst_CommandRun)
#include "tst_commandrun.moc"
