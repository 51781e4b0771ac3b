// The terminal on every panel size, and on screens smaller than any panel (CTest
// runs this once per size): its command line, the four buttons and all 58 keys lie
// inside the screen, each label inside its key on a panel, and every key and button
// answers a tap in the real program, down to Exit.
//
// The window built here at the screen's size, never shown, says where everything
// lies; the real program must show the same keyboard.
#include "programrun.h"
#include "screenimage.h"
#include "terminaltest.h"
#include "xscreen.h"

#include <QtTest>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

const char *const pageButtons[] = {"pushButton_2", "pushButton_4", "pushButton_3", "pushButton"};

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class tst_VNTerminalSizes : public TerminalTest
{
    Q_OBJECT

public:
    explicit tst_VNTerminalSizes(XScreen *screen) : m_screen(screen) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void insideTheScreen();
    void labelsInsideKeys_data();
    void labelsInsideKeys();
    void everyKeyAndButton();

private:
    QRect onScreen(const QWidget *widget) const
    {
        return QRect(widget->mapTo(m_terminal, QPoint(0, 0)), widget->size());
    }
    QImage grabScreen(const QWidget *widget) const { return ScreenImage::grab(onScreen(widget)); }
    static QImage picture(QWidget *widget)
    {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QRect labelInk(QAbstractButton *button);
    void tap(const QWidget *widget) { QVERIFY(widget && m_screen->tap(onScreen(widget).center())); }
    QList<QWidget *> tappable() const;

    XScreen *m_screen;
};

void tst_VNTerminalSizes::initTestCase()
{
    // Built as main() builds it, at the screen's size.
    m_terminal = new VNTerminal;
    m_terminal->setAttribute(Qt::WA_DontShowOnScreen);
    m_terminal->start();
    QCOMPARE(m_terminal->size(), m_screen->size());
}

void tst_VNTerminalSizes::cleanupTestCase()
{
    delete m_terminal;
    m_terminal = nullptr;
}

// The window here always goes back to the keyboard page without CAPS.
void tst_VNTerminalSizes::cleanup()
{
    if (key("q")->text() == "Q")
        QTest::mouseClick(key("CAPS"), Qt::LeftButton);
    QMetaObject::invokeMethod(m_terminal, "on_pushButton_clicked");
}

QList<QWidget *> tst_VNTerminalSizes::tappable() const
{
    QList<QWidget *> widgets{lineEdit()};
    for (const char *name : pageButtons)
        widgets << form<QPushButton>(name);
    const auto keys = keyboard()->findChildren<QToolButton *>();
    for (QToolButton *key : keys)
        widgets << key;
    return widgets;
}

void tst_VNTerminalSizes::insideTheScreen()
{
    const QList<QWidget *> widgets = tappable();
    QCOMPARE(widgets.size(), 1 + 4 + 58);
    const QRect screen(QPoint(0, 0), m_screen->size());
    for (int i = 0; i < widgets.size(); ++i) {
        const QWidget *widget = widgets.at(i);
        const QString name = widget->objectName().isEmpty() ? "key " + qobject_cast<const QToolButton *>(widget)->text()
                                                            : widget->objectName();
        const QRect area = onScreen(widget);
        QVERIFY2(widget->isVisible() && !area.isEmpty() && screen.contains(area),
                 qPrintable(QString("%1 at %2,%3 %4x%5").arg(name).arg(area.x()).arg(area.y())
                                    .arg(area.width()).arg(area.height())));
        for (int j = 0; j < i; ++j)
            QVERIFY2(!onScreen(widgets.at(j)).intersects(area), qPrintable(name + " overlaps another"));
    }
}

void tst_VNTerminalSizes::labelsInsideKeys_data()
{
    QTest::addColumn<bool>("caps");
    QTest::newRow("plain") << false;
    QTest::newRow("CAPS") << true;
}

// On a panel every label is drawn whole inside its key's or button's border, with a
// margin, at 12 pixels or more, and the space bar shows a mark; a screen smaller
// than any panel keeps every key, but not every label, in view.
void tst_VNTerminalSizes::labelsInsideKeys()
{
    QFETCH(bool, caps);
    const QString size = QString("%1x%2").arg(m_screen->size().width()).arg(m_screen->size().height());
    if (!QString(VORN_PANEL_SIZES).split(',').contains(size))
        QSKIP("smaller than any panel");

    if (caps)
        QTest::mouseClick(key("CAPS"), Qt::LeftButton);
    QList<QAbstractButton *> buttons;
    const auto keys = keyboard()->findChildren<QToolButton *>();
    for (QToolButton *key : keys)
        buttons << key;
    for (const char *name : pageButtons)
        buttons << form<QPushButton>(name);
    for (QAbstractButton *button : buttons) {
        const QString name = button->objectName().isEmpty() ? "key " + button->text() : button->objectName();
        QVERIFY2(button->font().pixelSize() >= 12, qPrintable(name));
        const QRect ink = labelInk(button);
        QVERIFY2(!ink.isEmpty(), qPrintable(name + " shows no label"));
        // The style sheets' 4 pixel border, and as much again.
        const QRect room = button->rect().adjusted(8, 8, -8, -8);
        QVERIFY2(room.contains(ink), qPrintable(QString("%1: ink at %2,%3 %4x%5 in %6x%7").arg(name).arg(ink.x())
                                                    .arg(ink.y()).arg(ink.width()).arg(ink.height())
                                                    .arg(button->width()).arg(button->height())));
    }
    // The space bar's mark is wider than tall, as keyboards print it.
    QToolButton *spaceBar = characterKeys().last();
    QCOMPARE(spaceBar->text(), QString(" "));
    const QRect mark = labelInk(spaceBar);
    QVERIFY(mark.width() > mark.height());
}

// Where the button's picture differs from its picture without a label or an icon.
QRect tst_VNTerminalSizes::labelInk(QAbstractButton *button)
{
    const QImage with = picture(button);
    const QString text = button->text();
    const QIcon icon = button->icon();
    button->setText(QString());
    button->setIcon(QIcon());
    const QImage without = picture(button);
    button->setText(text);
    button->setIcon(icon);
    QRect ink;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// In file mode the line lands in temp.sh as typed, so its bytes tell which keys took
// the taps: every character key in both cases, then the editing keys, then Enter.
void tst_VNTerminalSizes::everyKeyAndButton()
{
    QTemporaryDir appDir, workDir;
    QVERIFY(appDir.isValid() && workDir.isValid());
    const QString program = appDir.filePath("vnterminal");
    QVERIFY(QFile::copy(VNTERMINAL_PATH, program));
    ProgramRun run(program, {}, m_screen->environment());
    run.process().setWorkingDirectory(workDir.path());
    QVERIFY(run.start());
    QVERIFY(m_screen->waitForWindow(run.pid()));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::alike(grabScreen(keyboard()), picture(keyboard())), 10000);
    for (const char *name : pageButtons)
        QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::alike(grabScreen(form<QPushButton>(name)), picture(form<QPushButton>(name))), 10000);

    tap(form<QPushButton>("pushButton_2"));
    tap(key("q"));
    tap(key("CA"));
    const QList<QToolButton *> characters = characterKeys();
    QCOMPARE(characters.size(), lowerKeys.size());
    for (const QToolButton *character : characters)
        tap(character);
    tap(key("CAPS"));
    for (const QToolButton *character : characters)
        tap(character);
    tap(key("CAPS"));
    // Take away the first two characters and the next to last.
    for (const char *label : {"<<", "DL", ">", "BS", ">>", "<", "BS", "Enter"})
        tap(key(label));
    // The character keys stand on the grid in the order of the key strings.
    const QString line = lowerKeys.mid(2) + upperKeys.left(upperKeys.size() - 2) + upperKeys.right(1);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(fileContents(appDir.filePath("temp.sh"))), line, 10000);

    // The pages: the run's output is shown already; history holds the line.
    historyList()->addItem(line);
    QMetaObject::invokeMethod(m_terminal, "on_pushButton_3_clicked");
    tap(form<QPushButton>("pushButton_3"));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::alike(grabScreen(historyList()->viewport()), picture(historyList()->viewport())), 30000);
    tap(form<QPushButton>("pushButton_4"));
    QMetaObject::invokeMethod(m_terminal, "on_pushButton_clicked");
    tap(form<QPushButton>("pushButton"));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::alike(grabScreen(keyboard()), picture(keyboard())), 10000);

    tap(key("Exit"));
    QVERIFY(run.finish(10000));
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
}

XSCREEN_TEST_MAIN(tst_VNTerminalSizes)
#include "tst_vnterminal_sizes.moc"
