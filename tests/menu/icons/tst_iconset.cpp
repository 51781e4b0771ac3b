// The chooser's built-in icons: the committed PNG files, their SVG sources and
// the collection compiled into the program.
#include <QtTest>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QResource>
#include <QStandardPaths>
#include <QTemporaryDir>

// Holds one list of icon names against three places: the icon folder, a fresh rendering of the SVG
// sources and the resources of the program. initTestCase() renders the sources once into a scratch
// directory, and matchesSource() later compares the committed pictures with that result. Most
// other tests run once per name through iconRows() and read the PNG bytes, the decoded pixels or
// the compiled-in entry. The listing tests compare whole sets of names, so that a surplus file is
// noticed as well as a missing one.
static const QString iconDir = QStringLiteral(SOURCE_ROOT "/menu/icons");

// The reference for all tests here. A new icon needs its name in this list, an SVG and a PNG file
// in the folder and an entry in the resources, or one of the listing tests fails.
static QStringList iconNames()
{
    return { "arrowdown.png", "arrowup.png", "book.png", "check.png", "delete.png",
             "execute.png", "game.png", "gear.png", "help.png", "info.png", "menu.png",
             "moon.png", "poweroff.png", "restart.png", "rocket.png", "skipdownward.png",
             "skipupward.png", "toggle.png", "usb.png" };
}

// Gives an empty array when the file cannot be opened, the same as for an empty file, so callers
// have to check the size or content.
static QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// PNG stores its numbers with the highest byte first: 00 00 00 80 gives 128. The bytes are read as
// unsigned, since a signed 0x80 would turn negative when widened. The caller makes sure that four
// bytes follow `at`.
static quint32 bigEndian32(const QByteArray &bytes, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

class tst_IconSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pngFile_data();
    void pngFile();
    void artwork_data();
    void artwork();
    void matchesSource_data();
    void matchesSource();
    void sourcesAndFiles();

    void resourceListing();
    void resourcePath_data();
    void resourcePath();
    void resourceEntry_data();
    void resourceEntry();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    void iconRows();

    QTemporaryDir m_rendered;
    bool m_haveRenderer = false;
    // Empty unless the renderer was found and its run failed.
    QString m_renderError;
};

// Qt Test calls this before the other tests and runs none of them if it fails. A failed rendering
// is therefore only noted, and matchesSource() reports it.
void tst_IconSet::initTestCase()
{
    QVERIFY(m_rendered.isValid());
    m_haveRenderer = !QStandardPaths::findExecutable("rsvg-convert").isEmpty();
    if (!m_haveRenderer)
        return;
    // The same step that made the committed files, into a scratch directory.
    QProcess render;
    render.start("sh", { SOURCE_ROOT "/scripts/render-icons.sh", m_rendered.path() });
    // The exit status and code mean something only once the process has ended, so the wait of up
    // to 60 seconds comes first.
    if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit
        || render.exitCode() != 0)
        m_renderError = "render-icons.sh failed: " + QString::fromLocal8Bit(render.readAllStandardError());
}

void tst_IconSet::iconRows()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : iconNames())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_IconSet::pngFile_data()
{
    iconRows();
}

void tst_IconSet::pngFile()
{
    QFETCH(QString, name);
    const QByteArray bytes = readFile(iconDir + "/" + name);
    // The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, which makes 33. Past
    // this check, the reads up to byte 25 are within the array.
    QVERIFY2(bytes.size() > 33, qPrintable(name + " is missing or truncated"));
    QCOMPARE(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    // The header's data starts at 8 + 4 + 4 = 16, with the width first and the height at 20.
    QCOMPARE(bigEndian32(bytes, 16), quint32(128));
    QCOMPARE(bigEndian32(bytes, 20), quint32(128));
    QCOMPARE(int(uchar(bytes.at(24))), 8);  // bits per channel
    QCOMPARE(int(uchar(bytes.at(25))), 6);  // colour type: RGB with alpha
}

void tst_IconSet::artwork_data()
{
    iconRows();
}

// Dark artwork on a transparent ground; only the die has light faces.
void tst_IconSet::artwork()
{
    QFETCH(QString, name);
    const QImage image = QImage(iconDir + "/" + name).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    // The counts need not add up to the whole picture: a half-transparent edge pixel is neither
    // transparent nor opaque, but may still be light.
    int transparent = 0, opaque = 0, light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                ++transparent;
            else if (qAlpha(pixel) == 255)
                ++opaque;
            // Light means a grey value above 96 of 255. Pixels at or below about half opacity are
            // left out, as their colour hardly shows.
            if (qAlpha(pixel) > 128 && qGray(pixel) > 0x60)
                ++light;
        }
    }
    QVERIFY2(transparent > 0, "no transparent pixels");
    QVERIFY2(opaque > 0, "no opaque pixels");
    if (name == "game.png")
        QVERIFY2(light > 0, "the die has no light faces");
    else
        QVERIFY2(light == 0, qPrintable(QString("%1 light pixels").arg(light)));
}

void tst_IconSet::matchesSource_data()
{
    iconRows();
}

void tst_IconSet::matchesSource()
{
    QFETCH(QString, name);
    // The skip comes before the check of m_renderError, which stays empty when there was no
    // renderer and so says nothing then.
    if (!m_haveRenderer)
        QSKIP("rsvg-convert is not installed");
    QVERIFY2(m_renderError.isEmpty(), qPrintable(m_renderError));

    // With premultiplied colours a fully transparent pixel is zero in every channel, so a colour
    // hidden under zero alpha makes no difference.
    const QImage committed = QImage(iconDir + "/" + name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rendered = QImage(m_rendered.filePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!rendered.isNull(), "the source did not render");
    // The loops run over the committed size and read both pictures, so the sizes must agree first.
    QCOMPARE(rendered.size(), committed.size());
    // Another librsvg release may round an edge pixel differently; a changed
    // drawing differs by far more than this.
    const int tolerance = 2;
    for (int y = 0; y < committed.height(); ++y) {
        for (int x = 0; x < committed.width(); ++x) {
            const QRgb a = committed.pixel(x, y), b = rendered.pixel(x, y);
            // The largest difference of the four channels decides: alpha 255 against 253 passes,
            // 255 against 252 fails.
            const int difference = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                        qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
            if (difference > tolerance)
                QFAIL(qPrintable(QString("pixel %1,%2 is %3, the source gives %4; run scripts/render-icons.sh")
                                     .arg(x).arg(y).arg(a, 8, 16, QChar('0')).arg(b, 8, 16, QChar('0'))));
        }
    }
}

void tst_IconSet::sourcesAndFiles()
{
    QStringList expected;
    for (const QString &name : iconNames())
        expected << QFileInfo(name).completeBaseName();
    expected.sort();

    const QDir dir(iconDir);
    QStringList sources, images;
    for (const QString &file : dir.entryList({ "*.svg" }, QDir::Files, QDir::Name))
        sources << QFileInfo(file).completeBaseName();
    for (const QString &file : dir.entryList({ "*.png" }, QDir::Files, QDir::Name))
        images << QFileInfo(file).completeBaseName();
    // Equal sorted lists rule out a missing file, a surplus one and a PNG without its SVG.
    QCOMPARE(sources, expected);
    QCOMPARE(images, expected);
}

void tst_IconSet::resourceListing()
{
    QStringList listed;
    // Without the Subdirectories flag only the root is listed, so an icon placed in a resource
    // folder would count as missing.
    QDirIterator it(":/", QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().suffix() == "png")
            listed << it.fileName();
    }
    listed.sort();
    QStringList expected = iconNames();
    expected.sort();
    QCOMPARE(listed, expected);
}

void tst_IconSet::resourcePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << ":/rocket.png" << true;
    // Resource names are matched by case, whatever the file system of the build machine does.
    QTest::newRow("other case") << ":/Rocket.png" << false;
    QTest::newRow("no suffix") << ":/rocket" << false;
    QTest::newRow("source folder") << ":/icons/rocket.png" << false;
    QTest::newRow("svg source") << ":/rocket.svg" << false;
}

void tst_IconSet::resourcePath()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    QCOMPARE(QFile::exists(path), found);
    QCOMPARE(QResource(path).isValid(), found);
}

void tst_IconSet::resourceEntry_data()
{
    iconRows();
}

// Each entry holds the committed file's bytes as they are, without zlib.
void tst_IconSet::resourceEntry()
{
    QFETCH(QString, name);
    const QResource resource(":/" + name);
    QVERIFY(resource.isValid());
    QVERIFY(QFileInfo(resource.fileName()).isFile());
    // Has to hold before the bytes are compared, because data() points at the stored form, which
    // for a compressed entry would not be the file's.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const QByteArray file = readFile(iconDir + "/" + name);
    QCOMPARE(resource.size(), qint64(file.size()));
    // fromRawData() copies nothing and only looks into the resource, which outlives the
    // comparison.
    QVERIFY(QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), int(resource.size())) == file);

    const QImage image(":/" + name);
    QCOMPARE(image.size(), QSize(128, 128));
}

QTEST_MAIN(tst_IconSet)
#include "tst_iconset.moc"
