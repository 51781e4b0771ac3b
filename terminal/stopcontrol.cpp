#include "stopcontrol.h"

#include "button.h"
#include "commandrun.h"
#include "keyfitting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QStringList>

StopControl::StopControl(QWidget *place, QWidget *open, QObject *parent)
    : QObject(parent),
      place(place),
      open(open)
{
    delay.setSingleShot(true);
    delay.setInterval(stopDelay);
    connect(&delay, &QTimer::timeout, this, &StopControl::showButton);
}

void StopControl::arm(CommandRun *command)
{
    run = command;
    QCoreApplication::instance()->installEventFilter(this);
    delay.start();
}

void StopControl::disarm()
{
    delay.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    delete button;
    button = nullptr;
    run = nullptr;
}

// Where the key is on the window, whichever page shows: the keyboard may be hidden
// behind the output by now.
void StopControl::showButton()
{
    QWidget *window = place->window();
    button = new QPushButton(tr("stop"), window);
    button->setObjectName("stopButton");
    // The command line keeps the focus, as it does through any other run.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(Button::functionKeyStyle);
    button->setGeometry(QRect(place->mapTo(window, QPoint(0, 0)), place->size()));
    QFont font = place->font();
    KeyFitting::shrinkFontToFit(button, font, {button->text()});
    button->setFont(font);
    button->raise();
    button->show();
    connect(button, &QPushButton::clicked, this, [this] {
        if (run)
            run->stop();
    });
}

bool StopControl::reaches(QObject *watched) const
{
    if (watched == button)
        return true;
    QWidget *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == open || open->isAncestorOf(widget));
}

// Every tap, key, wheel or touch goes nowhere but to the stop button and the
// output while the child runs; repainting and the child's pipes still work.
bool StopControl::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return watched->isWidgetType() && !reaches(watched);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return watched->isWidgetType() && watched != button;
    default:
        return false;
    }
}
