// The programs' pictures on the vornfb platform: each program's main screens on 8-,
// 16- and 32-bit panel files at every rotation equal the same program's picture on
// the offscreen platform, converted to the panel's format and turned, and a
// screenshot shows it the right way up. The panels are turned so that the programs
// always see a screen of offscreen's size (800 x 600 in Qt 5, 800 x 800 in Qt 6).
#include "panelfile.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "tapmeasure.h"

#include <QtTest>
#include <QScreen>
#include <QTemporaryDir>

namespace {

struct Scene
{
    const char *name;
    const char *program;
    QStringList arguments;
    // The tap points to tap, one at a time, each once the last has shown; the
    // picture is compared before the first and after the last.
    QStringList taps;
};

} // namespace

class tst_VornFbPixels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scenes_data();
    void scenes();

private:
    QList<Scene> allScenes() const;
    // The pictures of a scene: on offscreen, the screen as the remote control grabs
    // it once the program has settled; on a panel, the file once it shows what
    // offscreen showed (or the time-out passed), and a screenshot.
    QList<QImage> show(const Scene &scene, QProcessEnvironment environment, const PanelFile *panel);
    QTemporaryDir m_scratch;
    QSize m_screenSize;
    QMap<QString, QPoint> m_points;
    QMap<QString, QList<QImage>> m_offscreen;
};

QList<Scene> tst_VornFbPixels::allScenes() const
{
    return {
        {"menu", VORNMENU_PATH, {"Reading:book.png", "Terminal:execute.png", "-infotext=Choose_an_action"}, {}},
        {"keyboard and output page", VNTERMINAL_PATH, {}, {"key:e", "key:c", "key:h", "key:o", "key:Enter"}},
        {"viewer pages", VORNMESSAGE_PATH, {"-f", m_scratch.path() + "/reading.txt"}, {"right"}},
    };
}

void tst_VornFbPixels::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // The test runs on offscreen too.
    m_screenSize = QGuiApplication::primaryScreen()->size();
    QFile reading(m_scratch.path() + "/reading.txt");
    QVERIFY(reading.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 300; ++i)
        reading.write("Reading line " + QByteArray::number(i) + "\n");
    reading.close();
    for (const char *tool : {TAPPOINTS_TERMINAL, TAPPOINTS_VIEWER})
        QVERIFY(TapMeasure::measure(tool, {}, ProgramRun::offscreenEnvironment(), &m_points));
    for (const Scene &scene : allScenes()) {
        const QList<QImage> pictures = show(scene, ProgramRun::offscreenEnvironment(), nullptr);
        QVERIFY2(!pictures.isEmpty(), scene.name);
        QCOMPARE(pictures.first().size(), m_screenSize);
        m_offscreen.insert(scene.name, pictures);
    }
}

QList<QImage> tst_VornFbPixels::show(const Scene &scene, QProcessEnvironment environment, const PanelFile *panel)
{
    RemoteControl remote(m_scratch.path());
    if (!remote.open())
        return {};
    remote.addTo(&environment);
    ProgramRun program(scene.program, scene.arguments, environment);
    program.process().setWorkingDirectory(m_scratch.path());
    if (!program.start())
        return {};
    const QList<QImage> &offscreen = m_offscreen.value(scene.name);
    QList<QImage> pictures;
    // Each picture that is compared: the program has drawn it once it has settled,
    // and on a panel once the file shows it too, which it writes on a thread of its own.
    const auto shown = [&] {
        const QImage settled = remote.settled();
        if (!panel || settled.isNull())
            return settled;
        return panel->waitFor(panel->expected(offscreen.value(pictures.size())));
    };
    pictures << shown();
    if (pictures.last().isNull())
        return {};
    for (const QString &name : scene.taps) {
        if (!m_points.contains(name) || !remote.tap(m_points.value(name))) {
            qWarning("cannot tap %s", qPrintable(name));
            return {};
        }
        // The next tap lands on what this one brought up.
        if (remote.settled().isNull()) {
            qWarning("%s: the program does not settle after a tap on %s", scene.name, qPrintable(name));
            return {};
        }
    }
    if (!scene.taps.isEmpty())
        pictures << shown();
    // What a screenshot takes on the panel: the picture the right way up.
    if (panel)
        pictures << remote.settled();
    return pictures;
}

void tst_VornFbPixels::scenes_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("rotation");
    const QList<Scene> all = allScenes();
    for (int scene = 0; scene < all.size(); ++scene) {
        for (int depth : {8, 16, 32}) {
            for (int rotation : {0, 90, 180, 270})
                QTest::addRow("%s, %d bits, at %d", all.at(scene).name, depth, rotation) << scene << depth << rotation;
        }
    }
}

void tst_VornFbPixels::scenes()
{
    QFETCH(int, scene);
    QFETCH(int, depth);
    QFETCH(int, rotation);

    const Scene shown = allScenes().at(scene);
    const PanelFile panel(m_scratch.path() + "/panel", rotation % 180 ? m_screenSize.transposed() : m_screenSize,
                          depth, rotation);
    QVERIFY(panel.create());
    QList<QImage> pictures = show(shown, panel.environment(), &panel);
    QVERIFY(!pictures.isEmpty());
    const QList<QImage> &offscreen = m_offscreen.value(shown.name);
    QCOMPARE(pictures.size(), offscreen.size() + 1);
    for (int i = 0; i < pictures.size(); ++i) {
        QString difference;
        QImage expected;
        if (i < offscreen.size()) {
            expected = panel.expected(offscreen.at(i));
        } else {
            // The screenshot: the last picture in the panel's colours, not turned.
            pictures[i] = pictures[i].convertToFormat(QImage::Format_RGB32);
            expected = offscreen.last().convertToFormat(panel.format()).convertToFormat(QImage::Format_RGB32);
        }
        if (!PanelFile::same(pictures.at(i), expected, &difference)) {
            const QString base = QString(TEST_OUTPUT_DIR "/pixels-%1-%2-%3-%4").arg(scene).arg(depth).arg(rotation).arg(i);
            QDir().mkpath(TEST_OUTPUT_DIR);
            pictures.at(i).save(base + "-panel.png");
            expected.save(base + "-expected.png");
            QFAIL(qPrintable(QString("picture %1: %2 (see %3-*.png)").arg(i).arg(difference, base)));
        }
    }
}

QTEST_MAIN(tst_VornFbPixels)
#include "tst_vornfb_pixels.moc"
