#include "mytextedit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

MyTextEdit::MyTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    // A tap pages or zooms; it never takes the focus from the command line, nor
    // shows a text cursor in the output.
    setFocusPolicy(Qt::NoFocus);
    setTabStops();
}

QFont MyTextEdit::outputFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A platform without a theme gives its default font, which is rarely fixed.
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    font.setPixelSize(pixelSize);
    return font;
}

void MyTextEdit::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setTabStops();
}

// The document's layout scales tab stops by the resolution of the device it lays
// out for against the screen's; so where a tab lands is measured in a document laid
// out as the view's is, and the distance set to make it land on the eighth column.
void MyTextEdit::setTabStops()
{
    const qreal wanted = tabColumns * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    QTextDocument probe;
    probe.setDefaultFont(font());
    probe.setDocumentMargin(0);
    probe.documentLayout()->setPaintDevice(document()->documentLayout()->paintDevice());
    QTextOption option = probe.defaultTextOption();
    option.setTabStopDistance(wanted);
    probe.setDefaultTextOption(option);
    probe.setPlainText(QStringLiteral("\tx"));
    probe.documentLayout()->blockBoundingRect(probe.firstBlock());
    const QTextLayout *layout = probe.firstBlock().layout();
    const qreal landed = layout && layout->lineCount() > 0 ? layout->lineAt(0).cursorToX(1) : wanted;
    setTabStopDistance(landed > 0 ? wanted * wanted / landed : wanted);
}

// The press is never passed on, so a tap places no text cursor and starts no
// selection.
void MyTextEdit::mousePressEvent(QMouseEvent *event)
{
    tap(event->pos());
}

// Nor is a double click, which would select the word under the finger.
void MyTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    tap(event->pos());
}

void MyTextEdit::tap(const QPoint &pos)
{
    const int x = pos.x();
    const int y = pos.y();
    const int third = width() / 3;
    const int half = height() / 2;
    if (x < third)
        emit lefttap();
    else if (x > 2 * third)
        emit righttap();
    else if (y <= half)
        emit middlehightap();
    else
        emit middlelowtap();
}
