// tappoints-terminal: "key:<label>" for every key of the on-screen keyboard ("key: "
// is the space bar), and the four buttons under the command line by object name.
#include "tappoints.h"
#include "vnterminal.h"

#include <QAbstractButton>
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    VNTerminal window;
    window.start();

    QString error;
    QMap<QString, QPoint> points;
    if (TapPoints::waitForFullScreen(&window, &error)) {
        const auto buttons = window.findChildren<QAbstractButton *>();
        for (const QAbstractButton *button : buttons) {
            if (!button->isVisible())
                continue;
            if (button->objectName().startsWith("pushButton"))
                points.insert(button->objectName(), TapPoints::centreOf(button));
            else if (button->objectName().isEmpty())
                points.insert("key:" + button->text(), TapPoints::centreOf(button));
        }
    }
    return TapPoints::print(points, error);
}
