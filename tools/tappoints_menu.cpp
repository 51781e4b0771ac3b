// tappoints-menu ARGUMENTS...: "row:<label as shown>" for every row in view of the
// chooser run with these arguments, the four paging buttons by object name,
// "options" for the title of the Options menu, "option:<entry>" for each of its
// entries (without the "&"; the developer ones when vornmenuMode says so), and
// "box:<button>" for the buttons of the emergency box.
#include "tappoints.h"
#include "vornmenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {

// Opens the menu the way a tap on its title does, so that it comes up where the
// program's own does.
void addOptions(VornMenu *window, QMap<QString, QPoint> *points, QString *error)
{
    QMenuBar *bar = window->findChild<QMenuBar *>("menuBar");
    QMenu *options = bar ? bar->actions().first()->menu() : nullptr;
    if (!options) {
        *error = "no Options menu";
        return;
    }
    const QPoint title = bar->actionGeometry(bar->actions().first()).center();
    points->insert("options", bar->mapToGlobal(title));
    QMouseEvent press(QEvent::MouseButtonPress, title, bar->mapToGlobal(title), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    if (!TapPoints::waitUntil([options] { return options->windowHandle() && options->windowHandle()->isExposed(); },
                              10000)) {
        *error = "the Options menu does not open";
        return;
    }
    TapPoints::settle(options);
    const auto actions = options->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator())
            points->insert("option:" + QString(action->text()).remove('&'),
                           options->mapToGlobal(options->actionGeometry(action).center()));
    }
    options->hide();
}

void addBoxButtons(VornMenu *window, QMap<QString, QPoint> *points, QString *error)
{
    QTimer poll;
    QDeadlineTimer deadline(10000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A box that never shows still ends the tool.
        if (deadline.hasExpired()) {
            poll.stop();
            *error = "the emergency box does not show";
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows) {
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    box->done(0);
            }
            return;
        }
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || !box->windowHandle()->isExposed())
                continue;
            poll.stop();
            // The window manager placed it before it was mapped, and the place came
            // before the exposure.
            TapPoints::settle(box);
            const auto buttons = box->buttons();
            for (const QAbstractButton *button : buttons)
                points->insert("box:" + button->text(), TapPoints::centreOf(button));
            box->done(0);
        }
    });
    poll.start(50);
    QMetaObject::invokeMethod(window, "exitNow");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    VornMenu window;
    // The auto-selection timer is never started here, so its options do nothing.
    window.start(QCoreApplication::arguments());

    QString error;
    QMap<QString, QPoint> points;
    if (TapPoints::waitForFullScreen(&window, &error)) {
        const QListWidget *list = window.findChild<QListWidget *>("listWidget");
        for (int row = 0; list && row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            if (list->viewport()->rect().contains(rect.center()))
                points.insert("row:" + list->item(row)->text(), list->viewport()->mapToGlobal(rect.center()));
        }
        const auto buttons = window.findChildren<QPushButton *>();
        for (const QPushButton *button : buttons)
            points.insert(button->objectName(), TapPoints::centreOf(button));
        addOptions(&window, &points, &error);
        if (error.isEmpty())
            addBoxButtons(&window, &points, &error);
    }
    return TapPoints::print(points, error);
}
