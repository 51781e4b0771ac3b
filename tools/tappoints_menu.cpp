// tappoints-menu ARGUMENTS...: "row:<label as shown>" for every row in view of the
// chooser run with these arguments.
#include "tappoints.h"
#include "vornmenu.h"

#include <QApplication>
#include <QListWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    VornMenu window;
    TapPoints::makeFullScreen(&window);
    // The settings of the environment the chooser itself would start with.
    window.readEnvironment();
    // The auto-selection timer is never started here, so its options do nothing.
    window.addArguments(QCoreApplication::arguments());
    window.show();
    window.setTextEditHeight();

    QString error;
    QMap<QString, QPoint> points;
    if (TapPoints::waitForFullScreen(&window, &error)) {
        const QListWidget *list = window.findChild<QListWidget *>("listWidget");
        for (int row = 0; list && row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            if (list->viewport()->rect().contains(rect.center()))
                points.insert("row:" + list->item(row)->text(), list->viewport()->mapToGlobal(rect.center()));
        }
    }
    return TapPoints::print(points, error);
}
