// The Debian package that scripts/package.sh makes of this build: its name, version,
// architecture and dependencies, its contents, programs that run after unpacking
// into a scratch root, and the package installed by dpkg on (a copy-on-write view
// of) this machine, used from a login shell as anyone would.
#include "programrun.h"
#include "remotecontrol.h"

#include <QtTest>
#include <QTemporaryDir>

#include <iterator>

#include <unistd.h>

namespace {

const char appDir[] = "/opt/vorn";

// Command lines for a login shell after installing, with what they print.
struct InstalledCase
{
    const char *name;
    const char *command;
    const char *output; // a regular expression for the whole of standard output
};

const InstalledCase installedCases[] = {
    {"vornmenu on the default PATH",
     "QT_QPA_PLATFORM=offscreen vornmenu A -autoselectafter=0 -autoselectoption=A", "A"},
    {"links in /usr/bin to the application directory",
     "for p in vornmenu vnterminal vornmessage; do readlink -f \"$(command -v $p)\"; done",
     "/opt/vorn/vornmenu\n/opt/vorn/vnterminal\n/opt/vorn/vornmessage\n"},
    // Started through the link, the chooser still finds its hook beside the real
    // binary. The shipped hook would suspend the machine: a stand-in takes its place.
    {"suspend hook found through the link",
     "echo 'echo slept' > /opt/vorn/onstart/suspend.sh && vornmenuSleepAfter=10000 "
     "QT_QPA_PLATFORM=offscreen vornmenu A -autoselectafter=12 -autoselectoption=A",
     "slept\nA"},
    {"man vornmenu", "man vornmenu",
     "VORNMENU\\(1\\) .*\nNAME\n +vornmenu - .*"},
    {"man finds every page", "man -w vornmenu vnterminal vornmessage",
     "/usr/share/man/man1/vornmenu\\.1\\.gz\n/usr/share/man/man1/vnterminal\\.1\\.gz\n"
     "/usr/share/man/man1/vornmessage\\.1\\.gz\n"},
};

} // namespace

class tst_Package : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void control_data();
    void control();
    void architectureOfBinaries();
    void contents_data();
    void contents();
    void extractedMenuAnswers();
    void extractedProgramsStart_data();
    void extractedProgramsStart();
    void installed_data();
    void installed();

private:
    QString field(const QString &name);
    void install();

    QTemporaryDir m_scratch;
    QString m_package;
    QString m_root;
    QByteArray m_contents;
    QString m_results;
    QByteArray m_installError;
};

void tst_Package::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // Packed into a directory of our own, so that `make package` in the same build
    // tree is not disturbed.
    const QString pack = m_scratch.path() + "/pack";
    QVERIFY(QDir().mkpath(pack));
    ProgramRun package(SOURCE_ROOT "/scripts/package.sh", {BUILD_ROOT, pack});
    QVERIFY(package.run(240000));
    QVERIFY2(package.exitCode() == 0, package.standardOutput() + package.standardError());
    const QStringList debs = QDir(pack).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_package = pack + "/" + debs.first();
    QCOMPARE(package.standardOutput().trimmed(), m_package.toLocal8Bit());

    ProgramRun list("dpkg-deb", {"--contents", m_package});
    QVERIFY(list.run());
    QCOMPARE(list.exitCode(), 0);
    m_contents = list.standardOutput();

    m_root = m_scratch.path() + "/root";
    ProgramRun extract("dpkg-deb", {"-x", m_package, m_root});
    QVERIFY(extract.run());
    QVERIFY2(extract.exitCode() == 0, extract.standardError().constData());

    install();
}

QString tst_Package::field(const QString &name)
{
    ProgramRun show("dpkg-deb", {"-f", m_package, name});
    if (!show.run() || show.exitCode() != 0)
        return QString();
    return QString::fromUtf8(show.standardOutput()).trimmed();
}

void tst_Package::control_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("package") << "Package" << "^vorn$";
    QTest::newRow("version") << "Version" << "^" + QRegularExpression::escape(PROJECT_VERSION) + "$";
    // dpkg-shlibdeps found the Qt runtime libraries that the programs link.
    QTest::newRow("widgets") << "Depends" << "libqt[56]widgets[56]";
    QTest::newRow("gui") << "Depends" << "libqt[56]gui[56]";
    QTest::newRow("core") << "Depends" << "libqt[56]core5a|libqt6core6";
    QTest::newRow("libc") << "Depends" << "libc6";
    // A synopsis and a description of several lines below it.
    QTest::newRow("description") << "Description" << "^[a-z][^\n]{10,78}(\n [^\n]{1,79})+$";
}

void tst_Package::control()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const QString value = this->field(field);
    QVERIFY2(value.contains(QRegularExpression(expected)), qPrintable(field + ": " + value));
}

// The Architecture field is that of the binaries inside, a cross build's too.
void tst_Package::architectureOfBinaries()
{
    const QMap<QString, QString> machines{
        {"amd64", "x86-64"}, {"arm64", "ARM aarch64"}, {"armhf", "ARM, EABI5"}};
    const QString architecture = field("Architecture");
    QVERIFY2(machines.contains(architecture), qPrintable(architecture));
    for (const char *program : {"vornmenu", "vnterminal", "vornmessage"}) {
        ProgramRun file("file", {"-b", m_root + appDir + "/" + program});
        QVERIFY(file.run());
        const QString description = QString::fromUtf8(file.standardOutput());
        QVERIFY2(description.contains(machines.value(architecture)), qPrintable(description));
        QVERIFY2(description.contains(", stripped"), qPrintable(description));
    }
}

void tst_Package::contents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");
    for (const char *program : {"vornmenu", "vnterminal", "vornmessage"}) {
        const QString real = QString(appDir) + "/" + program;
        QTest::newRow(program) << real << "-rwxr-xr-x";
        QTest::newRow(qPrintable(QString("/usr/bin/") + program))
                << QString("/usr/bin/%1 -> %2").arg(program, real) << "lrwxrwxrwx";
        QTest::newRow(qPrintable(QString(program) + "(1)"))
                << QString("/usr/share/man/man1/%1.1.gz").arg(program) << "-rw-r--r--";
    }
    QTest::newRow("start-up script") << QString(appDir) + "/start.sh" << "-rwxr-xr-x";
    QTest::newRow("suspend hook") << QString(appDir) + "/onstart/suspend.sh" << "-rwxr-xr-x";
    QTest::newRow("reading text") << QString(appDir) + "/reading.txt" << "-rw-r--r--";
    QTest::newRow("platform plugin") << QString(appDir) + "/platforms/libvornfb.so" << "-rw-r--r--";
    QTest::newRow("copyright") << "/usr/share/doc/vorn/copyright" << "-rw-r--r--";
    QTest::newRow("changelog") << "/usr/share/doc/vorn/changelog.gz" << "-rw-r--r--";
    QTest::newRow("lintian override") << "/usr/share/lintian/overrides/vorn" << "-rw-r--r--";
}

void tst_Package::contents()
{
    QFETCH(QString, path);
    QFETCH(QString, mode);
    // One line per entry: mode, owner, size, date, time, ./path.
    const QRegularExpression line("^" + QRegularExpression::escape(mode) + " root/root .* \\."
                                  + QRegularExpression::escape(path) + "$",
                                  QRegularExpression::MultilineOption);
    QVERIFY2(line.match(QString::fromUtf8(m_contents)).hasMatch(), m_contents.constData());
    if (!mode.startsWith('l'))
        QVERIFY(QFileInfo(m_root + path).isFile());
}

void tst_Package::extractedMenuAnswers()
{
    ProgramRun menu(m_root + appDir + "/vornmenu", {"-autoselectafter=0", "-autoselectoption=X"});
    QVERIFY(menu.run());
    QCOMPARE(menu.standardOutput(), QByteArray("X"));
    QCOMPARE(menu.exitCode(), 0);
}

void tst_Package::extractedProgramsStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("vnterminal") << "vnterminal";
    QTest::newRow("vornmessage") << "vornmessage";
}

// The terminal and the viewer end only by a tap: they must come up, draw their
// window and wait for input, not stop for a missing library or plugin.
void tst_Package::extractedProgramsStart()
{
    QFETCH(QString, program);
    QTemporaryDir remoteDir;
    RemoteControl remote(remoteDir.path());
    QVERIFY(remote.open());
    QProcessEnvironment environment = ProgramRun::offscreenEnvironment();
    remote.addTo(&environment);
    ProgramRun run(m_root + appDir + "/" + program, {}, environment);
    QVERIFY(run.start());
    const bool drawn = !remote.settled().isNull();
    QVERIFY2(drawn && run.isRunning(), run.process().readAllStandardError().constData());
}

// dpkg -i on an overlay of this machine (tests/suite/withpackage.sh); each case's
// command line runs there in turn, its output kept in a file of its own.
void tst_Package::install()
{
    if (geteuid() != 0)
        return;
    m_results = m_scratch.path() + "/installed";
    QVERIFY(QDir().mkpath(m_results));
    QStringList arguments{m_package, m_results};
    for (const InstalledCase &installed : installedCases)
        arguments << installed.command;
    ProgramRun run(SOURCE_ROOT "/tests/suite/withpackage.sh", arguments);
    QVERIFY(run.run(240000));
    QVERIFY2(run.exitCode() == 0, run.standardError().constData());
}

void tst_Package::installed_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("output");
    for (int i = 0; i < int(std::size(installedCases)); ++i)
        QTest::newRow(installedCases[i].name) << i << QString(installedCases[i].output);
}

void tst_Package::installed()
{
    QFETCH(int, index);
    QFETCH(QString, output);
    if (m_results.isEmpty())
        QSKIP("installing a package on this machine, even on an overlay, needs root");
    const QString base = QString("%1/%2").arg(m_results).arg(index + 1);
    QFile out(base + ".out");
    QFile status(base + ".status");
    QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(out.fileName()));
    QVERIFY2(status.open(QIODevice::ReadOnly), qPrintable(status.fileName()));
    const QString text = QString::fromUtf8(out.readAll());
    const QRegularExpression expected(QRegularExpression::anchoredPattern(output),
                                      QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    QCOMPARE(status.readAll().trimmed(), QByteArray("0"));
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
