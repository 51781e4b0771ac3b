#include "keyfitting.h"

#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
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

void KeyFitting::shrinkToScreen(QMainWindow *window, const QList<QWidget *> &lines,
                                const QList<QLayout *> &layouts, const QList<QWidget *> &keys,
                                const QList<QWidget *> &pages)
{
    const QSize available = window->screen()->size();
    QLayout *column = window->centralWidget()->layout();
    const auto fits = [column, available] {
        column->activate();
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
    // The window's own least size follows the column's only with the next events.
    window->layout()->invalidate();
    window->layout()->activate();
    window->resize(available);
    column->activate();
}
