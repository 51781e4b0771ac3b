// The built chooser run as a device script runs it: the exact bytes on standard
// output, the exit status, and what it does with the application directory.
#include "panelfile.h"
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>
#include <QTemporaryFile>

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
    void fullPipe_data();
    void fullPipe();

private:
    static QProcessEnvironment environment(const QByteArray &locale = "C.UTF-8");
    static pid_t startMenu(const QByteArrayList &arguments, int output, int error,
                           const QProcessEnvironment &env);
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

// Starts the chooser with standard output and error on the descriptors given
// (negative: /dev/null), as a shell would hand them on.
pid_t tst_VornMenuProcess::startMenu(const QByteArrayList &arguments, int output, int error,
                                     const QProcessEnvironment &env)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto &[fd, into] : {std::make_pair(STDOUT_FILENO, output), std::make_pair(STDERR_FILENO, error)}) {
        if (into >= 0)
            posix_spawn_file_actions_adddup2(&actions, into, fd);
        else
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    }
    QList<QByteArray> strings;
    for (const QString &variable : env.toStringList())
        strings << variable.toLocal8Bit();
    QVector<char *> envp;
    for (QByteArray &string : strings)
        envp << string.data();
    envp << nullptr;
    QByteArrayList words = QByteArrayList{VORNMENU_PATH} + arguments;
    QVector<char *> argv;
    for (QByteArray &word : words)
        argv << word.data();
    argv << nullptr;

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// `vornmenu ... | true`, with the reader gone for certain before the record is
// written: the write fails, and the status is still 0.
void tst_VornMenuProcess::readerGone()
{
    QFETCH(bool, noErrorReader);

    int ends[2];
    QCOMPARE(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    QProcessEnvironment env = environment();
    // Has the toolkit write many lines to standard error while it starts.
    env.insert("QT_DEBUG_PLUGINS", "1");
    const pid_t pid = startMenu({"A", "-autoselectafter=0", "-autoselectoption=A"}, ends[1],
                                noErrorReader ? ends[1] : -1, env);
    close(ends[1]);
    QVERIFY(pid > 1);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY2(!WIFSIGNALED(status), qPrintable(QString("killed by signal %1").arg(WTERMSIG(status))));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void tst_VornMenuProcess::fullPipe_data()
{
    QTest::addColumn<bool>("drained");
    QTest::addColumn<bool>("onPanel");

    QTest::newRow("drained later") << true << false;
    QTest::newRow("never drained") << false << false;
    QTest::newRow("drained later, on a panel file") << true << true;
    QTest::newRow("never drained, on a panel file") << false << true;
}

// A script's pipe that does not block and is full when the record comes, as when
// the shell set O_NONBLOCK on it: the chooser waits for room until the reader has
// taken what was there, and writes the whole record; a reader that never reads
// gets one line on standard error after a few seconds instead of silence.
void tst_VornMenuProcess::fullPipe()
{
    QFETCH(bool, drained);
    QFETCH(bool, onPanel);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const PanelFile panel(scratch.filePath("panel"), QSize(600, 800), 8, 0);
    QProcessEnvironment env = environment();
    if (onPanel) {
        QVERIFY(panel.create());
        env.insert("QT_QPA_PLATFORM", panel.platform());
        env.insert("QT_PLUGIN_PATH", VORNFB_PLUGIN_DIR);
        env.insert("QT_QPA_FB_DISABLE_INPUT", "1");
    }
    int ends[2];
    QCOMPARE(pipe2(ends, O_CLOEXEC), 0);
    const int room = fcntl(ends[1], F_SETPIPE_SZ, 4096);
    QVERIFY(room > 0);
    QCOMPARE(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const QByteArray filler(room, 'f');
    QCOMPARE(write(ends[1], filler.constData(), size_t(room)), ssize_t(room));
    QTemporaryFile said;
    QVERIFY(said.open());
    // More than the pipe holds: it is full again after each part.
    const QByteArray record = QByteArray("Record").repeated(3 * room / 6 + 1);
    const pid_t pid = startMenu({"A", "-autoselectafter=0", "-autoselectoption=" + record}, ends[1],
                                said.handle(), env);
    close(ends[1]);
    QVERIFY(pid > 1);

    QByteArray read;
    if (drained) {
        QFile reader;
        QVERIFY(reader.open(ends[0], QIODevice::ReadOnly));
        read = reader.readAll();
    }
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    if (!drained) {
        QFile reader;
        QVERIFY(reader.open(ends[0], QIODevice::ReadOnly));
        read = reader.readAll();
    }
    close(ends[0]);
    // The menu's writes moved the offset the two share.
    QVERIFY(said.seek(0));
    QByteArrayList lines; // the chooser's own, not the toolkit's
    for (const QByteArray &line : said.readAll().split('\n')) {
        if (line.startsWith("vornmenu"))
            lines << line;
    }
    if (drained) {
        QCOMPARE(read.size(), filler.size() + record.size());
        QCOMPARE(read, filler + record);
        QCOMPARE(lines, QByteArrayList());
    } else {
        QCOMPARE(read, filler);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("vornmenu: standard output took 0 of the record's "),
                 lines.first().constData());
    }
}

QTEST_GUILESS_MAIN(tst_VornMenuProcess)
#include "tst_vornmenu_process.moc"
