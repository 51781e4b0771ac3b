// The Debian package that CPack builds: its name, dependencies and contents, and
// programs that run after unpacking into a scratch root.
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>

class tst_Package : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void control_data();
    void control();
    void contents_data();
    void contents();
    void extractedMenuAnswers();
    void extractedProgramsStart_data();
    void extractedProgramsStart();

private:
    QTemporaryDir m_scratch;
    QString m_package;
    QString m_root;
    QByteArray m_contents;
};

static const char appDir[] = "/opt/vorn";

void tst_Package::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // Packed into a directory of our own, so that `make package` in the same build
    // tree is not disturbed.
    ProgramRun cpack("cpack", {"--config", BUILD_ROOT "/CPackConfig.cmake", "-G", "DEB",
                               "-B", m_scratch.path() + "/pack"});
    QVERIFY(cpack.run(240000));
    QVERIFY2(cpack.exitCode() == 0, cpack.standardOutput() + cpack.standardError());
    const QStringList debs = QDir(m_scratch.path() + "/pack").entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_package = m_scratch.path() + "/pack/" + debs.first();

    ProgramRun list("dpkg-deb", {"--contents", m_package});
    QVERIFY(list.run());
    QCOMPARE(list.exitCode(), 0);
    m_contents = list.standardOutput();

    m_root = m_scratch.path() + "/root";
    ProgramRun extract("dpkg-deb", {"-x", m_package, m_root});
    QVERIFY(extract.run());
    QVERIFY2(extract.exitCode() == 0, extract.standardError().constData());
}

void tst_Package::control_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("package") << "Package" << "^vorn$";
    QTest::newRow("version") << "Version" << "^1\\.0\\.0$";
    // dpkg-shlibdeps found the Qt runtime libraries that the programs link.
    QTest::newRow("widgets") << "Depends" << "libqt[56]widgets[56]";
    QTest::newRow("gui") << "Depends" << "libqt[56]gui[56]";
    QTest::newRow("core") << "Depends" << "libqt[56]core5a|libqt6core6";
    QTest::newRow("libc") << "Depends" << "libc6";
}

void tst_Package::control()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    ProgramRun show("dpkg-deb", {"-f", m_package, field});
    QVERIFY(show.run());
    const QString value = QString::fromUtf8(show.standardOutput()).trimmed();
    QVERIFY2(value.contains(QRegularExpression(expected)), qPrintable(field + ": " + value));
}

void tst_Package::contents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");
    QTest::newRow("vornmenu") << "vornmenu" << "-rwxr-xr-x";
    QTest::newRow("vnterminal") << "vnterminal" << "-rwxr-xr-x";
    QTest::newRow("vornmessage") << "vornmessage" << "-rwxr-xr-x";
    QTest::newRow("start-up script") << "start.sh" << "-rwxr-xr-x";
    QTest::newRow("suspend hook") << "onstart/suspend.sh" << "-rwxr-xr-x";
    QTest::newRow("reading text") << "reading.txt" << "-rw-r--r--";
    for (const char *page : {"vornmenu", "vnterminal", "vornmessage"})
        QTest::newRow(qPrintable(QString(page) + "(1)")) << QString("share/man/man1/%1.1").arg(page) << "-rw-r--r--";
}

void tst_Package::contents()
{
    QFETCH(QString, path);
    QFETCH(QString, mode);
    // One line per entry: mode, owner, size, date, time, ./path.
    const QRegularExpression line("^" + QRegularExpression::escape(mode) + " root/root .* \\."
                                  + QRegularExpression::escape(QString(appDir) + "/" + path) + "$",
                                  QRegularExpression::MultilineOption);
    QVERIFY2(line.match(QString::fromUtf8(m_contents)).hasMatch(), m_contents.constData());
    QVERIFY(QFileInfo(m_root + appDir + "/" + path).isFile());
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

// The terminal and the viewer end only by a tap: they must still be up after a while,
// not stopped by a missing library or plugin.
void tst_Package::extractedProgramsStart()
{
    QFETCH(QString, program);
    ProgramRun run(m_root + appDir + "/" + program, {});
    QVERIFY(run.start());
    QTest::qWait(1500);
    QVERIFY2(run.isRunning(), run.process().readAllStandardError().constData());
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
