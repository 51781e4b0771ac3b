#include "menutargets.h"

#include "screenimage.h"
#include "tappoints.h"
#include "vornmenu.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

bool MenuTargets::waitForLayout(QString *error)
{
    if (!TapPoints::waitForFullScreen(m_menu, error))
        return false;
    // The rows move below the information area once the layout has given it its
    // height.
    const QTextEdit *info = m_menu->findChild<QTextEdit *>("textEdit");
    const auto below = [this, info] {
        return list()->mapTo(m_menu, QPoint(0, 0)).y() > info->mapTo(m_menu, QPoint(0, info->height() - 1)).y();
    };
    if (!info || !list() || !QTest::qWaitFor(below, 10000)) {
        *error = "the rows do not move below the information text";
        return false;
    }
    return true;
}

QListWidget *MenuTargets::list() const
{
    return m_menu->findChild<QListWidget *>("listWidget");
}

QMenuBar *MenuTargets::bar() const
{
    return m_menu->findChild<QMenuBar *>("menuBar");
}

QList<int> MenuTargets::rowsInView() const
{
    QList<int> rows;
    for (int row = 0; row < list()->count(); ++row) {
        if (list()->viewport()->rect().contains(this->row(row).center()))
            rows << row;
    }
    return rows;
}

QRect MenuTargets::row(int index) const
{
    return list()->visualItemRect(list()->item(index));
}

QPoint MenuTargets::optionsTitle() const
{
    return bar()->mapToGlobal(bar()->actionGeometry(bar()->actions().first()).center());
}

bool MenuTargets::withOptions(const std::function<void(QMenu *)> &measure, QString *error)
{
    QMenu *options = bar() && !bar()->actions().isEmpty() ? bar()->actions().first()->menu() : nullptr;
    if (!options) {
        *error = "no Options menu";
        return false;
    }
    const QPoint title = bar()->mapFromGlobal(optionsTitle());
    QMouseEvent press(QEvent::MouseButtonPress, title, bar()->mapToGlobal(title), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar(), &press);
    if (!QTest::qWaitFor([options] { return options->windowHandle() && options->windowHandle()->isExposed(); },
                         10000)) {
        *error = "the Options menu does not open";
        return false;
    }
    TapPoints::settle(options);
    measure(options);
    options->hide();
    return true;
}

bool MenuTargets::withBox(const std::function<void(QMessageBox *)> &measure, QString *error)
{
    bool measured = false;
    QTimer poll;
    QDeadlineTimer deadline(10000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto windows = QApplication::topLevelWidgets();
        // A box that never shows still lets exitNow() return.
        if (deadline.hasExpired()) {
            poll.stop();
            *error = "the emergency box does not show";
            for (QWidget *w : windows) {
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    box->done(0);
            }
            return;
        }
        for (QWidget *w : windows) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || !box->windowHandle()->isExposed())
                continue;
            poll.stop();
            TapPoints::settle(box);
            // On X a window manager places the box, and where it shows itself there
            // it is; elsewhere it is where the toolkit put it.
            const QRect area(box->mapToGlobal(QPoint(0, 0)), box->size());
            const QImage look = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const auto placed = [&] {
                return QGuiApplication::platformName() != "xcb" || ScreenImage::grab(area) == look;
            };
            if (QTest::qWaitFor(placed, 10000)) {
                measure(box);
                measured = true;
            } else {
                *error = "the emergency box does not show where it is placed";
            }
            box->done(0);
        }
    });
    poll.start(50);
    QMetaObject::invokeMethod(m_menu, "exitNow");
    return measured;
}
