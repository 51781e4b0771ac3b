// How a text view takes a script's text: which markup is laid out as rich text,
// which images it may read, and that no markup crashes or stalls the layout.
#include "guardeddocument.h"
#include "textguard.h"

#include <QtTest>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextEdit>

#include <sys/stat.h>

class tst_TextGuard : public QObject
{
    Q_OBJECT

private slots:
    void markupFits_data();
    void markupFits();
    void resources_data();
    void resources();
    void harmlessMarkupAsBefore_data();
    void harmlessMarkupAsBefore();
    void deepMarkupShownAsWritten();
    void appendKeepsParagraphs();
};

void tst_TextGuard::markupFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    const QString cell = "<table><tr><td>";
    QTest::newRow("bold") << "<b>Saved</b>" << true;
    QTest::newRow("font size and breaks") << "<font size=10>a<br>b<br>c</font>" << true;
    QTest::newRow("a table of 100 rows") << "<table>" + QString("<tr><td>a<td>b").repeated(100) + "</table>" << true;
    QTest::newRow("three tables nested") << cell.repeated(3) + "x" << true;
    QTest::newRow("closed tables side by side")
            << QString("<table><tr><td>x</td></tr></table>").repeated(300) << true;
    QTest::newRow("1,000 open paragraphs") << QString("<p>line").repeated(1000) << true;
    QTest::newRow("1,000 open list items") << "<ul>" + QString("<li>item").repeated(1000) << true;
    QTest::newRow("deep markup in a comment") << "<!-- " + cell.repeated(100) + " -->x" << true;
    QTest::newRow("a \">\" in a quoted value") << "<b title=\">\">" + QString("<br>").repeated(100) << true;
    QTest::newRow("100 bold elements nested") << QString("<b>").repeated(100) + "x" << true;
    QTest::newRow("a style block") << "<style>b { color: red } i, u { color: blue }</style><b>x</b><i>y</i>" << true;
    QTest::newRow("25 tables nested") << cell.repeated(25) + "x" << false;
    QTest::newRow("8000 tables nested") << cell.repeated(8000) << false;
    QTest::newRow("8 tables around 64 KiB") << cell.repeated(8) + QString(65536, 'x') << false;
    // Forms of tag that a parser of its own read otherwise than the toolkit.
    QTest::newRow("20 tables nested, values with \"/\"")
            << "<b>x</b>" + QString("<table x=a/b border=1><tr x=a/b><td x=a/b>").repeated(20) + "x" << false;
    QTest::newRow("20 tables nested, quoted attribute names")
            << "<b>x</b>" + QString("<table \"></table>\" border=1><tr><td>").repeated(20) + "x" << false;
    QTest::newRow("20 tables nested, spaced tags") << QString("< table >< tr >< td >").repeated(20) + "x" << false;
    QTest::newRow("10,000 open list items") << "<ul>" + QString("<li>item").repeated(10000) << false;
    QTest::newRow("a table of a million columns") << "<table><tr><td colspan=1000000>x</table>" << false;
    QTest::newRow("300 images") << QString("<img src=n>").repeated(300) << false;
    QTest::newRow("1,000 style rules over 1,000 elements")
            << "<style>" + QString(".c { color: red }").repeated(1000) + "</style>"
               + QString("<span class=c>x</span>").repeated(1000) << false;
}

void tst_TextGuard::markupFits()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QCOMPARE(TextGuard::markupFits(text), fits);
}

void tst_TextGuard::resources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");

    QTest::newRow("a small PNG file") << "PNG" << true;
    QTest::newRow("the same as a file: URL") << "file:PNG" << true;
    QTest::newRow("a compiled-in picture") << ":/qt-project.org/styles/commonstyle/images/up-16.png" << true;
    QTest::newRow("a FIFO without a writer") << "FIFO" << false;
    QTest::newRow("/dev/zero") << "/dev/zero" << false;
    QTest::newRow("a directory") << "/" << false;
    QTest::newRow("a file of 5 MiB") << "BIG" << false;
    QTest::newRow("a PNG of 5000 x 5000 pixels") << "HUGEPNG" << false;
    QTest::newRow("a missing file") << "/nonexistent.png" << false;
}

// An image the document may not read shows as a missing one: the toolkit's own
// placeholder, which is what the document gives for the name.
void tst_TextGuard::resources()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto path = [&dir](const char *file) { return dir.filePath(file); };
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path("small.png"), "png"));
    QVERIFY(QImage(5000, 5000, QImage::Format_Mono).save(path("huge.png"), "png"));
    QVERIFY(QFileInfo(path("huge.png")).size() < GuardedDocument::maxResourceBytes);
    QVERIFY(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0);
    QFile big(path("big.png"));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(5 << 20));
    name.replace("HUGEPNG", path("huge.png")).replace("PNG", path("small.png"))
            .replace("FIFO", path("fifo")).replace("BIG", path("big.png"));

    QTextEdit view;
    TextGuard::setText(&view, "<p><img src=\"" + name.toHtmlEscaped() + "\"></p>");
    QVERIFY(qobject_cast<GuardedDocument *>(view.document()));
    view.document()->setTextWidth(600);
    view.document()->documentLayout()->documentSize();
    const QUrl url(name.startsWith(":/") ? "qrc" + name : name);
    const QImage image = view.document()->resource(QTextDocument::ImageResource, url).value<QPixmap>().toImage();
    QVERIFY(!image.isNull());
    const QImage missing(":/qt-project.org/styles/commonstyle/images/file-16.png");
    QVERIFY(!missing.isNull());
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied) != missing.convertToFormat(QImage::Format_ARGB32_Premultiplied), shown);
}

void tst_TextGuard::harmlessMarkupAsBefore_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("bold") << "<b>Saved</b> and plain";
    QTest::newRow("font size and breaks")
            << "<font size=10>This is an emergency exit.<br>Use it only as a last resort.<br>Continue?</font>";
    QTest::newRow("a table") << "<table border=1><tr><td>a</td><td><b>b</b></td></tr><tr><td>c</td><td>d</td></tr></table>";
    QTest::newRow("two tables nested") << "<table border=1><tr><td><table border=1><tr><td>x</td></tr></table></td></tr></table>";
    QTest::newRow("an image from a file") << "<p>before <img src=\"PNG\"> after</p>";
    QTest::newRow("a scaled image from a file URL") << "<img src=\"file:PNG\" width=80 height=20>";
    QTest::newRow("a missing image") << "<img src=\"/nonexistent.png\">";
}

// What scripts show today looks the same in a guarded view as in the toolkit's own.
void tst_TextGuard::harmlessMarkupAsBefore()
{
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(dir.filePath("small.png"), "png"));
    text.replace("PNG", dir.filePath("small.png"));

    QTextEdit toolkit;
    toolkit.setText(text);
    QTextEdit guarded;
    TextGuard::setText(&guarded, text);
    QVERIFY(qobject_cast<GuardedDocument *>(guarded.document()));
    for (QTextEdit *view : {&toolkit, &guarded}) {
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    QCOMPARE(guarded.grab().toImage(), toolkit.grab().toImage());
}

// Markup whose layout would recurse thousands deep is laid out as plain text.
void tst_TextGuard::deepMarkupShownAsWritten()
{
    const QString text = QString("<table><tr><td>").repeated(8000);
    QTextEdit view;
    TextGuard::setText(&view, text);
    QCOMPARE(view.toPlainText(), text);
    view.resize(600, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.grab().isNull());
}

// Each appended text is a paragraph of its own, rich or, when too deep, as written.
void tst_TextGuard::appendKeepsParagraphs()
{
    QTextEdit view;
    TextGuard::append(&view, "first");
    TextGuard::append(&view, "<b>second</b>");
    const QString deep = QString("<table><tr><td>").repeated(25) + "third";
    TextGuard::append(&view, deep);
    QCOMPARE(view.toPlainText(), "first\nsecond\n" + deep);
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    TextGuard::append(&view, QString(TextGuard::maxWordWrappedRun + 1, 'x'));
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
}

QTEST_MAIN(tst_TextGuard)
#include "tst_textguard.moc"
