// The real terminal in a real full-screen window, tapped with xdotool: typing with
// CAPS, file mode writing a file through the shell, the output and history pages,
// recalling a line, the screenshot command, the stop button for a child that never
// ends, commands that signal their process group, what a stop, a time-out and Exit
// leave of a command's background jobs and of an unrelated process that took the
// id of a command's session, quick taps on the output page, a program that cannot
// be started, and the Exit key. The test runs isolated,
// so the commands' signals reach nothing outside and every process it sees is its
// own.
//
// The same window is built in this process at the same size, never shown on the
// screen, to learn where the keys lie and how each page must look.
#include "button.h"
#include "cappedchannel.h"
#include "keyfitting.h"
#include "outputpage.h"
#include "outputview.h"
#include "processtable.h"
#include "programrun.h"
#include "sanitizer.h"
#include "screenimage.h"
#include "vnterminal.h"
#include "xscreen.h"

#include <QtTest>
#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

#include <csignal>
#include <unistd.h>

namespace {

const QString lowerKeys = QString("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ");
const QString upperKeys = QString("~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>? ");

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

qint64 residentKilobytes(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class tst_VNTerminalWindow : public QObject
{
    Q_OBJECT

public:
    explicit tst_VNTerminalWindow(XScreen *screen) : m_screen(screen) {}

private slots:
    void initTestCase();
    void cleanup();

    void typeRunRecallExit();
    void screenshotCommand();
    void stopNeverEndingChild_data();
    void stopNeverEndingChild();
    void groupSignals_data();
    void groupSignals();
    void noJobLeft_data();
    void noJobLeft();
    void forkersEnd_data();
    void forkersEnd();
    void reusedIdNeverSignalled_data();
    void reusedIdNeverSignalled();
    void quickTapsTurnPages();
    void failedStartSaysWhy();
    void outputWhileItRuns();

private:
    bool startTerminal();
    void tap(QWidget *widget, const QPoint &offset = QPoint(-1, -1));
    void typeLine(const QString &line);
    void enterLine(const QString &line);
    void exitTerminal();
    void compareOutputPage(const QByteArray &output, const QByteArray &error, int pagesBack = 0);
    // Whether the screen shows the model's output page of the channels, at its end.
    bool showsOutputPage(const QByteArray &output, const QByteArray &error, bool finished,
                         const QString &note = QString());
    // Waits until the stop key stands where Enter is, or until it has gone with the
    // command and the window takes taps again.
    void waitForStopKey(bool shown = true);
    QImage onScreen(QWidget *widget) const;
    QImage expected(QWidget *widget) const;
    static QSize comparedSize(QWidget *widget);
    void saveScreen(const QString &name) const;

    template<typename T> T *model(const char *name) const { return m_model->findChild<T *>(name); }
    QToolButton *modelKey(const QString &text) const;

    XScreen *m_screen;
    std::unique_ptr<VNTerminal> m_model;
    std::unique_ptr<QTemporaryDir> m_appDir;
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<ProgramRun> m_run;
    bool m_upperCase = false;
};

void tst_VNTerminalWindow::initTestCase()
{
    QVERIFY(QDir().mkpath(TEST_OUTPUT_DIR));
    m_model.reset(new VNTerminal);
    m_model->setAttribute(Qt::WA_DontShowOnScreen);
    m_model->start();
    QCOMPARE(m_model->size(), m_screen->size());
}

void tst_VNTerminalWindow::cleanup()
{
    m_run.reset();
    m_appDir.reset();
    m_workDir.reset();
    m_upperCase = false;
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_clicked");
    model<QListWidget>("listWidget")->clear();
}

// A copy of the program in an application directory of its own, so that its
// command file and screenshots go there, started in a working directory of its own.
bool tst_VNTerminalWindow::startTerminal()
{
    m_appDir.reset(new QTemporaryDir);
    m_workDir.reset(new QTemporaryDir);
    const QString program = m_appDir->path() + "/vnterminal";
    if (!QFile::copy(VNTERMINAL_PATH, program))
        return false;
    m_run.reset(new ProgramRun(program, {}, m_screen->environment()));
    m_run->process().setWorkingDirectory(m_workDir->path());
    return m_run->start() && m_screen->waitForWindow(m_run->pid());
}

QToolButton *tst_VNTerminalWindow::modelKey(const QString &text) const
{
    const QList<QToolButton *> keys = model<QFrame>("frame")->findChildren<QToolButton *>();
    for (QToolButton *key : keys) {
        if (key->text() == text)
            return key;
    }
    return nullptr;
}

// Taps the real window where `widget` of the model lies (at its centre by default).
void tst_VNTerminalWindow::tap(QWidget *widget, const QPoint &offset)
{
    QVERIFY(widget);
    const QPoint inside = offset.x() < 0 ? widget->rect().center() : offset;
    QVERIFY(m_screen->tap(widget->mapTo(m_model.get(), inside)));
}

// Types a line on the keys, tapping CAPS whenever the next character needs the
// other case. The model's keys keep their unshifted texts, so keys are found by
// position in the unshifted string.
void tst_VNTerminalWindow::typeLine(const QString &line)
{
    for (const QChar c : line) {
        int index = c == ' ' ? 47 : -1;
        bool upper = m_upperCase;
        if (index < 0 && lowerKeys.indexOf(c) >= 0) {
            index = lowerKeys.indexOf(c);
            upper = false;
        } else if (index < 0 && upperKeys.indexOf(c) >= 0) {
            index = upperKeys.indexOf(c);
            upper = true;
        }
        QVERIFY2(index >= 0, qPrintable(QString(c)));
        if (upper != m_upperCase) {
            tap(modelKey("CAPS"));
            m_upperCase = upper;
        }
        tap(modelKey(QString(lowerKeys.at(index))));
    }
}

// Types a line from an empty command line, runs it, and empties the line again
// once the keyboard page is back.
void tst_VNTerminalWindow::enterLine(const QString &line)
{
    typeLine(line);
    if (m_upperCase) {
        tap(modelKey("CAPS"));
        m_upperCase = false;
    }
    tap(modelKey("Enter"));
}

void tst_VNTerminalWindow::exitTerminal()
{
    tap(model<QPushButton>("pushButton"));
    tap(modelKey("Exit"));
    QVERIFY(m_run->finish(10000));
    QVERIFY(m_run->exitedNormally());
    QCOMPARE(m_run->exitCode(), 0);
}

// Text views are compared without their right edge, where one of the two may
// already show a scroll bar that the other is still laying out.
QImage tst_VNTerminalWindow::onScreen(QWidget *widget) const
{
    const QRect area(widget->mapTo(m_model.get(), QPoint(0, 0)), comparedSize(widget));
    return ScreenImage::grab(area);
}

QImage tst_VNTerminalWindow::expected(QWidget *widget) const
{
    return widget->grab(QRect(QPoint(0, 0), comparedSize(widget))).toImage().convertToFormat(QImage::Format_RGB32);
}

QSize tst_VNTerminalWindow::comparedSize(QWidget *widget)
{
    if (qobject_cast<QAbstractScrollArea *>(widget->parentWidget()))
        return QSize(widget->width() - 40, widget->height());
    return widget->size();
}

// The output page shows what the model's shows of the two channels: at its end,
// where the page opens, and then `pagesBack` pages up.
void tst_VNTerminalWindow::compareOutputPage(const QByteArray &output, const QByteArray &error, int pagesBack)
{
    QTextEdit *view = model<QTextEdit>("textEdit");
    // The model's page; the screen may not show it yet.
    showsOutputPage(output, error, true);
    for (int i = 0; i < pagesBack; ++i)
        QMetaObject::invokeMethod(m_model.get(), "pageUp");
    QTRY_VERIFY(ScreenImage::alike(onScreen(view->viewport()), expected(view->viewport())));
}

bool tst_VNTerminalWindow::showsOutputPage(const QByteArray &output, const QByteArray &error, bool finished,
                                           const QString &note)
{
    QTextEdit *view = model<QTextEdit>("textEdit");
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_4_clicked");
    OutputPage page(view);
    page.clear();
    if (finished)
        page.showFinished(output, error, note);
    else
        page.showRunning(output, error);
    // Laid out whole at once, where the toolkit would take steps; the page follows
    // its end.
    view->document()->documentLayout()->blockBoundingRect(view->document()->lastBlock());
    if (finished)
        return ScreenImage::alike(onScreen(view->viewport()), expected(view->viewport()));
    // While the command runs the stop key stands over the output where Enter is:
    // the lines above it are compared.
    QWidget *viewport = view->viewport();
    const QPoint origin = viewport->mapTo(m_model.get(), QPoint(0, 0));
    const int above = modelKey("Enter")->mapTo(m_model.get(), QPoint(0, 0)).y() - origin.y();
    const QRect area(QPoint(0, 0), QSize(comparedSize(viewport).width(), above));
    return ScreenImage::alike(ScreenImage::grab(area.translated(origin)),
                              viewport->grab(area).toImage().convertToFormat(QImage::Format_RGB32));
}

// The stop key is a button of the terminal's look, labelled "stop", in Enter's
// place; its middle is compared, its corners show what lies beneath.
void tst_VNTerminalWindow::waitForStopKey(bool shown)
{
    QToolButton *enter = modelKey("Enter");
    QVERIFY(enter);
    QPushButton stop("stop");
    stop.setStyleSheet(Button::functionKeyStyle);
    stop.resize(enter->size());
    QFont font = enter->font();
    KeyFitting::shrinkFontToFit(&stop, font, {stop.text()});
    stop.setFont(font);
    const QRect middle = stop.rect().adjusted(20, 20, -20, -20);
    const QImage expected = stop.grab(middle).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect onScreen(enter->mapTo(m_model.get(), middle.topLeft()), middle.size());
    QTRY_COMPARE(ScreenImage::alike(ScreenImage::grab(onScreen), expected), shown);
}

void tst_VNTerminalWindow::saveScreen(const QString &name) const
{
    ScreenImage::save(QString(TEST_OUTPUT_DIR) + "/" + name);
}

void tst_VNTerminalWindow::typeRunRecallExit()
{
    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    // The keys are fitted as in this process: same labels, same fonts.
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    saveScreen("vnterminal-keyboard.png");

    tap(model<QPushButton>("pushButton_2"));
    const QString line = "echo \"A&b|c!\" >k.txt";
    typeLine(line);
    if (m_upperCase) {
        tap(modelKey("CAPS"));
        m_upperCase = false;
    }
    saveScreen("vnterminal-typed.png");
    tap(modelKey("Enter"));

    const QString written = m_workDir->path() + "/k.txt";
    QTRY_COMPARE(fileContents(written), QByteArray("A&b|c!\n"));
    QCOMPARE(fileContents(m_appDir->path() + "/temp.sh"), line.toUtf8());

    // The output page with the markers only.
    QTextEdit *view = model<QTextEdit>("textEdit");
    OutputView::show(view, QByteArray(), QByteArray());
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_4_clicked");
    view->verticalScrollBar()->setValue(0);
    // The first command of a program that has just started: the shell too.
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::alike(onScreen(view->viewport()), expected(view->viewport())),
                             10000 * ProgramRun::timeoutScale());
    saveScreen("vnterminal-output.png");

    // The history page: the line, once.
    QListWidget *history = model<QListWidget>("listWidget");
    history->addItem(line);
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_3_clicked");
    tap(model<QPushButton>("pushButton_3"));
    QTRY_VERIFY(ScreenImage::alike(onScreen(history->viewport()), expected(history->viewport())));

    // A tap on the row recalls it; Enter on the keyboard page runs it again.
    QVERIFY(QFile::remove(written));
    tap(history->viewport(), history->visualItemRect(history->item(0)).center());
    tap(model<QPushButton>("pushButton"));
    tap(modelKey("Enter"));
    QTRY_COMPARE(fileContents(written), QByteArray("A&b|c!\n"));

    // Still one row: below the first row the list looks as with one row.
    tap(model<QPushButton>("pushButton_3"));
    const QRect firstRow = history->visualItemRect(history->item(0));
    const QRect below(0, firstRow.bottom() + 1, history->viewport()->width(),
                      history->viewport()->height() - firstRow.bottom() - 1);
    QTRY_VERIFY(ScreenImage::alike(onScreen(history->viewport()).copy(below),
                                   expected(history->viewport()).copy(below)));

    tap(model<QPushButton>("pushButton"));
    tap(modelKey("Exit"));
    QVERIFY(m_run->finish(10000));
    QVERIFY(m_run->exitedNormally());
    QCOMPARE(m_run->exitCode(), 0);
    QVERIFY(m_run->standardOutput().isEmpty());
}

void tst_VNTerminalWindow::screenshotCommand()
{
    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    typeLine("vnt:");
    // The shifted labels, "&" among them, in the record too.
    QTRY_VERIFY(!ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    saveScreen("vnterminal-keyboard-caps.png");
    typeLine("ss");
    tap(modelKey("Enter"));
    QDir appDir(m_appDir->path());
    QTRY_COMPARE(appDir.entryList({ "screen*.png" }, QDir::Files).size(), 1);
    const QString name = appDir.entryList({ "screen*.png" }, QDir::Files).first();
    QVERIFY2(QRegularExpression("^screen\\d{14}\\.png$").match(name).hasMatch(), qPrintable(name));
    QImage shot;
    QTRY_VERIFY(shot.load(appDir.filePath(name), "png"));
    QCOMPARE(shot.size(), m_screen->size());

    tap(modelKey("Exit"));
    QVERIFY(m_run->finish(10000));
    QCOMPARE(m_run->exitCode(), 0);
}

void tst_VNTerminalWindow::stopNeverEndingChild_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("gathered");

    QTest::newRow("never ends") << "sleep 1000" << QByteArray();
    QTest::newRow("floods its output") << "yes"
                                       << QByteArray("y\n").repeated(CappedChannel::maxLines) + "y\n"
                                                  + CappedChannel::cutNotice;
}

// No time-out is set: the "stop" button over the keyboard is the way out.
void tst_VNTerminalWindow::stopNeverEndingChild()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, gathered);

    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    typeLine(line);
    QElapsedTimer clock;
    clock.start();
    tap(modelKey("Enter"));
    const QString program = line.split(' ').first();
    QTRY_VERIFY(ProcessTable::childNamesOf(m_run->pid()).contains(program));

    // The stop key comes up where Enter is.
    waitForStopKey();
    saveScreen("vnterminal-stop-" + program + ".png");
    // The page buttons, and the places where the other keys were, never stop it.
    tap(model<QPushButton>("pushButton_3"));
    tap(modelKey("a"));
    tap(modelKey("BS"));
    tap(modelKey("Exit"));
    // A flood is kept to its head while it goes on.
    QTest::qWait(1500);
    QVERIFY(ProcessTable::childNamesOf(m_run->pid()).contains(program));
    const qint64 resident = residentKilobytes(m_run->pid());
    QVERIFY2(resident > 0 && resident < 300 * 1024 * Sanitizer::memoryFactor, qPrintable(QString::number(resident)));

    tap(modelKey("Enter"));
    QTRY_VERIFY(!ProcessTable::childNamesOf(m_run->pid()).contains(program));
    const int seconds = int(clock.elapsed() / 1000);
    // The output page, not the history page tapped during the run, at its end: the
    // last page of what was gathered, and the line the stop left. The last page
    // of a text looks the same whatever lies above it.
    const QByteArray tail = gathered.isEmpty() ? gathered : QByteArray("y\n").repeated(100) + gathered.right(100);
    const auto stoppedPage = [&] {
        for (int shown = 0; shown <= seconds; ++shown) {
            if (showsOutputPage(tail, QByteArray(), true, QString("stopped after %1 s").arg(shown)))
                return true;
        }
        return false;
    };
    QTRY_VERIFY(stoppedPage());

    // The window takes taps again.
    tap(model<QPushButton>("pushButton"));
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_clicked");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    tap(modelKey("Exit"));
    QVERIFY(m_run->finish(10000));
    QVERIFY(m_run->exitedNormally());
    QCOMPARE(m_run->exitCode(), 0);
}

void tst_VNTerminalWindow::groupSignals_data()
{
    QTest::addColumn<bool>("fileMode");
    QTest::addColumn<QString>("line");

    QTest::newRow("direct mode") << false << "kill 0";
    QTest::newRow("file mode") << true << "sh -c 'kill 0'";
}

// The command's signal to its process group leaves the terminal running, and the
// output page shows the command's end as any other.
void tst_VNTerminalWindow::groupSignals()
{
    QFETCH(bool, fileMode);
    QFETCH(QString, line);

    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    if (fileMode)
        tap(model<QPushButton>("pushButton_2"));
    enterLine(line);

    QTextEdit *view = model<QTextEdit>("textEdit");
    OutputView::show(view, QByteArray(), QByteArray());
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_4_clicked");
    view->verticalScrollBar()->setValue(0);
    QTRY_VERIFY(ScreenImage::alike(onScreen(view->viewport()), expected(view->viewport())));
    QVERIFY(m_run->isRunning());
    saveScreen(QString("vnterminal-kill0-%1.png").arg(fileMode ? "file" : "direct"));
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_clicked");
    exitTerminal();
}

void tst_VNTerminalWindow::noJobLeft_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("tapStop");
    QTest::addColumn<QList<QByteArrayList>>("jobs");
    QTest::addColumn<QByteArrayList>("stays");

    const QList<QByteArrayList> sleeps = { { "sleep", "1000.61" }, { "sleep", "1000.62" } };
    const QList<QByteArrayList> ownGroup = { { "perl", "-e", "setpgrp(0,0); sleep 1006" }, { "sleep", "1000.62" } };
    const QString ownGroupLine = "perl -e 'setpgrp(0,0); sleep 1006' & sleep 1000.62";
    QTest::newRow("stop") << "" << "sleep 1000.61 & sleep 1000.62" << true << sleeps << QByteArrayList();
    QTest::newRow("time-out") << "vnt:timeout=3000" << "sleep 1000.61 & sleep 1000.62" << false << sleeps
                              << QByteArrayList();
    QTest::newRow("Exit") << "" << "sleep 1000.61 & sleep 1000.62 &" << false << sleeps << QByteArrayList();
    QTest::newRow("stop, a job in a group of its own") << "" << ownGroupLine << true << ownGroup
                                                       << QByteArrayList();
    QTest::newRow("time-out, a job in a group of its own") << "vnt:timeout=3000" << ownGroupLine << false
                                                           << ownGroup << QByteArrayList();
    QTest::newRow("Exit, a job in a group of its own") << "" << "perl -e 'setpgrp(0,0); sleep 1006' &" << false
                                                       << ownGroup.mid(0, 1) << QByteArrayList();
    QTest::newRow("Exit, a job in a session of its own stays")
            << "" << "setsid sleep 1000.63 & sleep 1000.61 &" << false << sleeps.mid(0, 1)
            << QByteArrayList{ "sleep", "1000.63" };
}

// A file-mode line that starts jobs in the background: a stop or a time-out ends
// them with the line, and those of a line that has ended go with the terminal,
// whatever process group they moved to; a job that left for a session of its own
// stays.
void tst_VNTerminalWindow::noJobLeft()
{
    QFETCH(QString, timeout);
    QFETCH(QString, line);
    QFETCH(bool, tapStop);
    QFETCH(QList<QByteArrayList>, jobs);
    QFETCH(QByteArrayList, stays);

    const auto jobsLeft = [&jobs] {
        QList<qint64> left;
        for (const QByteArrayList &job : jobs)
            left += ProcessTable::withCommandLine(job);
        return left;
    };
    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    if (!timeout.isEmpty()) {
        enterLine(timeout);
        tap(modelKey("CA"));
    }
    tap(model<QPushButton>("pushButton_2"));
    enterLine(line);
    QTRY_COMPARE(jobsLeft().size(), jobs.size());
    if (!stays.isEmpty())
        QTRY_COMPARE(ProcessTable::withCommandLine(stays).size(), 1);

    if (tapStop || !timeout.isEmpty()) {
        waitForStopKey();
        if (tapStop)
            tap(modelKey("Enter"));
        waitForStopKey(false);
    }
    if (line.endsWith('&')) {
        // The line has ended; its jobs go on until the terminal ends.
        QTest::qWait(500);
        QCOMPARE(jobsLeft().size(), jobs.size());
        exitTerminal();
    }
    QTRY_COMPARE_WITH_TIMEOUT(jobsLeft(), QList<qint64>(), 20000);
    if (m_run->isRunning())
        exitTerminal();
    if (!stays.isEmpty()) {
        const QList<qint64> left = ProcessTable::withCommandLine(stays);
        QCOMPARE(left.size(), 1);
        ::kill(pid_t(left.first()), SIGKILL);
    }
}

void tst_VNTerminalWindow::forkersEnd_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("tapStop");
    QTest::addColumn<int>("atLeast"); // processes in the session once it forks

    // As an ordinary user, whose processes a limit caps: the bomb forks again as
    // fast as its processes end. The limit counts the user's processes on the
    // whole machine, so the bomb has a user of its own.
    const QByteArray user = QByteArray::number(ProcessTable::freshUser());
    const QByteArray bomb = "setpriv --reuid=" + user + " --regid=" + user + " --clear-groups "
                            "prlimit --nproc=300 sh -c 'b(){ b|b& }; b'";
    const QByteArray hopper = "perl -e '$0=\"hopper\"; while(1){select(undef,undef,undef,0.05); exit if fork}'";
    // The session's id, from the fields of /proc/PID/stat.
    const QByteArray head = "exec 2>/dev/null\nsetsid sleep STAYS &\n"
                            "read -r stat < /proc/$$/stat; set -- $stat; echo $6 > session.tmp\n"
                            "mv session.tmp session\n";
    // Most bombs stay in the group of the command's child; this one leaves it for a
    // group of its own in the same session.
    QByteArray grouped = bomb;
    grouped.replace("sh -c", "perl -e 'setpgrp; exec @ARGV' sh -c");
    QTest::newRow("stop, a fork bomb") << head + bomb + "\nsleep 1000.67\n" << true << 10;
    QTest::newRow("Exit, a fork bomb") << head + bomb + " &\n" << false << 10;
    QTest::newRow("stop, a fork bomb in a group of its own") << head + grouped + " &\nsleep 1000.67\n" << true << 10;
    QTest::newRow("stop, a hopper") << head + hopper + " &\nsleep 1000.67\n" << true << 3;
    QTest::newRow("Exit, a hopper") << head + hopper + " &\n" << false << 2;
}

// Processes that fork over and over in the command's session: a stop ends those of
// a running line, Exit those a line left behind. The window answers within a
// second meanwhile, nothing is left in the session, and a job in a session of its
// own stays. The session is counted from the processes' stat files: reading the
// command line of a process that is forking can wait for long.
void tst_VNTerminalWindow::forkersEnd()
{
    if (!qEnvironmentVariableIsSet("VORN_TEST_FORKERS"))
        QSKIP("run alone, as tst_vnterminal_forkers");
    QFETCH(QByteArray, script);
    QFETCH(bool, tapStop);
    QFETCH(int, atLeast);

    // A job of this row's own, whatever an earlier row left.
    static int row = 0;
    const QByteArray staysFor = "1000.66" + QByteArray::number(++row);
    const QByteArrayList stays = { "sleep", staysFor };
    script.replace("STAYS", staysFor);
    QVERIFY(startTerminal());
    QFile file(m_workDir->filePath("forkers"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(script), qint64(script.size()));
    file.close();
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    tap(model<QPushButton>("pushButton_2"));
    enterLine("sh forkers");
    QElapsedTimer running;
    running.start();
    QFile told(m_workDir->filePath("session"));
    QTRY_VERIFY(told.exists());
    QVERIFY(told.open(QIODevice::ReadOnly));
    const qint64 id = told.readAll().trimmed().toLongLong();
    QVERIFY(id > 1);
    // Forking, and later ending, hundreds of processes takes a loaded machine a while.
    const int timeout = 15000 * ProgramRun::timeoutScale();
    // A bomb's processes come and go: once as many were seen, it has forked.
    bool forked = false;
    QTRY_VERIFY_WITH_TIMEOUT(forked = forked || ProcessTable::inSession(id).size() >= atLeast, timeout);
    // The job runs sleep once setsid has left the command's session; until then, a
    // bomb that takes the processor can keep it there, where it ends with the rest.
    QTRY_COMPARE_WITH_TIMEOUT(ProcessTable::withCommandLine(stays).size(), 1, timeout);

    QElapsedTimer clock;
    if (tapStop) {
        waitForStopKey(true);
        clock.start();
        tap(modelKey("Enter"));
        // The page of a stopped command, which says after how long it ran.
        const auto stoppedPage = [&] {
            for (int seconds = 0; seconds <= running.elapsed() / 1000; ++seconds) {
                if (showsOutputPage(QByteArray(), QByteArray(), true, QString("stopped after %1 s").arg(seconds)))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(stoppedPage());
        qInfo("the output page shown %lld ms after the stop", clock.elapsed());
        QVERIFY2(clock.elapsed() < 1000 * ProgramRun::timeoutScale(), qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(ProcessTable::inSession(id), QList<qint64>(), timeout);
        QMetaObject::invokeMethod(m_model.get(), "on_pushButton_clicked");
    } else {
        // The line has ended: the output page is up.
        QTRY_VERIFY(!ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    }
    tap(model<QPushButton>("pushButton"));
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    clock.start();
    tap(modelKey("Exit"));
    QVERIFY(m_run->finish(10000));
    qInfo("ended %lld ms after Exit", clock.elapsed());
    QVERIFY(m_run->exitedNormally());
    QCOMPARE(m_run->exitCode(), 0);
    QVERIFY2(clock.elapsed() < 1000 * ProgramRun::timeoutScale(), qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(ProcessTable::inSession(id), QList<qint64>(), timeout);

    QTRY_COMPARE(ProcessTable::withCommandLine(stays).size(), 1);
    ::kill(pid_t(ProcessTable::withCommandLine(stays).first()), SIGKILL);
}

void tst_VNTerminalWindow::reusedIdNeverSignalled_data()
{
    QTest::addColumn<QString>("script");

    QTest::newRow("as its session") << "use POSIX; setsid(); sleep 1008";
    QTest::newRow("as its group") << "setpgrp(0,0); sleep 1008";
}

// A job left by a line ends before the terminal does; then an unrelated process
// takes the id of the line's session and group for its own, and Exit leaves it
// alone.
void tst_VNTerminalWindow::reusedIdNeverSignalled()
{
    QFETCH(QString, script);

    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    tap(model<QPushButton>("pushButton_2"));
    enterLine("sleep 1000.64 &");
    QTRY_COMPARE(ProcessTable::withCommandLine({ "sleep", "1000.64" }).size(), 1);
    const qint64 job = ProcessTable::withCommandLine({ "sleep", "1000.64" }).first();
    const qint64 id = ::getsid(pid_t(job));
    QVERIFY(id > 1 && id != job);

    ::kill(pid_t(job), SIGKILL);
    QTRY_COMPARE(ProcessTable::inSession(id), QList<qint64>());
    // Into a later clock tick than the terminal's last look.
    QTest::qWait(50);
    QProcess unrelated;
    QVERIFY(ProcessTable::startAs(id, unrelated, "perl", { "-e", script }));
    QTRY_COMPARE(script.contains("setsid") ? ::getsid(pid_t(id)) : ::getpgid(pid_t(id)), pid_t(id));

    exitTerminal();
    QTest::qWait(200);
    QCOMPARE(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished();
}

// Two taps 100 ms apart, which the toolkit takes for a double click, turn two
// pages, and select no word.
void tst_VNTerminalWindow::quickTapsTurnPages()
{
    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    enterLine("seq 1 300");
    QByteArray numbers;
    for (int i = 1; i <= 300; ++i)
        numbers += QByteArray::number(i) + '\n';
    compareOutputPage(numbers, QByteArray());

    QTextEdit *view = model<QTextEdit>("textEdit");
    // The page opens at its end: paging on does nothing, paging back goes back.
    const QPoint right = view->viewport()->mapTo(m_model.get(),
                                                 QPoint(view->viewport()->width() - 20, 40));
    const QPoint left = view->viewport()->mapTo(m_model.get(), QPoint(20, 40));
    bool ok = false;
    m_screen->client("xdotool", { "mousemove", QString::number(right.x()), QString::number(right.y()),
                                  "click", "--repeat", "2", "--delay", "100", "1" }, &ok);
    QVERIFY(ok);
    compareOutputPage(numbers, QByteArray());
    m_screen->client("xdotool", { "mousemove", QString::number(left.x()), QString::number(left.y()),
                                  "click", "--repeat", "2", "--delay", "100", "1" }, &ok);
    QVERIFY(ok);
    compareOutputPage(numbers, QByteArray(), 2);
    saveScreen("vnterminal-two-quick-taps.png");
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_clicked");
    exitTerminal();
}

void tst_VNTerminalWindow::failedStartSaysWhy()
{
    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    enterLine("nosuchcmd");
    compareOutputPage(QByteArray(), "cannot run nosuchcmd: No such file or directory");
    saveScreen("vnterminal-nosuchcmd.png");
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_clicked");
    exitTerminal();
}

// A command that prints a line a second: its page shows each line as it comes,
// stdout above "stderr:" and its error below; a tap where a key was pages the
// output and stops nothing; at the end, the four pieces.
void tst_VNTerminalWindow::outputWhileItRuns()
{
    QVERIFY(startTerminal());
    QFrame *keyboard = model<QFrame>("frame");
    QTRY_VERIFY(ScreenImage::alike(onScreen(keyboard), expected(keyboard)));
    tap(model<QPushButton>("pushButton_2"));
    // A line a second until the test lets it go on, so that each stage is held
    // however slow the machine.
    enterLine("for i in 1 2 3 4; do echo line $i; sleep 1; until [ -e $i ]; do sleep 0.1; done; done; echo oops >&2");
    QTRY_VERIFY(ProcessTable::childNamesOf(m_run->pid()).contains("sh"));
    const auto goOn = [this](int line) {
        QFile go(m_workDir->filePath(QString::number(line)));
        QVERIFY(go.open(QIODevice::WriteOnly));
    };

    const auto lines = [](int count) {
        QByteArray sofar;
        for (int i = 1; i <= count; ++i)
            sofar += "line " + QByteArray::number(i) + "\n";
        return sofar;
    };
    goOn(1);
    QTRY_VERIFY_WITH_TIMEOUT(showsOutputPage(lines(2), QByteArray(), false), 10000);
    QVERIFY(ProcessTable::childNamesOf(m_run->pid()).contains("sh"));
    saveScreen("vnterminal-running.png");
    // Where "6" was lies the middle of the output, upper half: it zooms in, and a
    // tap there never stops the command.
    tap(modelKey("6"));
    QMetaObject::invokeMethod(m_model.get(), "zoomin");
    goOn(2);
    QTRY_VERIFY_WITH_TIMEOUT(showsOutputPage(lines(3), QByteArray(), false), 10000);
    QVERIFY(ProcessTable::childNamesOf(m_run->pid()).contains("sh"));
    goOn(3);
    goOn(4);
    // The end: every line, the error, "finished", in the zoomed font.
    QTRY_VERIFY_WITH_TIMEOUT(showsOutputPage(lines(4), "oops\n", true), 15000);
    QVERIFY(!ProcessTable::childNamesOf(m_run->pid()).contains("sh"));
    QMetaObject::invokeMethod(m_model.get(), "zoomout");
    QMetaObject::invokeMethod(m_model.get(), "on_pushButton_clicked");
    exitTerminal();
}

XSCREEN_TEST_MAIN(tst_VNTerminalWindow)
#include "tst_vnterminal_window.moc"
