#ifndef UPDATEPOLICY_H
#define UPDATEPOLICY_H

#include <QRect>
#include <QSize>

// What a panel that redraws only when asked is asked after each redraw: the part
// that changed as a partial update, a change of most of the panel as a full one,
// and a flashing one, which clears the ghosts of earlier pictures, for the first
// picture and every flashEvery-th full update.
//
// A program's first picture is often drawn in steps (the window, then the text it
// loads): the redraws from the first window on are one picture until the screen
// says it has settled, and then that picture flashes.
class UpdatePolicy
{
public:
    enum Kind { Partial, Full, Flash };

    UpdatePolicy(const QSize &panel, int flashEvery) : m_panel(panel), m_flashEvery(flashEvery) {}

    // After a redraw that changed `changed` (the box around it, panel coordinates),
    // `changedPixels` of it in all: false when nothing is to be asked now.
    bool next(const QRect &changed, qint64 changedPixels, bool windowShown, QRect *region, Kind *kind);
    // Whether the first picture is still coming.
    bool isSettling() const { return m_phase == Settling; }
    // The first picture is complete: what to ask for it.
    void settled(QRect *region, Kind *kind);

    static const char *name(Kind kind);

private:
    enum Phase { BeforeWindow, Settling, Running };

    QSize m_panel;
    int m_flashEvery;
    Phase m_phase = BeforeWindow;
    int m_fullUpdates = 0;
};

#endif
