#ifndef UPDATEPOLICY_H
#define UPDATEPOLICY_H

#include <QRect>
#include <QSize>

// What a panel that redraws only when asked is asked after each redraw: the part
// that changed as a partial update, a change of most of the panel as a full one,
// and a flashing one, which clears the ghosts of earlier pictures, for the first
// picture and every flashEvery-th full update.
class UpdatePolicy
{
public:
    enum Kind { Partial, Full, Flash };

    UpdatePolicy(const QSize &panel, int flashEvery) : m_panel(panel), m_flashEvery(flashEvery) {}

    // After a redraw that changed `changed` (the box around it, panel coordinates),
    // `changedPixels` of it in all: false when nothing is to be asked. Nothing is
    // asked before the first window has shown.
    bool next(const QRect &changed, qint64 changedPixels, bool windowShown, QRect *region, Kind *kind);

    static const char *name(Kind kind);

private:
    QSize m_panel;
    int m_flashEvery;
    bool m_first = true;
    int m_fullUpdates = 0;
};

#endif
