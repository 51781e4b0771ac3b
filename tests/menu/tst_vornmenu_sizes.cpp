// The chooser on every panel size (CTest runs this once per size): rows, paging
// buttons, the Options menu and the emergency box lie inside the screen, show their
// texts whole and answer taps. The window built here on the same screen says where
// everything lies; the real program must look the same, and the Options menu's
// entries on the real screen must be as wide as their full text.
#include "menulayout.h"
#include "programrun.h"
#include "screenimage.h"
#include "xscreen.h"

#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const char *const pagingButtons[] = {"pushButton_scrooltotop", "pushButton_scrollup", "pushButton_scrolldown",
                                     "PushButton_scrolltobottom"};

QRect onScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns from the first to the last one that holds a pixel of another colour
// than the background (the commonest colour): how wide the text drawn there is.
int inkWidth(const QImage &image)
{
    QHash<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++colours[image.pixel(x, y)];
    }
    QRgb background = 0;
    for (auto colour = colours.cbegin(); colour != colours.cend(); ++colour) {
        if (colour.value() > colours.value(background))
            background = colour.key();
    }
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            const int difference = qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background))
                    + qAbs(qBlue(p) - qBlue(background));
            if (difference > 120) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// How wide the whole text is when drawn, its mnemonic underlined, in this font.
int fullInkWidth(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 40, metrics.height() + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect().adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                     text);
    painter.end();
    return inkWidth(image);
}

QStringList numbered(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QString("Item_%1").arg(i);
    return items;
}

struct Entry {
    QString text;
    Target target;
    QFont font;
};

} // namespace

class tst_VornMenuSizes : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMenuSizes(XScreen *screen) : screen(screen) {}

private slots:
    void rowsAndPaging_data();
    void rowsAndPaging();
    void optionsAndBox_data();
    void optionsAndBox();

private:
    void verifyInside(const QRect &area, const QString &what);
    void saveScreen(const QString &name);
    // Puts the pointer where it lights up nothing: the empty end of the menu bar.
    void parkPointer();
    XScreen *screen;
};

void tst_VornMenuSizes::verifyInside(const QRect &area, const QString &what)
{
    const QRect all(QPoint(0, 0), screen->size());
    QVERIFY2(!area.isEmpty() && all.contains(area),
             qPrintable(QString("%1 at %2,%3 %4x%5 is not inside the screen").arg(what).arg(area.x()).arg(area.y())
                                .arg(area.width()).arg(area.height())));
}

void tst_VornMenuSizes::saveScreen(const QString &name)
{
    const QSize size = screen->size();
    ScreenImage::save(QString("%1/%2-%3x%4.png").arg(TEST_OUTPUT_DIR, name).arg(size.width()).arg(size.height()));
}

void tst_VornMenuSizes::parkPointer()
{
    bool ok = false;
    screen->client("xdotool", {"mousemove", QString::number(screen->size().width() - 2), "2"}, &ok);
    QVERIFY(ok);
}

void tst_VornMenuSizes::rowsAndPaging_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("row");

    QTest::newRow("start menu") << QStringList{"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png",
                                               "-infotext=Choose_an_action"}
                                << true << 2;
    // Longer than any screen: the paging buttons move it, and the last row is tapped
    // once they have brought it into view.
    QTest::newRow("long list") << numbered(60) << false << 59;
    QTest::newRow("tall information area") << QStringList{"-infolines=10", "-infotext=Hello"} + numbered(30)
                                           << false << 29;
}

// The rows in view and the paging buttons, then a tap on each paging button and on
// one row.
void tst_VornMenuSizes::rowsAndPaging()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fits);
    QFETCH(int, row);

    QList<QPair<QString, QImage>> steps; // the button tapped and how the rows look then
    QImage start;
    QRect rows;
    QMap<QString, QPoint> targets;
    QString record;
    parkPointer();
    {
        MenuLayout layout(arguments);
        QListWidget *list = layout.list();
        QCOMPARE(layout.menu.geometry(), QRect(QPoint(0, 0), screen->size()));
        rows = onScreen(list->viewport());
        verifyInside(rows, "the list");
        verifyInside(onScreen(layout.bar()), "the menu bar");
        verifyInside(QRect(layout.bar()->mapToGlobal(QPoint(0, 0)),
                           layout.bar()->actionGeometry(layout.bar()->actions().first()).size()),
                     "the Options title");

        int inView = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QRect area = list->visualItemRect(list->item(i));
            if (!list->viewport()->rect().contains(area))
                continue;
            ++inView;
            verifyInside(QRect(list->viewport()->mapToGlobal(area.topLeft()), area.size()),
                         "row " + list->item(i)->text());
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.decorationSize = list->iconSize();
            option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
            const int needed = list->itemDelegate()->sizeHint(option, list->model()->index(i, 0)).width();
            QVERIFY2(needed <= area.width(), qPrintable(list->item(i)->text() + " is cut"));
        }
        if (fits)
            QCOMPARE(inView, list->count());
        else
            QVERIFY(inView > 0 && inView < list->count());

        for (const char *name : pagingButtons) {
            QPushButton *button = layout.menu.findChild<QPushButton *>(name);
            verifyInside(onScreen(button), name);
            QVERIFY2(button->width() >= 30 && button->height() >= 40, name);
            QVERIFY2(button->iconSize().width() <= button->width() && button->iconSize().height() <= button->height(),
                     name);
            targets.insert(name, button->mapToGlobal(button->rect().center()));
        }
        if (QTest::currentTestFailed())
            return;

        start = picture(list->viewport());
        for (const char *name : {"pushButton_scrolldown", "PushButton_scrolltobottom", "pushButton_scrollup",
                                 "pushButton_scrooltotop", "PushButton_scrolltobottom"}) {
            QMetaObject::invokeMethod(layout.menu.findChild<QPushButton *>(name), "click");
            steps.append({name, picture(list->viewport())});
            // A list that fits moves on no paging tap; a longer one on every one.
            QCOMPARE(steps.last().second == (steps.size() > 1 ? steps.at(steps.size() - 2).second : start), fits);
        }
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(row))));
        targets.insert("row", layout.row(row).centre());
        record = list->item(row)->text().replace(' ', '_');
    }

    ProgramRun menu(VORNMENU_PATH, arguments, screen->environment());
    QVERIFY(menu.start());
    QVERIFY(screen->waitForWindow(menu.pid()));
    parkPointer();
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab(rows) == start, 10000);
    saveScreen(QString("menu-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    for (const auto &step : qAsConst(steps)) {
        QVERIFY(screen->tap(targets.value(step.first)));
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenImage::grab(rows) == step.second, qPrintable(step.first), 10000);
    }
    QVERIFY(screen->tap(targets.value("row")));
    QVERIFY(menu.finish(10000));
    QCOMPARE(QString::fromLatin1(menu.standardOutput()), record);
    QCOMPARE(menu.exitCode(), 0);
}

void tst_VornMenuSizes::optionsAndBox_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("plain") << QByteArray() << QStringList{"&Emergency Exit"};
    QTest::newRow("developer") << QByteArray("developer")
                               << QStringList{"&Scroll up", "&Scroll down", "&Scroll to top", "&Scroll to bottom",
                                              "&Screenshoot", "&Emergency Exit"};
}

void tst_VornMenuSizes::optionsAndBox()
{
    QFETCH(QByteArray, mode);
    QFETCH(QStringList, entries);

    QList<Entry> shown;
    QPoint title;
    Target exitEntry;
    QRect boxArea;
    QImage box;
    QMap<QString, QPoint> boxButtons;
    // The window built here lights up what the pointer is over, as the program does.
    parkPointer();
    {
        MenuLayout layout({"Row"}, mode);
        title = layout.optionsTitle();
        layout.withOptions([&](QMenu *options) {
            verifyInside(options->geometry(), "the Options menu");
            const auto actions = options->actions();
            for (QAction *action : actions) {
                if (action->isSeparator())
                    continue;
                const QRect area(options->mapToGlobal(options->actionGeometry(action).topLeft()),
                                 options->actionGeometry(action).size());
                verifyInside(area, action->text());
                QVERIFY(options->geometry().contains(area));
                shown.append({action->text(), targetOf(options, options->actionGeometry(action)), options->font()});
            }
        });
        exitEntry = layout.option("&Emergency Exit");
        layout.withBox([&](QMessageBox *messageBox) {
            boxArea = onScreen(messageBox);
            verifyInside(messageBox->frameGeometry(), "the emergency box");
            QLabel *text = messageBox->findChild<QLabel *>("qt_msgbox_label");
            QVERIFY(text);
            QVERIFY(messageBox->rect().contains(QRect(text->mapTo(messageBox, QPoint(0, 0)), text->size())));
            const int needed = text->wordWrap() ? text->heightForWidth(text->width()) : text->sizeHint().height();
            QVERIFY2(needed <= text->height(), "the box's text is cut");
            QVERIFY(text->wordWrap() || text->sizeHint().width() <= text->width());
            const auto buttons = messageBox->buttons();
            for (QAbstractButton *button : buttons) {
                QVERIFY(messageBox->rect().contains(QRect(button->mapTo(messageBox, QPoint(0, 0)), button->size())));
                QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
                boxButtons.insert(button->text(), button->mapToGlobal(button->rect().center()));
            }
            box = picture(messageBox);
        });
    }
    if (QTest::currentTestFailed())
        return;
    QStringList texts;
    for (const Entry &entry : qAsConst(shown))
        texts << entry.text;
    QCOMPARE(texts, entries);
    QCOMPARE(boxButtons.keys(), (QStringList{"No", "Yes"}));

    QProcessEnvironment env = screen->environment();
    env.insert("vornmenuMode", QString::fromLatin1(mode));
    ProgramRun menu(VORNMENU_PATH, {"Row"}, env);
    QVERIFY(menu.start());
    QVERIFY(screen->waitForWindow(menu.pid()));
    QVERIFY(screen->tap(title));
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(menu.pid()), 2, 10000);
    for (const Entry &entry : qAsConst(shown)) {
        // Drawn as the menu built here draws it; then measured against the full text.
        QTRY_VERIFY_WITH_TIMEOUT(entry.target.shown(), 10000);
        // Inside the entry's edges, which may touch the menu's frame.
        const int drawn = inkWidth(ScreenImage::grab(entry.target.area.adjusted(3, 3, -3, -3)));
        const int full = fullInkWidth(entry.text, entry.font);
        QVERIFY2(qAbs(drawn - full) <= 2, qPrintable(QString("%1 drawn %2 pixels wide, in full %3")
                                                      .arg(entry.text).arg(drawn).arg(full)));
    }

    saveScreen("options-" + QString(QTest::currentDataTag()));

    QVERIFY(screen->tap(exitEntry.centre()));
    // The tap may have been where the box's buttons come up; once it is there, the
    // pointer goes where it lights nothing up.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->client("xdotool", {"search", "--onlyvisible", "--name", "^Vorn Menu: Warning$"})
                                      .trimmed().isEmpty(), 10000);
    parkPointer();
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab(boxArea) == box, 10000);
    saveScreen("box-" + QString(QTest::currentDataTag()));
    QVERIFY(screen->tap(boxButtons.value("Yes")));
    QVERIFY(menu.finish(10000));
    QCOMPARE(menu.standardOutput(), QByteArray("EXIT"));
    QCOMPARE(menu.exitCode(), 0);
}

XSCREEN_TEST_MAIN(tst_VornMenuSizes)
#include "tst_vornmenu_sizes.moc"
