/*
 * Decides, redraw by redraw, whether the panel is asked to update, over which region and in which
 * kind.
 */
#include "updatepolicy.h"

bool UpdatePolicy::next(const QRect &changed, qint64 changedPixels, bool windowShown, QRect *region, Kind *kind)
{
    if (m_phase == BeforeWindow && windowShown)
        m_phase = Settling;
    if (m_phase != Running || changed.isEmpty())
        return false;
    // Most of the panel: a new window, a page turn, a new output page.
    if (2 * changedPixels < qint64(m_panel.width()) * m_panel.height()) {
        *region = changed;
        *kind = Partial;
        return true;
    }
    // Reached from half the panel on: 240000 changed pixels of 600x800 count.
    ++m_fullUpdates;
    // With flashEvery 3, the third and sixth full updates flash; 0 turns this off.
    if (m_flashEvery > 0 && m_fullUpdates % m_flashEvery == 0) {
        *region = QRect(QPoint(0, 0), m_panel);
        *kind = Flash;
    } else {
        *region = changed;
        *kind = Full;
    }
    return true;
}

void UpdatePolicy::settled(QRect *region, Kind *kind)
{
    // The whole panel, since next() asked for nothing until now.
    m_phase = Running;
    *region = QRect(QPoint(0, 0), m_panel);
    *kind = Flash;
}

const char *UpdatePolicy::name(Kind kind)
{
    switch (kind) {
    case Partial: return "partial";
    case Full: return "full";
    case Flash: return "flash";
    }
    return "";
}
