#include "vornmenu.h"
#include "ui_vornmenu.h"

#include "programwindow.h"
#include "recordoutput.h"
#include "rowicon.h"
#include "screencapture.h"
#include "shownicons.h"
#include "textguard.h"

#include <QAction>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QListWidgetItem>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace {

// Single quotes keep every character of the path literal for the shell.
QString shellQuoted(QString text)
{
    text.replace('\'', "'\\''");
    return '\'' + text + '\'';
}

} // namespace

VornMenu::VornMenu(QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui_VornMenu),
      autoselectoption()
{
    ui->setupUi(this);
    ui->mainToolBar->hide();
    ui->statusBar->hide();
    ui->textEdit->setMaximumHeight(0);
    TextGuard::guard(ui->textEdit);

    infolines = 0;
    autoselectafter = -1;
    autoselectoption = "";

    // The icons take half the scroll-down button's size as it is before any layout.
    ui->pushButton_scrolldown->setText("");
    const QSize iconSize(ui->pushButton_scrolldown->width() / 2,
                         ui->pushButton_scrolldown->height() / 2);
    const struct { QPushButton *button; const char *icon; } pagingButtons[] = {
        { ui->pushButton_scrolldown, ":/arrowdown.png" },
        { ui->pushButton_scrollup, ":/arrowup.png" },
        { ui->pushButton_scrooltotop, ":/skipupward.png" },
        { ui->PushButton_scrolltobottom, ":/skipdownward.png" },
    };
    for (const auto &paging : pagingButtons) {
        QImage picture = ShownIcons::find(paging.icon, iconSize);
        if (picture.isNull())
            picture = ShownIcons::pagingPicture(RowIcon::read(paging.icon), iconSize);
        paging.button->setIconSize(iconSize);
        paging.button->setIcon(QIcon(QPixmap::fromImage(picture)));
    }

    QMenu *options = ui->menuBar->addMenu("Options");
    // The toolkit's own menu style leaves a check-mark column at large fonts that
    // it does not count in the popup's width, and cuts the entries short to fit.
    // Entries given a box of their own are measured and drawn by the style sheet
    // alike, in the menu bar's font size, so they show in full.
    options->setStyleSheet("QMenu::item { padding: 6px 24px; }"
                           "QMenu::item:selected { color: palette(highlighted-text);"
                           " background-color: palette(highlight); }");
    if (qEnvironmentVariable("vornmenuMode") == "developer") {
        const struct { const char *text; const char *slot; } developerActions[] = {
            { QT_TR_NOOP("&Scroll up"), SLOT(scrollup()) },
            { QT_TR_NOOP("&Scroll down"), SLOT(scrolldown()) },
            { QT_TR_NOOP("&Scroll to top"), SLOT(scrolltotop()) },
            { QT_TR_NOOP("&Scroll to bottom"), SLOT(scrolltobottom()) },
            { QT_TR_NOOP("&Screenshoot"), SLOT(makescreenshot()) },
        };
        for (const auto &developer : developerActions) {
            QAction *action = new QAction(tr(developer.text), this);
            connect(action, SIGNAL(triggered()), this, developer.slot);
            options->addAction(action);
        }
        options->addSeparator();
    }
    QAction *emergencyExit = new QAction(tr("&Emergency Exit"), this);
    connect(emergencyExit, SIGNAL(triggered()), this, SLOT(exitNow()));
    options->addAction(emergencyExit);

    ui->listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    sleepTimer = new QTimer(this);
    sleepTimer->setObjectName("sleepTimer");
    autoSelectionTimer = new QTimer(this);
    autoSelectionTimer->setObjectName("autoSelectionTimer");
    connect(autoSelectionTimer, SIGNAL(timeout()), this, SLOT(autoselect()));

    autoselectoption = "";
}

VornMenu::~VornMenu()
{
    delete ui;
}

// An empty variable counts as unset.
void VornMenu::readEnvironment()
{
    initTimer(qEnvironmentVariable("vornmenuSleepAfter"));
    const QString size = qEnvironmentVariable("vornmenuFontsize");
    setFontsize(size.isEmpty() ? QString("44") : size);
    const QString menuBarSize = qEnvironmentVariable("vornmenuMenuBarFontsize");
    setMenuBarFontsize(menuBarSize.isEmpty() ? QString("50") : menuBarSize);
}

void VornMenu::initTimer(const QString &sleepAfter)
{
    bool ok = false;
    const int interval = sleepAfter.toInt(&ok, 10);
    sleepEnabled = ok;
    if (!sleepEnabled)
        return;
    sleepTimer->setInterval(interval >= 10000 ? interval : 10000);
    sleepTimer->setSingleShot(true);
    connect(sleepTimer, SIGNAL(timeout()), this, SLOT(suspend()));
    sleepTimer->start();
}

void VornMenu::timerStart()
{
    if (sleepEnabled)
        sleepTimer->start();
}

void VornMenu::timerStop()
{
    if (sleepEnabled)
        sleepTimer->stop();
}

void VornMenu::initAutoSelectionTimer()
{
    if (autoselectafter < 0)
        return;
    autoSelectionTimer->setInterval(autoselectafter);
    autoSelectionTimer->setSingleShot(true);
    autoSelectionTimer->start();
}

// Scripts write spaces as underscores, in items and options alike; an argument
// that begins with "-" is an option, any other an item.
void VornMenu::addArguments(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        argument.replace('_', ' ');
        if (argument.startsWith('-'))
            procDashArgument(argument);
        else
            setArgToList(argument);
    }
}

void VornMenu::setArgToList(const QString &argument)
{
    const int colon = argument.indexOf(':');
    QListWidgetItem *item = new QListWidgetItem(colon > 0 ? argument.left(colon) : argument);
    if (colon > 0) {
        const QString name = argument.mid(colon + 1);
        auto known = rowIcons.constFind(name);
        if (known == rowIcons.constEnd()) {
            // Icon names are exact: Qt 5's image reader would find ":/rocket" as rocket.png.
            const QString icon = ":/" + name;
            known = rowIcons.insert(name, QFile::exists(icon) ? RowIcon::fromFile(icon) : QIcon());
        }
        item->setData(Qt::DecorationRole, *known);
    }
    ui->listWidget->insertItem(ui->listWidget->count(), item);
}

void VornMenu::procDashArgument(const QString &argument)
{
    const int equals = argument.indexOf('=');
    if (equals <= 0)
        return;
    const QString name = argument.left(equals);
    const QString value = argument.mid(equals + 1);

    if (name == "-infotext") {
        TextGuard::append(ui->textEdit, value);
    } else if (name == "-infolines") {
        infolines = value.toInt(nullptr, 10);
    } else if (name == "-autoselectafter") {
        // Whole seconds; a count that does not fit in milliseconds is held at the limit.
        const qint64 seconds = value.toInt(nullptr, 10);
        const qint64 limit = std::numeric_limits<int>::max();
        autoselectafter = seconds < 0 ? int(seconds) : int(qMin(seconds * 1000, limit));
    } else if (name == "-autoselectoption") {
        autoselectoption = value;
    } else if (name == "-showresourcefiles") {
        QDirIterator entries(":/");
        while (entries.hasNext()) {
            entries.next();
            if (entries.fileInfo().suffix() == value)
                setArgToList(entries.fileName() + ":" + entries.fileName());
        }
    }
}

void VornMenu::setTextEditHeight()
{
    if (infolines <= 0) {
        if (ui->textEdit->toPlainText().isEmpty())
            return;
        ++infolines;
    }
    // Any line count and font size that an int holds: in 64 bits neither product
    // can overflow, so a huge count meets the cap and a negative one stays negative.
    const qint64 lines = infolines;
    const qint64 f = fontsize;
    const qint64 available = ui->centralWidget->height();
    const qint64 height = qMin(2 * lines * f + f / 2, available - 7 * f);
    // A negative height means none; clamping here spares the toolkit's warning.
    const int shown = int(qBound(qint64(0), height, qint64(QWIDGETSIZE_MAX)));
    ui->textEdit->setMinimumHeight(shown);
    ui->textEdit->setMaximumHeight(shown);
}

void VornMenu::setFontsize(const QString &size)
{
    const int n = size.toInt(nullptr, 10);
    const QString style = n < 20 ? QString("font-size: 50px;") : "font-size: " + size + "px;";
    ui->listWidget->setStyleSheet(style);
    ui->listWidget->setIconSize(QSize(n, n));
    ui->textEdit->setStyleSheet(style);
    fontsize = n;
}

void VornMenu::setMenuBarFontsize(const QString &size)
{
    ui->menuBar->setStyleSheet("font-size: " + size + "px;");
}

void VornMenu::on_listWidget_clicked(const QModelIndex &index)
{
    Q_UNUSED(index);
    timerStop();
    QListWidgetItem *item = ui->listWidget->currentItem();
    QString label = item ? item->data(Qt::DisplayRole).toString() : QString();
    label.replace(' ', '_');
    const int colon = label.indexOf(':');
    if (colon > 0)
        label.truncate(colon);
    answer(label);
}

void VornMenu::exitNow()
{
    timerStop();
    const QString text = tr("<font size=10>This is an emergency exit.<br>"
                            "Use it only as a last resort.<br>Continue?</font>");
    QMessageBox box(QMessageBox::Warning, tr("Vorn Menu: Warning"), text,
                    QMessageBox::NoButton, this);
    box.setTextFormat(TextGuard::format(text));
    box.addButton(tr("No"), QMessageBox::ActionRole);
    QPushButton *yes = box.addButton(tr("Yes"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(yes);
    box.exec();
    if (box.clickedButton() == yes) {
        answer("EXIT");
    } else {
        timerStart();
    }
}

void VornMenu::scrolldown()
{
    timerStop();
    QScrollBar *bar = ui->listWidget->verticalScrollBar();
    bar->setValue(bar->value() + 5);
    timerStart();
}

void VornMenu::scrolltobottom()
{
    timerStop();
    ui->listWidget->scrollToBottom();
    timerStart();
}

void VornMenu::scrollup()
{
    timerStop();
    QScrollBar *bar = ui->listWidget->verticalScrollBar();
    bar->setValue(bar->value() - 5);
    timerStart();
}

void VornMenu::scrolltotop()
{
    timerStop();
    ui->listWidget->scrollToTop();
    timerStart();
}

void VornMenu::suspend()
{
    timerStop();
    setStyleSheet("background-color: green;");
    const QString command = "sh " + shellQuoted(QCoreApplication::applicationDirPath()
                                                + "/onstart/suspend.sh");
    const int ignored = std::system(command.toLocal8Bit().constData());
    Q_UNUSED(ignored);
    setStyleSheet("background-color: white;");
    timerStart();
}

void VornMenu::makescreenshot()
{
    ScreenCapture::save();
}

void VornMenu::autoselect()
{
    answer(autoselectoption);
}

// The one record of the chooser's life. The event loop ends only after it has
// delivered what is already queued, so a quick second tap, or the auto-selection
// falling due in the same moment, must not write a second one. The record leaves
// at once rather than with the buffer at exit, so that the reader has it whatever
// happens on the way out (RecordOutput).
void VornMenu::answer(const QString &record)
{
    if (answered)
        return;
    answered = true;
    // One byte per character: a character outside the Basic Multilingual Plane is
    // two units of the string but one "?".
    QByteArray bytes;
    for (const auto c : record.toUcs4())
        bytes += c <= 0xff ? char(c) : '?';
    RecordOutput::write(STDOUT_FILENO, bytes);
    QCoreApplication::quit();
}

void VornMenu::on_pushButton_scrooltotop_clicked()
{
    scrolltotop();
}

void VornMenu::on_pushButton_scrollup_clicked()
{
    scrollup();
}

void VornMenu::on_pushButton_scrolldown_clicked()
{
    scrolldown();
}

void VornMenu::on_PushButton_scrolltobottom_clicked()
{
    scrolltobottom();
}

void VornMenu::start(const QStringList &arguments)
{
    readEnvironment();
    addArguments(arguments);
    ProgramWindow::show(this, [this] { setTextEditHeight(); });
}
