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

QString shown(const QString &label)
{
    return label == "&&" ? QString("&") : label;
}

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

// On a panel every label is drawn whole inside its key or button; a screen smaller
// than any panel keeps every key, but not every label, in view.
void tst_VNTerminalSizes::labelsInsideKeys()
{
    QFETCH(bool, caps);
    const QString size = QString("%1x%2").arg(m_screen->size().width()).arg(m_screen->size().height());
    if (!QString(VORN_PANEL_SIZES).split(',').contains(size))
        QSKIP("smaller than any panel");

    if (caps)
        QTest::mouseClick(key("CAPS"), Qt::LeftButton);
    const auto keys = keyboard()->findChildren<QToolButton *>();
    for (const QToolButton *key : keys) {
        const QRect ink = QFontMetrics(key->font()).tightBoundingRect(shown(key->text()));
        QVERIFY2(ink.width() <= key->width() && ink.height() <= key->height(),
                 qPrintable(QString("%1: %2x%3 in %4x%5").arg(key->text()).arg(ink.width()).arg(ink.height())
                                    .arg(key->width()).arg(key->height())));
    }
    for (const char *name : pageButtons) {
        const QPushButton *button = form<QPushButton>(name);
        QVERIFY2(button->sizeHint().width() <= button->width() && button->sizeHint().height() <= button->height(),
                 name);
    }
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
