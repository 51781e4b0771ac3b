// tappoints-viewer: "left", "middle", "right" inside each third of the text view, at a
// height that lies in the view with the button bar shown or hidden; the three buttons
// of the bar by object name, with the bar shown.
#include "tappoints.h"
#include "vornmessage.h"

#include <QApplication>
#include <QFrame>
#include <QTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    VornMessage window;
    window.start({"vornmessage", "x"});

    QString error;
    QMap<QString, QPoint> points;
    if (TapPoints::waitForFullScreen(&window, &error)) {
        const QTextEdit *view = window.findChild<QTextEdit *>("textEdit");
        QFrame *bar = window.findChild<QFrame *>("frame");
        if (view && bar) {
            bar->show();
            // The view gives the bar its room.
            TapPoints::settle(&window);
            const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
            const int third = area.width() / 3;
            const int y = area.top() + area.height() / 3;
            points.insert("left", QPoint(area.left() + third / 2, y));
            points.insert("middle", QPoint(area.left() + third + third / 2, y));
            points.insert("right", QPoint(area.left() + 2 * third + third / 2, y));
            for (const char *name : {"pushButtonZoomOut", "pushButtonClose", "pushButtonZoomIn"}) {
                if (const QWidget *button = window.findChild<QWidget *>(name))
                    points.insert(name, TapPoints::centreOf(button));
            }
        } else {
            error = "no text view or button bar";
        }
    }
    return TapPoints::print(points, error);
}
