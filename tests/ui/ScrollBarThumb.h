#pragma once

// Where a scroll bar's style puts its thumb, for checking how bars are laid
// out and drawn.

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace pindra::test {

inline QRect scrollBarThumb(const QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.pageStep = bar->pageStep();
    option.upsideDown = false;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

} // namespace pindra::test
