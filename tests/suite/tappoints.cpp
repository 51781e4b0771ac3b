#include "tappoints.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include "vornmenu.h"
#ifdef HAVE_VNTERMINAL
#include "vnterminal.h"
#endif
#ifdef HAVE_VORNMESSAGE
#include "vornmessage.h"
#endif

namespace {

void makeFullScreen(QMainWindow *window)
{
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setWindowState(Qt::WindowFullScreen);
}

// The window manager gives the window the whole screen a moment after it is mapped;
// positions read before that would be those of the design size.
bool waitForFullScreen(QMainWindow *window, QString *error)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (!QTest::qWaitForWindowExposed(window, 10000)) {
        *error = "the window does not appear";
        return false;
    }
    for (int i = 0; i < 200 && window->geometry() != screen; ++i)
        QTest::qWait(50);
    if (window->geometry() != screen) {
        *error = "the window does not cover the screen";
        return false;
    }
    // Let pending layout requests settle.
    QTest::qWait(100);
    return true;
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

QMap<QString, QPoint> TapPoints::menu(const QStringList &arguments, QString *error)
{
    QMap<QString, QPoint> points;
    VornMenu window;
    makeFullScreen(&window);
    window.initTimer(QString());
    window.setFontsize("44");
    window.setMenuBarFontsize("50");
    for (QString argument : arguments) {
        argument.replace('_', ' ');
        if (argument.startsWith('-')) {
            // Auto-selection would end nothing here, but it has no place in a layout.
            if (!argument.startsWith("-autoselect"))
                window.procDashArgument(argument);
        } else {
            window.setArgToList(argument);
        }
    }
    window.show();
    window.setTextEditHeight();
    if (!waitForFullScreen(&window, error))
        return points;
    QListWidget *list = window.findChild<QListWidget *>("listWidget");
    for (int row = 0; list && row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        if (list->viewport()->rect().contains(rect.center()))
            points.insert("row:" + list->item(row)->text(),
                          list->viewport()->mapToGlobal(rect.center()));
    }
    return points;
}

QMap<QString, QPoint> TapPoints::terminal(QString *error)
{
    QMap<QString, QPoint> points;
#ifdef HAVE_VNTERMINAL
    VNTerminal window;
    makeFullScreen(&window);
    window.show();
    window.adjustkeysize();
    if (!waitForFullScreen(&window, error))
        return points;
    const auto buttons = window.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!button->isVisible())
            continue;
        if (button->objectName().startsWith("pushButton"))
            points.insert(button->objectName(), centreOf(button));
        else if (button->objectName().isEmpty())
            points.insert("key:" + button->text(), centreOf(button));
    }
#else
    *error = "built without the terminal";
#endif
    return points;
}

QMap<QString, QPoint> TapPoints::viewer(QString *error)
{
    QMap<QString, QPoint> points;
#ifdef HAVE_VORNMESSAGE
    VornMessage window;
    makeFullScreen(&window);
    window.puttext("x");
    window.show();
    window.adjustfontsize();
    if (!waitForFullScreen(&window, error))
        return points;
    QTextEdit *view = window.findChild<QTextEdit *>("textEdit");
    QFrame *bar = window.findChild<QFrame *>("frame");
    if (!view || !bar) {
        *error = "the viewer has no text view or button bar";
        return points;
    }
    bar->show();
    QTest::qWait(100);
    // A third of the way down the view lies inside it whether the bar is shown or not.
    const QRect area = view->geometry();
    const int y = area.top() + area.height() / 3;
    const int third = area.width() / 3;
    const QWidget *parent = view->parentWidget();
    points.insert("left", parent->mapToGlobal(QPoint(area.left() + third / 2, y)));
    points.insert("middle", parent->mapToGlobal(QPoint(area.left() + third + third / 2, y)));
    points.insert("right", parent->mapToGlobal(QPoint(area.left() + 2 * third + third / 2, y)));
    for (const char *name : {"pushButtonZoomOut", "pushButtonClose", "pushButtonZoomIn"}) {
        if (QWidget *button = window.findChild<QWidget *>(name))
            points.insert(name, centreOf(button));
    }
#else
    *error = "built without the viewer";
#endif
    return points;
}
