// The vornfb platform chosen on the command line, and panels it cannot draw on: a missing device, a directory, a
// device that is no framebuffer, a framebuffer of a kind it does not draw, a wrong
// option. Each ends the start with one line that names the device and the reason,
// never a crash, and nothing is drawn on the panel.
#include "panelfile.h"
#include "programrun.h"

#include <QtTest>
#include <QTemporaryDir>

class tst_VornFbStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine();
    void refused_data();
    void refused();

private:
    QTemporaryDir m_scratch;
};

void tst_VornFbStart::initTestCase()
{
    QVERIFY(m_scratch.isValid());
}

// Chosen on the command line, as Qt's own platforms are; the option never reaches
// the menu as an item.
void tst_VornFbStart::commandLine()
{
    const PanelFile panel(m_scratch.path() + "/panel", QSize(600, 800), 8, 90);
    QVERIFY(panel.create());
    const QImage black = panel.read();
    QProcessEnvironment environment = panel.environment();
    environment.remove("QT_QPA_PLATFORM");
    ProgramRun menu(VORNMENU_PATH, {"-platform", panel.platform(), "Reading", "-autoselectafter=2",
                                    "-autoselectoption=Reading"}, environment);
    QVERIFY(menu.start());
    QVERIFY(menu.finish());
    QCOMPARE(menu.standardOutput(), QByteArray("Reading"));
    QCOMPARE(menu.exitCode(), 0);
    // The panel keeps the menu's last picture once the menu has ended by itself.
    const QImage shown = panel.read();
    QVERIFY(!shown.isNull());
    QVERIFY(shown != black);
}

void tst_VornFbStart::refused_data()
{
    QTest::addColumn<QString>("options");   // FILE: the panel file, DIR: a directory
    QTest::addColumn<QString>("described"); // what the stand-in driver says of the file, if anything
    QTest::addColumn<QString>("line");      // the same names

    QTest::newRow("missing device") << "fb=FILE.missing" << ""
                                    << "vornfb: cannot open FILE.missing: No such file or directory";
    QTest::newRow("directory") << "fb=DIR" << "" << "vornfb: cannot open DIR: Is a directory";
    QTest::newRow("no framebuffer") << "fb=/dev/null" << ""
                                    << "vornfb: /dev/null is no framebuffer device: Inappropriate ioctl for device";
    QTest::newRow("file without size") << "fb=FILE" << ""
        << "vornfb: FILE is a regular file: give its size=WIDTHxHEIGHT (and depth=8|16|24|32)";
    QTest::newRow("4-bit grey") << "fb=FILE" << "600 800 4 1 0 4 0 4 0 4"
        << "vornfb: FILE has 4 bits per pixel, grayscale 1, red 0+4, green 0+4, blue 0+4, transp 0+0: vornfb draws "
           "8-bit grey, RGB565, BGR565, RGB888, BGR888, XRGB8888 and XBGR8888";
    QTest::newRow("24-bit, odd fields") << "fb=FILE" << "600 800 24 0 12 8 4 8 0 4"
        << "vornfb: FILE has 24 bits per pixel, grayscale 0, red 12+8, green 4+8, blue 0+4, transp 0+0: vornfb draws "
           "8-bit grey, RGB565, BGR565, RGB888, BGR888, XRGB8888 and XBGR8888";
    QTest::newRow("unknown rotation") << "fb=FILE:size=600x800:rotation=45" << ""
                                      << "vornfb: \"rotation=45\": rotation is 0, 90, 180 or 270";
    QTest::newRow("unknown update") << "fb=FILE:size=600x800:update=epdc" << ""
        << "vornfb: \"update=epdc\": update is none, mxcfb or the absolute path of a program";
    QTest::newRow("unknown option") << "fb=FILE:size=600x800:colour=grey" << ""
                                    << "vornfb: unknown option \"colour=grey\"";
}

void tst_VornFbStart::refused()
{
    QFETCH(QString, options);
    QFETCH(QString, described);
    QFETCH(QString, line);

    const QString file = m_scratch.path() + "/panel";
    const PanelFile panel(file, QSize(600, 800), 8, 0);
    QVERIFY(panel.create());
    QProcessEnvironment environment = panel.environment();
    const auto named = [&](QString text) { return text.replace("FILE", file).replace("DIR", m_scratch.path()); };
    environment.insert("QT_QPA_PLATFORM", "vornfb:" + named(options));
    environment.insert("VORN_FAKEFB_PATH", file);
    if (!described.isEmpty())
        environment.insert("VORN_FAKEFB_INFO", described);
    ProgramRun::preload(&environment, {FAKEFB_LIBRARY});
    ProgramRun menu(VORNMENU_PATH, {"Reading", "-autoselectafter=1", "-autoselectoption=Reading"}, environment);
    // One line that says why, status 1 and no abort; an empty record.
    QVERIFY(menu.run());
    QVERIFY(menu.exitedNormally());
    QCOMPARE(menu.exitCode(), 1);
    QVERIFY(menu.standardOutput().isEmpty());
    // Qt's own words on the plugin may follow the plugin's, on the same line.
    const QString said = QString::fromLocal8Bit(menu.standardError());
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.startsWith("vornmenu: cannot start: " + named(line)), qPrintable(said));
    QFile shown(file);
    QVERIFY(shown.open(QIODevice::ReadOnly));
    QCOMPARE(shown.readAll(), QByteArray(600 * 800, '\0'));
}

QTEST_GUILESS_MAIN(tst_VornFbStart)
#include "tst_vornfb_start.moc"
