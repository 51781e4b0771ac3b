#include "stopcontrol.h"

#include "button.h"
#include "commandrun.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

StopControl::StopControl(QWidget *area, QObject *parent)
    : QObject(parent),
      area(area)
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

void StopControl::showButton()
{
    button = new QPushButton(tr("stop"), area->parentWidget());
    button->setObjectName("stopButton");
    // The command line keeps the focus, as it does through any other run.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(Button::functionKeyStyle);
    QFont font;
    font.setPixelSize(40);
    button->setFont(font);
    button->setGeometry(area->geometry());
    button->raise();
    button->show();
    connect(button, &QPushButton::clicked, this, [this] {
        if (run)
            run->stop();
    });
}

// Every tap, key, wheel or touch goes nowhere but to the stop button while the
// child runs; repainting and the child's pipes still work.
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
