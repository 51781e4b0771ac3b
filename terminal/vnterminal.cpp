#include "vnterminal.h"
#include "ui_vnterminal.h"

#include "button.h"
#include "commandfile.h"
#include "commandrun.h"
#include "keyfitting.h"
#include "leftsessions.h"
#include "mytextedit.h"
#include "outputpage.h"
#include "pagestep.h"
#include "programwindow.h"
#include "zoomstep.h"
#include "screencapture.h"
#include "stopcontrol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <iterator>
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

// The character keys stand in rows on the grid, key after key in the order of
// the key strings: rows 0 and 1 fill all thirteen columns; rows 2 and 3 leave
// column 0 (and column 12) to the function keys.
struct KeyRow
{
    int row;
    int firstColumn;
    int keys;
};

const KeyRow keyRows[] = {
    { 0, 0, 13 },
    { 1, 0, 13 },
    { 2, 1, 11 },
    { 3, 1, 11 },
};

// A function key: its label, the slot its tap calls and its cells, one row high.
struct FunctionKey
{
    const char *label;
    const char *slot;
    int row;
    int column;
    int span;
};

// In the order the keys are made.
const FunctionKey functionKeyTable[] = {
    { QT_TRANSLATE_NOOP("VNTerminal", "BS"), SLOT(backspaceClicked()), 2, 12, 1 },
    { QT_TRANSLATE_NOOP("VNTerminal", "CA"), SLOT(clearAll()), 4, 3, 1 },
    { QT_TRANSLATE_NOOP("VNTerminal", "DL"), SLOT(delClicked()), 2, 0, 1 },
    { QT_TRANSLATE_NOOP("VNTerminal", "CAPS"), SLOT(setCase()), 3, 0, 1 },
    { QT_TRANSLATE_NOOP("VNTerminal", "Enter"), SLOT(enter()), 4, 11, 2 },
    { QT_TRANSLATE_NOOP("VNTerminal", "Exit"), SLOT(exitnow()), 4, 0, 2 },
    { QT_TRANSLATE_NOOP("VNTerminal", "<"), SLOT(movecursorleft()), 4, 8, 1 },
    { QT_TRANSLATE_NOOP("VNTerminal", ">"), SLOT(movecursorright()), 4, 9, 1 },
    { QT_TRANSLATE_NOOP("VNTerminal", "<<"), SLOT(movecursormaxleft()), 4, 7, 1 },
    { QT_TRANSLATE_NOOP("VNTerminal", ">>"), SLOT(movecursormaxright()), 4, 10, 1 },
};

static_assert(sizeof(functionKeyTable) / sizeof(functionKeyTable[0]) == VNTerminal::functionKeyCount,
              "one entry per function key");

// The order in which the grid takes the function keys (indexes into the table),
// and with it their order among the keyboard panel's children, as forms walk them.
const int gridOrder[] = { 0, 2, 1, 3, 5, 8, 6, 7, 9, 4 };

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
    ui->pushButton_2->setText(modeName(directMode));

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

    // The output in a fixed pitch, so that tables line up; the history as typed.
    font.setPixelSize(40);
    ui->textEdit->setFont(MyTextEdit::outputFont(font.pixelSize()));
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
    int index = 0;
    for (const KeyRow &row : keyRows) {
        for (int column = row.firstColumn; column < row.firstColumn + row.keys; ++column)
            ui->gridLayout->addWidget(keyButtons[index++], row.row, column);
    }

    for (int i = 0; i < functionKeyCount; ++i) {
        const FunctionKey &key = functionKeyTable[i];
        functionKeys[i] = createButton(tr(key.label), functionKeyStyle, key.slot);
        functionKeys[i]->setFont(font);
    }

    ui->pushButton->setStyleSheet(functionKeyStyle);
    ui->pushButton_2->setStyleSheet(functionKeyStyle);
    ui->pushButton_3->setStyleSheet(functionKeyStyle);
    ui->pushButton_4->setStyleSheet(functionKeyStyle);

    for (const int i : gridOrder) {
        const FunctionKey &key = functionKeyTable[i];
        ui->gridLayout->addWidget(functionKeys[i], key.row, key.column, 1, key.span);
    }

    ui->gridLayout->setSizeConstraint(QLayout::SetFixedSize);

    stopControl = new StopControl(functionKey(SLOT(enter())), ui->textEdit, this);
    outputPage = new OutputPage(ui->textEdit, this);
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

// Runs once the window has the screen's size, before it shows, when the grid has
// given the keys their real size.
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

    KeyFitting::widenColumnsForLabels(ui->gridLayout,
                                      QList<QToolButton *>(std::begin(functionKeys), std::end(functionKeys)));

    QFont font = keyButtons[35]->font();
    Button *key = keyButtons[0];
    if (key->height() > key->width()) {
        KeyFitting::growFontToWidth(key, font, "M");
    } else {
        const int size = int(0.7 * keyButtons[35]->height());
        if (size > 0)
            font.setPixelSize(size);
    }
    // One size for all: every key's character of either case fits on it.
    for (int i = 0; i < keyCount; ++i)
        KeyFitting::shrinkFontToFit(keyButtons[i], font, {QString(lowerKeys.at(i)), QString(upperKeys.at(i))});
    for (Button *characterKey : keyButtons)
        characterKey->setFont(font);
    KeyFitting::markSpaceBar(keyButtons[keyCount - 1]);

    for (Button *functionKey : functionKeys)
        adjustfunctionkeysize(functionKey);

    // The buttons above the pages keep their size unless their labels would
    // touch their borders; the mode button has room for both of its labels. Their
    // labels size them too, so they never grow: on a screen smaller than any panel
    // they have shrunk with the window.
    const QList<QPair<QPushButton *, QStringList>> pageButtons = {
        {ui->pushButton_2, {modeName(true), modeName(false)}},
        {ui->pushButton_4, {ui->pushButton_4->text()}},
        {ui->pushButton_3, {ui->pushButton_3->text()}},
        {ui->pushButton, {ui->pushButton->text()}},
    };
    // A smaller label makes a button's share of its row smaller too: they are
    // fitted again at their new widths until none changes. Fonts only shrink, down
    // to a least size, so that comes soon. Their heights stay: a label fitted to a
    // height its own font gives would never keep its margin.
    for (const auto &button : pageButtons)
        button.first->setMinimumHeight(button.first->height());
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto &button : pageButtons) {
            QFont buttonFont = button.first->font();
            KeyFitting::shrinkFontToFit(button.first, buttonFont, button.second,
                                        qMin(buttonFont.pixelSize(), int(KeyFitting::leastPixelSize)));
            if (buttonFont.pixelSize() != button.first->font().pixelSize()) {
                button.first->setFont(buttonFont);
                changed = true;
            }
        }
        if (changed)
            ProgramWindow::layOut(this);
    }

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
        ui->textEdit->setFont(MyTextEdit::outputFont(font.pixelSize()));
        ui->listWidget->setFont(font);
    } else if (directMode) {
        QStringList words = line.split(" ", Qt::SkipEmptyParts, Qt::CaseSensitive);
        if (!words.isEmpty()) {
            outputPage->clear();
            const QString program = words.takeFirst();
            runCommand(program, words);
        }
    } else {
        const QString path = QCoreApplication::applicationDirPath() + "/temp.sh";
        QString error;
        if (CommandFile::write(path, line, &error)) {
            outputPage->clear();
            runCommand("sh", QStringList() << path);
        } else {
            // The file holds some other line, or none: nothing runs.
            outputPage->clear();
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
    QElapsedTimer clock;
    clock.start();
    // A command that ends at once shows its output once; one that runs on shows
    // what it has written so far, a few times a second.
    QTimer redraw;
    redraw.setInterval(OutputPage::redrawInterval);
    connect(&redraw, &QTimer::timeout, this, [this, &run] {
        outputPage->showRunning(run.standardOutput(), run.standardError());
        showOutputPage();
    });
    redraw.start();
    stopControl->arm(&run);
    run.run(program, arguments, timeout);
    stopControl->disarm();
    redraw.stop();
    // A stopped command's page says so; one that ran out of time ends as any other.
    const QString note = run.stopped() ? tr("stopped after %1 s").arg(clock.elapsed() / 1000) : QString();
    // The page first, so that a long text is laid out once, at the page's width.
    showOutputPage();
    outputPage->showFinished(run.standardOutput(), run.standardError(), note);
    leftSessions->keep(run.leftSession());
}

Button *VNTerminal::functionKey(const char *slot) const
{
    for (int i = 0; i < functionKeyCount; ++i) {
        if (qstrcmp(functionKeyTable[i].slot, slot) == 0)
            return functionKeys[i];
    }
    return nullptr;
}

QString VNTerminal::modeName(bool direct) const
{
    return direct ? tr("direct mode") : tr("file mode");
}

void VNTerminal::showOutputPage()
{
    ui->frame->setVisible(false);
    ui->textEdit->setVisible(true);
    // Now, not with the next events: the text is laid out at the width it shows at.
    ui->centralWidget->layout()->activate();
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
    KeyFitting::shrinkFontToFit(btn, font, {btn->text()});
    btn->setFont(font);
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
    ui->pushButton_2->setText(modeName(directMode));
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
    ProgramWindow::show(this, [this] { adjustkeysize(); });
}
