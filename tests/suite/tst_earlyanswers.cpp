// --help and --version, each as the only argument, are answered by every program
// before it needs a display: no DISPLAY and no platform are set here, so a program
// that went on to make its window would fail. With other arguments around them the
// two words keep the meaning they always had.
#include "programrun.h"

#include <QtTest>

namespace {

// Edits a copy of the test's own environment, so the test process keeps its display settings.
// QT_QPA_PLATFORM goes too: a platform chosen for the whole test run, such as offscreen, would let
// a program open its window and hide a late answer.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

} // namespace

// QtTest runs each test slot once for every row that the slot of the same name with _data adds.
// The tests share no state: each starts its own program or opens its own page.
class tst_EarlyAnswers : public QObject
{
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
    void noPlatform_data();
    void noPlatform();
    void chooserArgumentsKeepTheirMeaning_data();
    void chooserArgumentsKeepTheirMeaning();
    void windowStillOpens_data();
    void windowStillOpens();
    void manualPagesNameTheVersion_data();
    void manualPagesNameTheVersion();
};

// The column "lines" is read in two ways. For --version its single entry is the whole output
// without the newline; for --help the first entry is the exact first line and the others may stand
// anywhere in the text.
void tst_EarlyAnswers::answer_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");

    const QString version = QString(" (vorn) ") + VORN_VERSION;
    QTest::newRow("vornmenu --version") << VORNMENU_PATH << QStringList{"--version"} << QStringList{"vornmenu" + version};
    QTest::newRow("vnterminal --version") << VNTERMINAL_PATH << QStringList{"--version"} << QStringList{"vnterminal" + version};
    QTest::newRow("vornmessage --version") << VORNMESSAGE_PATH << QStringList{"--version"} << QStringList{"vornmessage" + version};

    // The first line, then words that the text must name somewhere.
    QTest::newRow("vornmenu --help") << VORNMENU_PATH << QStringList{"--help"}
            << QStringList{"Usage: vornmenu [ITEM | OPTION]...", "LABEL:ICON", "-infotext=", "-infolines=",
                           "-autoselectafter=", "-autoselectoption=", "-showresourcefiles=",
                           "vornmenuSleepAfter", "vornmenuFontsize", "vornmenuMenuBarFontsize", "vornmenuMode",
                           "\"EXIT\"", "without a newline"};
    QTest::newRow("vnterminal --help") << VNTERMINAL_PATH << QStringList{"--help"}
            << QStringList{"Usage: vnterminal", "vnt:exit", "vnt:ss", "vnt:timeout=", "vnt:fsize=", "temp.sh"};
    QTest::newRow("vornmessage --help") << VORNMESSAGE_PATH << QStringList{"--help"}
            << QStringList{"Usage: vornmessage [WORD]...", "vornmessage -f FILE", "\"close\""};

    // The toolkit's own options, which its application object takes away, count
    // for nothing.
    QTest::newRow("vornmenu -platform linuxfb --help") << VORNMENU_PATH
            << QStringList{"-platform", "linuxfb", "--help"} << QStringList{"Usage: vornmenu [ITEM | OPTION]..."};
    QTest::newRow("vnterminal --help -style fusion -reverse") << VNTERMINAL_PATH
            << QStringList{"--help", "-style", "fusion", "-reverse"} << QStringList{"Usage: vnterminal"};
    // Both toolkit options take the next argument as their value, so of these five arguments
    // --version is the one left, and it counts as the only one.
    QTest::newRow("vornmessage -display :9 -qwindowgeometry 10x10 --version") << VORNMESSAGE_PATH
            << QStringList{"-display", ":9", "-qwindowgeometry", "10x10", "--version"}
            << QStringList{"vornmessage" + version};
    QTest::newRow("vornmenu --platform=x -style=fusion --version") << VORNMENU_PATH
            << QStringList{"-style=fusion", "--platform", "offscreen", "--version"} << QStringList{"vornmenu" + version};
}

// The row's arguments go in as they are, and the checks on exit, standard error and the final
// newline hold for both kinds of answer before the two part.
void tst_EarlyAnswers::answer()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);

    ProgramRun run(program, arguments, withoutDisplay());
    QVERIFY(run.run());
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
    // Even a warning from the toolkit fails the row: an early answer leaves standard error empty.
    QCOMPARE(run.standardError(), QByteArray());
    const QString out = QString::fromUtf8(run.standardOutput());
    QVERIFY2(out.endsWith('\n'), qPrintable(out));
    // The last argument picks the kind of check, so a version row has to end with --version. A
    // help row may end otherwise, as the one ending in -reverse does.
    if (arguments.last() == "--version") {
        QCOMPARE(out, lines.first() + '\n');
        return;
    }
    QCOMPARE(out.section('\n', 0, 0), lines.first());
    for (const QString &word : lines)
        QVERIFY2(out.contains(word), qPrintable(word));
    const QStringList outLines = out.split('\n');
    // At most 79 characters a line, to fit an 80-column terminal. The empty piece after the final
    // newline passes as well.
    for (const QString &line : outLines)
        QVERIFY2(line.size() < 80, qPrintable(line));
}

// Three programs times three ways to fail gives nine rows. "reason" is a piece of text that the
// error line has to contain, so that the message names the actual cause.
void tst_EarlyAnswers::noPlatform_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("reason");

    const struct { const char *name; QString path; } programs[] = {
        { "vornmenu", VORNMENU_PATH }, { "vnterminal", VNTERMINAL_PATH }, { "vornmessage", VORNMESSAGE_PATH },
    };
    for (const auto &program : programs) {
        QTest::addRow("%s, xcb without a display", program.name) << program.path << "xcb" << "display";
        QTest::addRow("%s, no such platform", program.name) << program.path << "nosuch" << "nosuch";
        QTest::addRow("%s, a framebuffer that is not there", program.name)
                << program.path << "linuxfb:fb=/nonexistent/fb0" << "/nonexistent/fb0";
    }
}

// When no platform can start, a program says why in one line and ends with 1: no
// abort, so no core file and no crash report, and nothing on standard output.
void tst_EarlyAnswers::noPlatform()
{
    QFETCH(QString, program);
    QFETCH(QString, platform);
    QFETCH(QString, reason);

    QProcessEnvironment env = withoutDisplay();
    // Has to follow withoutDisplay(), which removes this variable. DISPLAY stays unset, which is
    // what makes the xcb rows fail.
    env.insert("QT_QPA_PLATFORM", platform);
    // Should a platform start after all, these arguments let the chooser select and end by itself
    // with 0, so the row fails on the exit code instead of waiting for a tap.
    ProgramRun run(program, {"-autoselectafter=0", "-autoselectoption=x"}, env);
    QVERIFY(run.run(10000));
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 1);
    QCOMPARE(run.standardOutput(), QByteArray());
    const QByteArray error = run.standardError();
    // One newline, and that at the very end, means exactly one line; a second message from the
    // toolkit would raise the count.
    QVERIFY2(error.endsWith('\n') && error.count('\n') == 1, error.constData());
    QVERIFY2(error.startsWith(QFileInfo(program).fileName().toUtf8() + ": "), error.constData());
    QVERIFY2(error.contains(reason.toUtf8()), error.constData());
}

void tst_EarlyAnswers::chooserArgumentsKeepTheirMeaning_data()
{
    // "record" is compared with the whole standard output, so an added newline would fail too.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("record");

    // The underscore in the option comes out as a space: still_here is recorded as "still here".
    QTest::newRow("--help among others is ignored")
            << QStringList{"--help", "-autoselectafter=0", "-autoselectoption=still_here"} << QByteArray("still here");
    // No option to select is named, so the record stays empty, where an early answer would have
    // printed the version.
    QTest::newRow("--version among others is ignored") << QStringList{"-autoselectafter=0", "--version"} << QByteArray();
    QTest::newRow("--help=x is an unknown option") << QStringList{"--help=x", "-autoselectafter=0"} << QByteArray();
}

// An early answer would also exit with 0, so it is the comparison of the output that tells the two
// apart.
void tst_EarlyAnswers::chooserArgumentsKeepTheirMeaning()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, record);

    ProgramRun menu(VORNMENU_PATH, arguments);
    QVERIFY(menu.run());
    QCOMPARE(menu.standardOutput(), record);
    QCOMPARE(menu.exitCode(), 0);
}

void tst_EarlyAnswers::windowStillOpens_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    // One row for each way to miss the early answer: a word after the option, a word before it,
    // and a single dash, which is not the option even as the only argument.
    QTest::newRow("terminal, --help and a word") << VNTERMINAL_PATH << QStringList{"--help", "x"};
    QTest::newRow("viewer, a word and --version") << VORNMESSAGE_PATH << QStringList{"Hello", "--version"};
    QTest::newRow("viewer, -help") << VORNMESSAGE_PATH << QStringList{"-help"};
}

// An early answer ends the program at once; these go on to their window.
void tst_EarlyAnswers::windowStillOpens()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    ProgramRun run(program, arguments);
    QVERIFY(run.start());
    // False here means that the two seconds ran out with the program still going.
    QVERIFY(!run.process().waitForFinished(2000));
    // Rules out a program that prints the answer and then opens its window all the same.
    QCOMPARE(run.process().readAllStandardOutput(), QByteArray());
}

void tst_EarlyAnswers::manualPagesNameTheVersion_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("vornmenu(1)") << "vornmenu.1";
    QTest::newRow("vnterminal(1)") << "vnterminal.1";
    QTest::newRow("vornmessage(1)") << "vornmessage.1";
}

// A manual page's title line, as the build made it, names the suite's version as
// --version prints it.
void tst_EarlyAnswers::manualPagesNameTheVersion()
{
    QFETCH(QString, page);
    QFile file(BUILD_ROOT "/man/" + page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Just the first line is read, so the title has to come before anything else in the page,
    // comments included.
    const QByteArray title = file.readLine();
    // The quotes are part of the match, so the version has to agree to its end: with 1.2 expected,
    // a title naming "vorn 1.2.3" would fail.
    QVERIFY2(title.startsWith(".TH ") && title.contains("\"vorn " VORN_VERSION "\""), title.constData());
}

// The test itself runs on a QCoreApplication and needs no display; the programs it starts bring up
// their own platform.
QTEST_GUILESS_MAIN(tst_EarlyAnswers)
#include "tst_earlyanswers.moc"
