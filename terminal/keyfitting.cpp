#include "keyfitting.h"

#include "programwindow.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QToolButton>

#include <cmath>

namespace {

int labelWidth(const QFont &font, int pixelSize, const QString &label)
{
    QFont sized(font);
    sized.setPixelSize(pixelSize);
    return QFontMetrics(sized).horizontalAdvance(label);
}

} // namespace

void KeyFitting::growFontToWidth(QToolButton *key, QFont &font, const QString &label)
{
    const int step = 5;
    const int largestPrediction = 2000;
    const int maxStalledSteps = 4;
    const double wanted = 0.7 * key->width();
    int below = font.pixelSize();
    int widest = labelWidth(font, below, label);
    if (widest >= wanted)
        return;

    int reaching = 0; // none known yet
    int measuredSize = below;
    int measuredWidth = widest;
    int stalled = 0;
    while (reaching == 0 ? stalled < maxStalledSteps : reaching - below > step) {
        int next = below + step;
        if (measuredWidth > 0) {
            const double predicted = wanted * measuredSize / measuredWidth;
            if (predicted <= largestPrediction)
                next = below + step * qMax(1, int(std::ceil((predicted - below) / step)));
        }
        if (reaching != 0)
            next = qMin(next, reaching - step);
        const int width = labelWidth(font, next, label);
        measuredSize = next;
        measuredWidth = width;
        if (width >= wanted) {
            reaching = next;
            continue;
        }
        below = next;
        if (width > widest) {
            widest = width;
            stalled = 0;
        } else {
            ++stalled;
        }
    }
    font.setPixelSize(reaching != 0 ? reaching : below);
    key->setFont(font);
}

QRect KeyFitting::labelRoom(const QWidget *key)
{
    const int inset = border + margin;
    return key->rect().adjusted(inset, inset, -inset, -inset);
}

// The style centres the label's line (its advance by the font's height) on the key
// and draws the glyphs on that line's baseline.
QRect KeyFitting::labelInk(const QWidget *key, const QFont &font, const QString &label)
{
    const QFontMetrics metrics(font);
    const int left = key->width() / 2 - metrics.horizontalAdvance(label) / 2;
    const int baseline = key->height() / 2 - metrics.height() / 2 + metrics.ascent();
    // Smoothing spreads the ink a pixel beyond the glyphs' outlines.
    return metrics.tightBoundingRect(label).translated(left, baseline).adjusted(-1, -1, 1, 1);
}

void KeyFitting::shrinkFontToFit(const QWidget *key, QFont &font, const QStringList &labels, int least)
{
    const QRect room = labelRoom(key);
    const auto fits = [&](int pixelSize) {
        QFont sized(font);
        sized.setPixelSize(pixelSize);
        for (const QString &label : labels) {
            const QRect ink = labelInk(key, sized, label);
            if (!ink.isEmpty() && !room.contains(ink))
                return false;
        }
        return true;
    };
    // The largest size that fits, between the least one, which has to do, and one
    // that does not: a few measurements, where stepping down would take dozens.
    int below = least;
    int above = font.pixelSize();
    if (above <= below || fits(above)) {
        font.setPixelSize(qMax(least, above));
        return;
    }
    // Every size measured costs the toolkit a font of its own. Ink grows in
    // proportion to the size, give or take a pixel, so the size at which the ink
    // measured now would just fill the room is measured first, and then its
    // neighbour on the side still open: where the guess is right, that settles it
    // in two. Either measurement narrows the range as a halving step would, so the
    // halving that follows ends at the size it would have ended at anyway.
    double scale = 1.0;
    for (const QString &label : labels) {
        QFont sized(font);
        sized.setPixelSize(above);
        const QRect ink = labelInk(key, sized, label);
        if (ink.width() > 0 && ink.height() > 0)
            scale = qMin(scale, qMin(double(room.width()) / ink.width(), double(room.height()) / ink.height()));
    }
    const auto narrow = [&](int size) {
        if (fits(size))
            below = size;
        else
            above = size;
    };
    const int guess = int(above * scale);
    if (guess > below && guess < above) {
        narrow(guess);
        const int neighbour = below == guess ? guess + 1 : guess - 1;
        if (neighbour > below && neighbour < above)
            narrow(neighbour);
    }
    while (above - below > 1) {
        const int middle = below + (above - below) / 2;
        if (fits(middle))
            below = middle;
        else
            above = middle;
    }
    font.setPixelSize(below);
}

void KeyFitting::widenColumnsForLabels(QGridLayout *grid, const QList<QToolButton *> &keys)
{
    QList<int> widened;
    for (QToolButton *key : keys) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(key), &row, &column, &rowSpan, &columnSpan);
        if (columnSpan != 1)
            continue;
        QFont least(key->font());
        least.setPixelSize(leastPixelSize);
        // The ink is centred by the label's advance, not by its outlines: the width
        // that gives the farther side of it its room on both sides.
        const QRect ink = labelInk(key, least, key->text());
        const int centre = key->width() / 2;
        const int half = qMax(centre - ink.left(), ink.right() + 1 - centre);
        const int needed = 2 * (half + border + margin) + 1;
        if (key->width() < needed) {
            grid->setColumnMinimumWidth(column, qMax(needed, grid->columnMinimumWidth(column)));
            widened << column;
        }
    }
    if (widened.isEmpty())
        return;
    QLayout *panel = grid->parentWidget()->layout();
    const auto place = [panel] {
        panel->invalidate();
        panel->activate();
    };
    place();
    // On a screen smaller than any panel the keys keep their room.
    if (panel->totalMinimumSize().width() > grid->parentWidget()->width()) {
        for (int column : widened)
            grid->setColumnMinimumWidth(column, 0);
        place();
    }
}

// A bracket open at the top, as keyboards print it: wide, low, in the label's ink.
void KeyFitting::markSpaceBar(QToolButton *key)
{
    const QRect room = labelRoom(key);
    const int height = qMax(1, qMin(room.height(), key->font().pixelSize() / 2));
    const QSize size(qMax(1, room.width() * 3 / 4), height);
    QPixmap mark(size);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    const int pen = qMax(2, key->font().pixelSize() / 10);
    painter.fillRect(0, size.height() - pen, size.width(), pen, Qt::black);
    painter.fillRect(0, 0, pen, size.height(), Qt::black);
    painter.fillRect(size.width() - pen, 0, pen, size.height(), Qt::black);
    painter.end();
    key->setIconSize(size);
    key->setIcon(QIcon(mark));
}

void KeyFitting::shrinkToScreen(QMainWindow *window, const QList<QWidget *> &lines,
                                const QList<QLayout *> &layouts, const QList<QWidget *> &keys,
                                const QList<QWidget *> &pages)
{
    const QSize available = window->screen()->size();
    QLayout *column = window->centralWidget()->layout();
    const auto fits = [window, column, available] {
        ProgramWindow::layOut(window);
        const QSize needed = column->totalMinimumSize();
        return needed.width() <= available.width() && needed.height() <= available.height();
    };
    if (fits())
        return;

    QList<int> fontSizes;
    for (const QWidget *line : lines)
        fontSizes << line->font().pixelSize();
    QList<QMargins> margins;
    QList<int> spacings;
    for (const QLayout *layout : layouts) {
        margins << layout->contentsMargins();
        spacings << layout->spacing();
    }
    const int keySize = keys.isEmpty() ? 0 : keys.first()->sizeHint().height();

    for (int percent = 90; percent > 0 && !fits(); percent -= 10) {
        const auto scaled = [percent](int size, int least) { return qMax(least, size * percent / 100); };
        for (int i = 0; i < lines.size(); ++i) {
            QFont font = lines.at(i)->font();
            font.setPixelSize(scaled(fontSizes.at(i), 1));
            lines.at(i)->setFont(font);
        }
        for (int i = 0; i < layouts.size(); ++i) {
            const QMargins &m = margins.at(i);
            layouts.at(i)->setContentsMargins(scaled(m.left(), 0), scaled(m.top(), 0), scaled(m.right(), 0),
                                              scaled(m.bottom(), 0));
            layouts.at(i)->setSpacing(scaled(spacings.at(i), 0));
        }
        const int least = scaled(keySize, 1);
        for (QWidget *key : keys)
            key->setMinimumSize(least, least);
        // The output and history pages take the keyboard's place, in no more room.
        for (QWidget *page : pages)
            page->setMinimumSize(least, least);
    }
    // The window's own least size follows the column's only with the next events;
    // the window may not be shown yet, so nothing lays it out at its new size but
    // this.
    window->layout()->invalidate();
    window->layout()->activate();
    window->resize(available);
    ProgramWindow::layOut(window);
}
