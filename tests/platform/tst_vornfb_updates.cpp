// What the vornfb platform asks a panel controller that redraws only when asked, as
// the device's update program and NXP's EPDC driver (a stand-in preloaded into the
// programs) receive it: the first picture flashes, a key asks for a partial update
// around the key and the line, a page turn for one full update and every sixth
// a flashing one; a failing controller is reported once and the program goes on.
#include "panelfile.h"
#include "programrun.h"
#include "remotecontrol.h"
#include "tapmeasure.h"

#include <QtTest>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

#include <functional>

namespace {

// A quarter-turned grey panel, as most reading devices have.
const int rotation = 90;

struct Request
{
    QRect region;
    QString kind;
};

} // namespace

class tst_VornFbUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keyIsPartial();
    void pageTurns_data();
    void pageTurns();
    void failingController_data();
    void failingController();
    void firstPictureIsFinished_data();
    void firstPictureIsFinished();

private:
    // The requests so far, in the form that both recorders give.
    QList<Request> requests() const;
    // Waits until the requests so far satisfy `done`, or ten seconds; returns them.
    QList<Request> waitForRequests(const std::function<bool(const QList<Request> &)> &done) const;
    QList<Request> waitForRequests(int count) const;
    // What the program shows once it has settled, when the panel file shows it too;
    // null when either does not happen.
    QImage settledPicture(RemoteControl *remote) const;
    QProcessEnvironment environment(const QString &update, RemoteControl *remote) const;

    QTemporaryDir m_scratch;
    QString m_log;
    QString m_recorder;
    QString m_hanger;
    QString m_snapshotter;
    QMap<QString, QPoint> m_points;
    // The programs see offscreen's screen, where the tap points are measured.
    QSize m_panelSize;
    PanelFile m_panel{QString(), QSize(), 8, rotation};
};

void tst_VornFbUpdates::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_panelSize = QGuiApplication::primaryScreen()->size().transposed();
    m_panel = PanelFile(m_scratch.path() + "/panel", m_panelSize, 8, rotation);
    m_log = m_scratch.path() + "/requests";
    // The device maker's update program: here it only writes down what it is asked.
    m_recorder = m_scratch.path() + "/record-update";
    QFile recorder(m_recorder);
    QVERIFY(recorder.open(QIODevice::WriteOnly));
    recorder.write("#!/bin/sh\necho \"$*\" >> \"" + QFile::encodeName(m_log) + "\"\n");
    recorder.close();
    QVERIFY(recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // One that also keeps what the panel shows at each request, panel.1, panel.2 ...,
    // whole before the request is logged.
    m_snapshotter = m_scratch.path() + "/snapshot-update";
    QFile snapshotter(m_snapshotter);
    QVERIFY(snapshotter.open(QIODevice::WriteOnly));
    // The copy first, whole, then the request: a test that sees the request finds its copy.
    const QByteArray log = "\"" + QFile::encodeName(m_log) + "\"";
    const QByteArray panel = "\"" + QFile::encodeName(m_scratch.path()) + "/panel";
    snapshotter.write("#!/bin/sh\nn=$(( $(cat " + log + " 2>/dev/null | wc -l) + 1 ))\n"
                      "cp " + panel + "\" " + panel + ".new\" && mv " + panel + ".new\" " + panel + ".$n\"\n"
                      "echo \"$*\" >> " + log + "\n");
    snapshotter.close();
    QVERIFY(snapshotter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A controller's program that never ends.
    m_hanger = m_scratch.path() + "/hang-update";
    QFile hanger(m_hanger);
    QVERIFY(hanger.open(QIODevice::WriteOnly));
    hanger.write("#!/bin/sh\nexec sleep 1000\n");
    hanger.close();
    QVERIFY(hanger.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile reading(m_scratch.path() + "/reading.txt");
    QVERIFY(reading.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 1000; ++i)
        reading.write("Reading line " + QByteArray::number(i) + "\n");
    reading.close();
    QVERIFY(TapMeasure::measure(TAPPOINTS_TERMINAL, {}, ProgramRun::offscreenEnvironment(), &m_points));
    QVERIFY(TapMeasure::measure(TAPPOINTS_VIEWER, {}, ProgramRun::offscreenEnvironment(), &m_points));
}

void tst_VornFbUpdates::init()
{
    QFile::remove(m_log);
    QVERIFY(m_panel.create());
}

QProcessEnvironment tst_VornFbUpdates::environment(const QString &update, RemoteControl *remote) const
{
    QProcessEnvironment environment = m_panel.environment(update);
    environment.insert("VORN_FAKEFB_PATH", m_scratch.path() + "/panel");
    environment.insert("VORN_FAKEFB_LOG", m_log);
    QStringList preload = {FAKEFB_LIBRARY};
    ProgramRun::preload(&environment, preload);
    remote->addTo(&environment);
    return environment;
}

// The recorder's "X Y W H KIND" and the EPDC stand-in's "SIZE LEFT TOP WIDTH HEIGHT
// WAVEFORM MODE": a flash is the full mode, a full update the 16-level waveform (2),
// a partial one the driver's choice (257).
QList<Request> tst_VornFbUpdates::requests() const
{
    QFile file(m_log);
    QList<Request> requests;
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 5) {
            requests << Request{QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()), QString(f[4])};
        } else if (f.size() == 7) {
            const QString kind = f[6] == "1" ? "flash" : f[5] == "2" ? "full" : f[5] == "257" ? "partial" : "?";
            requests << Request{QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                                QString("%1 (%2 bytes)").arg(kind, QString(f[0]))};
        }
    }
    return requests;
}

QList<Request> tst_VornFbUpdates::waitForRequests(const std::function<bool(const QList<Request> &)> &done) const
{
    QDeadlineTimer deadline(10000 * ProgramRun::timeoutScale());
    QList<Request> asked = requests();
    while (!done(asked) && !deadline.hasExpired()) {
        QTest::qWait(20);
        asked = requests();
    }
    return asked;
}

QList<Request> tst_VornFbUpdates::waitForRequests(int count) const
{
    return waitForRequests([count](const QList<Request> &asked) { return asked.size() >= count; });
}

QImage tst_VornFbUpdates::settledPicture(RemoteControl *remote) const
{
    const QImage settled = remote->settled();
    if (settled.isNull())
        return QImage();
    const QImage expected = m_panel.expected(settled);
    const QImage shown = m_panel.waitFor(expected);
    QString difference;
    return PanelFile::same(shown, expected, &difference) ? shown : QImage();
}

static QString kinds(const QList<Request> &requests)
{
    QStringList names;
    for (const Request &request : requests)
        names << request.kind;
    return names.join(", ");
}

// The box around the pixels that differ.
static QRect changedBox(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Typing asks only for what changed: the key pressed and released, the line.
void tst_VornFbUpdates::keyIsPartial()
{
    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    ProgramRun terminal(VNTERMINAL_PATH, {}, environment("update=" + m_recorder, &remote));
    QVERIFY(terminal.start());
    const QImage keyboard = settledPicture(&remote);
    QVERIFY(!keyboard.isNull());
    QList<Request> asked = waitForRequests(1);
    QCOMPARE(kinds(asked), QString("flash"));
    QCOMPARE(asked.first().region, QRect(QPoint(0, 0), m_panelSize));
    const int started = asked.size();

    QVERIFY(remote.tap(m_points.value("key:e")));
    const QImage typed = settledPicture(&remote);
    QVERIFY(!typed.isNull());
    // Everything that changed on the panel is asked for, in as many requests as the
    // updater merged them into while it sent the ones before.
    const QRect changed = changedBox(keyboard, typed);
    QVERIFY(!changed.isEmpty());
    const auto partialsOf = [started](const QList<Request> &asked) {
        QRect partials;
        for (const Request &request : asked.mid(started))
            partials |= request.region;
        return partials;
    };
    asked = waitForRequests([&](const QList<Request> &asked) { return partialsOf(asked).contains(changed); });
    const QRect partials = partialsOf(asked);
    QVERIFY2(partials.contains(changed), qPrintable(QString("changed %1,%2 %3x%4").arg(changed.x())
             .arg(changed.y()).arg(changed.width()).arg(changed.height())));
    for (const Request &request : asked.mid(started))
        QCOMPARE(request.kind, QString("partial"));
    // Well short of the whole panel: the keys around and the output area stay out.
    QVERIFY(qint64(partials.width()) * partials.height() < qint64(m_panelSize.width()) * m_panelSize.height() / 2);

    // Left alone, the program asks for nothing more.
    QTest::qWait(1500);
    QCOMPARE(requests().size(), asked.size());
    terminal.process().kill();
    terminal.finish();
}

void tst_VornFbUpdates::pageTurns_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("layout"); // how the EPDC stand-in names the request's size
    QTest::newRow("update program") << "update=RECORDER" << "";
    QTest::newRow("EPDC") << "update=mxcfb" << " (64 bytes)";
    QTest::newRow("EPDC with dithering fields") << "update=mxcfb:mxcfbdither" << " (72 bytes)";
}

// The first picture flashes; every page turn asks for one full update of the text,
// and every sixth flashes the whole panel.
void tst_VornFbUpdates::pageTurns()
{
    QFETCH(QString, update);
    QFETCH(QString, layout);

    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    ProgramRun viewer(VORNMESSAGE_PATH, {"-f", m_scratch.path() + "/reading.txt"},
                      environment(QString(update).replace("RECORDER", m_recorder), &remote));
    QVERIFY(viewer.start());
    QVERIFY(!settledPicture(&remote).isNull());
    // The text comes a moment after the window: both are the first picture.
    QList<Request> asked = waitForRequests(1);
    QCOMPARE(kinds(asked), "flash" + layout);
    QCOMPARE(asked.first().region, QRect(QPoint(0, 0), m_panelSize));
    const int started = asked.size();

    for (int turn = 1; turn <= 7; ++turn) {
        QVERIFY(remote.tap(m_points.value("right")));
        QVERIFY(!settledPicture(&remote).isNull());
        asked = waitForRequests(started + turn);
        QCOMPARE(asked.size(), started + turn);
        const Request &request = asked.last();
        QCOMPARE(request.kind, (turn == 6 ? "flash" : "full") + layout);
        if (turn == 6) {
            QCOMPARE(request.region, QRect(QPoint(0, 0), m_panelSize));
        } else {
            QVERIFY(qint64(request.region.width()) * request.region.height()
                    >= qint64(m_panelSize.width()) * m_panelSize.height() / 2);
        }
    }
    QVERIFY(viewer.isRunning());
    // The page turns asked for nothing more, also once the program has settled.
    QVERIFY(!settledPicture(&remote).isNull());
    QCOMPARE(requests().size(), started + 7);
    viewer.process().kill();
    viewer.finish();
}

void tst_VornFbUpdates::failingController_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("failingIoctl");
    QTest::addColumn<QString>("warning");
    QTest::newRow("program fails") << "update=/bin/false" << false
                                   << "the update program /bin/false failed (status 1)";
    // Under qemu-user the program's start fails only in the child (status 127).
    QTest::newRow("program missing") << "update=/nonexistent/refresh" << false
                                     << "the update program /nonexistent/refresh";
    QTest::newRow("ioctl fails") << "update=mxcfb" << true << "MXCFB_SEND_UPDATE on";
    // Ended after a few seconds, and at once when the viewer closes.
    QTest::newRow("program hangs") << "update=HANGER" << false << "did not end in time";
}

// One warning for all the failures, and the viewer still turns its pages.
void tst_VornFbUpdates::failingController()
{
    QFETCH(QString, update);
    QFETCH(bool, failingIoctl);
    QFETCH(QString, warning);

    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    QProcessEnvironment environment = this->environment(QString(update).replace("HANGER", m_hanger), &remote);
    if (failingIoctl)
        environment.insert("VORN_FAKEFB_FAIL", "1");
    ProgramRun viewer(VORNMESSAGE_PATH, {"-f", m_scratch.path() + "/reading.txt"}, environment);
    QVERIFY(viewer.start());
    QVERIFY(!settledPicture(&remote).isNull());
    for (int turn = 0; turn < 3; ++turn) {
        QVERIFY(remote.tap(m_points.value("right")));
        QVERIFY(!settledPicture(&remote).isNull());
    }
    QVERIFY(remote.tap(m_points.value("middle")));
    QVERIFY(!settledPicture(&remote).isNull());
    QVERIFY(remote.tap(m_points.value("pushButtonClose")));
    QVERIFY(viewer.finish());
    QCOMPARE(viewer.exitCode(), 0);
    QStringList warnings;
    for (const QByteArray &line : viewer.standardError().split('\n')) {
        if (line.startsWith("vornfb"))
            warnings << QString::fromLocal8Bit(line);
    }
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith("vornfb: ") && warnings.first().contains(warning),
             qPrintable(warnings.first()));
    QVERIFY(requests().isEmpty());
}

void tst_VornFbUpdates::firstPictureIsFinished_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("chooser") << VORNMENU_PATH
                             << QStringList{"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png",
                                            "-infotext=Choose_an_action", "-infolines=2"};
    QTest::newRow("terminal") << VNTERMINAL_PATH << QStringList();
    QTest::newRow("viewer") << VORNMESSAGE_PATH << QStringList{"-f", m_scratch.path() + "/reading.txt"};
}

// With every core shared with a busy loop, each program puts one picture on the
// panel before it is touched: the finished one, which its first request asks for.
// The loops run at the least priority, as a machine's other work would.
void tst_VornFbUpdates::firstPictureIsFinished()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    std::vector<std::unique_ptr<QProcess>> loops;
    for (int i = 0; i < QThread::idealThreadCount(); ++i) {
        loops.emplace_back(new QProcess);
        loops.back()->start("nice", {"-n", "19", "sh", "-c", "while :; do :; done"});
        QVERIFY(loops.back()->waitForStarted());
    }
    const auto endLoops = qScopeGuard([&loops] {
        for (const auto &loop : loops) {
            loop->kill();
            loop->waitForFinished();
        }
    });

    QDir scratch(m_scratch.path());
    for (const QString &name : scratch.entryList({"panel.*"}, QDir::Files))
        QVERIFY(scratch.remove(name));
    RemoteControl remote(m_scratch.path());
    QVERIFY(remote.open());
    ProgramRun run(program, arguments, environment("update=" + m_snapshotter, &remote));
    QVERIFY(run.start());
    const QString firstPicture = m_scratch.path() + "/panel.1";
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(firstPicture), 20000 * ProgramRun::timeoutScale());
    // Once the program answers, what its start left to draw has been drawn.
    QVERIFY(!remote.grab().isNull());
    QCOMPARE(kinds(requests()), QString("flash"));
    PanelFile first(firstPicture, m_panelSize, 8, rotation);
    QString difference;
    QVERIFY2(PanelFile::same(first.read(), m_panel.read(), &difference), qPrintable(difference));
    QVERIFY(run.isRunning());
    run.process().kill();
    run.finish();
}

QTEST_MAIN(tst_VornFbUpdates)
#include "tst_vornfb_updates.moc"
