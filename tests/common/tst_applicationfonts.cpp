// The fonts of an application directory: its fonts/fonts.conf, when it has one, is
// all that fontconfig and so Qt know of fonts; otherwise, or when the user chose a
// configuration in FONTCONFIG_FILE, the system's fonts serve. fontconfig keeps one
// configuration a process, so each case runs in a process of its own.
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>

class tst_ApplicationFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void families_data();
    void families();

private:
    QTemporaryDir m_dir;
};

// One font of the system's, where the system has more families than that one.
static const char font[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

void tst_ApplicationFonts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(font));
    QVERIFY(QDir().mkpath(m_dir.filePath("bundle/fonts")));
    QVERIFY(QFile::copy(font, m_dir.filePath("bundle/fonts/DejaVuSansMono.ttf")));
    QFile conf(m_dir.filePath("bundle/fonts/fonts.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    QVERIFY(conf.write(QByteArray("<?xml version=\"1.0\"?>\n<fontconfig><dir prefix=\"relative\">.</dir></fontconfig>\n")) > 0);
    conf.close();
    QVERIFY(QDir().mkpath(m_dir.filePath("plain")));
}

void tst_ApplicationFonts::families_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("fontconfigFile");
    QTest::addColumn<bool>("used");

    QTest::newRow("fonts of its own") << "bundle" << "" << true;
    QTest::newRow("no fonts of its own") << "plain" << "" << false;
    QTest::newRow("the user's configuration") << "bundle" << "/etc/fonts/fonts.conf" << false;
}

void tst_ApplicationFonts::families()
{
    QFETCH(QString, appDir);
    QFETCH(QString, fontconfigFile);
    QFETCH(bool, used);

    QProcessEnvironment environment = ProgramRun::offscreenEnvironment();
    environment.remove("FONTCONFIG_FILE");
    if (!fontconfigFile.isEmpty())
        environment.insert("FONTCONFIG_FILE", fontconfigFile);
    ProgramRun run(FONTFAMILIES_PATH, {m_dir.filePath(appDir)}, environment);
    QVERIFY(run.run());
    QCOMPARE(run.exitCode(), 0);
    QStringList lines = QString::fromUtf8(run.standardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.takeFirst(), QString(used ? "used" : "not used"));
    // Besides, Qt names its generic families (Sans Serif, Monospace) after
    // whatever fontconfig makes of them.
    if (used)
        QCOMPARE(lines.filter("DejaVu"), QStringList{"DejaVu Sans Mono"});
    else
        QVERIFY2(lines.contains("DejaVu Sans"), qPrintable(lines.join(", ")));
}

QTEST_GUILESS_MAIN(tst_ApplicationFonts)
#include "tst_applicationfonts.moc"
