// tappoints-menu ARGUMENTS...: "row:<label as shown>" for every row in view of the
// chooser run with these arguments, the four paging buttons by object name,
// "options" for the title of the Options menu, "option:<entry>" for each of its
// entries (without the "&"; the developer ones when vornmenuMode says so), and
// "box:<button>" for the buttons of the emergency box.
#include "menutargets.h"
#include "tappoints.h"
#include "vornmenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    VornMenu window;
    // The auto-selection timer is never started here, so its options do nothing.
    window.start(QCoreApplication::arguments());

    QString error;
    QMap<QString, QPoint> points;
    MenuTargets targets(&window);
    if (targets.waitForLayout(&error)) {
        const QListWidget *list = targets.list();
        const auto rows = targets.rowsInView();
        for (int row : rows)
            points.insert("row:" + list->item(row)->text(), list->viewport()->mapToGlobal(targets.row(row).center()));
        const auto buttons = window.findChildren<QPushButton *>();
        for (const QPushButton *button : buttons)
            points.insert(button->objectName(), TapPoints::centreOf(button));
        points.insert("options", targets.optionsTitle());
        const auto addOptions = [&](QMenu *options) {
            const auto actions = options->actions();
            for (QAction *action : actions) {
                if (!action->isSeparator())
                    points.insert("option:" + QString(action->text()).remove('&'),
                                  options->mapToGlobal(options->actionGeometry(action).center()));
            }
        };
        const auto addBoxButtons = [&](QMessageBox *box) {
            const auto buttons = box->buttons();
            for (const QAbstractButton *button : buttons)
                points.insert("box:" + button->text(), TapPoints::centreOf(button));
        };
        if (targets.withOptions(addOptions, &error))
            targets.withBox(addBoxButtons, &error);
    }
    return TapPoints::print(points, error);
}
