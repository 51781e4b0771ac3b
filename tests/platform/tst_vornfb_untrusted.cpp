// The chooser's record on vornfb, whatever the device maker's update program does
// and whatever happens to the panel's file: an update program that prints, floods
// its output or leaves a child behind never reaches the record nor holds up the
// script that reads it, and what it started ends with it; a panel file cut short
// while the chooser runs costs the picture, not the record. Isolated, so that the
// processes left behind are counted exactly.
#include "panelfile.h"
#include "processtable.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "tapmeasure.h"

#include <QtTest>
#include <QScreen>
#include <QTemporaryDir>

class tst_VornFbUntrusted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updateProgram_data();
    void updateProgram();
    void panelCutShort();

private:
    QString script(const QString &name, const QByteArray &body) const;

    QTemporaryDir m_scratch;
    QMap<QString, QPoint> m_points;
    PanelFile m_panel{QString(), QSize(), 8, 0};
};

void tst_VornFbUntrusted::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // The programs see offscreen's screen, where the tap points are measured.
    m_panel = PanelFile(m_scratch.path() + "/panel", QGuiApplication::primaryScreen()->size(), 8, 0);
    QVERIFY(TapMeasure::measure(TAPPOINTS_MENU, {"A", "B"}, ProgramRun::offscreenEnvironment(), &m_points));
    QVERIFY(m_points.contains("row:B"));
}

QString tst_VornFbUntrusted::script(const QString &name, const QByteArray &body) const
{
    const QString path = m_scratch.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
        return QString();
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void tst_VornFbUntrusted::updateProgram_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArrayList>("leftBehind"); // a command line that must not outlive the chooser

    QTest::newRow("prints") << QByteArray("echo \"UPD $*\"\n") << QByteArrayList();
    QTest::newRow("floods its output") << QByteArray("exec yes\n") << QByteArrayList{"yes"};
    QTest::newRow("leaves a child") << QByteArray("sleep 1000 &\necho started\n")
                                    << QByteArrayList{"sleep", "1000"};
    QTest::newRow("leaves a child that floods") << QByteArray("yes &\n") << QByteArrayList{"yes"};
}

// As a script reads the record, `$(vornmenu ...)`: it gets the tapped row, at once.
void tst_VornFbUntrusted::updateProgram()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArrayList, leftBehind);

    QVERIFY(m_panel.create());
    const QString log = m_scratch.filePath("asked");
    QFile::remove(log);
    const QString program = script("update", "echo \"$*\" >> '" + QFile::encodeName(log) + "'\n" + body);
    QVERIFY(!program.isEmpty());
    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    QProcessEnvironment environment = m_panel.environment("update=" + program);
    remote.addTo(&environment);
    ProgramRun reader("sh", {"-c", "printf '[%s]' \"$(\"$0\" A B)\"", VORNMENU_PATH}, environment);
    QVERIFY(reader.start());
    // The first picture has been asked for: the program has run.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() > 0, 20000 * ProgramRun::timeoutScale());
    QVERIFY(remote.tap(m_points.value("row:B")));
    QVERIFY(reader.finish(10000 * ProgramRun::timeoutScale()));
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(reader.standardOutput(), QByteArray("[B]"));
    if (!leftBehind.isEmpty())
        QTRY_VERIFY(ProcessTable::withCommandLine(leftBehind).isEmpty());
}

// Cut to nothing once the menu shows: the Options menu still opens and closes, a
// row still answers, and the record is written. One line says what happened.
void tst_VornFbUntrusted::panelCutShort()
{
    QVERIFY(m_panel.create());
    const QImage black = m_panel.read();
    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    QProcessEnvironment environment = m_panel.environment();
    remote.addTo(&environment);
    ProgramRun menu(VORNMENU_PATH, {"A", "B"}, environment);
    QVERIFY(menu.start());
    // The platform draws onto the panel as the program handles its own update
    // events: once the program has handled its start, the panel shows the menu.
    QImage shown = remote.settled();
    QVERIFY(!shown.isNull());
    QVERIFY(m_panel.read() != black);

    QVERIFY(QFile::resize(m_scratch.path() + "/panel", 0));
    // The Options menu opens and closes again: two redraws.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(remote.tap(m_points.value("options")));
        const QImage before = shown;
        shown = remote.settled();
        QVERIFY(!shown.isNull());
        QVERIFY(shown != before);
    }
    QVERIFY(remote.tap(m_points.value("row:B")));
    QVERIFY(menu.finish(10000 * ProgramRun::timeoutScale()));
    QVERIFY(menu.exitedNormally());
    QCOMPARE(menu.exitCode(), 0);
    QCOMPARE(menu.standardOutput(), QByteArray("B"));
    QStringList said;
    for (const QByteArray &line : menu.standardError().split('\n')) {
        if (line.startsWith("vornfb"))
            said << QString::fromLocal8Bit(line);
    }
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains("cut short"), qPrintable(said.first()));
}

QTEST_MAIN(tst_VornFbUntrusted)
#include "tst_vornfb_untrusted.moc"
