#include "menulayout.h"

#include "screenimage.h"

#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>

bool Target::shown() const
{
    return ScreenImage::grab(area) == look;
}

Target targetOf(QWidget *widget, const QRect &rect)
{
    return { QRect(widget->mapToGlobal(rect.topLeft()), rect.size()),
             widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32) };
}

MenuLayout::MenuLayout(const QStringList &arguments, const QByteArray &mode)
    : modeSet(qputenv("vornmenuMode", mode))
{
    menu.start(QStringList("vornmenu") + arguments);
    if (!QTest::qWaitForWindowExposed(&menu))
        qWarning("the layout window is not exposed");
    [this] {
        QTRY_COMPARE_WITH_TIMEOUT(menu.geometry(), QGuiApplication::primaryScreen()->geometry(), 10000);
    }();
    // The rows move below the information area once the layout has given it its
    // height.
    QTextEdit *info = menu.findChild<QTextEdit *>("textEdit");
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(list()->mapTo(&menu, QPoint(0, 0)).y()
                                         > info->mapTo(&menu, QPoint(0, info->height() - 1)).y(),
                                 10000);
    }();
    qunsetenv("vornmenuMode");
}

QListWidget *MenuLayout::list() const
{
    return menu.findChild<QListWidget *>("listWidget");
}

QMenuBar *MenuLayout::bar() const
{
    return menu.findChild<QMenuBar *>("menuBar");
}

Target MenuLayout::row(int index) const
{
    return targetOf(list()->viewport(), list()->visualItemRect(list()->item(index)));
}

QPoint MenuLayout::optionsTitle() const
{
    return bar()->mapToGlobal(bar()->actionGeometry(bar()->actions().first()).center());
}

void MenuLayout::withOptions(const std::function<void(QMenu *)> &measure)
{
    QMenu *options = bar()->actions().first()->menu();
    QTest::mouseClick(bar(), Qt::LeftButton, Qt::NoModifier, bar()->mapFromGlobal(optionsTitle()));
    if (!QTest::qWaitForWindowExposed(options)) {
        qWarning("the Options menu does not open");
        return;
    }
    measure(options);
    options->hide();
}

Target MenuLayout::option(const QString &text)
{
    Target entry;
    withOptions([&](QMenu *options) {
        const auto actions = options->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                entry = targetOf(options, options->actionGeometry(action));
        }
    });
    return entry;
}

void MenuLayout::withBox(const std::function<void(QMessageBox *)> &measure)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || !box->windowHandle()->isExposed())
                continue;
            poll.stop();
            // Where the window manager has put the box: there it shows itself.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(targetOf(box, box->rect()).shown(), 10000); }();
            measure(box);
            box->done(0);
        }
    });
    poll.start(50);
    QMetaObject::invokeMethod(&menu, "exitNow");
}

QMap<QString, Target> MenuLayout::boxButtons()
{
    QMap<QString, Target> buttons;
    withBox([&](QMessageBox *box) {
        const auto boxButtons = box->buttons();
        for (QAbstractButton *b : boxButtons)
            buttons[b->text()] = targetOf(b, b->rect());
    });
    return buttons;
}
