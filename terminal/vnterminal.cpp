#include "vnterminal.h"
#include "ui_vnterminal.h"

#include "button.h"
#include "commandfile.h"
#include "commandrun.h"
#include "keyfitting.h"
#include "leftsessions.h"
#include "outputview.h"
#include "pagestep.h"
#include "programwindow.h"
#include "zoomstep.h"
#include "screencapture.h"
#include "stopcontrol.h"

#include <QCoreApplication>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRegularExpression>

#include <limits>

namespace {

// The value of the decimal number `text` as an int. A number beyond the type's
// range means the end it lies beyond, as the largest time-out or font size that
// can be had; anything that is not a number means 0.
int boundedNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        return value;
    static const QRegularExpression number("^\\s*[+-]?[0-9]+\\s*$");
    if (!number.match(text).hasMatch())
        return 0;
    return text.trimmed().startsWith('-') ? std::numeric_limits<int>::min()
                                          : std::numeric_limits<int>::max();
}

} // namespace

VNTerminal::VNTerminal(QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui_VNTerminal),
      lowerKeys(),
      upperKeys(),
      timeout(-1)
{
    ui->setupUi(this);
    ui->mainToolBar->hide();
    ui->menuBar->hide();
    ui->statusBar->hide();

    connect(ui->textEdit, SIGNAL(middlehightap()), this, SLOT(zoomin()));
    connect(ui->textEdit, SIGNAL(middlelowtap()), this, SLOT(zoomout()));
    connect(ui->textEdit, SIGNAL(lefttap()), this, SLOT(pageUp()));
    connect(ui->textEdit, SIGNAL(righttap()), this, SLOT(pageDown()));

    directMode = true;
    ui->pushButton_2->setText(tr("direct mode"));

    QFont font;
    font.setPixelSize(40);
    ui->lineEdit->setFont(font);
    ui->lineEdit->setStyleSheet("QLineEdit{color: black;background-color: white;}");

    ui->textEdit->hide();
    ui->listWidget->hide();

    font.setPixelSize(30);
    ui->pushButton->setFont(font);
    ui->pushButton_2->setFont(font);
    ui->pushButton_3->setFont(font);
    ui->pushButton_4->setFont(font);

    font.setPixelSize(40);
    ui->textEdit->setFont(font);
    ui->listWidget->setFont(font);

    upperKeys = QString("~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:") + QChar('"') + "ZXCVBNM<>? ";
    lowerKeys = QString("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ");
    upperCase = false;

    const QString keyStyle = Button::keyStyle;
    const QString functionKeyStyle = Button::functionKeyStyle;

    // The character keys are made inside the keyboard panel, where the grid puts
    // them anyway: a key that changes parent reads its style sheet once more. They
    // are the panel's first children, in index order, as if the grid had moved
    // them there; the function keys come after them in the order of the grid.
    font.setPixelSize(10);
    for (int i = 0; i < keyCount; ++i) {
        keyButtons[i] = createButton(QString(lowerKeys.at(i)), keyStyle, SLOT(digitClicked()),
                                     ui->frame);
        keyButtons[i]->setFont(font);
    }

    // Rows 0 and 1 fill all thirteen columns; rows 2 and 3 leave column 0 (and
    // column 12) to the function keys.
    for (int i = 0; i < keyCount; ++i) {
        int row, column;
        if (i < 13) {
            row = 0;
            column = i;
        } else if (i < 26) {
            row = 1;
            column = i - 13;
        } else if (i < 37) {
            row = 2;
            column = i - 26 + 1;
        } else {
            row = 3;
            column = i - 37 + 1;
        }
        ui->gridLayout->addWidget(keyButtons[i], row, column);
    }

    backspaceButton = createButton(tr("BS"), functionKeyStyle, SLOT(backspaceClicked()));
    clearAllButton = createButton(tr("CA"), functionKeyStyle, SLOT(clearAll()));
    delButton = createButton(tr("DL"), functionKeyStyle, SLOT(delClicked()));
    capsButton = createButton(tr("CAPS"), functionKeyStyle, SLOT(setCase()));
    enterButton = createButton(tr("Enter"), functionKeyStyle, SLOT(enter()));
    exitButton = createButton(tr("Exit"), functionKeyStyle, SLOT(exitnow()));
    leftButton = createButton(tr("<"), functionKeyStyle, SLOT(movecursorleft()));
    rightButton = createButton(tr(">"), functionKeyStyle, SLOT(movecursorright()));
    maxLeftButton = createButton(tr("<<"), functionKeyStyle, SLOT(movecursormaxleft()));
    maxRightButton = createButton(tr(">>"), functionKeyStyle, SLOT(movecursormaxright()));

    ui->pushButton->setStyleSheet(functionKeyStyle);
    ui->pushButton_2->setStyleSheet(functionKeyStyle);
    ui->pushButton_3->setStyleSheet(functionKeyStyle);
    ui->pushButton_4->setStyleSheet(functionKeyStyle);

    Button *const functionKeys[] = {
        backspaceButton, clearAllButton, delButton, capsButton, enterButton,
        exitButton, leftButton, rightButton, maxLeftButton, maxRightButton,
    };
    for (Button *key : functionKeys)
        key->setFont(font);

    ui->gridLayout->addWidget(backspaceButton, 2, 12, 1, 1);
    ui->gridLayout->addWidget(delButton, 2, 0, 1, 1);
    ui->gridLayout->addWidget(clearAllButton, 4, 3, 1, 1);
    ui->gridLayout->addWidget(capsButton, 3, 0, 1, 1);
    ui->gridLayout->addWidget(exitButton, 4, 0, 1, 2);
    ui->gridLayout->addWidget(maxLeftButton, 4, 7, 1, 1);
    ui->gridLayout->addWidget(leftButton, 4, 8, 1, 1);
    ui->gridLayout->addWidget(rightButton, 4, 9, 1, 1);
    ui->gridLayout->addWidget(maxRightButton, 4, 10, 1, 1);
    ui->gridLayout->addWidget(enterButton, 4, 11, 1, 2);

    ui->gridLayout->setSizeConstraint(QLayout::SetFixedSize);

    stopControl = new StopControl(ui->frame, this);
    leftSessions = new LeftSessions(this);
}

VNTerminal::~VNTerminal()
{
    leftSessions->endAll();
    delete ui;
}

Button *VNTerminal::createButton(const QString &text, const QString &styleSheet, const char *member,
                                 QWidget *parent)
{
    Button *button = new Button(text, styleSheet, parent);
    connect(button, SIGNAL(clicked()), this, member);
    return button;
}

// Runs once the window is on the screen, when the grid has given the keys their
// real size.
void VNTerminal::adjustkeysize()
{
    QList<QWidget *> keys;
    const auto buttons = ui->frame->findChildren<Button *>();
    for (Button *button : buttons)
        keys << button;
    KeyFitting::shrinkToScreen(this,
                               {ui->lineEdit, ui->pushButton, ui->pushButton_2, ui->pushButton_3,
                                ui->pushButton_4},
                               {ui->verticalLayout_3, ui->horizontalLayout, ui->verticalLayout,
                                ui->verticalLayout_2, ui->gridLayout},
                               keys, {ui->textEdit, ui->listWidget});

    QFont font = keyButtons[35]->font();
    Button *key = keyButtons[0];
    if (key->height() > key->width()) {
        KeyFitting::growFontToWidth(key, font, "M");
    } else {
        const int size = int(0.7 * keyButtons[35]->height());
        if (size > 0)
            font.setPixelSize(size);
    }
    for (Button *characterKey : keyButtons)
        characterKey->setFont(font);

    adjustfunctionkeysize(backspaceButton);
    adjustfunctionkeysize(delButton);
    adjustfunctionkeysize(clearAllButton);
    adjustfunctionkeysize(capsButton);
    adjustfunctionkeysize(enterButton);
    adjustfunctionkeysize(leftButton);
    adjustfunctionkeysize(rightButton);
    adjustfunctionkeysize(maxLeftButton);
    adjustfunctionkeysize(maxRightButton);
    adjustfunctionkeysize(exitButton);

    ui->lineEdit->setFocus();
}

void VNTerminal::digitClicked()
{
    Button *clickedButton = qobject_cast<Button *>(sender());
    QString text = clickedButton->text();
    // A single "&" would be read as a shortcut marker, so the ampersand key shows "&&".
    if (text == "&&")
        text = "&";
    ui->lineEdit->insert(text);
    ui->lineEdit->setFocus();
}

void VNTerminal::enter()
{
    const QString line = ui->lineEdit->text();

    if (line == "vnt:exit") {
        QCoreApplication::quit();
    } else if (line == "vnt:ss") {
        ui->lineEdit->setText("");
        makescreenshot();
    } else if (line.indexOf("vnt:timeout=", 0, Qt::CaseSensitive) >= 0) {
        timeout = boundedNumber(line.right(line.length() - 12));
    } else if (line.indexOf("vnt:fsize=", 0, Qt::CaseSensitive) >= 0) {
        QFont font = ui->lineEdit->font();
        // Sizes below 1 leave the font as it is.
        const int size = boundedNumber(line.right(line.length() - 10));
        if (size > 0)
            font.setPixelSize(size);
        ui->textEdit->setFont(font);
        ui->listWidget->setFont(font);
    } else if (directMode) {
        QStringList words = line.split(" ", Qt::SkipEmptyParts, Qt::CaseSensitive);
        if (!words.isEmpty()) {
            ui->textEdit->clear();
            const QString program = words.takeFirst();
            runCommand(program, words);
        }
    } else {
        const QString path = QCoreApplication::applicationDirPath() + "/temp.sh";
        QString error;
        if (CommandFile::write(path, line, &error)) {
            ui->textEdit->clear();
            runCommand("sh", QStringList() << path);
        } else {
            // The file holds some other line, or none: nothing runs.
            ui->textEdit->setPlainText(error);
            showOutputPage();
        }
    }

    const QString entered = ui->lineEdit->text();
    if (entered.isEmpty())
        return;
    if (!ui->listWidget->findItems(entered, Qt::MatchExactly).isEmpty())
        return;
    ui->listWidget->insertItem(ui->listWidget->count(), entered);
}

void VNTerminal::runCommand(const QString &program, const QStringList &arguments)
{
    CommandRun run;
    stopControl->arm(&run);
    run.run(program, arguments, timeout);
    stopControl->disarm();
    OutputView::show(ui->textEdit, run.standardOutput(), run.standardError());
    showOutputPage();
    leftSessions->keep(run.leftSession());
}

void VNTerminal::showOutputPage()
{
    ui->frame->setVisible(false);
    ui->textEdit->setVisible(true);
}

void VNTerminal::backspaceClicked()
{
    ui->lineEdit->backspace();
}

void VNTerminal::delClicked()
{
    ui->lineEdit->del();
}

void VNTerminal::setCase()
{
    upperCase = !upperCase;
    for (int i = 0; i < keyCount; ++i) {
        const QString &keys = upperCase ? upperKeys : lowerKeys;
        keyButtons[i]->setText(QString(keys.at(i)));
        if (keyButtons[i]->text() == "&")
            keyButtons[i]->setText("&&");
    }
}

void VNTerminal::makescreenshot()
{
    ScreenCapture::save();
}

void VNTerminal::clearAll()
{
    ui->lineEdit->clear();
    ui->lineEdit->setFocus();
}

void VNTerminal::adjustfunctionkeysize(QToolButton *btn)
{
    QFont font = btn->font();
    KeyFitting::growFontToWidth(btn, font, btn->text());
}

void VNTerminal::movecursorleft()
{
    ui->lineEdit->cursorBackward(false, 1);
    ui->lineEdit->setFocus();
}

void VNTerminal::movecursorright()
{
    ui->lineEdit->cursorForward(false, 1);
    ui->lineEdit->setFocus();
}

void VNTerminal::movecursormaxleft()
{
    ui->lineEdit->home(false);
    ui->lineEdit->setFocus();
}

void VNTerminal::movecursormaxright()
{
    ui->lineEdit->end(false);
    ui->lineEdit->setFocus();
}

void VNTerminal::exitnow()
{
    QCoreApplication::quit();
}

void VNTerminal::on_pushButton_clicked()
{
    ui->frame->setVisible(true);
    ui->listWidget->setVisible(false);
    ui->textEdit->setVisible(false);
}

void VNTerminal::on_pushButton_2_clicked()
{
    directMode = !directMode;
    ui->pushButton_2->setText(directMode ? tr("direct mode") : tr("file mode"));
}

void VNTerminal::pageUp()
{
    PageStep::up(ui->textEdit);
}

void VNTerminal::pageDown()
{
    PageStep::down(ui->textEdit);
}

void VNTerminal::zoomin()
{
    ZoomStep::in(ui->textEdit);
}

void VNTerminal::zoomout()
{
    ZoomStep::out(ui->textEdit);
}

void VNTerminal::on_pushButton_3_clicked()
{
    ui->frame->setVisible(false);
    ui->listWidget->setVisible(true);
    ui->textEdit->setVisible(false);
}

void VNTerminal::on_pushButton_4_clicked()
{
    ui->frame->setVisible(false);
    ui->listWidget->setVisible(false);
    ui->textEdit->setVisible(true);
}

void VNTerminal::on_listWidget_clicked(const QModelIndex &index)
{
    Q_UNUSED(index);
    const QListWidgetItem *item = ui->listWidget->currentItem();
    if (item)
        ui->lineEdit->setText(item->text());
}

void VNTerminal::start()
{
    ProgramWindow::show(this);
    adjustkeysize();
}
