// Command lines entered in a process of their own, whose application directory the
// test chooses: a command file that cannot be written, a directory with a space in
// its name, and the built-in exit that ends the event loop.
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>

class tst_VNTerminalProcess : public QObject
{
    Q_OBJECT

private slots:
    void unwritableCommandFile();
    void spaceInApplicationDirectory();
    void exitCommand_data();
    void exitCommand();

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

// Root can write anywhere, so the command file is a link into a path that cannot
// exist: below a regular file.
void tst_VNTerminalProcess::unwritableCommandFile()
{
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString appDir = temporary.path() + "/app";
    const QString probe = placeProbe(appDir);
    QVERIFY(!probe.isEmpty());
    QFile regular(temporary.path() + "/regular");
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    const QString commandFile = appDir + "/temp.sh";
    QVERIFY(QFile::link(regular.fileName() + "/temp.sh", commandFile));

    // What the shell itself says about that file.
    QProcess shell;
    shell.start("sh", { commandFile });
    QVERIFY(shell.waitForFinished(10000));
    const QByteArray complaint = shell.readAllStandardError();
    QVERIFY(complaint.contains("temp.sh"));
    QVERIFY(complaint.endsWith('\n'));

    ProgramRun run(probe, { "-mode", "echo never" });
    QVERIFY(run.run());
    QCOMPARE(run.exitCode(), 3);
    QCOMPARE(run.standardOutput(),
             "view:\n[]\n[stderr:]\n[" + complaint.chopped(1) + "]\n[]\n[finished]\n"
             "history:\n[echo never]\n");
    QVERIFY(!QFileInfo::exists(commandFile));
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

QTEST_GUILESS_MAIN(tst_VNTerminalProcess)
#include "tst_vnterminal_process.moc"
