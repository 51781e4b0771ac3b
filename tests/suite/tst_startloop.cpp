// The device's start-up loop (device/start.sh) with stand-ins for the three programs,
// for the power-off command and for sleep: which program each record starts, with
// which arguments, when the loop pauses, and when it ends, also when a program is
// killed or signals its whole process group. Run by dash and by bash in POSIX mode.
#include "programrun.h"

#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_StartLoop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void syntax_data();
    void syntax();
    void records_data();
    void records();
    void readingFile();
    void programsFromOwnDirectory();
    void failedPowerOff();
    void missingChooser();
    void onlyTheShell_data();
    void onlyTheShell();
    void menuArgumentsForTools();
    void signalledPrograms_data();
    void signalledPrograms();
    void signalForTheLoopAlone_data();
    void signalForTheLoopAlone();

private:
    void writeScript(const QString &path, const QByteArray &body);
    QProcessEnvironment loopEnvironment(const QProcessEnvironment &base) const;
    // Runs the loop; the chooser stand-in answers with the given records in turn.
    // An answer "record|command" has it run the command once it has answered.
    bool runLoop(const QString &shell, const QStringList &answers,
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // The same in a PID namespace and a session of its own, for answers and
    // programs that signal their process group.
    bool runIsolatedLoop(const QString &shell, const QStringList &answers);
    bool runLoopCommand(const QStringList &command, const QStringList &answers,
                        const QProcessEnvironment &environment);
    QStringList log() const;

    QScopedPointer<QTemporaryDir> m_root;
    QString m_appDir;
    QByteArray m_output;
    QByteArray m_error;
    int m_exitCode = -1;
};

static const char menuArguments[] =
        "Reading:book.png|Terminal:execute.png|Power_off:poweroff.png|"
        "-infotext=Choose_an_action|-autoselectafter=30|-autoselectoption=Reading|";

// A stand-in's first line: appends "name|arg|arg|...|" to the log.
static QByteArray logCall(const QByteArray &name)
{
    return "{ printf '%s|' " + name + "; for a in \"$@\"; do printf '%s|' \"$a\"; done; echo; } >> \"$log\"\n";
}

void tst_StartLoop::initTestCase()
{
    for (const char *shell : {"dash", "bash"})
        QVERIFY2(!QStandardPaths::findExecutable(shell).isEmpty(), shell);
}

// Every run gets a fresh application directory, with a space in its path so that an
// unquoted variable would show.
void tst_StartLoop::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    m_appDir = m_root->path() + "/application dir";
    QVERIFY(QDir().mkpath(m_appDir));
    QVERIFY(QFile::copy(SOURCE_ROOT "/device/start.sh", m_appDir + "/start.sh"));

    // The chooser stand-in answers with the first line of "answers" (without newline,
    // like the chooser), up to a "|" that is followed by a command to run after the
    // answer, and drops the line; every stand-in logs its arguments.
    writeScript(m_appDir + "/vornmenu",
                logCall("vornmenu") +
                "dir=$(dirname \"$0\")\n"
                "line=$(head -n 1 \"$dir/answers\")\n"
                "tail -n +2 \"$dir/answers\" > \"$dir/answers.rest\"; mv \"$dir/answers.rest\" \"$dir/answers\"\n"
                "printf '%s' \"${line%%|*}\"\n"
                "case $line in *'|'*) eval \"${line#*|}\";; esac\n");
    for (const char *program : {"vnterminal", "vornmessage"}) {
        writeScript(m_appDir + "/" + program,
                    logCall(program));
    }
    writeScript(m_root->path() + "/power off",
                logCall("poweroff"));
    // The pauses are logged, not waited for.
    QVERIFY(QDir().mkpath(m_root->path() + "/bin"));
    writeScript(m_root->path() + "/bin/sleep", logCall("sleep"));
}

void tst_StartLoop::writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QProcessEnvironment tst_StartLoop::loopEnvironment(const QProcessEnvironment &base) const
{
    QProcessEnvironment environment = base;
    environment.insert("log", m_root->path() + "/log");
    environment.insert("PATH", m_root->path() + "/bin:" + environment.value("PATH"));
    if (!environment.contains("vornPowerOff"))
        environment.insert("vornPowerOff", m_root->path() + "/power off");
    return environment;
}

bool tst_StartLoop::runLoop(const QString &shell, const QStringList &answers,
                            const QProcessEnvironment &environment)
{
    return runLoopCommand(shell.split(' ') << m_appDir + "/start.sh", answers, environment);
}

bool tst_StartLoop::runIsolatedLoop(const QString &shell, const QStringList &answers)
{
    return runLoopCommand(ProgramRun::isolated(shell.split(' ') << m_appDir + "/start.sh"), answers,
                          QProcessEnvironment::systemEnvironment());
}

bool tst_StartLoop::runLoopCommand(const QStringList &line, const QStringList &answers,
                                   const QProcessEnvironment &environment)
{
    QFile file(m_appDir + "/answers");
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &answer : answers)
        file.write(answer.toUtf8() + '\n');
    file.close();

    QProcess loop;
    loop.setProcessEnvironment(loopEnvironment(environment));
    QStringList command = line;
    loop.start(command.takeFirst(), command);
    const bool finished = loop.waitForFinished(20000);
    if (!finished) {
        loop.kill();
        loop.waitForFinished();
    }
    m_output = loop.readAllStandardOutput();
    m_error = loop.readAllStandardError();
    m_exitCode = loop.exitCode();
    return finished && loop.exitStatus() == QProcess::NormalExit;
}

QStringList tst_StartLoop::log() const
{
    QFile file(m_root->path() + "/log");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void tst_StartLoop::syntax_data()
{
    QTest::addColumn<QString>("shell");
    QTest::newRow("dash") << "dash";
    QTest::newRow("bash --posix") << "bash --posix";
}

void tst_StartLoop::syntax()
{
    QFETCH(QString, shell);
    QStringList command = shell.split(' ');
    QProcess check;
    check.start(command.takeFirst(), command << "-n" << SOURCE_ROOT "/device/start.sh");
    QVERIFY(check.waitForFinished());
    QCOMPARE(check.readAllStandardError(), QByteArray());
    QCOMPARE(check.exitCode(), 0);
}

void tst_StartLoop::records_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<QByteArray>("expectedOutput");

    const QString menu = QString("vornmenu|") + menuArguments;
    const QString reading = "vornmessage|-f|%1/reading.txt|";
    for (const QString shell : {"dash", "bash --posix"}) {
        const QByteArray tag = shell.toLatin1() + ": ";
        QTest::newRow(tag + "one round, then power off")
                << shell << QStringList{"Terminal", "Reading", "Power_off"}
                << QStringList{menu, "vnterminal|", menu, reading, menu, "poweroff|"}
                << QByteArray("Terminal\nReading\nPower_off\n");
        QTest::newRow(tag + "emergency exit ends without power off")
                << shell << QStringList{"Terminal", "EXIT"}
                << QStringList{menu, "vnterminal|", menu}
                << QByteArray("Terminal\nEXIT\n");
        // A menu that answers at once must not be restarted without pause.
        QTest::newRow(tag + "empty and unknown records show the menu again after a second")
                << shell << QStringList{"", "Bogus", "reading", "Power off", "EXIT"}
                << QStringList{menu, "sleep|1|", menu, "sleep|1|", menu, "sleep|1|", menu, "sleep|1|", menu}
                << QByteArray("\nBogus\nreading\nPower off\nEXIT\n");
    }
}

void tst_StartLoop::records()
{
    QFETCH(QString, shell);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expectedLog);
    QFETCH(QByteArray, expectedOutput);
    for (QString &line : expectedLog)
        line.replace("%1", m_appDir);

    QVERIFY2(runLoop(shell, answers), m_error.constData());
    QCOMPARE(log(), expectedLog);
    QCOMPARE(m_output, expectedOutput);
    QCOMPARE(m_error, QByteArray());
    QCOMPARE(m_exitCode, 0);
}

void tst_StartLoop::readingFile()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("vornReadingFile", "/srv/a book.txt");
    QVERIFY(runLoop("dash", {"Reading", "EXIT"}, environment));
    QCOMPARE(log().value(1), QString("vornmessage|-f|/srv/a book.txt|"));
}

// Programs of the same names on PATH, and the working directory, play no part.
void tst_StartLoop::programsFromOwnDirectory()
{
    const QString decoys = m_root->path() + "/decoys";
    QVERIFY(QDir().mkpath(decoys));
    for (const char *program : {"vornmenu", "vnterminal", "vornmessage", "poweroff"})
        writeScript(decoys + "/" + program, "echo decoy >> \"$log\"; printf EXIT\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", decoys + ":" + environment.value("PATH"));
    QVERIFY(runLoop("dash", {"Terminal", "Power_off"}, environment));
    QVERIFY(!log().contains("decoy"));
    QCOMPARE(log().value(1), QString("vnterminal|"));
    QCOMPARE(log().value(3), QString("poweroff|"));
}

void tst_StartLoop::failedPowerOff()
{
    writeScript(m_root->path() + "/power off", logCall("poweroff") + "exit 1\n");
    QVERIFY(runLoop("dash", {"Power_off", "EXIT"}));
    QCOMPARE(log().mid(1), QStringList({"poweroff|", QString("vornmenu|") + menuArguments}));
    QVERIFY(m_error.contains("failed"));
    QCOMPARE(m_exitCode, 0);
}

void tst_StartLoop::missingChooser()
{
    QVERIFY(QFile::remove(m_appDir + "/vornmenu"));
    QVERIFY(runLoop("dash", {}));
    QCOMPARE(m_exitCode, 1);
    QVERIFY(m_error.contains("no vornmenu"));
    QCOMPARE(log(), QStringList());
}

void tst_StartLoop::onlyTheShell_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<QByteArray>("expectedOutput");
    QTest::addColumn<int>("exitCode");

    const QString menu = QString("vornmenu|") + menuArguments;
    QTest::newRow("one round")
            << QStringList{"Terminal", "Reading", "Bogus", "Power_off"}
            << QStringList{menu, "vnterminal|", menu, "vornmessage|-f|%1/reading.txt|", menu, menu,
                           "poweroff|"}
            << QByteArray("Terminal\nReading\nBogus\nPower_off\n") << 0;
    // Without a pause to make, a chooser that cannot start ends the loop.
    QTest::newRow("chooser cannot start") << QStringList{"|exit 1", "EXIT"} << QStringList{menu}
                                          << QByteArray("\n") << 1;
}

// On a root of only the C library and a shell, the loop has no program of its own
// to run: with nothing on PATH but what the stand-ins use, it starts from another
// directory by its full path and goes its rounds, without a word on standard error.
void tst_StartLoop::onlyTheShell()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expectedLog);
    QFETCH(QByteArray, expectedOutput);
    QFETCH(int, exitCode);
    for (QString &line : expectedLog)
        line.replace("%1", m_appDir);

    QVERIFY(QFile::remove(m_root->path() + "/bin/sleep"));
    const QString tools = m_root->path() + "/tools";
    QVERIFY(QDir().mkpath(tools));
    for (const char *tool : {"dirname", "head", "tail", "mv"})
        QVERIFY(QFile::link(QStandardPaths::findExecutable(tool), tools + "/" + tool));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", tools);
    QVERIFY2(runLoopCommand({QStandardPaths::findExecutable("dash"), m_appDir + "/start.sh"}, answers,
                            environment),
             m_error.constData());
    QCOMPARE(log(), expectedLog);
    QCOMPARE(m_output, expectedOutput);
    QCOMPARE(m_error, QByteArray());
    QCOMPARE(m_exitCode, exitCode);
}

// The demo and the benchmarks show the loop's menu through scripts/menu-arguments.sh.
void tst_StartLoop::menuArgumentsForTools()
{
    QProcess script;
    script.start(SOURCE_ROOT "/scripts/menu-arguments.sh", QStringList());
    QVERIFY(script.waitForFinished(30000));
    QCOMPARE(script.exitCode(), 0);
    const QByteArray printed = script.readAllStandardOutput();
    QVERIFY(printed.endsWith('\n'));
    QCOMPARE(QString::fromLatin1(printed).replace('\n', '|'), QString(menuArguments));
}

void tst_StartLoop::signalledPrograms_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<QByteArray>("expectedOutput");

    const QString menu = QString("vornmenu|") + menuArguments;
    const QString reading = "vornmessage|-f|%1/reading.txt|";
    for (const QString shell : {"dash", "bash --posix"}) {
        const QByteArray tag = shell.toLatin1() + ": ";
        for (const char *signal : {"", "-HUP ", "-INT "}) {
            QTest::newRow(tag + "terminal sends " + signal + "to its group") << shell << "vnterminal"
                    << "kill " + QByteArray(signal) + "0\n" << QStringList{"Terminal", "EXIT"}
                    << QStringList{menu, "vnterminal|", menu} << QByteArray("Terminal\nEXIT\n");
        }
        QTest::newRow(tag + "terminal killed") << shell << "vnterminal" << QByteArray("kill -KILL $$\n")
                << QStringList{"Terminal", "EXIT"} << QStringList{menu, "vnterminal|", menu}
                << QByteArray("Terminal\nEXIT\n");
        // Qt's linuxfb ends a program itself on these signals, with status 1.
        QTest::newRow(tag + "terminal ends with status 1 on its group's signal") << shell << "vnterminal"
                << QByteArray("trap 'exit 1' TERM\nkill 0\n") << QStringList{"Terminal", "EXIT"}
                << QStringList{menu, "vnterminal|", menu} << QByteArray("Terminal\nEXIT\n");
        QTest::newRow(tag + "viewer sends to its group") << shell << "vornmessage" << QByteArray("kill 0\n")
                << QStringList{"Reading", "EXIT"} << QStringList{menu, reading, menu}
                << QByteArray("Reading\nEXIT\n");
        // The record is out before the signal, and counts.
        QTest::newRow(tag + "menu answers, then sends to its group") << shell << "" << QByteArray()
                << QStringList{"Terminal|kill 0", "EXIT"} << QStringList{menu, "vnterminal|", menu}
                << QByteArray("Terminal\nEXIT\n");
        QTest::newRow(tag + "menu sends to its group without an answer") << shell << "" << QByteArray()
                << QStringList{"|kill 0", "EXIT"} << QStringList{menu, "sleep|1|", menu}
                << QByteArray("\nEXIT\n");
        QTest::newRow(tag + "menu's suspend hook sends to its group") << shell << "" << QByteArray()
                << QStringList{"|sh -c 'kill -INT 0'", "EXIT"} << QStringList{menu, "sleep|1|", menu}
                << QByteArray("\nEXIT\n");
        QTest::newRow(tag + "menu killed") << shell << "" << QByteArray()
                << QStringList{"|kill -KILL $$", "EXIT"} << QStringList{menu, "sleep|1|", menu}
                << QByteArray("\nEXIT\n");
    }
}

// A program that is killed, or that signals its process group (and with it the
// loop), brings back the menu. The loop runs where such a signal reaches nothing else.
void tst_StartLoop::signalledPrograms()
{
    QFETCH(QString, shell);
    QFETCH(QString, program);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expectedLog);
    QFETCH(QByteArray, expectedOutput);
    for (QString &line : expectedLog)
        line.replace("%1", m_appDir);
    if (!program.isEmpty())
        writeScript(m_appDir + "/" + program, logCall(program.toLatin1()) + body);

    QVERIFY2(runIsolatedLoop(shell, answers), m_error.constData());
    QCOMPARE(log(), expectedLog);
    QCOMPARE(m_output, expectedOutput);
    QCOMPARE(m_exitCode, 0);
}

void tst_StartLoop::signalForTheLoopAlone_data()
{
    syntax_data();
}

// A signal sent to the loop alone ends it, but only once the program on the screen
// has ended, so that nothing is left running without the loop.
void tst_StartLoop::signalForTheLoopAlone()
{
    QFETCH(QString, shell);
    const QString go = m_root->path() + "/go";
    QCOMPARE(mkfifo(QFile::encodeName(go).constData(), 0600), 0);
    writeScript(m_appDir + "/vnterminal", logCall("vnterminal") + "read line < \"$go\"\n");
    QFile answers(m_appDir + "/answers");
    QVERIFY(answers.open(QIODevice::WriteOnly));
    answers.write("Terminal\nEXIT\n");
    answers.close();

    QProcessEnvironment environment = loopEnvironment(QProcessEnvironment::systemEnvironment());
    environment.insert("go", go);
    QProcess loop;
    loop.setProcessEnvironment(environment);
    QStringList command = shell.split(' ');
    loop.start(command.takeFirst(), command << m_appDir + "/start.sh");
    QVERIFY(loop.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(log().value(1), QString("vnterminal|"), 20000);

    // The stand-in ends once something is written, also when the test fails early.
    auto release = qScopeGuard([&go] {
        const int fd = open(QFile::encodeName(go).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            const ssize_t ignored = write(fd, "done\n", 5);
            Q_UNUSED(ignored);
            close(fd);
        }
    });
    loop.terminate();
    QVERIFY(!loop.waitForFinished(500));
    release.dismiss();
    QFile fifo(go);
    QVERIFY(fifo.open(QIODevice::WriteOnly));
    fifo.write("done\n");
    fifo.close();

    QVERIFY(loop.waitForFinished(20000));
    QCOMPARE(loop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(loop.exitCode(), 128 + 15);
    QCOMPARE(log(), QStringList({QString("vornmenu|") + menuArguments, "vnterminal|"}));
    QCOMPARE(loop.readAllStandardOutput(), QByteArray("Terminal\n"));
}

QTEST_GUILESS_MAIN(tst_StartLoop)
#include "tst_startloop.moc"
