// How a text view takes a script's text: which markup is laid out as rich text,
// which images it may read, and that no markup crashes or stalls the layout.
#include "guardeddocument.h"
#include "textguard.h"

#include <QtTest>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageWriter>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <sys/stat.h>

// Passes sample texts to TextGuard and checks its verdict, the document the view ends up with, or
// the pixels it draws. A test with a _data partner runs once per row and builds its views and
// files afresh, so rows do not affect each other. Some rows write PNG or CSS for a file path,
// which the test replaces once its temporary directory exists. The tests for harmless text give
// the same input to a plain QTextEdit and demand identical pictures, while the tests for costly
// text demand a bound, a placeholder or the source as written.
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
    void appendedTextsShareOneBound();
    void harmlessAppendAsBefore_data();
    void harmlessAppendAsBefore();
    void lengthsClampedToTheScreen_data();
    void lengthsClampedToTheScreen();
    void imagesShareOneBudget();
    void styleSheetsNotLoaded_data();
    void styleSheetsNotLoaded();
    void noBreakSpacesInWords_data();
    void noBreakSpacesInWords();
};

void tst_TextGuard::markupFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    // Nothing is closed here, so each repeat opens a table inside the cell before it:
    // cell.repeated(3) is three levels deep.
    const QString cell = "<table><tr><td>";
    QTest::newRow("bold") << "<b>Saved</b>" << true;
    QTest::newRow("font size and breaks") << "<font size=10>a<br>b<br>c</font>" << true;
    QTest::newRow("a table of 100 rows") << "<table>" + QString("<tr><td>a<td>b").repeated(100) + "</table>" << true;
    QTest::newRow("three tables nested") << cell.repeated(3) + "x" << true;
    // Many tables but only one level deep, as each is closed before the next opens. Counting
    // opening tags alone would wrongly refuse this row.
    QTest::newRow("closed tables side by side")
            << QString("<table><tr><td>x</td></tr></table>").repeated(300) << true;
    QTest::newRow("1,000 open paragraphs") << QString("<p>line").repeated(1000) << true;
    QTest::newRow("1,000 open list items") << "<ul>" + QString("<li>item").repeated(1000) << true;
    QTest::newRow("deep markup in a comment") << "<!-- " + cell.repeated(100) + " -->x" << true;
    // The quoted ">" does not end the tag. The 100 line breaks after it are harmless either way,
    // so the text must fit.
    QTest::newRow("a \">\" in a quoted value") << "<b title=\">\">" + QString("<br>").repeated(100) << true;
    QTest::newRow("100 bold elements nested") << QString("<b>").repeated(100) + "x" << true;
    QTest::newRow("a style block") << "<style>b { color: red } i, u { color: blue }</style><b>x</b><i>y</i>" << true;
    QTest::newRow("25 tables nested") << cell.repeated(25) + "x" << false;
    QTest::newRow("8000 tables nested") << cell.repeated(8000) << false;
    // Depth and length count together: 8 tables around 65,536 characters are refused, while
    // appendedTextsShareOneBound() needs 10 tables around 100 characters to fit.
    QTest::newRow("8 tables around 64 KiB") << cell.repeated(8) + QString(65536, 'x') << false;
    // Forms of tag that a parser of its own read otherwise than the toolkit.
    QTest::newRow("20 tables nested, values with \"/\"")
            << "<b>x</b>" + QString("<table x=a/b border=1><tr x=a/b><td x=a/b>").repeated(20) + "x" << false;
    // The closing tag sits inside a quoted attribute name and closes nothing. A reader that took
    // it for a real one would count one open table instead of 20.
    QTest::newRow("20 tables nested, quoted attribute names")
            << "<b>x</b>" + QString("<table \"></table>\" border=1><tr><td>").repeated(20) + "x" << false;
    QTest::newRow("20 tables nested, spaced tags") << QString("< table >< tr >< td >").repeated(20) + "x" << false;
    QTest::newRow("10,000 open list items") << "<ul>" + QString("<li>item").repeated(10000) << false;
    // One cell is enough to ask for a million columns, so the span has to count and not just the
    // number of cells written.
    QTest::newRow("a table of a million columns") << "<table><tr><td colspan=1000000>x</table>" << false;
    QTest::newRow("300 images") << QString("<img src=n>").repeated(300) << false;
    // Each rule may have to be matched against each element, which makes 1,000 x 1,000 = 1,000,000
    // pairs from a fairly short text.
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
    // Opening a FIFO for reading normally blocks until a writer comes, so a view that simply
    // opened the name would hang here rather than fail.
    QTest::newRow("a FIFO without a writer") << "FIFO" << false;
    // Reading this device never reaches an end, so a read without a limit would not return.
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
    // 25,000,000 pixels at one bit each make a small file, but at four bytes a pixel the decoded
    // picture would take 100 MB.
    QVERIFY(QImage(5000, 5000, QImage::Format_Mono).save(path("huge.png"), "png"));
    // Keeps the row honest: the huge picture must be refused for its pixels, so its file has to
    // stay below the limit on bytes.
    QVERIFY(QFileInfo(path("huge.png")).size() < GuardedDocument::maxResourceBytes);
    QVERIFY(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0);
    QFile big(path("big.png"));
    // 5 << 20 is 5,242,880 bytes. resize() sets the length without the test having to write that
    // much.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(5 << 20));
    // HUGEPNG goes first because it contains PNG. In the other order it would become "HUGE"
    // followed by the path of small.png, and the row would test a missing file.
    name.replace("HUGEPNG", path("huge.png")).replace("PNG", path("small.png"))
            .replace("FIFO", path("fifo")).replace("BIG", path("big.png"));

    QTextEdit view;
    TextGuard::setText(&view, "<p><img src=\"" + name.toHtmlEscaped() + "\"></p>");
    // setText() has to leave the view with a GuardedDocument. The document is asked for anew after
    // the call, as a pointer taken earlier could be to the one it replaced.
    QVERIFY(qobject_cast<GuardedDocument *>(view.document()));
    view.document()->setTextWidth(600);
    // Asking for the size makes the toolkit finish the layout, so the image is looked up without
    // the view being shown.
    view.document()->documentLayout()->documentSize();
    // A ":/" path is no URL with a scheme, so ":/a.png" is looked up as "qrc:/a.png". Other names
    // are used as they are.
    const QUrl url(name.startsWith(":/") ? "qrc" + name : name);
    const QImage image = view.document()->resource(QTextDocument::ImageResource, url).value<QPixmap>().toImage();
    QVERIFY(!image.isNull());
    const QImage missing(":/qt-project.org/styles/commonstyle/images/file-16.png");
    QVERIFY(!missing.isNull());
    // Both pictures are brought to one format first, so that only pixels decide. A difference from
    // the placeholder means that the real picture was read, which must agree with the row's flag.
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied) != missing.convertToFormat(QImage::Format_ARGB32_Premultiplied), shown);
}

void tst_TextGuard::harmlessMarkupAsBefore_data()
{
    // harmlessAppendAsBefore_data() uses these rows too, so a row added here must hold for
    // setText() and for append().
    QTest::addColumn<QString>("text");

    QTest::newRow("bold") << "<b>Saved</b> and plain";
    QTest::newRow("font size and breaks")
            << "<font size=10>This is an emergency exit.<br>Use it only as a last resort.<br>Continue?</font>";
    QTest::newRow("a table") << "<table border=1><tr><td>a</td><td><b>b</b></td></tr><tr><td>c</td><td>d</td></tr></table>";
    QTest::newRow("two tables nested") << "<table border=1><tr><td><table border=1><tr><td>x</td></tr></table></td></tr></table>";
    QTest::newRow("an image from a file") << "<p>before <img src=\"PNG\"> after</p>";
    QTest::newRow("a scaled image from a file URL") << "<img src=\"file:PNG\" width=80 height=20>";
    QTest::newRow("a missing image") << "<img src=\"/nonexistent.png\">";
    // 40 lines do not fit in the 300 pixels of the view, which brings the scroll bar into the
    // comparison.
    QTest::newRow("more lines than the view shows") << QString("<b>line</b><br>").repeated(40);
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
    // Both views get the same size and are on the screen before they are grabbed, so any
    // difference in the pictures comes from the text.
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
    // 8,000 repeats of 15 characters give 120,000 characters of markup.
    const QString text = QString("<table><tr><td>").repeated(8000);
    QTextEdit view;
    TextGuard::setText(&view, text);
    // Only plain text gives back the tags. Had the markup been taken as rich text, toPlainText()
    // would hold none of them.
    QCOMPARE(view.toPlainText(), text);
    view.resize(600, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Grabbing makes the view paint, so drawing the long text is tried as well as laying it out.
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
    // "second" has lost its tags and was therefore rich, while the deep text keeps all of its own.
    // The refusal of one text must not change the paragraphs before it.
    QCOMPARE(view.toPlainText(), "first\nsecond\n" + deep);
    // The deep text has 25 x 15 + 5 = 380 characters without a space and must still leave the view
    // wrapping at words.
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // One character over the limit is the smallest run that changes the mode. The mode belongs to
    // the whole view, so the earlier paragraphs wrap anywhere from then on too.
    TextGuard::append(&view, QString(TextGuard::maxWordWrappedRun + 1, 'x'));
    QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
}

// Texts that each fit are appended until their layout together would not: then a
// text shows as written.
void tst_TextGuard::appendedTextsShareOneBound()
{
    const QString tables = QString("<table><tr><td>").repeated(10) + QString(100, 'x');
    // Without this check the test could pass for the wrong reason, with a text that is refused
    // even on its own.
    QVERIFY(TextGuard::markupFits(tables));
    QTextEdit view;
    for (int i = 0; i < 4; ++i)
        TextGuard::append(&view, tables);
    const QString shown = view.toPlainText();
    // The start shows that the first text went in rich, the end that the fourth went in as
    // written. Where between them the bound is reached is left open.
    QVERIFY(!shown.startsWith("<table>"));
    QVERIFY(shown.endsWith(tables));
}

void tst_TextGuard::harmlessAppendAsBefore_data()
{
    harmlessMarkupAsBefore_data();
}

// The chooser's information text: appended pieces look as the toolkit's own.
void tst_TextGuard::harmlessAppendAsBefore()
{
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(dir.filePath("small.png"), "png"));
    text.replace("PNG", dir.filePath("small.png"));

    // Run for editable and read-only views alike, with fresh widgets each time so that no text or
    // scroll position carries over.
    for (const bool readOnly : {false, true}) {
        QTextEdit toolkit;
        QTextEdit guarded;
        // Unlike in harmlessMarkupAsBefore(), the views are shown before they get text, so
        // append() works on a live layout and has to scroll as the toolkit does.
        for (QTextEdit *view : {&toolkit, &guarded}) {
            view->setReadOnly(readOnly);
            view->resize(400, 300);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        toolkit.append("first");
        toolkit.append(text);
        TextGuard::append(&guarded, "first");
        TextGuard::append(&guarded, text);
        QCOMPARE(guarded.verticalScrollBar()->value(), toolkit.verticalScrollBar()->value());
        QCOMPARE(guarded.grab().toImage(), toolkit.grab().toImage());
    }
}

void tst_TextGuard::lengthsClampedToTheScreen_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("margin") << "<p style=\"margin:10000000px\">x</p>";
    QTest::newRow("negative margin") << "<p style=\"margin:-10000000px\">x</p>";
    // 2147483647 is the largest 32-bit signed integer, so adding anything to it as an int would
    // overflow. The rows with 10000000 are merely far larger than a screen.
    QTest::newRow("cellpadding") << "<table cellpadding=2147483647><tr><td>x</td></tr></table>";
    QTest::newRow("cellspacing") << "<table cellspacing=2147483647><tr><td>x</td></tr></table>";
    QTest::newRow("table border") << "<table border=2147483647><tr><td>x</td></tr></table>";
    QTest::newRow("cell padding") << "<table><tr><td style=\"padding:10000000px\">x</td></tr></table>";
    QTest::newRow("table width") << "<table width=10000000><tr><td>x</td></tr></table>";
    QTest::newRow("column width") << "<table><tr><td width=10000000>x</td></tr></table>";
    QTest::newRow("body margin") << "<body style=\"margin:10000000px\">x</body>";
    QTest::newRow("text indent") << "<p style=\"text-indent:10000000px\">x</p>";
    QTest::newRow("block indent") << "<p style=\"-qt-block-indent:10000000\">x</p>";
    QTest::newRow("list indent") << "<ul style=\"-qt-list-indent:10000000\"><li>x</li></ul>";
    QTest::newRow("line height") << "<p style=\"line-height:10000000px\">x<br>y</p>";
    QTest::newRow("line height in percent") << "<p style=\"line-height:10000000%\">x<br>y</p>";
    QTest::newRow("font size in pixels") << "<p style=\"font-size:10000000px\">x</p>";
    QTest::newRow("font size in points") << "<p style=\"font-size:10000000pt\">x</p>";
    QTest::newRow("letter spacing") << "<p style=\"letter-spacing:10000000px\">xy</p>";
    QTest::newRow("word spacing") << "<p style=\"word-spacing:10000000px\">x y</p>";
    QTest::newRow("image size") << "<img src=\"/nonexistent.png\" width=10000000 height=10000000>";
}

// A huge length keeps the layout from ever ending, or makes a page of millions of
// pixels: each is held within the screen, and the text stays rich.
void tst_TextGuard::lengthsClampedToTheScreen()
{
    QFETCH(QString, text);

    // A huge length is no reason to refuse the markup. These texts must pass, so that it is the
    // clamping that is tested and not the fallback to plain text.
    QVERIFY(TextGuard::markupFits(text));
    QTextEdit view;
    TextGuard::setText(&view, text);
    QVERIFY(!view.toPlainText().contains('<'));
    view.document()->setTextWidth(600);
    const QSizeF size = view.document()->documentLayout()->documentSize();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The longer side of the screen is the unit: on a screen of 1920 x 1080 the document may be at
    // most 12 x 1920 = 23,040 pixels wide and as many high.
    const qreal limit = qMax(screen.width(), screen.height());
    // Two lines of the largest font, each edge of every box and every indent at
    // most the screen.
    QVERIFY2(size.width() <= 12 * limit && size.height() <= 12 * limit,
             qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
}

// One budget for all images of a text: one file under many names is decoded once,
// and a second large picture beyond the budget shows as missing.
void tst_TextGuard::imagesShareOneBudget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString large = dir.filePath("large.png");
    const QString other = dir.filePath("other.png");
    // The first picture has 6,291,456 pixels and the second 4,194,304. The second is the smaller,
    // so it is refused for what the first has used up and not for its own size.
    QVERIFY(QImage(4096, 1536, QImage::Format_Mono).save(large, "png"));
    QVERIFY(QImage(2048, 2048, QImage::Format_Mono).save(other, "png"));
    QString text = "<b>x</b>";
    // Adds 200 images, half told apart by a query and half by a fragment, all naming the same
    // file. If each were charged to the budget, it would soon be spent.
    for (int i = 0; i < 100; ++i)
        text += QString("<img src=\"%1?%2\"><img src=\"%1#%2\">").arg(large).arg(i);
    text += QString("<table background=\"%1?t\"><tr><td>x</td></tr></table>").arg(large);
    // The other picture comes last, after the large one has taken its share of the budget.
    text += QString("<img src=\"%1\">").arg(other);

    QTextEdit view;
    TextGuard::setText(&view, text);
    QVERIFY(!view.toPlainText().contains('<'));
    view.resize(600, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Painting makes the view ask for its images, so the lookups below find what the text itself
    // loaded.
    QVERIFY(!view.grab().isNull());
    const auto image = [&view](const QString &name) {
        return view.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QPixmap>();
    };
    const QPixmap first = image(large + "?0");
    QCOMPARE(first.size(), QSize(4096, 1536));
    // Pixmaps with equal cache keys share one set of pixels, which shows that the names lead to a
    // single decoded picture. Equal sizes would not prove that.
    for (const QString &name : {large + "?99", large + "#5", large + "?t"})
        QCOMPARE(image(name).cacheKey(), first.cacheKey());
    // 16 x 16 is the size of the placeholder, not of the 2048 x 2048 file.
    QCOMPARE(image(other).size(), QSize(16, 16));
}

void tst_TextGuard::styleSheetsNotLoaded_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("a linked style sheet") << "<html><head><link rel=stylesheet href=\"CSS\"></head><body><p>x</p></body></html>";
    QTest::newRow("an import in a style block") << "<style>@import url(\"CSS\");</style><p>x</p>";
    // The scheme and the query give the file another spelling, which must not get it loaded
    // either.
    QTest::newRow("an import of a file URL") << "<style>@import url(\"file:CSS?1\");</style><p>x</p>";
}

// A style sheet is only what the text holds itself: none is read from a file, so a
// sheet cannot import itself over and over.
void tst_TextGuard::styleSheetsNotLoaded()
{
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile sheet(dir.filePath("s.css"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    QVERIFY(sheet.write("p { color: #ff0000 }\n") > 0);
    // Closing flushes the rule to disk. With an empty file the paragraph would not turn red even
    // if the sheet were loaded.
    sheet.close();
    text.replace("CSS", sheet.fileName());

    QTextEdit view;
    TextGuard::setText(&view, text);
    QTextBlock block = view.document()->begin();
    // Looks for the paragraph by its text, as other blocks may come before it. If there is none,
    // the loop ends on an invalid block and the next check fails.
    while (block.isValid() && block.text() != "x")
        block = block.next();
    QVERIFY(block.isValid());
    QVERIFY(block.begin().fragment().charFormat().foreground().color() != QColor(Qt::red));
    // The sheet's own rules apply as ever.
    TextGuard::setText(&view, "<style>p { color: #ff0000 }</style><p>x</p>");
    // The colour is read in the same way as above, so this also shows that the check there would
    // have noticed a red paragraph.
    QCOMPARE(view.document()->lastBlock().begin().fragment().charFormat().foreground().color(),
             QColor(Qt::red));
}

void tst_TextGuard::noBreakSpacesInWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("run");

    const QChar noBreak(0x00a0);
    QTest::newRow("spaces") << "abc de f" << 3;
    QTest::newRow("a line feed and a tab") << "abc\nde\tf" << 3;
    // The two no-break spaces count as part of the run: 3 + 1 + 2 + 1 + 1 = 8.
    QTest::newRow("no-break spaces") << QString("abc") + noBreak + "de" + noBreak + "f" << 8;
    // The run ends at the ordinary space before "e": 2 + 1 + 1 + 1 + 1 = 6.
    QTest::newRow("narrow and figure no-break spaces")
            << QString("ab") + QChar(0x202f) + "c" + QChar(0x2007) + "d e" << 6;
    // 11 letters and one no-break space make 12 characters, and 100 of these make 1,200.
    QTest::newRow("words of 11 letters glued") << QString("abcdefghijk" + QString(noBreak)).repeated(100) << 1200;
}

// The line breaker cannot break at a no-break space: words glued by them are one
// word, which is wrapped anywhere once it is long.
void tst_TextGuard::noBreakSpacesInWords()
{
    QFETCH(QString, text);
    QFETCH(int, run);

    QCOMPARE(TextGuard::longestUnbrokenRun(text), run);
    // The limit itself still wraps at words; only a run longer than maxWordWrappedRun is wrapped
    // anywhere.
    QCOMPARE(TextGuard::wrapMode(text), run > TextGuard::maxWordWrappedRun
             ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QTEST_MAIN(tst_TextGuard)
#include "tst_textguard.moc"
