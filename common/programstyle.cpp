/*
 * Routes four style queries through a proxy and hands whatever it does not change to the base
 * style. Two toolbar icons come back as a wrapper that fetches the real picture on first use and
 * then keeps it. Scroll bars are painted in two passes, first everything but the slider, then the
 * slider as a filled rectangle. Size and palette start from the base style's answer and are
 * adjusted afterwards.
 */
#include "programstyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QWidget>
#include <QWindow>

namespace {

// Asks the base style for the real icon the first time anything wants to see it.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        : style(style), which(which), widget(widget)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().pixmap(size, mode, state);
    }
    QIconEngine *clone() const override
    {
        // The copy takes over `made` and `icon`, so a clone taken before the first use fetches its
        // own picture later.
        return new DeferredIconEngine(*this);
    }
    QString key() const override
    {
        return QStringLiteral("DeferredIconEngine");
    }

private:
    QIcon &real()
    {
        // A flag rather than icon.isNull(), so that a style with no such icon is asked only once.
        // The option is passed as null because the caller's may be gone by now.
        if (!made) {
            icon = style->standardIcon(which, nullptr, widget);
            made = true;
        }
        return icon;
    }

    QStyle *style;
    QStyle::StandardPixmap which;
    // Becomes null if the widget is deleted before the icon is first used.
    QPointer<const QWidget> widget;
    QIcon icon;
    bool made = false;
};

} // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton
            || standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), standardIcon, widget));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The trough and the arrows as the base style draws them, the slider at the
    // place and size it gives it.
    QStyleOptionSlider rest = *bar;
    // Cleared in a copy, since the option is const and `bar` is still needed whole for the
    // slider's rectangle.
    rest.subControls &= ~SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    painter->fillRect(slider, bar->palette.color(QPalette::WindowText));
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric != PM_ScrollBarSliderMin)
        return base;
    // A window has no handle until its native window is made; until then the primary screen
    // counts.
    const QScreen *screen = widget && widget->window()->windowHandle()
            ? widget->window()->windowHandle()->screen() : QGuiApplication::primaryScreen();
    int least = 24;
    // A screen of 1600 pixels and 160 mm gives 70; one of 800 pixels and 250 mm gives 22, so 24
    // stands.
    if (screen && screen->physicalSize().height() > 0)
        least = qMax(least, qRound(7 * screen->geometry().height() / screen->physicalSize().height()));
    return qMax(base, least);
}

void ProgramStyle::polish(QPalette &palette)
{
    // The base style goes first, or it could overwrite the highlight set below.
    QProxyStyle::polish(palette);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, QColor(0x30, 0x30, 0x30));
}
