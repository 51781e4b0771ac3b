#include "vornmessage.h"
#include "ui_vornmessage.h"

#include "accessibleview.h"
#include "displaychoice.h"
#include "filelayout.h"
#include "pagestep.h"
#include "programwindow.h"
#include "zoomstep.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace {

// A place is kept this long after the last page turn: a device may lose its power
// mid-book, and a reader turning pages writes once.
const int placeDelayMs = 2000;

} // namespace

VornMessage::VornMessage(QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui_VornMessage),
      places(qEnvironmentVariable("vornmessagePlaces")),
      reflow(qEnvironmentVariable("vornmessageReflow") == "1"),
      placeTimer(new QTimer(this)),
      positionLabel(new QLabel)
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

    positionLabel->setObjectName("labelPosition");
    positionLabel->setAlignment(Qt::AlignCenter);
    ui->horizontalLayout->addWidget(positionLabel);
    QScrollBar *bar = ui->textEdit->verticalScrollBar();
    connect(bar, SIGNAL(valueChanged(int)), this, SLOT(showPosition()));
    connect(bar, SIGNAL(rangeChanged(int,int)), this, SLOT(showPosition()));
    showPosition();

    placeTimer->setSingleShot(true);
    placeTimer->setInterval(placeDelayMs);
    connect(placeTimer, SIGNAL(timeout()), this, SLOT(keepPlace()));
}

VornMessage::~VornMessage()
{
    keepPlace();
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
    placeKey.clear();
    DisplayChoice::showFile(ui->textEdit, path, reflow);
    if (places.isEnabled() && QFileInfo(path).isFile())
        placeKey = QFileInfo(path).absoluteFilePath();
}

PlaceBook::Place VornMessage::shownPlace() const
{
    PlaceBook::Place place;
    if (const FileLayout *layout = FileLayout::of(ui->textEdit)) {
        layout->topPlace(&place.paragraph, &place.character);
        return place;
    }
    const int position = ui->textEdit->verticalScrollBar()->value() > 0 ? PageStep::topPosition(ui->textEdit) : 0;
    const QTextBlock block = ui->textEdit->document()->findBlock(position);
    place.paragraph = block.blockNumber();
    place.character = position - block.position();
    return place;
}

// A file laid out in parts opens there as soon as it is read that far.
void VornMessage::showPlace(PlaceBook::Place place)
{
    if (!place.isValid())
        return;
    if (FileLayout *layout = FileLayout::of(ui->textEdit)) {
        layout->setStartPlace(place.paragraph, place.character);
        return;
    }
    const QTextBlock block = ui->textEdit->document()->findBlockByNumber(int(qMin<qint64>(place.paragraph, INT_MAX)));
    if (block.isValid() && place.paragraph <= INT_MAX)
        PageStep::showAtTop(ui->textEdit, block.position() + qMin(place.character, block.length() - 1));
}

void VornMessage::keepPlace()
{
    placeTimer->stop();
    if (!placeKey.isEmpty())
        places.keep(placeKey, shownPlace());
}

void VornMessage::adjustfontsize()
{
    QFont font = ui->textEdit->font();
    font.setPixelSize(ui->textEdit->height() / 30);
    ui->textEdit->setFont(font);
    ui->pushButtonClose->setFont(font);
    ui->pushButtonZoomIn->setFont(font);
    ui->pushButtonZoomOut->setFont(font);
    positionLabel->setFont(font);
}

// The share of the text above the page: 0 % at the start, 100 % at the end, and
// neither in between.
void VornMessage::showPosition()
{
    const QScrollBar *bar = ui->textEdit->verticalScrollBar();
    int percent = 0;
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        percent = 100;
    else if (bar->value() > 0)
        percent = qBound(1, int(qint64(bar->value()) * 100 / bar->maximum()), 99);
    const QString text = tr("%1 %").arg(percent);
    positionLabel->setText(text);
    positionLabel->setAccessibleName(text);
}

void VornMessage::on_pushButtonClose_clicked()
{
    keepPlace();
    QCoreApplication::quit();
}

void VornMessage::togglemenu()
{
    ui->frame->setVisible(ui->frame->isHidden());
}

void VornMessage::pageUp()
{
    PageStep::up(ui->textEdit);
    if (!placeKey.isEmpty())
        placeTimer->start();
}

void VornMessage::pageDown()
{
    PageStep::down(ui->textEdit);
    if (!placeKey.isEmpty())
        placeTimer->start();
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
    // Placed once the view has its size and font, still before the first picture.
    if (!placeKey.isEmpty())
        showPlace(places.place(placeKey));
}
