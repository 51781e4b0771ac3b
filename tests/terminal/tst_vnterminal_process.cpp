// Command lines entered in a process of their own, whose application directory the
// test chooses: what takes the command file's place, a directory with a space in
// its name, and the built-in exit that ends the event loop and what the commands
// left running.
#include "processtable.h"
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class tst_VNTerminalProcess : public QObject
{
    Q_OBJECT

private slots:
    void commandFile_data();
    void commandFile();
    void spaceInApplicationDirectory();
    void exitCommand_data();
    void exitCommand();
    void exitEndsBackgroundJobs();

private:
    // A copy of the probe in `directory`, which becomes its application directory.
    static QString placeProbe(const QString &directory);
};

QString tst_VNTerminalProcess::placeProbe(const QString &directory)
{
    const QString copy = directory + "/vnterminal_probe";
    if (!QDir().mkpath(directory) || !QFile::copy(VNTERMINAL_PROBE_PATH, copy))
        return QString();
    return copy;
}

void tst_VNTerminalProcess::commandFile_data()
{
    QTest::addColumn<QString>("inPlace");
    QTest::addColumn<QByteArray>("view");

    const QByteArray ran = "[new]\n[]\n[stderr:]\n[]\n[finished]\n";
    QTest::newRow("a link to another file") << "link" << ran;
    QTest::newRow("a link into a path that cannot exist") << "dangling link" << ran;
    QTest::newRow("a file nobody may write") << "read-only file" << ran;
    QTest::newRow("a directory") << "directory" << QByteArray("[cannot write %1: Is a directory]\n");
    QTest::newRow("a directory that only root may write in")
            << "run as nobody" << QByteArray("[cannot write %1: Permission denied]\n");
}

// The line goes into a new file that takes the command file's place only once it is
// written: a link there is replaced, not followed, the file is its owner's alone,
// and a file that cannot be written runs nothing, neither the line nor the old file.
void tst_VNTerminalProcess::commandFile()
{
    QFETCH(QString, inPlace);
    QFETCH(QByteArray, view);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString appDir = temporary.path() + "/app";
    const QString probe = placeProbe(appDir);
    QVERIFY(!probe.isEmpty());
    const QString commandFile = appDir + "/temp.sh";
    const QString other = temporary.path() + "/other";
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("echo old\n");
    otherFile.close();

    QStringList command{ probe, "-mode", "echo new" };
    if (inPlace == "link") {
        QVERIFY(QFile::link(other, commandFile));
    } else if (inPlace == "dangling link") {
        QVERIFY(QFile::link(other + "/temp.sh", commandFile));
    } else if (inPlace == "read-only file") {
        QVERIFY(QFile::copy(other, commandFile));
        QVERIFY(QFile::setPermissions(commandFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (inPlace == "directory") {
        QVERIFY(QDir().mkpath(commandFile + "/inside"));
    } else if (inPlace == "run as nobody") {
        // Only root can become another user; the old file stays readable to all.
        if (geteuid() != 0)
            QSKIP("needs root");
        QVERIFY(QFile::copy(other, commandFile));
        const QFile::Permissions everyoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        for (const QString &path : { temporary.path(), appDir, probe })
            QVERIFY(QFile::setPermissions(path, everyoneReads));
        command = QStringList{ "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups" } + command;
    }

    ProgramRun run(command.takeFirst(), command);
    QVERIFY(run.run());
    QCOMPARE(run.exitCode(), 3);
    QCOMPARE(run.standardOutput(), "view:\n" + view.replace("%1", commandFile.toUtf8()) + "history:\n[echo new]\n");

    QVERIFY(otherFile.open(QIODevice::ReadOnly));
    QCOMPARE(otherFile.readAll(), QByteArray("echo old\n"));
    const QFileInfo written(commandFile);
    if (view.startsWith("[new]")) {
        QVERIFY(!written.isSymLink());
        struct stat status;
        QCOMPARE(stat(QFile::encodeName(commandFile).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QFile file(commandFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("echo new"));
    }
    // No half-made file is left beside it.
    QCOMPARE(QDir(appDir).entryList({ "temp.sh*" }, QDir::AllEntries | QDir::System),
             QStringList{ "temp.sh" });
}

void tst_VNTerminalProcess::spaceInApplicationDirectory()
{
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString appDir = temporary.path() + "/app dir";
    const QString probe = placeProbe(appDir);
    QVERIFY(!probe.isEmpty());

    const QString line = "printf '%s|' \"$0\" a\\ b";
    ProgramRun run(probe, { "-mode", line });
    QVERIFY(run.run());
    QCOMPARE(run.standardOutput(),
             "view:\n[" + appDir.toUtf8() + "/temp.sh|a b|]\n[stderr:]\n[]\n[finished]\n"
             "history:\n[" + line.toUtf8() + "]\n");
    QFile commandFile(appDir + "/temp.sh");
    QVERIFY(commandFile.open(QIODevice::ReadOnly));
    QCOMPARE(commandFile.readAll(), line.toUtf8());
}

void tst_VNTerminalProcess::exitCommand_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("history");

    QTest::newRow("exit") << QStringList{ "vnt:exit" } << 0 << QByteArray("[vnt:exit]\n");
    QTest::newRow("exit after a command") << QStringList{ "true", "vnt:exit" } << 0
                                          << QByteArray("[true]\n[vnt:exit]\n");
    QTest::newRow("in file mode too") << QStringList{ "-mode", "vnt:exit" } << 0 << QByteArray("[vnt:exit]\n");
    QTest::newRow("a trailing space is a command") << QStringList{ "vnt:exit " } << 3 << QByteArray("[vnt:exit ]\n");
    QTest::newRow("capitals are a command") << QStringList{ "VNT:EXIT" } << 3 << QByteArray("[VNT:EXIT]\n");
}

// "vnt:exit" ends the event loop with status 0 once the handler has returned.
void tst_VNTerminalProcess::exitCommand()
{
    QFETCH(QStringList, lines);
    QFETCH(int, status);
    QFETCH(QByteArray, history);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString probe = placeProbe(temporary.path());
    QVERIFY(!probe.isEmpty());
    ProgramRun run(probe, lines);
    QVERIFY(run.run());
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), status);
    QVERIFY(run.standardOutput().endsWith("history:\n" + history));
}

// What a command left running in the background ends with the terminal. The test
// runs isolated, so every sleep it can see is its own.
void tst_VNTerminalProcess::exitEndsBackgroundJobs()
{
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString probe = placeProbe(temporary.path());
    QVERIFY(!probe.isEmpty());
    const QByteArrayList sleep = { "sleep", "1000.51" };
    ProgramRun run(probe, { "-mode", "sleep 1000.51 > /dev/null 2>&1 & sleep 1000.52 &", "true", "vnt:exit" });
    QVERIFY(run.run());
    QCOMPARE(run.exitCode(), 0);
    QTRY_COMPARE(ProcessTable::withCommandLine(sleep), QList<qint64>());
    QTRY_COMPARE(ProcessTable::withCommandLine({ "sleep", "1000.52" }), QList<qint64>());
}

QTEST_GUILESS_MAIN(tst_VNTerminalProcess)
#include "tst_vnterminal_process.moc"
