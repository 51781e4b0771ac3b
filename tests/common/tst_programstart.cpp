// What every program of the suite does to its process before it starts, seen from
// the process itself and from the programs it starts.
#include "programstart.h"

#include <QtTest>
#include <QProcess>

#include <cerrno>
#include <unistd.h>

class tst_ProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writeWithoutReader();
    void pipeSignalNotPassedOn();
};

void tst_ProgramStart::initTestCase()
{
    char program[] = "tst_programstart";
    char *argv[] = {program, nullptr};
    QCOMPARE(ProgramStart::prepare(1, argv, "tst_programstart", ""), ProgramStart::Run);
}

// Without the preparation this test process would end right here, killed by SIGPIPE.
void tst_ProgramStart::writeWithoutReader()
{
    int ends[2];
    QCOMPARE(pipe(ends), 0);
    close(ends[0]);
    errno = 0;
    const ssize_t written = write(ends[1], "record", 6);
    const int error = errno;
    close(ends[1]);
    QCOMPARE(written, ssize_t(-1));
    QCOMPARE(error, EPIPE);
}

// A pipeline that a command runs still ends its writer quietly when the reader has
// had enough: the signal is at its default in every program started from here.
void tst_ProgramStart::pipeSignalNotPassedOn()
{
    QProcess shell;
    shell.start("sh", {"-c", "yes | head -n 1"});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("y\n"));
    QCOMPARE(shell.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
