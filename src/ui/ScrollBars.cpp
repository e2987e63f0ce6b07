/*
 * Draws and measures scroll bars as a bare rounded thumb, and gets that look onto the
 * application's bars. One shared ScrollBarStyle answers Qt's questions about size, part geometry
 * and painting for CC_ScrollBar, and hands other controls to its Fusion base. An event filter on
 * the application object catches each widget's Polish event and gives scroll bars the shared
 * style. Both the style and the filter belong to the application object and are held in QPointers,
 * so they can be made anew after it is gone.
 */
#include "ui/ScrollBars.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace pindra {

ScrollBarLook scrollBarLook()
{
    // Dark enough on the page's white and its dark grey to be seen as a
    // control (3:1), still lighter than text.
    ScrollBarLook look;
    // Black ink in one appearance, white in the other, at the same strength: alpha 115 of 255 is
    // about 45 %, and 153 under the pointer is 60 %.
    look.thumb = Color(QColor(0, 0, 0, 115), QColor(255, 255, 255, 115));
    look.hoverThumb = Color(QColor(0, 0, 0, 153), QColor(255, 255, 255, 153));
    return look;
}

// The proxy takes ownership of the Fusion style, which answers whatever is not overridden here.
ScrollBarStyle::ScrollBarStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

ScrollBarStyle* ScrollBarStyle::shared()
{
    static QPointer<ScrollBarStyle> style;
    if (!style) {
        style = new ScrollBarStyle;
        // QWidget::setStyle does not take ownership, so the application object has to. When it
        // deletes the style the QPointer turns null, and the next call builds another.
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarLook().extent;
    case PM_ScrollBarSliderMin:
        return scrollBarLook().minimumThumbLength;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// Splits the bar into page area, thumb and page area with no gaps. Qt uses these rectangles for
// hit testing as well, so what is returned here decides where a press drags and where it pages.
QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                     const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect whole = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? whole.width() : whole.height();
    // Widened before subtracting, since the difference of two ints may not fit in an int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int thumb = length;
    if (range > 0) {
        // The thumb's share of the bar is the page's share of the whole document: 200 pixels,
        // range 0 to 800 and page 200 give 200 * 200 / 1000 = 40. With a range of 9800 it would be
        // 4, and is raised to 28. The inner min keeps the lower bound from passing the upper one
        // on a bar shorter than 28.
        const qint64 share = qint64(length) * bar->pageStep / (range + std::max(bar->pageStep, 1));
        thumb = int(std::clamp<qint64>(share, std::min(scrollBarLook().minimumThumbLength, length), length));
    }
    // Only the length the thumb leaves free is travelled: with 200 - 40 = 160 free, position 400
    // of 800 starts at 80. sliderPosition is used, not the value, so the thumb follows a drag even
    // when tracking is off.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                              bar->upsideDown);
    const auto span = [&](int from, int size) {
        return horizontal ? QRect(whole.x() + from, whole.y(), size, whole.height())
                          : QRect(whole.x(), whole.y() + from, whole.width(), size);
    };
    QRect rect;
    switch (sub) {
    case SC_ScrollBarGroove:
        rect = whole;
        break;
    case SC_ScrollBarSlider:
        rect = span(start, thumb);
        break;
    case SC_ScrollBarSubPage:
        rect = span(0, start);
        break;
    case SC_ScrollBarAddPage:
        rect = span(start + thumb, length - start - thumb);
        break;
    default:
        // No arrow buttons, no jump-to-end buttons.
        return QRect();
    }
    // Mirrors a horizontal bar in right-to-left layouts. The parts of a vertical bar span its full
    // width, so for them this changes nothing.
    return visualRect(bar->direction, whole, rect);
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // With nothing to scroll the bar keeps its room but stays blank.
    if (bar->maximum <= bar->minimum)
        return;
    const ScrollBarLook look = scrollBarLook();
    // Either flag is enough, so a pressed bar has the wide look even when it is not marked as
    // hovered.
    const bool hot = (bar->state & State_MouseOver) || (bar->state & State_Sunken);
    const qreal thickness = hot ? look.hoverThickness : look.thumbThickness;
    // Taken from the same geometry as the hit testing, so that the drawn thumb lies where it can
    // be grabbed.
    const QRectF thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    const QRectF whole = bar->rect;
    QRectF drawn;
    if (bar->orientation == Qt::Horizontal)
        drawn = QRectF(thumb.left() + look.inset, whole.bottom() + 1 - look.inset - thickness,
                       thumb.width() - 2 * look.inset, thickness);
    else
        drawn = QRectF(whole.right() + 1 - look.inset - thickness, thumb.top() + look.inset, thickness,
                       thumb.height() - 2 * look.inset);
    // Qt may ask for a control with no widget; the current appearance then stands in.
    const QString appearance = widget ? appearanceName(widget) : currentAppearanceName();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush((hot ? look.hoverThumb : look.thumb).resolved(appearance));
    painter->drawRoundedRect(drawn, thickness / 2, thickness / 2);
    painter->restore();
}

int ScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    // The bar keeps its room beside the content rather than floating over it.
    if (hint == SH_ScrollBar_Transient)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ScrollBarStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Makes Qt repaint the bar as the pointer enters and leaves, without which the hover look
    // would appear late or linger.
    if (qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void styleScrollBar(QScrollBar* bar)
{
    // Null is accepted because the filter passes on a failed cast. The comparison spares a bar
    // that has the style already from being polished again.
    if (bar && bar->style() != ScrollBarStyle::shared())
        bar->setStyle(ScrollBarStyle::shared());
}

namespace {

class ScrollBarPolisher : public QObject {
public:
    using QObject::QObject;

protected:
    // Sees the events of every object in the application's thread, so it tests the type first. It
    // returns false throughout: the widget still needs its own Polish event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            styleScrollBar(qobject_cast<QScrollBar*>(watched));
        return false;
    }
};

} // namespace

void installDesignScrollBars()
{
    static QPointer<ScrollBarPolisher> filter;
    // Further calls do nothing while the filter lives, and a call before the application exists
    // leaves the work to a later one.
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ScrollBarPolisher(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace pindra
