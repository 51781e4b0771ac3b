// Places kept in the file vornmessagePlaces names: across runs, at another size,
// for a file that shrank, and with places files that are not what they should be.
#include "placebook.h"
#include "viewertest.h"

#include <QtTest>
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace ViewerTest;

class tst_VornMessagePlaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keptAcrossRuns();
    void otherBookAndShrunkBook();
    void wordsKeepNothing();
    void bounded();
    void badPlacesFile_data();
    void badPlacesFile();

private:
    QString book(const QString &name, int paragraphs);
    QString topParagraph(const Viewer &viewer) const;
    static QString ticking(QObject *window);

    QTemporaryDir dir;
    QString places;
};

// A book wrapped by hand at 72 columns, its paragraphs numbered.
QString tst_VornMessagePlaces::book(const QString &name, int paragraphs)
{
    QByteArray text;
    for (int p = 0; p < paragraphs; ++p) {
        QByteArray line = "Paragraph " + QByteArray::number(p) + ".";
        for (int w = 0; w < 40 + p % 30; ++w) {
            const QByteArray word = "word" + QByteArray::number((p * 7 + w) % 50);
            if (line.size() + 1 + word.size() > 72) {
                text += line + '\n';
                line = word;
            } else {
                line += ' ' + word;
            }
        }
        text += line + "\n\n";
    }
    const QString path = dir.filePath(name);
    return writeFile(path, text) ? path : QString();
}

// The first object of a window, its own or a child, that has a timer running.
QString tst_VornMessagePlaces::ticking(QObject *window)
{
    QList<QObject *> objects = window->findChildren<QObject *>();
    objects.prepend(window);
    for (QObject *object : objects) {
        if (!QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty())
            return QString("%1 %2").arg(object->metaObject()->className(), object->objectName());
    }
    return QString();
}

QString tst_VornMessagePlaces::topParagraph(const Viewer &viewer) const
{
    qint64 paragraph = -1;
    int character = 0;
    if (!viewer.layout() || !viewer.layout()->topPlace(&paragraph, &character))
        return QString();
    return QString("%1:%2").arg(paragraph).arg(character);
}

void tst_VornMessagePlaces::initTestCase()
{
    QVERIFY(dir.isValid());
    places = dir.filePath("state/vorn/places");
    qputenv("vornmessagePlaces", QFile::encodeName(places));
}

void tst_VornMessagePlaces::init()
{
    QDir(dir.filePath("state")).removeRecursively();
}

// Three page turns, then close: the next run opens there, in a window of another
// size too, with the same paragraph and character at the top.
void tst_VornMessagePlaces::keptAcrossRuns()
{
    const QString path = book("book.txt", 300);
    QString kept;
    {
        Viewer viewer;
        viewer.window.start({"vornmessage", "-f", path});
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
        QTRY_VERIFY(viewer.bar()->maximum() > 0);
        for (int i = 0; i < 3; ++i)
            viewer.act('r');
        kept = topParagraph(viewer);
        QVERIFY(!kept.isEmpty() && kept != "0:0");
        // Kept shortly after the last turn, before any close; then nothing ticks.
        QTRY_VERIFY(QFile::exists(places));
        QTRY_COMPARE(ticking(&viewer.window), QString());
    }
    QFile file(places);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains(" " + QFile::encodeName(QFileInfo(path).absoluteFilePath()) + "\n"), bytes.constData());

    Viewer again;
    again.window.start({"vornmessage", "-f", path});
    QVERIFY(QTest::qWaitForWindowExposed(&again.window));
    QTRY_COMPARE(topParagraph(again), kept);
    // A smaller font: the same text at the top.
    again.act('m');
    again.act('-');
    QTRY_COMPARE(topParagraph(again).section(':', 0, 0), kept.section(':', 0, 0));
}

void tst_VornMessagePlaces::otherBookAndShrunkBook()
{
    const QString first = book("first.txt", 300);
    const QString second = book("second.txt", 300);
    {
        Viewer viewer;
        viewer.window.start({"vornmessage", "-f", first});
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
        QTRY_VERIFY(viewer.bar()->maximum() > 0);
        viewer.bar()->setValue(viewer.bar()->maximum());
    }
    {
        // Another book opens at its start, and keeps its own place.
        Viewer viewer;
        viewer.window.start({"vornmessage", "-f", second});
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
        QCOMPARE(viewer.bar()->value(), 0);
        viewer.act('r');
    }
    // The first book shrank to a few paragraphs: its place lies beyond its end.
    QVERIFY(!book("first.txt", 3).isEmpty());
    Viewer viewer;
    viewer.window.start({"vornmessage", "-f", first});
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QTRY_VERIFY(viewer.layout()->feed()->isFinished());
    QCOMPARE(viewer.bar()->value(), 0);
    QVERIFY(viewer.shown().startsWith("Paragraph 0."));
}

void tst_VornMessagePlaces::wordsKeepNothing()
{
    {
        Viewer viewer;
        viewer.window.start({"vornmessage", "Battery", "low"});
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    }
    QVERIFY(!QFile::exists(places));
    QVERIFY(!QFile::exists(dir.filePath("state")));
}

// The books read last are kept, the latest first; the oldest beyond the bound go.
void tst_VornMessagePlaces::bounded()
{
    QByteArray full = "vornmessage places 1\n";
    for (int i = 0; i < PlaceBook::bound; ++i)
        full += "5 0 /books/" + QByteArray::number(i) + ".txt\n";
    QVERIFY(QDir().mkpath(QFileInfo(places).absolutePath()));
    QVERIFY(writeFile(places, full));
    const QString path = book("latest.txt", 50);
    {
        Viewer viewer;
        viewer.window.start({"vornmessage", "-f", path});
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
        QTRY_VERIFY(viewer.bar()->maximum() > 0);
        viewer.act('r');
    }
    QFile file(places);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArrayList lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), PlaceBook::bound + 2);
    QVERIFY2(lines.at(1).endsWith(" " + QFile::encodeName(QFileInfo(path).absoluteFilePath())), lines.at(1).constData());
    QCOMPARE(lines.at(2), QByteArray("5 0 /books/0.txt"));
    QCOMPARE(lines.at(PlaceBook::bound), "5 0 /books/" + QByteArray::number(PlaceBook::bound - 2) + ".txt");
    QCOMPARE(lines.last(), QByteArray());
}

void tst_VornMessagePlaces::badPlacesFile_data()
{
    // "<dir>" for a directory, "<under a file>" for a path that cannot be made,
    // "<fifo>" for a FIFO that nothing writes to
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("missing") << QByteArray() << true;
    QTest::newRow("corrupt") << QByteArray("\x01\x02 not places\n") << true;
    QTest::newRow("bad line") << QByteArray("vornmessage places 1\nx y /a\n") << true;
    QTest::newRow("relative path") << QByteArray("vornmessage places 1\n3 0 book.txt\n") << true;
    QTest::newRow("a directory") << QByteArray("<dir>") << false;
    QTest::newRow("unwritable") << QByteArray("<under a file>") << false;
    QTest::newRow("a FIFO") << QByteArray("<fifo>") << true;
}

// The book shows whatever the places file is, and a file that is not one is
// replaced by one that works.
void tst_VornMessagePlaces::badPlacesFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, replaced);
    const QString path = book("bad.txt", 50);
    QVERIFY(QDir().mkpath(QFileInfo(places).absolutePath()));
    const QString folder = QFileInfo(places).absolutePath();
    if (content == "<under a file>")
        QVERIFY(QDir(folder).removeRecursively() && writeFile(folder, "a file"));
    else if (content == "<fifo>")
        QCOMPARE(mkfifo(QFile::encodeName(places).constData(), 0600), 0);
    else if (content == "<dir>")
        QVERIFY(QDir().mkpath(places));
    else if (!content.isEmpty())
        QVERIFY(writeFile(places, content));
    {
        Viewer viewer;
        viewer.window.start({"vornmessage", "-f", path});
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
        QCOMPARE(viewer.bar()->value(), 0);
        QVERIFY(viewer.shown().startsWith("Paragraph 0."));
        viewer.act('r');
    }
    // A FIFO left in place would hold this test's read.
    QCOMPARE(QFileInfo(places).isFile(), replaced);
    QFile file(places);
    QCOMPARE(file.open(QIODevice::ReadOnly), replaced);
    if (replaced)
        QVERIFY(file.readAll().startsWith("vornmessage places 1\n1"));
}

QTEST_MAIN(tst_VornMessagePlaces)
#include "tst_vornmessage_places.moc"
