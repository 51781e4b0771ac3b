// The real viewer keeping its place: killed a few seconds after its page turns,
// it opens at that page again; a places file that is a directory costs one line
// on standard error and nothing else.
#include "programrun.h"
#include "remotecontrol.h"
#include "viewerbar.h"

#include <QtTest>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class tst_VornMessageKeep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAfterTurns();
    void placesFileIsADirectory();

private:
    QProcessEnvironment environment(RemoteControl *remote, const QString &places) const;
    static QImage turnPages(RemoteControl &remote, int count);
    static bool closeViewer(RemoteControl &remote, const QImage &shown);
    static QByteArray contents(const QString &path);

    QTemporaryDir dir;
    QString book;
};

void tst_VornMessageKeep::initTestCase()
{
    QVERIFY(dir.isValid());
    book = dir.filePath("book.txt");
    QFile file(book);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int p = 0; p < 200; ++p) {
        file.write("Paragraph " + QByteArray::number(p) + " of a book wrapped by hand, its\n"
                   "lines ending where the author pressed the return key.\n\n");
    }
}

QProcessEnvironment tst_VornMessageKeep::environment(RemoteControl *remote, const QString &places) const
{
    QProcessEnvironment environment = ProgramRun::offscreenEnvironment();
    remote->addTo(&environment);
    environment.insert("vornmessagePlaces", places);
    return environment;
}

// Turns `count` pages from the first one shown: the picture then, or a null one.
QImage tst_VornMessageKeep::turnPages(RemoteControl &remote, int count)
{
    QImage page = remote.settled();
    for (int i = 0; i < count && !page.isNull(); ++i) {
        if (!remote.tap(QPoint(page.width() * 5 / 6, page.height() / 2)))
            return QImage();
        const QImage before = page;
        page = remote.settled();
        if (page == before) {
            qWarning("page %d did not turn", i + 1);
            return QImage();
        }
    }
    return page;
}

// Shows the bar over the page `shown` and taps its close button.
bool tst_VornMessageKeep::closeViewer(RemoteControl &remote, const QImage &shown)
{
    ViewerBar bar;
    if (!bar.measure() || !remote.tap(QPoint(shown.width() / 2, shown.height() / 2)))
        return false;
    const QImage withBar = remote.settled();
    return !withBar.isNull() && withBar != shown && remote.tap(bar.closeButton);
}

QByteArray tst_VornMessageKeep::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_VornMessageKeep::killedAfterTurns()
{
    const QString places = dir.filePath("state/places");
    RemoteControl remote(dir.path());
    QVERIFY(remote.open());
    // The place three turns lead to, as a viewer closed there keeps it. On a slow
    // machine a turn can take longer than the wait before a place is kept, so the
    // file may hold an earlier page's place for a while.
    QByteArray kept;
    {
        ProgramRun run(VORNMESSAGE_PATH, {"-f", book}, environment(&remote, places));
        QVERIFY(run.start());
        const QImage page = turnPages(remote, 3);
        QVERIFY(!page.isNull());
        QVERIFY(closeViewer(remote, page));
        QVERIFY(run.finish());
        kept = contents(places);
        QVERIFY(!kept.isEmpty());
        QVERIFY(QFile::remove(places));
    }
    QImage page;
    {
        ProgramRun run(VORNMESSAGE_PATH, {"-f", book}, environment(&remote, places));
        QVERIFY(run.start());
        page = turnPages(remote, 3);
        QVERIFY(!page.isNull());
        // Kept a moment after the last turn; then the power goes.
        QTRY_COMPARE_WITH_TIMEOUT(contents(places), kept, 10000 * ProgramRun::timeoutScale());
        run.process().kill();
        QVERIFY(run.process().waitForFinished());
    }
    ProgramRun again(VORNMESSAGE_PATH, {"-f", book}, environment(&remote, places));
    QVERIFY(again.start());
    QCOMPARE(remote.settled(), page);
    again.process().kill();
    QVERIFY(again.process().waitForFinished());
}

void tst_VornMessageKeep::placesFileIsADirectory()
{
    const QString places = dir.filePath("directory");
    QVERIFY(QDir().mkpath(places));
    RemoteControl remote(dir.path());
    QVERIFY(remote.open());
    ProgramRun run(VORNMESSAGE_PATH, {"-f", book}, environment(&remote, places));
    QVERIFY(run.start());
    const QImage turned = turnPages(remote, 1);
    QVERIFY(!turned.isNull());
    // Closed: the place is kept, or not, once more.
    QVERIFY(closeViewer(remote, turned));
    QVERIFY(run.finish());
    QCOMPARE(run.exitCode(), 0);
    // The viewer's own lines; the offscreen platform and the toolkit add theirs.
    QByteArrayList own;
    for (const QByteArray &line : run.standardError().split('\n')) {
        if (line.startsWith("vornmessage"))
            own << line;
    }
    QCOMPARE(own.size(), 1);
    QVERIFY2(own.first().contains("is a directory"), own.first().constData());
}

QTEST_MAIN(tst_VornMessageKeep)
#include "tst_vornmessage_keep.moc"
