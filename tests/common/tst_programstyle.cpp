// The programs' style as a panel of 16 greys shows it: a scroll bar's slider
// against its trough, and every text against its background, at least 7:1 in
// contrast at every panel size; what is highlighted is grey, not a colour. The
// slider of a long text is still a finger's width tall: 7 mm, and 24 pixels.
#include "programstyle.h"
#include "scrollbarpart.h"

#include <QtTest>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// A colour as the panel shows it: its grey, rounded to one of 16 levels.
int panelGrey(QRgb colour)
{
    return qRound(qGray(colour) / 17.0) * 17;
}

double luminance(int grey)
{
    const double c = grey / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double contrast(int a, int b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The grey most of an area's pixels show on the panel.
int commonGrey(const QImage &image, const QRect &area)
{
    QVector<int> count(256);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++count[panelGrey(image.pixel(x, y))];
    }
    return int(std::max_element(count.cbegin(), count.cend()) - count.cbegin());
}

} // namespace

class tst_ProgramStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scrollBar_data();
    void scrollBar();
    void texts_data();
    void texts();
};

void tst_ProgramStyle::initTestCase()
{
    QApplication::setStyle(new ProgramStyle);
}

void tst_ProgramStyle::scrollBar_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<double>("where");

    for (const QString &size : QString(VORN_PANEL_SIZES).split(',')) {
        const QSize panel(size.section('x', 0, 0).toInt(), size.section('x', 1, 1).toInt());
        for (double where : {0.0, 0.5, 1.0})
            QTest::newRow(qPrintable(QString("%1 at %2").arg(size).arg(where))) << panel << where;
    }
}

// A text view of a whole screen less the windows' margins, with a long text and
// the programs' start font, as the viewer and the terminal's output page show it.
void tst_ProgramStyle::scrollBar()
{
    QFETCH(QSize, panel);
    QFETCH(double, where);

    QTextEdit view;
    view.resize(panel - QSize(22, 22));
    QFont font = view.font();
    font.setPixelSize(view.height() / 30);
    view.setFont(font);
    view.setPlainText(QString("a line of the text\n").repeated(3000));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *bar = view.verticalScrollBar();
    QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
    const int width = bar->width();
    bar->setValue(int(bar->maximum() * where));

    const QImage picture = bar->grab().toImage();
    const QRect slider = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect groove = scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
    const int least = qMax(24, int(7 / 25.4 * view.screen()->physicalDotsPerInchY()));
    QVERIFY2(slider.height() >= least, qPrintable(QString("%1 px, not %2").arg(slider.height()).arg(least)));
    // The trough beside the slider, above or below it, whichever is longer.
    const QRect above(groove.left(), groove.top(), groove.width(), slider.top() - groove.top());
    const QRect below(groove.left(), slider.bottom() + 1, groove.width(), groove.bottom() - slider.bottom());
    const QRect trough = above.height() > below.height() ? above : below;
    QVERIFY(trough.height() >= 8);
    const int thumb = commonGrey(picture, slider.adjusted(2, 2, -2, -2));
    const int rest = commonGrey(picture, trough.adjusted(2, 2, -2, -2));
    QVERIFY2(contrast(thumb, rest) >= 7, qPrintable(QString("slider %1, trough %2: %3:1")
                                                     .arg(thumb).arg(rest).arg(contrast(thumb, rest))));
    // Its look only: the bar keeps the size it had.
    QCOMPARE(bar->width(), width);
}

void tst_ProgramStyle::texts_data()
{
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("text");

    QTest::newRow("window") << int(QPalette::Window) << int(QPalette::WindowText);
    QTest::newRow("text view") << int(QPalette::Base) << int(QPalette::Text);
    QTest::newRow("button") << int(QPalette::Button) << int(QPalette::ButtonText);
    // An open menu's title, its selected entry, a selected row.
    QTest::newRow("highlight") << int(QPalette::Highlight) << int(QPalette::HighlightedText);
}

// The application's colours; the focus frame of a line and the tint of a default
// button come from the highlight, which is grey.
void tst_ProgramStyle::texts()
{
    QFETCH(int, background);
    QFETCH(int, text);

    const QPalette palette = QApplication::palette();
    const QColor back = palette.color(QPalette::Active, QPalette::ColorRole(background));
    const QColor front = palette.color(QPalette::Active, QPalette::ColorRole(text));
    const double ratio = contrast(panelGrey(back.rgb()), panelGrey(front.rgb()));
    QVERIFY2(ratio >= 7, qPrintable(QString("%1 on %2: %3:1").arg(front.name(), back.name()).arg(ratio)));
    for (const QColor &colour : {back, front})
        QVERIFY2(colour.red() == colour.green() && colour.green() == colour.blue(), qPrintable(colour.name()));
}

QTEST_MAIN(tst_ProgramStyle)
#include "tst_programstyle.moc"
