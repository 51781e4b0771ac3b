#include "vornmessage.h"
#include "ui_vornmessage.h"

#include "accessibleview.h"
#include "displaychoice.h"
#include "pagestep.h"
#include "programwindow.h"
#include "zoomstep.h"

#include <QAccessible>
#include <QCoreApplication>

VornMessage::VornMessage(QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui_VornMessage)
{
    // Before the view exists: assistive technology asks for its interface once.
    QAccessible::installFactory(AccessibleView::create);
    ui->setupUi(this);
    connect(ui->textEdit, SIGNAL(middletap()), this, SLOT(togglemenu()));
    connect(ui->textEdit, SIGNAL(lefttap()), this, SLOT(pageUp()));
    connect(ui->textEdit, SIGNAL(righttap()), this, SLOT(pageDown()));

    ui->mainToolBar->hide();
    ui->menuBar->hide();
    ui->statusBar->hide();
    ui->frame->hide();

    ui->textEdit->setReadOnly(true);
    ui->textEdit->setTextInteractionFlags(Qt::NoTextInteraction);
}

VornMessage::~VornMessage()
{
    delete ui;
}

// "-f" and a path show the file, whatever follows the path. Otherwise the words are
// shown up to the first one with a "-" anywhere in it.
void VornMessage::showArguments(const QStringList &arguments)
{
    if (arguments.size() > 2 && arguments.at(1) == "-f") {
        readfile(arguments.at(2));
        return;
    }
    QString message = "";
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).contains('-'))
            break;
        message += arguments.at(i) + " ";
    }
    puttext(message);
}

void VornMessage::puttext(QString text)
{
    DisplayChoice::showText(ui->textEdit, text);
}

// A file of any size, and a stream, is shown in parts as it is read.
void VornMessage::readfile(QString path)
{
    DisplayChoice::showFile(ui->textEdit, path);
}

void VornMessage::adjustfontsize()
{
    QFont font = ui->textEdit->font();
    font.setPixelSize(ui->textEdit->height() / 30);
    ui->textEdit->setFont(font);
    ui->pushButtonClose->setFont(font);
    ui->pushButtonZoomIn->setFont(font);
    ui->pushButtonZoomOut->setFont(font);
}

void VornMessage::on_pushButtonClose_clicked()
{
    QCoreApplication::quit();
}

void VornMessage::togglemenu()
{
    ui->frame->setVisible(ui->frame->isHidden());
}

void VornMessage::pageUp()
{
    PageStep::up(ui->textEdit);
}

void VornMessage::pageDown()
{
    PageStep::down(ui->textEdit);
}

void VornMessage::on_pushButtonZoomOut_clicked()
{
    ZoomStep::out(ui->textEdit);
}

void VornMessage::on_pushButtonZoomIn_clicked()
{
    ZoomStep::in(ui->textEdit);
}

void VornMessage::start(const QStringList &arguments)
{
    showArguments(arguments);
    ProgramWindow::show(this, [this] { adjustfontsize(); });
}
