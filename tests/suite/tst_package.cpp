// The Debian packages that scripts/package.sh makes with dpkg-buildpackage: the
// binary package's name, version, architecture and dependencies, its contents and
// configuration files, programs that run after unpacking into a scratch root, its
// debugging symbols and the source package; and the package installed by dpkg on (a
// copy-on-write view of) this machine, used from a login shell as anyone would,
// reinstalled, removed, purged and upgraded.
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
    {"man finds the platform's page", "man -w 7 vornfb", "/usr/share/man/man7/vornfb\\.7\\.gz\n"},
    // The hook edited above is a configuration file: a reinstall keeps the edit.
    {"reinstall keeps an edited hook",
     "dpkg -i /tmp/package.deb > /dev/null && cat /opt/vorn/onstart/suspend.sh", "echo slept\n"},
    {"remove leaves what the programs wrote",
     "touch /opt/vorn/temp.sh /opt/vorn/screen20261221120000.png && dpkg -r vorn > /dev/null && "
     "ls /opt/vorn", "screen20261221120000\\.png\ntemp\\.sh\n"},
    // Nothing left, and nothing for dpkg to warn about in the application directory
    // (on the overlay, /opt itself is a mount point that dpkg cannot remove).
    {"purge leaves nothing",
     "dpkg -P vorn 2>&1 > /dev/null | grep -F /opt/vorn; "
     "for d in /opt/vorn /etc/vorn; do [ ! -e $d ] || echo $d; done", ""},
    // A newer package with a new hook, over a hook the device maker edited: dpkg
    // asks, and without an answer keeps the edit.
    {"upgrade asks about an edited hook",
     "dpkg -i /tmp/package.deb > /dev/null && echo '# mine' >> /etc/vorn/onstart/suspend.sh && "
     "cd /tmp && dpkg-deb -R package.deb next && "
     "sed -i 's/^Version: .*/&+next/' next/DEBIAN/control && "
     "echo '# next' >> next/etc/vorn/onstart/suspend.sh && dpkg-deb -b next next.deb > /dev/null && "
     "{ dpkg -i next.deb < /dev/null 2>&1 | grep -o \"Configuration file '/etc/vorn/onstart/suspend.sh'\"; "
     "tail -n 1 /opt/vorn/onstart/suspend.sh; }",
     "Configuration file '/etc/vorn/onstart/suspend\\.sh'\n# mine\n"},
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
    void configurationFiles();
    void copyrightHoldsLicence();
    void debugSymbols_data();
    void debugSymbols();
    void sourcePackage();
    void reuseTakesTheResults();
    void key_data();
    void key();
    void installed_data();
    void installed();

private:
    QString field(const QString &name);
    static QByteArray output(const QString &program, const QStringList &arguments);
    static QByteArray read(const QString &path);
    QString copyOfTree(const QString &name);
    void install();

    QTemporaryDir m_scratch;
    QString m_package;
    QString m_debugPackage;
    QString m_sourcePackage;
    QString m_root;
    QByteArray m_contents;
    QString m_results;
    QByteArray m_installError;
};

void tst_Package::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // Into a directory of the test's own, so that `make package` in the same build
    // tree is not disturbed; a share of the machine's cores, for the tests beside.
    QDir(PACKAGE_DIR).removeRecursively();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DEB_BUILD_OPTIONS", "parallel=4");
    ProgramRun package(SOURCE_ROOT "/scripts/package.sh", {"--arch", DEB_ARCH, PACKAGE_DIR}, environment);
    QVERIFY(package.run(1200000));
    QVERIFY2(package.exitCode() == 0, package.standardOutput() + package.standardError());
    const QString prefix = QString(PACKAGE_DIR "/vorn%1_" PROJECT_VERSION "%2");
    m_package = prefix.arg("", "_" DEB_ARCH ".deb");
    m_debugPackage = prefix.arg("-dbgsym", "_" DEB_ARCH ".deb");
    m_sourcePackage = prefix.arg("", ".dsc");
    QCOMPARE(package.standardOutput().trimmed(), m_package.toLocal8Bit());
    for (const QString &made : {m_package, m_debugPackage, m_sourcePackage})
        QVERIFY2(QFileInfo(made).isFile(), qPrintable(made));
    // Only the packages are left, no copy of the source tree.
    QCOMPARE(QDir(PACKAGE_DIR).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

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
    QTest::newRow("vornfb(7)") << "/usr/share/man/man7/vornfb.7.gz" << "-rw-r--r--";
    // What a device maker edits is kept in /etc, where the programs do not look.
    QTest::newRow("start-up script") << "/etc/vorn/start.sh" << "-rwxr-xr-x";
    QTest::newRow("suspend hook") << "/etc/vorn/onstart/suspend.sh" << "-rwxr-xr-x";
    QTest::newRow("start-up script's link") << QString(appDir) + "/start.sh -> /etc/vorn/start.sh"
                                            << "lrwxrwxrwx";
    QTest::newRow("suspend hook's link")
            << QString(appDir) + "/onstart/suspend.sh -> /etc/vorn/onstart/suspend.sh" << "lrwxrwxrwx";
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

QByteArray tst_Package::output(const QString &program, const QStringList &arguments)
{
    ProgramRun run(program, arguments);
    if (!run.run() || run.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), run.standardError().constData());
        return QByteArray();
    }
    return run.standardOutput();
}

// dpkg keeps an edit of these over a reinstall, and asks on an upgrade.
void tst_Package::configurationFiles()
{
    ProgramRun control("sh", {"-c", "dpkg-deb --ctrl-tarfile \"$0\" | tar -xOf - ./conffiles", m_package});
    QVERIFY(control.run());
    QCOMPARE(control.exitCode(), 0);
    QCOMPARE(control.standardOutput(), QByteArray("/etc/vorn/onstart/suspend.sh\n/etc/vorn/start.sh\n"));
}

// The machine-readable copyright file quotes the licence: each of its paragraphs, as
// LICENSE has it.
void tst_Package::copyrightHoldsLicence()
{
    QFile copyright(m_root + "/usr/share/doc/vorn/copyright");
    QFile licence(SOURCE_ROOT "/LICENSE");
    QVERIFY(copyright.open(QIODevice::ReadOnly));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    const QString machineReadable = QString::fromUtf8(copyright.readAll());
    QString quoted;
    for (const QString &line : machineReadable.split('\n')) {
        if (line.startsWith(' '))
            quoted += (line == " ." ? QString() : line.mid(1)) + '\n';
    }
    const QString text = QString::fromUtf8(licence.readAll());
    const QString terms = text.mid(text.indexOf("\n\n", text.indexOf("Copyright")) + 2);
    QCOMPARE(quoted.trimmed(), terms.trimmed());
    const QRegularExpressionMatch holder = QRegularExpression("^Copyright \\(c\\) (.*)$",
                                                              QRegularExpression::MultilineOption).match(text);
    QVERIFY(holder.hasMatch());
    QVERIFY2(machineReadable.contains("\nCopyright: " + holder.captured(1) + "\n"), qPrintable(machineReadable));
}

void tst_Package::debugSymbols_data()
{
    QTest::addColumn<QString>("binary");
    for (const char *binary : {"vornmenu", "vnterminal", "vornmessage", "platforms/libvornfb.so"})
        QTest::newRow(binary) << binary;
}

// Each stripped binary's symbols are in the -dbgsym package, where gdb finds them by
// the binary's build ID.
void tst_Package::debugSymbols()
{
    QFETCH(QString, binary);
    const QString notes = QString::fromLatin1(output("readelf", {"-n", m_root + appDir + "/" + binary}));
    const QRegularExpressionMatch id = QRegularExpression("Build ID: ([0-9a-f]{2})([0-9a-f]+)").match(notes);
    QVERIFY2(id.hasMatch(), qPrintable(notes));
    const QString debug = QString("./usr/lib/debug/.build-id/%1/%2.debug").arg(id.captured(1), id.captured(2));
    const QByteArray contents = output("dpkg-deb", {"--contents", m_debugPackage});
    QVERIFY2(contents.contains(" " + debug.toLatin1() + "\n"), contents.constData());
}

// The source package unpacks into a tree that builds the suite: its build
// dependencies and rules, none of a working copy's build directories.
void tst_Package::sourcePackage()
{
    const QString tree = m_scratch.filePath("source");
    QVERIFY(!output("dpkg-source", {"-x", m_sourcePackage, tree}).isNull());
    for (const char *file : {"debian/rules", "debian/control", "CMakeLists.txt", "device/start.sh"})
        QVERIFY2(QFileInfo(tree + "/" + file).isFile(), file);
    QVERIFY(QDir(tree).entryList({"build*", "obj-*"}, QDir::AllEntries).isEmpty());
    const QByteArray dsc = output("sh", {"-c", "sed -n '/^Build-Depends:/,/^[^ ]/p' \"$0\"", m_sourcePackage});
    for (const char *needed : {"debhelper-compat (= 13)", "qtbase5-dev", "xvfb <!nocheck>"})
        QVERIFY2(dsc.contains(needed), dsc.constData());
}

QByteArray tst_Package::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// make package takes what the test built from the same tree: the results
// themselves, not a build again, which would have a .buildinfo of its own date.
void tst_Package::reuseTakesTheResults()
{
    const QString again = m_scratch.filePath("again");
    ProgramRun package(SOURCE_ROOT "/scripts/package.sh", {"--arch", DEB_ARCH, "--reuse", PACKAGE_DIR, again});
    QVERIFY(package.run(1200000));
    QVERIFY2(package.exitCode() == 0, package.standardError().constData());
    const QString deb = again + "/" + QFileInfo(m_package).fileName();
    QCOMPARE(package.standardOutput().trimmed(), deb.toLocal8Bit());
    const QString buildInfo = QString("/vorn_" PROJECT_VERSION "_" DEB_ARCH ".buildinfo");
    const QByteArray built = read(PACKAGE_DIR + buildInfo);
    QVERIFY(built.contains("\nBuild-Date: "));
    QCOMPARE(read(again + buildInfo), built);
    QCOMPARE(read(deb), read(m_package));
}

// The source tree without its build directories, in the scratch directory.
QString tst_Package::copyOfTree(const QString &name)
{
    const QString tree = m_scratch.filePath(name);
    if (!QDir(tree).exists()) {
        QDir().mkpath(tree);
        output("sh", {"-c", "tar -C \"$0\" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . | "
                            "tar -xf - -C \"$1\"", SOURCE_ROOT, tree});
    }
    return tree;
}

void tst_Package::key_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("same");
    QTest::newRow("the number of jobs does not count") << false << "parallel=1" << true;
    QTest::newRow("an edited file") << true << "parallel=3" << false;
    QTest::newRow("another build option") << false << "noopt parallel=3" << false;
}

// Whether make package may take a package built before: its key against that of
// the tree as it is, built with parallel=3 and asked for from another directory.
void tst_Package::key()
{
    QFETCH(bool, edited);
    QFETCH(QString, options);
    QFETCH(bool, same);
    const auto keyOf = [this](const QString &tree, const QString &options, const QString &directory) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DEB_BUILD_OPTIONS", options);
        ProgramRun run(tree + "/scripts/package.sh", {"--key", "--arch", DEB_ARCH, m_scratch.filePath("keys")},
                       environment);
        run.process().setWorkingDirectory(directory);
        if (!run.run(120000) || run.exitCode() != 0)
            qWarning("package.sh --key: %s", run.standardError().constData());
        return run.standardOutput().trimmed();
    };
    const QByteArray base = keyOf(copyOfTree("tree"), "parallel=3", m_scratch.path());
    QVERIFY2(QRegularExpression("^[0-9a-f]{64}$").match(QString::fromLatin1(base)).hasMatch(), base.constData());
    QString tree = copyOfTree("tree");
    if (edited) {
        tree = copyOfTree("edited");
        QFile hook(tree + "/device/onstart/suspend.sh");
        QVERIFY(hook.open(QIODevice::Append));
        hook.write("# edited\n");
    }
    QCOMPARE(keyOf(tree, options, tree) == base, same);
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
