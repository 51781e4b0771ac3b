#ifndef KEYFITTING_H
#define KEYFITTING_H

#include <QList>
#include <QStringList>

class QFont;
class QGridLayout;
class QLayout;
class QMainWindow;
class QRect;
class QString;
class QToolButton;
class QWidget;

// How the terminal's keys and lines are fitted to the screen once the window is
// on it.
class KeyFitting
{
public:
    // Grows `font` by 5 pixels at a time until `label` in it is at least 0.7 of the
    // key's width, and sets the result on the key.
    //
    // Every pixel size a label is measured at costs the toolkit a font of its own, and
    // stepping up from the start measures at every step, dozens of sizes on a large
    // key. A label's width grows in proportion to the size, give or take a pixel of
    // rounding, so each measurement predicts the step that reaches the width; the
    // search keeps the largest step known to fall short and the smallest known to
    // reach, and ends when they are neighbours. That is the step the walk from the
    // start would stop at, found with a few sizes, most of which the keys are drawn
    // at anyway.
    //
    // The toolkit stops growing a font past some size, and a label can be empty; so
    // once no step is known to reach, the search also ends when the label has not
    // grown wider for a few measurements in a row, and past a size no key needs it
    // goes on a step at a time, as the walk from the start would. While it runs
    // every measurement either widens the widest one or counts as stalled, so it
    // always ends.
    static void growFontToWidth(QToolButton *key, QFont &font, const QString &label);

    // No label is drawn smaller, however small the key: below it a label is hard to
    // read on a panel.
    static constexpr int leastPixelSize = 12;
    // The keys' and buttons' border (their style sheets' 4 pixels) and the margin a
    // label keeps from it.
    static constexpr int border = 4;
    static constexpr int margin = 4;

    // What a label may fill on a key: inside its border, with the margin.
    static QRect labelRoom(const QWidget *key);
    // The ink of `label` in `font` where the style draws it: centred on the key.
    static QRect labelInk(const QWidget *key, const QFont &font, const QString &label);
    // Shrinks `font` until every one of `labels` lies inside the key's label room,
    // but never below `least` (a smaller font grows to it); a font that fits stays.
    static void shrinkFontToFit(const QWidget *key, QFont &font, const QStringList &labels,
                                int least = leastPixelSize);
    // A key one cell wide whose label would touch its border even at leastPixelSize
    // (CAPS, on the narrowest panels) widens its column, taking the room from the
    // others, as far as the grid has room.
    static void widenColumnsForLabels(QGridLayout *grid, const QList<QToolButton *> &keys);
    // The space bar shows a mark of its own: its label is a space, which shows nothing.
    static void markSpaceBar(QToolButton *key);

    // The form's fixed sizes (the command line's and the page buttons' fonts, the
    // margins and spacings, the keys' least size of their size hint) are made for the
    // device's panels. On a smaller screen they would make the window larger than the
    // screen and put keys, Exit among them, out of reach; so there they shrink together
    // from what the form and the constructor gave them, a tenth at a time, until the
    // window fits. On a panel nothing changes.
    //
    // `lines` are the widgets whose fonts shrink, `layouts` those whose margins and
    // spacings shrink, `keys` and `pages` the widgets whose least size does.
    static void shrinkToScreen(QMainWindow *window, const QList<QWidget *> &lines,
                               const QList<QLayout *> &layouts, const QList<QWidget *> &keys,
                               const QList<QWidget *> &pages);
};

#endif
