// The plugin's own classes: its options, the pixel layouts it takes from a
// framebuffer's description, how it converts and turns a picture onto the panel and
// finds what changed, what it asks a panel controller after each redraw, and the
// touch handler's parameters, and the kinds of input device it tells apart where
// udev knows none.
#include "fboptions.h"
#include "inputdevicescan.h"
#include "panelimage.h"
#include "pixellayout.h"
#include "updatepolicy.h"
#include "vornfbintegration.h"

#include <QtTest>
#include <QPainter>

#include <linux/fb.h>
#include <linux/input.h>

// Test tables store their cells by metatype, so both enums are declared to it before they serve as
// column types.
Q_DECLARE_METATYPE(PixelLayout::Kind)
Q_DECLARE_METATYPE(InputDeviceScan::Kind)

class tst_VornFb : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each slot once for every row that the slot of the same name with _data adds. The
    // last slot has no table and runs once.
    void options_data();
    void options();
    void layouts_data();
    void layouts();
    void panelPicture_data();
    void panelPicture();
    void panelChanges_data();
    void panelChanges();
    void updates_data();
    void updates();
    void touchParameters_data();
    void touchParameters();
    void inputKinds_data();
    void inputKinds();
    void usersDeviceWins();
};

void tst_VornFb::options_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("error");  // empty: accepted
    QTest::addColumn<QString>("parsed"); // device, rotation, update, program, flash, size, depth

    // The fields stand in the order options() joins them. The two spaces enclose an empty program
    // name, and -1x-1 is a QSize that was never set.
    const QString defaults = "/dev/fb0 0 0  6 -1x-1 32";
    QTest::newRow("none") << "" << "" << defaults;
    QTest::newRow("device and rotation") << "fb=/dev/fb1:rotation=270" << "" << "/dev/fb1 270 0  6 -1x-1 32";
    QTest::newRow("a file") << "fb=/tmp/panel:size=1404x1872:depth=8" << "" << "/tmp/panel 0 0  6 1404x1872 8";
    // The update field is the enum's number: 0 for none, 1 for mxcfb, 2 for a program, whose path
    // then fills the next field.
    QTest::newRow("mxcfb") << "update=mxcfb:flash=0" << "" << "/dev/fb0 0 1  0 -1x-1 32";
    QTest::newRow("program") << "update=/usr/bin/refresh:flash=3" << "" << "/dev/fb0 0 2 /usr/bin/refresh 3 -1x-1 32";
    // A later option replaces an earlier one of the same name, so this ends at the defaults.
    QTest::newRow("none again") << "update=mxcfb:update=none" << "" << defaults;
    // These options are accepted, but change none of the fields compared here.
    QTest::newRow("console") << "tty=/dev/tty1:nographicsmodeswitch:mmsize=90x120" << "" << defaults;

    // The full message quotes the option as given before its reason; most rows below name only the
    // reason or the start of it.
    QTest::newRow("rotation 45") << "rotation=45" << "\"rotation=45\": rotation is 0, 90, 180 or 270" << "";
    QTest::newRow("rotation 360") << "rotation=360" << "rotation is 0, 90, 180 or 270" << "";
    QTest::newRow("rotation empty") << "rotation=" << "rotation is 0, 90, 180 or 270" << "";
    QTest::newRow("depth 4") << "depth=4" << "\"depth=4\": depth is 8, 16, 24 or 32" << "";
    QTest::newRow("relative program") << "update=refresh" << "update is none, mxcfb or the absolute path" << "";
    QTest::newRow("size without height") << "size=600" << "size is WIDTHxHEIGHT in pixels" << "";
    QTest::newRow("size zero") << "size=0x800" << "size is WIDTHxHEIGHT" << "";
    QTest::newRow("flash negative") << "flash=-1" << "flash is a count" << "";
    QTest::newRow("no device") << "fb=" << "fb is a device path" << "";
    QTest::newRow("unknown") << "rotate=90" << "unknown option \"rotate=90\"" << "";
    // The same flag is accepted in the "console" row, where it stands without a value.
    QTest::newRow("flag with a value") << "nographicsmodeswitch=1" << "unknown option" << "";
}

void tst_VornFb::options()
{
    QFETCH(QString, options);
    QFETCH(QString, error);
    QFETCH(QString, parsed);

    FbOptions fb;
    QString message;
    // Skipping empty parts turns the empty string of the "none" row into an empty list, not into
    // one empty option.
    const bool ok = fb.parse(options.split(':', Qt::SkipEmptyParts), &message);
    QCOMPARE(ok, error.isEmpty());
    if (!ok) {
        // The row's text need only occur somewhere in the message. A refused row ends here, so its
        // parsed column is not looked at.
        QVERIFY2(message.contains(error), qPrintable(message));
        return;
    }
    const QString got = QString("%1 %2 %3 %4 %5 %6x%7 %8").arg(fb.device).arg(fb.rotation).arg(fb.update)
            .arg(fb.updateProgram).arg(fb.flashEvery).arg(fb.size.width()).arg(fb.size.height()).arg(fb.depth);
    QCOMPARE(got, parsed);
}

void tst_VornFb::layouts_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("grayscale");
    QTest::addColumn<QList<int>>("fields"); // red, green, blue: offset and length each
    QTest::addColumn<PixelLayout::Kind>("kind");

    // The three colour fields of a grey pixel all cover the same 8 bits, so the rows using this
    // list differ only in the grayscale value: just 1 is taken as grey, while 0, a palette, and a
    // FOURCC code are refused.
    const QList<int> grey = {0, 8, 0, 8, 0, 8};
    QTest::newRow("8-bit grey") << 8 << 1 << grey << PixelLayout::Grey8;
    QTest::newRow("8-bit palette") << 8 << 0 << grey << PixelLayout::Unsupported;
    QTest::newRow("8-bit FOURCC") << 8 << 0x59455247 << grey << PixelLayout::Unsupported;
    QTest::newRow("4-bit grey") << 4 << 1 << QList<int>{0, 4, 0, 4, 0, 4} << PixelLayout::Unsupported;
    // Red starts at bit 11 with 5 bits, green at bit 5 with 6, blue at bit 0 with 5. BGR565 has
    // the same lengths with the offsets of red and blue exchanged.
    QTest::newRow("RGB565") << 16 << 0 << QList<int>{11, 5, 5, 6, 0, 5} << PixelLayout::Rgb565;
    QTest::newRow("BGR565") << 16 << 0 << QList<int>{0, 5, 5, 6, 11, 5} << PixelLayout::Bgr565;
    // The depth alone does not decide: this is 16 bits per pixel too, but green has 5 bits instead
    // of 6.
    QTest::newRow("RGB555") << 16 << 0 << QList<int>{10, 5, 5, 5, 0, 5} << PixelLayout::Unsupported;
    QTest::newRow("RGB888") << 24 << 0 << QList<int>{16, 8, 8, 8, 0, 8} << PixelLayout::Rgb888;
    QTest::newRow("BGR888") << 24 << 0 << QList<int>{0, 8, 8, 8, 16, 8} << PixelLayout::Bgr888;
    QTest::newRow("24-bit odd fields") << 24 << 0 << QList<int>{12, 8, 4, 8, 0, 4} << PixelLayout::Unsupported;
    QTest::newRow("XRGB8888") << 32 << 0 << QList<int>{16, 8, 8, 8, 0, 8} << PixelLayout::Xrgb8888;
    QTest::newRow("XBGR8888") << 32 << 0 << QList<int>{0, 8, 8, 8, 16, 8} << PixelLayout::Xbgr8888;
    // All fields are whole bytes here, but the unused byte is the lowest instead of the highest,
    // and that order is refused.
    QTest::newRow("32-bit RGBX") << 32 << 0 << QList<int>{24, 8, 16, 8, 8, 8} << PixelLayout::Unsupported;
}

void tst_VornFb::layouts()
{
    QFETCH(int, bits);
    QFETCH(int, grayscale);
    QFETCH(QList<int>, fields);
    QFETCH(PixelLayout::Kind, kind);

    // Zeroed first, so that the fields a row does not name, such as the transparency field, hold 0
    // for every row.
    fb_var_screeninfo info = {};
    info.bits_per_pixel = quint32(bits);
    info.grayscale = quint32(grayscale);
    // Offset, length and msb_right; the last stays 0, which means the most significant bit is on
    // the left.
    info.red = {quint32(fields[0]), quint32(fields[1]), 0};
    info.green = {quint32(fields[2]), quint32(fields[3]), 0};
    info.blue = {quint32(fields[4]), quint32(fields[5]), 0};
    QCOMPARE(PixelLayout::fromScreenInfo(info).kind(), kind);
    // What a refusal names.
    QVERIFY(PixelLayout::describe(info).startsWith(QString("%1 bits per pixel, grayscale %2, red %3+%4")
                                                   .arg(bits).arg(grayscale).arg(fields[0]).arg(fields[1])));
}

// Colours, a gradient and a diagonal: every pixel differs from its neighbours in
// some channel, so a picture turned the wrong way or a byte order swapped shows.
static QImage testPicture(const QSize &size)
{
    // The gradients run over the picture's own width and height, so the function serves both the
    // panel's shape and the turned one.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * 7 + y * 13) % 256));
    }
    // Red sits near the top left corner and blue near the top right, with different sizes. No
    // quarter turn or mirroring maps the picture onto itself, and exchanging red and blue shows at
    // once.
    QPainter painter(&picture);
    painter.fillRect(2, 3, 5, 4, Qt::red);
    painter.fillRect(size.width() - 6, 1, 4, 6, Qt::blue);
    painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
    return picture;
}

// The panel's bytes as a picture the way up the panel is mounted.
static QImage panelBytes(const QByteArray &bytes, const QSize &size, int bytesPerLine, PixelLayout layout)
{
    // This QImage constructor only wraps the bytes; copy() gives the result memory of its own,
    // independent of the panel's. The line length is passed because the panel's padding need not
    // match QImage's own alignment.
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), size.width(), size.height(), bytesPerLine,
                  layout.imageFormat()).copy();
}

void tst_VornFb::panelPicture_data()
{
    QTest::addColumn<PixelLayout::Kind>("kind");
    QTest::addColumn<int>("rotation");
    const QList<QPair<const char *, PixelLayout::Kind>> kinds = {
        {"grey", PixelLayout::Grey8}, {"RGB565", PixelLayout::Rgb565}, {"BGR565", PixelLayout::Bgr565},
        {"RGB888", PixelLayout::Rgb888}, {"BGR888", PixelLayout::Bgr888}, {"XRGB", PixelLayout::Xrgb8888},
        {"XBGR", PixelLayout::Xbgr8888}};
    // Seven kinds at four rotations make 28 rows. addRow() formats each name, such as "grey at
    // 90", as printf would.
    for (const auto &kind : kinds) {
        for (int rotation : {0, 90, 180, 270})
            QTest::addRow("%s at %d", kind.first, rotation) << kind.second << rotation;
    }
}

// The panel holds the screen's picture converted as QImage converts it and turned
// as QImage turns it; a screenshot reads it back the right way up.
void tst_VornFb::panelPicture()
{
    QFETCH(PixelLayout::Kind, kind);
    QFETCH(int, rotation);

    const PixelLayout layout(kind);
    // The sides are unequal and odd, so exchanged width and height or a wrong line length cannot
    // go unnoticed.
    const QSize panel(37, 23);
    // For grey this is 37 * 8 / 8 + 6 = 43 bytes, for 16 bits 80, for 24 bits 117 and for 32 bits
    // 154.
    const int bytesPerLine = panel.width() * layout.bitsPerPixel() / 8 + 6; // lines padded, as drivers do
    QByteArray memory(bytesPerLine * panel.height(), '\0');
    // The image draws straight into memory, which therefore has to outlive it and must not be
    // reallocated meanwhile.
    PanelImage image(reinterpret_cast<uchar *>(memory.data()), panel, bytesPerLine, layout, rotation);
    // At 90 and 270 the screen is 23 x 37 while the panel stays 37 x 23.
    const QSize screen = rotation % 180 ? panel.transposed() : panel;
    QCOMPARE(image.screenSize(), screen);

    const QImage picture = testPicture(screen);
    // The region passed in is in screen coordinates, the one returned in panel coordinates. This
    // first draw has to report the whole panel.
    QCOMPARE(image.draw(picture, QRect(QPoint(0, 0), screen)), QRect(QPoint(0, 0), panel));

    QImage expected = picture.convertToFormat(layout.imageFormat());
    // BGR565 is RGB565 with red and blue swapped.
    if (kind == PixelLayout::Bgr565)
        expected = expected.rgbSwapped();
    // QTransform turns clockwise, the panel's picture is turned the other way: at rotation 90 this
    // rotates by 270, which takes the screen's top left corner to the panel's bottom left.
    expected = expected.transformed(QTransform().rotate(360 - rotation));
    QCOMPARE(panelBytes(memory, panel, bytesPerLine, layout), expected);
    // Compared with the converted picture, not the original, because grey and the 16-bit kinds
    // lose detail that cannot be read back. There is no swap here for BGR565: read() has to return
    // the colours in their normal order.
    QCOMPARE(image.read(), picture.convertToFormat(layout.imageFormat()));
}

void tst_VornFb::panelChanges_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRect>("changed"); // on the screen
    QTest::addColumn<QRect>("onPanel");

    // The screen is 20 x 30 at 90 and 270, the panel 30 x 20.
    QTest::newRow("0") << 0 << QRect(3, 4, 2, 1) << QRect(3, 4, 2, 1);
    // At 90 a screen pixel (x, y) lies at (y, 19 - x) on the panel, so (0, 0) goes to (0, 19).
    QTest::newRow("90, top left") << 90 << QRect(0, 0, 1, 1) << QRect(0, 19, 1, 1);
    // The pixels (3, 4) and (4, 4) go to (4, 16) and (4, 15): a box 2 wide and 1 high becomes 1
    // wide and 2 high, with its top at 15.
    QTest::newRow("90") << 90 << QRect(3, 4, 2, 1) << QRect(4, 15, 1, 2);
    // Here (x, y) goes to (29 - x, 19 - y). The columns 3 and 4 become 26 and 25, so the box
    // starts at 25.
    QTest::newRow("180") << 180 << QRect(3, 4, 2, 1) << QRect(25, 15, 2, 1);
    QTest::newRow("270, top left") << 270 << QRect(0, 0, 1, 1) << QRect(29, 0, 1, 1);
    // Here (x, y) goes to (29 - y, x), which puts the two pixels at (25, 3) and (25, 4).
    QTest::newRow("270") << 270 << QRect(3, 4, 2, 1) << QRect(25, 3, 1, 2);
}

// A redraw reports the box around the pixels that changed on the panel, nothing for
// the same picture drawn again.
void tst_VornFb::panelChanges()
{
    QFETCH(int, rotation);
    QFETCH(QRect, changed);
    QFETCH(QRect, onPanel);

    const PixelLayout layout(PixelLayout::Grey8);
    const QSize panel(30, 20);
    // One byte per pixel and no padding. The zeroes are black in grey, so the white picture drawn
    // first differs in every pixel and the whole panel is reported.
    QByteArray memory(panel.width() * panel.height(), '\0');
    PanelImage image(reinterpret_cast<uchar *>(memory.data()), panel, panel.width(), layout, rotation);
    QImage picture(image.screenSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QRect all(QPoint(0, 0), image.screenSize());
    QCOMPARE(image.draw(picture, all), QRect(QPoint(0, 0), panel));
    // With no pixel different the result is a null rectangle, not an empty one at some position.
    QCOMPARE(image.draw(picture, all), QRect());

    // The temporary painter ends with the statement, so the picture is finished before draw()
    // reads it.
    QPainter(&picture).fillRect(changed, Qt::black);
    // The mapping is checked by itself first; the next line then has to find the same box by
    // comparing pixels.
    QCOMPARE(image.toPanel(changed), onPanel);
    QCOMPARE(image.draw(picture, all), onPanel);
    // Only what the redraw covers reaches the panel.
    QPainter(&picture).fillRect(all, Qt::gray);
    // The whole picture is grey by now, but only the part inside changed may be drawn and
    // reported.
    QCOMPARE(image.draw(picture, changed), onPanel);
    // The pixels outside still differ from the panel, yet they lie beyond the region and must not
    // be reported.
    QCOMPARE(image.draw(picture, changed), QRect());
}

void tst_VornFb::updates_data()
{
    QTest::addColumn<int>("flashEvery");
    // "-": a redraw before a window shows, "S": the first picture has settled,
    // "": a redraw that changed nothing, else the pixels it changed.
    QTest::addColumn<QStringList>("redraws");
    QTest::addColumn<QStringList>("asked"); // after each: "" nothing, else "kind WxH"

    // Nothing is asked until "S", however much was redrawn before. "S" then flashes the whole
    // panel of 40 x 30, 30 changed pixels get a partial update of their box, and 600 get a full
    // one.
    QTest::newRow("first picture, then partial, full")
            << 6 << QStringList{"-", "1200", "30", "S", "30", "", "600"}
            << QStringList{"", "", "", "flash 40x30", "partial 10x10", "", "full 10x10"};
    // After the opening flash come twelve full updates, of which the 6th and the 12th flash. The
    // opening flash itself does not count among the six.
    QStringList turns = {"1200", "S"};
    QStringList asked = {"", "flash 40x30"};
    for (int turn = 1; turn <= 12; ++turn) {
        turns << "1200";
        asked << (turn % 6 ? "full 10x10" : "flash 40x30");
    }
    QTest::newRow("every sixth full update flashes") << 6 << turns << asked;
    // Of the three full updates after the opening flash the second one flashes. A flash covers the
    // whole panel, the others only the changed box.
    QTest::newRow("flash=2") << 2 << QStringList{"100", "S", "600", "600", "600"}
                             << QStringList{"", "flash 40x30", "full 10x10", "flash 40x30", "full 10x10"};
    QTest::newRow("flash=0: only the first") << 0 << QStringList{"100", "S", "600", "600", "600"}
                             << QStringList{"", "flash 40x30", "full 10x10", "full 10x10", "full 10x10"};
    // The panel has 40 * 30 = 1200 pixels. A change of 599 is still partial; 600, exactly half, is
    // already full.
    QTest::newRow("half the panel is most of it") << 6 << QStringList{"1", "S", "599", "600"}
                             << QStringList{"", "flash 40x30", "partial 10x10", "full 10x10"};
    // With a count of 1 each full update flashes, but the three large redraws before "S" still ask
    // for nothing.
    QTest::newRow("redraws of the first picture count for nothing")
            << 1 << QStringList{"1200", "1200", "1200", "S", "600"}
            << QStringList{"", "", "", "flash 40x30", "flash 40x30"};
}

// The changed box is 10 x 10 each time; what counts is how many pixels changed.
void tst_VornFb::updates()
{
    QFETCH(int, flashEvery);
    QFETCH(QStringList, redraws);
    QFETCH(QStringList, asked);

    UpdatePolicy policy(QSize(40, 30), flashEvery);
    QStringList got;
    for (const QString &redraw : redraws) {
        QRect region;
        UpdatePolicy::Kind kind;
        bool ask = true;
        if (redraw == "S") {
            // settled() is called only while the policy still waits for the first picture to
            // settle.
            QVERIFY(policy.isSettling());
            policy.settled(&region, &kind);
        } else {
            const qint64 pixels = redraw.toLongLong();
            // Both "" and "-" convert to 0 pixels and so to an empty box; the third argument tells
            // them apart, being false only for "-", when no window shows yet.
            ask = policy.next(pixels ? QRect(5, 5, 10, 10) : QRect(), pixels, redraw != "-", &region, &kind);
        }
        // region and kind are read only when an update is asked for; otherwise an empty string
        // stands for the redraw, which keeps the list in step with the row's.
        got << (ask ? QString("%1 %2x%3").arg(UpdatePolicy::name(kind)).arg(region.width()).arg(region.height())
                    : QString());
    }
    QCOMPARE(got, asked);
}

void tst_VornFb::touchParameters_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("parameters");

    QTest::newRow("nothing at 0") << "" << 0 << "";
    // Without a device from the user the rotation stands alone, with no colon before it.
    QTest::newRow("turned") << "" << 90 << "rotate=90";
    QTest::newRow("the user's device, turned") << "/dev/input/event1" << 270 << "/dev/input/event1:rotate=270";
    QTest::newRow("the user's options kept") << "/dev/input/event1:invertx" << 180
                                             << "/dev/input/event1:invertx:rotate=180";
    // A rotate already among the user's options is kept, and the screen's 90 is not added as a
    // second one.
    QTest::newRow("the user's rotation wins") << "/dev/input/event1:rotate=180" << 90 << "/dev/input/event1:rotate=180";
    // At 0 no rotate=0 is appended; the user's text comes back as it was.
    QTest::newRow("the user's, not turned") << "/dev/input/event2" << 0 << "/dev/input/event2";
}

void tst_VornFb::touchParameters()
{
    QFETCH(QString, user);
    QFETCH(int, rotation);
    QFETCH(QString, parameters);
    QCOMPARE(VornFbIntegration::touchParameters(user, rotation), parameters);
}

void tst_VornFb::inputKinds_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("absolute");
    QTest::addColumn<QList<int>>("relative");
    QTest::addColumn<QList<int>>("properties");
    QTest::addColumn<InputDeviceScan::Kind>("kind");

    const QList<int> none;
    // Shared by the touch screen and touchpad rows, so that those two differ only in their keys
    // and properties.
    const QList<int> multitouch{ABS_X, ABS_Y, ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID};
    QTest::newRow("multitouch screen") << QList<int>{BTN_TOUCH} << multitouch << none
                                       << QList<int>{INPUT_PROP_DIRECT} << InputDeviceScan::TouchScreen;
    // Many panels' drivers say nothing of being direct.
    QTest::newRow("multitouch, axes only") << none << QList<int>{ABS_MT_POSITION_X, ABS_MT_POSITION_Y} << none
                                           << none << InputDeviceScan::TouchScreen;
    // Without multitouch axes, ABS_X and ABS_Y count as a touch screen here together with
    // BTN_TOUCH.
    QTest::newRow("resistive single touch") << QList<int>{BTN_TOUCH} << QList<int>{ABS_X, ABS_Y, ABS_PRESSURE}
                                            << none << none << InputDeviceScan::TouchScreen;
    // The axes are those of the multitouch screen, but the finger tool, the left button and the
    // pointer property mark a pad that moves a pointer.
    QTest::newRow("touchpad") << QList<int>{BTN_TOUCH, BTN_LEFT, BTN_TOOL_FINGER} << multitouch << none
                              << QList<int>{INPUT_PROP_POINTER} << InputDeviceScan::Other;
    // ABS_X and ABS_Y alone are no screen: an accelerometer or a joystick.
    QTest::newRow("accelerometer") << none << QList<int>{ABS_X, ABS_Y, ABS_Z} << none
                                   << QList<int>{INPUT_PROP_ACCELEROMETER} << InputDeviceScan::Other;
    QTest::newRow("joystick") << QList<int>{BTN_TRIGGER, BTN_THUMB} << QList<int>{ABS_X, ABS_Y} << none << none
                              << InputDeviceScan::Other;
    QTest::newRow("keyboard") << QList<int>{KEY_ESC, KEY_Q, KEY_W, KEY_ENTER} << none << none << none
                              << InputDeviceScan::Keyboard;
    // Having a key is not enough to be a keyboard: a device with KEY_POWER alone is Other.
    QTest::newRow("power button") << QList<int>{KEY_POWER} << none << none << none << InputDeviceScan::Other;
    QTest::newRow("mouse") << QList<int>{BTN_LEFT, BTN_RIGHT} << none << QList<int>{REL_X, REL_Y, REL_WHEEL}
                           << none << InputDeviceScan::Mouse;
    // Relative axes without a mouse button do not make a mouse.
    QTest::newRow("wheel without button") << none << none << QList<int>{REL_X, REL_Y} << none
                                          << InputDeviceScan::Other;
    QTest::newRow("nothing") << none << none << none << none << InputDeviceScan::Other;
}

void tst_VornFb::inputKinds()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, absolute);
    QFETCH(QList<int>, relative);
    QFETCH(QList<int>, properties);
    QFETCH(InputDeviceScan::Kind, kind);

    // Turns a list of codes into a bit per code, as the kernel reports capabilities. Each code has
    // to be below count, which the *_CNT constants ensure as they are one more than the highest
    // code of their type.
    const auto bits = [](const QList<int> &codes, int count) {
        QBitArray array(count);
        for (int code : codes)
            array.setBit(code);
        return array;
    };
    InputDeviceScan::Capabilities capabilities;
    capabilities.keys = bits(keys, KEY_CNT);
    capabilities.absolute = bits(absolute, ABS_CNT);
    capabilities.relative = bits(relative, REL_CNT);
    capabilities.properties = bits(properties, INPUT_PROP_CNT);
    QCOMPARE(InputDeviceScan::kindOf(capabilities), kind);
}

// A device named by the user is read whatever the scan would find; a file that is
// no input device is none of the kinds.
void tst_VornFb::usersDeviceWins()
{
    QCOMPARE(InputDeviceScan::parameters(InputDeviceScan::TouchScreen, "/dev/input/event7:invertx"),
             QString("/dev/input/event7:invertx"));
    // The first file exists but is no event device, the second does not exist. Both have to give
    // Other, as a device without capabilities does.
    QCOMPARE(InputDeviceScan::kindOf(QString("/dev/null")), InputDeviceScan::Other);
    QCOMPARE(InputDeviceScan::kindOf(QString("/nonexistent/event0")), InputDeviceScan::Other);
}

// The guiless main creates a QCoreApplication, so the test needs no display and loads no platform
// plugin; painting on a QImage works without one.
QTEST_GUILESS_MAIN(tst_VornFb)
#include "tst_vornfb.moc"
