// The built chooser run as a device script runs it: the exact bytes on standard
// output, the exit status, and what it does with the application directory.
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

class tst_VornMenuProcess : public QObject
{
    Q_OBJECT

private slots:
    void autoSelection_data();
    void autoSelection();
    void optionWithoutDelayNeverAnswers();
    void heavyInput_data();
    void heavyInput();
    void bytesInvalidInLocale();
    void suspendHookInOddDirectory();
    void readerGone_data();
    void readerGone();

private:
    static QProcessEnvironment environment(const QByteArray &locale = "C.UTF-8");
};

QProcessEnvironment tst_VornMenuProcess::environment(const QByteArray &locale)
{
    QProcessEnvironment env = ProgramRun::offscreenEnvironment();
    env.insert("LC_ALL", QString::fromLatin1(locale));
    env.remove("vornmenuSleepAfter");
    env.remove("vornmenuMode");
    return env;
}

void tst_VornMenuProcess::autoSelection_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("underscores become spaces")
            << QStringList{"Reading:book.png", "-autoselectafter=0", "-autoselectoption=Power_off"}
            << QByteArray("Power off");
    QTest::newRow("no option gives an empty record") << QStringList{"Reading", "-autoselectafter=0"}
                                                     << QByteArray();
    QTest::newRow("not a number means now") << QStringList{"-autoselectafter=abc", "-autoselectoption=x:y"}
                                            << QByteArray("x:y");
    QTest::newRow("no row needed") << QStringList{"-autoselectoption=Nowhere", "-autoselectafter=0"}
                                   << QByteArray("Nowhere");
    QTest::newRow("no arguments at all but the delay") << QStringList{"-autoselectafter="} << QByteArray();
    QTest::newRow("e-acute from UTF-8") << QStringList{"-autoselectafter=0", QString::fromUtf8("-autoselectoption=caf\u00e9")}
                                        << QByteArray("caf\xe9");
    QTest::newRow("outside Latin-1") << QStringList{"-autoselectafter=0", QString::fromUtf8("-autoselectoption=5\u20ac")}
                                     << QByteArray("5?");
    QTest::newRow("outside the Basic Multilingual Plane")
            << QStringList{"-autoselectafter=0", QString::fromUtf8("-autoselectoption=a\U0001F600b")}
            << QByteArray("a?b");
    QTest::newRow("bad options are ignored")
            << QStringList{"-infotext", "-Infotext=x", "--autoselectoption=y", "-infolines=zz",
                           "-autoselectafter=0", "-autoselectoption=ok"}
            << QByteArray("ok");
}

void tst_VornMenuProcess::autoSelection()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, record);

    ProgramRun menu(VORNMENU_PATH, arguments, environment());
    QVERIFY(menu.run());
    QCOMPARE(menu.standardOutput(), record);
    QVERIFY(menu.exitedNormally());
    QCOMPARE(menu.exitCode(), 0);
}

void tst_VornMenuProcess::optionWithoutDelayNeverAnswers()
{
    ProgramRun menu(VORNMENU_PATH, {"Reading", "-autoselectoption=Reading"}, environment());
    QVERIFY(menu.start());
    QVERIFY(!menu.process().waitForFinished(3000));
    QCOMPARE(menu.process().readAllStandardOutput(), QByteArray());
}

void tst_VornMenuProcess::heavyInput_data()
{
    QTest::addColumn<QStringList>("arguments");

    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QString("Item_%1:book.png").arg(i);
    QTest::newRow("10,000 items") << many;
    QTest::newRow("100 kB label") << QStringList{QString(100 * 1024, 'x'), QString(100 * 1024, ':')};
    QTest::newRow("100 kB information text") << QStringList{"-infotext=" + QString(100 * 1024, 'y'),
                                                            "-infolines=99999999999"};
    QTest::newRow("odd icon names") << QStringList{"a:", "b:/etc/passwd", "c:../../x.png", "d::::"};
}

// However much or odd the input, the chooser starts, shows and answers.
void tst_VornMenuProcess::heavyInput()
{
    QFETCH(QStringList, arguments);

    ProgramRun menu(VORNMENU_PATH, arguments + QStringList{"-autoselectafter=0", "-autoselectoption=done"},
                    environment());
    QVERIFY(menu.run(60000));
    QCOMPARE(menu.standardOutput(), QByteArray("done"));
    QCOMPARE(menu.exitCode(), 0);
}

void tst_VornMenuProcess::bytesInvalidInLocale()
{
    // Raw bytes that are no UTF-8 reach the program only through a shell.
    ProgramRun menu("sh", {"-c", "exec \"$0\" \"$(printf 'bad\\377\\376')\" "
                                 "\"-autoselectoption=$(printf 'x\\377')\" -autoselectafter=0",
                           VORNMENU_PATH},
                    environment());
    QVERIFY(menu.run());
    QCOMPARE(menu.exitCode(), 0);
    QCOMPARE(menu.standardOutput(), QByteArray("x?"));
}

// The hook is found below the executable's own directory, whatever characters the
// path holds; what it prints reaches the reader before the record.
void tst_VornMenuProcess::suspendHookInOddDirectory()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString appDir = scratch.filePath("vorn app's $HOME `x`");
    QVERIFY(QDir().mkpath(appDir + "/onstart"));
    QVERIFY(QFile::copy(VORNMENU_PATH, appDir + "/vornmenu"));
    QFile hook(appDir + "/onstart/suspend.sh");
    QVERIFY(hook.open(QIODevice::WriteOnly));
    hook.write("echo slept\necho ran >> \"$(dirname \"$0\")/log\"\n");
    hook.close();

    QProcessEnvironment env = environment();
    env.insert("vornmenuSleepAfter", "0");
    ProgramRun menu(appDir + "/vornmenu", {"Row", "-autoselectafter=13", "-autoselectoption=Done"}, env);
    QVERIFY(menu.run(40000));
    QCOMPARE(menu.standardOutput(), QByteArray("slept\nDone"));
    QCOMPARE(menu.exitCode(), 0);

    QFile log(appDir + "/onstart/log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("ran\n"));
}

void tst_VornMenuProcess::readerGone_data()
{
    QTest::addColumn<bool>("noErrorReader");

    QTest::newRow("standard output") << false;
    // The toolkit's messages on standard error meet a closed pipe as well.
    QTest::newRow("standard output and error") << true;
}

// `vornmenu ... | true`, with the reader gone for certain before the record is
// written: the write fails, and the status is still 0.
void tst_VornMenuProcess::readerGone()
{
    QFETCH(bool, noErrorReader);

    int ends[2];
    QCOMPARE(pipe(ends), 0);
    close(ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (noErrorReader)
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, ends[1]);

    QProcessEnvironment env = environment();
    // Has the toolkit write many lines to standard error while it starts.
    env.insert("QT_DEBUG_PLUGINS", "1");
    QList<QByteArray> strings;
    for (const QString &variable : env.toStringList())
        strings << variable.toLocal8Bit();
    QVector<char *> envp;
    for (QByteArray &string : strings)
        envp << string.data();
    envp << nullptr;
    QByteArray program(VORNMENU_PATH);
    QByteArray arguments[] = {"A", "-autoselectafter=0", "-autoselectoption=A"};
    char *argv[] = {program.data(), arguments[0].data(), arguments[1].data(), arguments[2].data(),
                    nullptr};

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    QCOMPARE(spawned, 0);
    QVERIFY(pid > 1);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY2(!WIFSIGNALED(status), qPrintable(QString("killed by signal %1").arg(WTERMSIG(status))));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(tst_VornMenuProcess)
#include "tst_vornmenu_process.moc"
