// The real viewer read by assistive technology: on a private session bus with the
// accessibility bus of at-spi2-core, a screen reader's library (pyatspi) reads the
// text view of a 1,000,000-line file after the scroll bar was dragged to its end.
#include "programrun.h"
#include "screenimage.h"
#include "viewerbar.h"
#include "viewertest.h"
#include "xscreen.h"

#include <QtTest>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace ViewerTest;

namespace {

// Prints, for the text views of the named application: the number of characters,
// the caret and the text, once the application is on the accessibility bus.
const char reader[] = R"(
import sys, time, pyatspi

def texts(node, depth=0):
    if node is None or depth > 30:
        return
    if node.getRole() == pyatspi.ROLE_TEXT:
        yield node.queryText()
    for i in range(node.childCount):
        yield from texts(node.getChildAtIndex(i), depth + 1)

for attempt in range(100):
    apps = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == sys.argv[1]]
    if apps:
        for text in texts(apps[0]):
            print(text.characterCount, text.caretOffset)
            print(text.getText(0, -1))
        sys.exit(0)
    time.sleep(0.2)
sys.exit("no application " + sys.argv[1])
)";

} // namespace

class tst_VornMessageReader : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMessageReader(XScreen *screen) : screen(screen) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void largeFileAfterDrag();

private:
    QByteArray run(const QString &program, const QStringList &arguments, bool *ok);

    XScreen *screen;
    QTemporaryDir dir;
    QProcess sessionBus;
    QProcessEnvironment environment;
};

void tst_VornMessageReader::initTestCase()
{
    QVERIFY(dir.isValid());
    // A bus of this test's own, ended with it; the accessibility bus is started on
    // it by the first call to org.a11y.Bus.
    sessionBus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QVERIFY2(sessionBus.waitForStarted(), "dbus-daemon");
    QTRY_VERIFY(sessionBus.canReadLine());
    const QString address = QString::fromLatin1(sessionBus.readLine()).trimmed();
    QVERIFY(address.startsWith("unix:"));
    environment = screen->environment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

void tst_VornMessageReader::cleanupTestCase()
{
    sessionBus.terminate();
    sessionBus.waitForFinished();
}

QByteArray tst_VornMessageReader::run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    if (!*ok)
        qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

void tst_VornMessageReader::largeFileAfterDrag()
{
    const int lines = 1000000;
    const QString path = dir.filePath("large.txt");
    QVERIFY(writeFile(path, numberedBytes(lines)));
    const QString lastLine = "line 1000000 of a long file";

    // Where the slider and "close" are, on the same window built here.
    ViewerBar buttonBar;
    QVERIFY(buttonBar.measure());
    QPoint slider;
    int bottomY = 0;
    // What the program shows at start and after the drag, as this window shows it.
    QImage start, dragged;
    {
        Viewer viewer(screen->size());
        viewer.window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        viewer.window.setWindowState(Qt::WindowFullScreen);
        viewer.window.readfile(path);
        QVERIFY(viewer.show());
        viewer.window.adjustfontsize();
        QTRY_VERIFY_WITH_TIMEOUT(viewer.layout()->feed()->isFinished(), 30000);
        slider = handleCentre(viewer.bar());
        bottomY = viewer.bar()->mapToGlobal(QPoint(0, viewer.bar()->height())).y() + 40;
        start = ScreenImage::shown(&viewer.window);
        QVERIFY(dragFrom(screen, slider, bottomY));
        QTRY_COMPARE(viewer.bar()->value(), viewer.bar()->maximum());
        dragged = ScreenImage::shown(&viewer.window);
    }
    // The program's window, not this one, is measured next.
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(QCoreApplication::applicationPid()), 0, 10000);

    ProgramRun program(VORNMESSAGE_PATH, {"-f", path}, environment);
    QVERIFY(program.start());
    QVERIFY(screen->waitForWindow(program.pid()));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == start, 10000);
    // Started after the program, so that it joins the bus once its bridge is up.
    bool ok = false;
    run("dbus-send", {"--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                      "org.a11y.Bus.GetAddress"}, &ok);
    QVERIFY2(ok, "the accessibility bus");

    QVERIFY(dragFrom(screen, slider, bottomY));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == dragged, 10000);
    const QByteArray answer = run("/usr/bin/python3", {"-c", reader, "vornmessage"}, &ok);
    QVERIFY2(ok, answer.constData());
    const QString text = QString::fromUtf8(answer);
    const QStringList counts = text.section('\n', 0, 0).split(' ');
    QCOMPARE(counts.size(), 2);
    const int count = counts.at(0).toInt();
    const int caret = counts.at(1).toInt();
    const QString read = text.section('\n', 1);
    qInfo("read %d characters, the caret at %d", count, caret);
    QVERIFY2(count > 0 && count < lines, qPrintable(text.left(200)));
    QVERIFY2(read.contains(lastLine + "\n"), qPrintable(read.right(200)));
    // The caret is at the screen's first row, a screen or so above the last line.
    QVERIFY2(caret > 0 && caret < read.indexOf(lastLine), qPrintable(QString::number(caret)));
    QVERIFY(read.mid(caret).startsWith("line "));

    QVERIFY(screen->tap(screen->size().width() / 2, screen->size().height() / 2));
    QVERIFY(buttonBar.waitUntilShown());
    QVERIFY(screen->tap(buttonBar.closeButton));
    QVERIFY(program.finish(10000));
    QCOMPARE(program.exitCode(), 0);
}

XSCREEN_TEST_MAIN(tst_VornMessageReader)
#include "tst_vornmessage_reader.moc"
