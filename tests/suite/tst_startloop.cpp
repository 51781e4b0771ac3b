// The device's start-up loop (device/start.sh) with stand-ins for the three programs
// and for the power-off command: which program each record starts, with which
// arguments, and when the loop ends. Run by dash and by bash in POSIX mode.
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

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

private:
    void writeScript(const QString &path, const QByteArray &body);
    // Runs the loop; the chooser stand-in answers with the given records in turn.
    bool runLoop(const QString &shell, const QStringList &answers,
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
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
    // like the chooser) and drops it; every stand-in logs its arguments.
    writeScript(m_appDir + "/vornmenu",
                logCall("vornmenu") +
                "dir=$(dirname \"$0\")\n"
                "head -n 1 \"$dir/answers\" | tr -d '\\n'\n"
                "tail -n +2 \"$dir/answers\" > \"$dir/answers.rest\"; mv \"$dir/answers.rest\" \"$dir/answers\"\n");
    for (const char *program : {"vnterminal", "vornmessage"}) {
        writeScript(m_appDir + "/" + program,
                    logCall(program));
    }
    writeScript(m_root->path() + "/power off",
                logCall("poweroff"));
}

void tst_StartLoop::writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

bool tst_StartLoop::runLoop(const QString &shell, const QStringList &answers,
                            const QProcessEnvironment &base)
{
    QFile file(m_appDir + "/answers");
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &answer : answers)
        file.write(answer.toUtf8() + '\n');
    file.close();

    QProcessEnvironment environment = base;
    environment.insert("log", m_root->path() + "/log");
    if (!environment.contains("vornPowerOff"))
        environment.insert("vornPowerOff", m_root->path() + "/power off");
    QProcess loop;
    loop.setProcessEnvironment(environment);
    QStringList command = shell.split(' ');
    loop.start(command.takeFirst(), command << m_appDir + "/start.sh");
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
        QTest::newRow(tag + "empty and unknown records show the menu again")
                << shell << QStringList{"", "Bogus", "reading", "Power off", "EXIT"}
                << QStringList{menu, menu, menu, menu, menu}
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

QTEST_GUILESS_MAIN(tst_StartLoop)
#include "tst_startloop.moc"
