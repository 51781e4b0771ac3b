// `cmake --install` into a scratch prefix: one application directory with the three
// programs, the start-up script and the suspend hook, the manual pages below it where
// man finds them, and installed programs that run from there.
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>

// Installs the build tree once and then checks the result from outside, by looking at files and by
// running the installed programs and man. Qt Test calls initTestCase first and skips the remaining
// tests if it fails, so each test can count on a filled m_prefix. A slot ending in _data supplies
// the rows for the slot of the same name, which runs once per row. The tests only read the
// installed tree, so none depends on another having run.
class tst_Install : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void layout_data();
    void layout();
    void readingText();
    void installedMenuAnswers();
    void manPageRenders_data();
    void manPageRenders();
    void manFindsPages_data();
    void manFindsPages();

private:
    QTemporaryDir m_scratch;
    // Lies inside m_scratch, so it is valid only as long as that directory object lives, which
    // removes the tree when destroyed.
    QString m_prefix;
};

void tst_Install::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // A space in the prefix: nothing in the installed layout may depend on its form.
    m_prefix = m_scratch.path() + "/application dir";
    // Copies what is already built, so BUILD_ROOT must hold a finished build. The arguments go as
    // a list, which keeps the space in the prefix within one argument.
    ProgramRun install("cmake", {"--install", BUILD_ROOT, "--prefix", m_prefix});
    QVERIFY(install.run(120000));
    QVERIFY2(install.exitCode() == 0, install.standardError().constData());
}

void tst_Install::layout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("vornmenu") << "vornmenu" << true;
    QTest::newRow("vnterminal") << "vnterminal" << true;
    QTest::newRow("vornmessage") << "vornmessage" << true;
    QTest::newRow("start-up script") << "start.sh" << true;
    QTest::newRow("suspend hook") << "onstart/suspend.sh" << true;
    QTest::newRow("reading text") << "reading.txt" << false;
    QTest::newRow("platform plugin") << "platforms/libvornfb.so" << false;
    for (const char *page : {"vornmenu", "vnterminal", "vornmessage"})
        QTest::newRow(qPrintable(QString(page) + "(1)")) << QString("share/man/man1/%1.1").arg(page) << false;
    QTest::newRow("vornfb(7)") << "share/man/man7/vornfb.7" << false;
}

void tst_Install::layout()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(m_prefix + "/" + path);
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    // Compared both ways: a row with false fails if the file has gained an execute bit, just as a
    // row with true fails without one.
    QCOMPARE(file.isExecutable(), executable);
}

// What the start-up script's Reading shows is the text shipped in device/.
void tst_Install::readingText()
{
    QFile installed(m_prefix + "/reading.txt");
    QFile shipped(SOURCE_ROOT "/device/reading.txt");
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), shipped.readAll());
}

void tst_Install::installedMenuAnswers()
{
    // No input is sent: the two options make the menu answer by itself. The comparison below is
    // exact, so even a newline after X would fail.
    ProgramRun menu(m_prefix + "/vornmenu", {"-autoselectafter=0", "-autoselectoption=X"});
    QVERIFY(menu.run());
    QCOMPARE(menu.standardOutput(), QByteArray("X"));
    QCOMPARE(menu.exitCode(), 0);
}

void tst_Install::manPageRenders_data()
{
    QTest::addColumn<QString>("page"); // NAME.SECTION
    QTest::addColumn<QStringList>("sections");
    // Headings that each page must have; the rows add their own. Each is searched for separately,
    // so the order here need not be that of the page.
    const QStringList common{"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"};
    QTest::newRow("vornmenu") << "vornmenu.1"
            << common + QStringList{"ITEMS", "OPTIONS", "STANDARD OUTPUT", "ENVIRONMENT", "FILES"};
    QTest::newRow("vnterminal") << "vnterminal.1"
            << common + QStringList{"BUILT-IN COMMANDS", "ENVIRONMENT", "FILES"};
    QTest::newRow("vornmessage") << "vornmessage.1"
            << common + QStringList{"OPTIONS", "STANDARD OUTPUT"};
    QTest::newRow("vornfb") << "vornfb.7"
            << common + QStringList{"OPTIONS", "UPDATES", "INPUT", "CONSOLE AND SIGNALS", "ENVIRONMENT", "FILES"};
}

// Every warning that man and groff know of would show on standard error.
void tst_Install::manPageRenders()
{
    QFETCH(QString, page);
    QFETCH(QStringList, sections);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed width and locale keep the rendered text, which is matched literally below,
    // independent of the caller's terminal and language.
    environment.insert("MANWIDTH", "80");
    environment.insert("LC_ALL", "C.UTF-8");
    // For "vornmenu.1" this gives "1", so the path ends in man1/vornmenu.1 and the output must
    // start with "VORNMENU(1)".
    const QString section = page.section('.', 1);
    ProgramRun man("man", {"--warnings=all", "-l", m_prefix + "/share/man/man" + section + "/" + page}, environment);
    QVERIFY(man.run());
    QCOMPARE(man.standardError(), QByteArray());
    QCOMPARE(man.exitCode(), 0);
    const QByteArray text = man.standardOutput();
    QVERIFY(text.startsWith(page.section('.', 0, 0).toUpper().toLatin1() + "(" + section.toLatin1() + ")"));
    // The newlines on both sides demand a heading alone on an unindented line; the same word
    // within running text does not count.
    for (const QString &section : sections)
        QVERIFY2(text.contains("\n" + section.toLatin1() + "\n"), qPrintable(section));
}

void tst_Install::manFindsPages_data()
{
    QTest::addColumn<QString>("page");
    for (const char *page : {"vornmenu", "vnterminal", "vornmessage"})
        QTest::newRow(page) << page;
}

// man looks for pages in share/man below every directory on PATH.
void tst_Install::manFindsPages()
{
    QFETCH(QString, page);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A MANPATH from the caller would replace the search derived from PATH, which is what this
    // test is about.
    environment.remove("MANPATH");
    // The prefix goes first, so that its pages win over copies installed elsewhere on the machine;
    // the old PATH stays so that man itself is found.
    environment.insert("PATH", m_prefix + ":" + environment.value("PATH"));
    ProgramRun man("man", {"-w", page}, environment);
    QVERIFY(man.run());
    QCOMPARE(man.standardOutput().trimmed(),
             QString(m_prefix + "/share/man/man1/" + page + ".1").toLocal8Bit());
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
