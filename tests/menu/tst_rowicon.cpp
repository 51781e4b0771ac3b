// A row's icon, read when first shown, looks at every size and in every mode as an
// icon made from the whole picture, and needs the same room.
#include "rowicon.h"
#include "shownicons.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

class tst_RowIcon : public QObject
{
    Q_OBJECT

private slots:
    void asWholePicture_data();
    void asWholePicture();
    void notAPicture();
    void shownAsScaled_data();
    void shownAsScaled();
};

namespace {

QImage painted(const QIcon &icon, const QSize &size, QIcon::Mode mode)
{
    QImage image(size + QSize(6, 6), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(3, 3), size), Qt::AlignCenter, mode);
    return image;
}

} // namespace

void tst_RowIcon::asWholePicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("modeNumber");
    QTest::newRow("default row") << ":/book.png" << QSize(44, 44) << int(QIcon::Normal);
    QTest::newRow("selected row") << ":/book.png" << QSize(44, 44) << int(QIcon::Selected);
    QTest::newRow("disabled") << ":/gear.png" << QSize(44, 44) << int(QIcon::Disabled);
    QTest::newRow("small") << ":/poweroff.png" << QSize(7, 7) << int(QIcon::Normal);
    QTest::newRow("not square") << ":/usb.png" << QSize(60, 30) << int(QIcon::Normal);
    QTest::newRow("picture's own size") << ":/execute.png" << QSize(128, 128) << int(QIcon::Normal);
    QTest::newRow("larger than the picture") << ":/execute.png" << QSize(200, 200) << int(QIcon::Normal);
}

void tst_RowIcon::asWholePicture()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, modeNumber);
    const auto mode = QIcon::Mode(modeNumber);

    QIcon whole;
    whole.addPixmap(QPixmap::fromImage(RowIcon::read(path)));
    const QIcon row = RowIcon::fromFile(path);
    QVERIFY(!row.isNull());
    QCOMPARE(row.actualSize(size, mode), whole.actualSize(size, mode));
    QCOMPARE(painted(row, size, mode), painted(whole, size, mode));
    // Drawn again from what it keeps, and after another size.
    QCOMPARE(painted(row, size, mode), painted(whole, size, mode));
    painted(row, size / 2, mode);
    QCOMPARE(painted(row, size, mode), painted(whole, size, mode));
}

// A file that is no PNG picture gives a row without an icon, as a picture that
// cannot be read does.
void tst_RowIcon::notAPicture()
{
    QTemporaryDir scratch;
    QFile text(scratch.filePath("text.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture\n");
    text.close();
    QVERIFY(RowIcon::fromFile(text.fileName()).isNull());
    QVERIFY(RowIcon::fromFile(scratch.filePath("missing.png")).isNull());
}

// Every icon of the set, committed at the sizes it is shown by default, is the
// picture that scaling the whole one makes: a row's and a paging button's.
void tst_RowIcon::shownAsScaled_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator entries(":/");
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (path.endsWith(".png"))
            QTest::newRow(qPrintable(path)) << path;
    }
}

void tst_RowIcon::shownAsScaled()
{
    QFETCH(QString, path);
    const QImage whole = RowIcon::read(path);
    const QSize row(ShownIcons::rowSize, ShownIcons::rowSize);
    const QString again = "made again by build/tools/shown-icons menu/icons/shown";
    const QImage shownRow = ShownIcons::find(path, row);
    QVERIFY2(!shownRow.isNull(), qPrintable(again));
    QVERIFY2(QPixmap::fromImage(shownRow).toImage() == ShownIcons::rowPicture(whole, row), qPrintable(again));
    const QImage shownPaging = ShownIcons::find(path, ShownIcons::pagingSize());
    QVERIFY2(!shownPaging.isNull(), qPrintable(again));
    QVERIFY2(QPixmap::fromImage(shownPaging).toImage() == ShownIcons::pagingPicture(whole, ShownIcons::pagingSize()),
             qPrintable(again));
    // Only the sizes shown by default.
    QVERIFY(ShownIcons::find(path, QSize(45, 45)).isNull());
}

QTEST_MAIN(tst_RowIcon)
#include "tst_rowicon.moc"
