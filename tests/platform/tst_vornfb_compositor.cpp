// The plugin's compositor in process, on a panel file turned by 90 degrees: windows
// reach the panel laid over each other as on any screen, and a window's redraw of
// a few far-apart parts redraws those parts only, not the box around them.
#include <QBackingStore>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <qpa/qplatformscreen.h>

#include <memory>

namespace {

const QSize panelSize(40, 30);
const QSize screenSize(30, 40);

// A window of one grey that can paint parts of itself in another.
class Window
{
public:
    Window(const QRect &geometry, int grey) : m_store(&m_window), m_grey(grey)
    {
        m_window.setSurfaceType(QSurface::RasterSurface);
        m_window.setGeometry(geometry);
        m_window.show();
        m_store.resize(geometry.size());
        paint({QRect(QPoint(0, 0), geometry.size())}, grey);
    }

    QRect geometry() const { return m_window.geometry(); }

    void paint(const QVector<QRect> &parts, int grey)
    {
        QRegion region;
        for (const QRect &part : parts)
            region += part;
        m_store.beginPaint(region);
        QPainter painter(m_store.paintDevice());
        for (const QRect &part : parts)
            painter.fillRect(part, QColor(grey, grey, grey));
        painter.end();
        m_store.endPaint();
        m_store.flush(region);
    }

private:
    QWindow m_window;
    QBackingStore m_store;
    int m_grey;
};

} // namespace

class tst_VornFbCompositor : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornFbCompositor(const QString &panel) : m_path(panel) {}

private slots:
    void initTestCase();
    void layers();
    void farApartParts();

private:
    void redraw();
    QImage panel() const;
    static QImage expected(const QImage &screen);

    QString m_path;
    QFile m_file;
    uchar *m_memory = nullptr;
    QObject *m_compositor = nullptr;
    std::unique_ptr<Window> m_bottom;
    std::unique_ptr<Window> m_top;
    QImage m_screen;
};

void tst_VornFbCompositor::initTestCase()
{
    m_file.setFileName(m_path);
    QVERIFY(m_file.open(QIODevice::ReadWrite));
    QCOMPARE(m_file.size(), qint64(panelSize.width() * panelSize.height()));
    m_memory = m_file.map(0, m_file.size());
    QVERIFY(m_memory);
    QCOMPARE(QGuiApplication::primaryScreen()->size(), screenSize);
    m_compositor = dynamic_cast<QObject *>(QGuiApplication::primaryScreen()->handle());
    QVERIFY(m_compositor);
}

// The compositor redraws when the event it posted to itself arrives.
void tst_VornFbCompositor::redraw()
{
    QCoreApplication::sendPostedEvents(m_compositor, QEvent::UpdateRequest);
}

QImage tst_VornFbCompositor::panel() const
{
    return QImage(m_memory, panelSize.width(), panelSize.height(), panelSize.width(), QImage::Format_Grayscale8)
            .copy();
}

QImage tst_VornFbCompositor::expected(const QImage &screen)
{
    return screen.convertToFormat(QImage::Format_Grayscale8).transformed(QTransform().rotate(270));
}

// A small window over a full-screen one; where the small one lies the panel shows it.
void tst_VornFbCompositor::layers()
{
    m_bottom.reset(new Window(QRect(QPoint(0, 0), screenSize), 0x80));
    m_top.reset(new Window(QRect(5, 6, 10, 8), 0x20));
    redraw();
    QCOMPARE(m_bottom->geometry(), QRect(QPoint(0, 0), screenSize));
    m_screen = QImage(screenSize, QImage::Format_RGB32);
    m_screen.fill(QColor(0x80, 0x80, 0x80));
    QPainter(&m_screen).fillRect(m_top->geometry(), QColor(0x20, 0x20, 0x20));
    QCOMPARE(panel(), expected(m_screen));
}

// Parts of the lower window change: far apart, under the upper window, and across
// its edge. What lies between them is not drawn again, so a mark put into the
// panel's memory there stays.
void tst_VornFbCompositor::farApartParts()
{
    QVERIFY(m_top);
    const QPoint between(20, 25); // on the screen, far from every part
    const QPoint mark(between.y(), screenSize.width() - 1 - between.x()); // on the panel
    m_memory[mark.y() * panelSize.width() + mark.x()] = 0x55;
    const QVector<QRect> parts = {QRect(0, 0, 2, 2), QRect(26, 36, 3, 3), QRect(7, 8, 2, 2), QRect(13, 12, 4, 4)};
    m_bottom->paint(parts, 0xff);
    redraw();

    QPainter painter(&m_screen);
    for (const QRect &part : parts)
        painter.fillRect(part, Qt::white);
    painter.fillRect(m_top->geometry(), QColor(0x20, 0x20, 0x20));
    painter.end();
    QImage shown = expected(m_screen);
    shown.scanLine(mark.y())[mark.x()] = 0x55;
    QCOMPARE(panel(), shown);
}

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    const QString panel = scratch.filePath("panel");
    QFile file(panel);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(panelSize.width() * panelSize.height()))
        return 1;
    file.close();
    qputenv("QT_PLUGIN_PATH", PLUGIN_DIR);
    qputenv("QT_QPA_FB_DISABLE_INPUT", "1");
    qputenv("QT_QPA_PLATFORM", QByteArray("vornfb:fb=") + QFile::encodeName(panel)
            + ":size=40x30:depth=8:rotation=90");
    QGuiApplication app(argc, argv);
    tst_VornFbCompositor test(panel);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vornfb_compositor.moc"
