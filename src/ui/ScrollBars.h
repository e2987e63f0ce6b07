#pragma once

#include "ui/DesignTokens.h"

#include <QProxyStyle>

class QScrollBar;

namespace pindra {

// The design system's scroll bar: a thin bar with no arrow buttons and no
// track, its rounded thumb in the appearance's ink, wider under the pointer.
struct ScrollBarLook {
    int extent = 10;
    qreal thumbThickness = 6;
    qreal hoverThickness = 8;
    // From the thumb to the bar's outer edge and to its ends.
    qreal inset = 2;
    int minimumThumbLength = 28;
    Color thumb;
    Color hoverThumb;
};

ScrollBarLook scrollBarLook();

// The style that draws scroll bars so; every other control it leaves to the
// application's style.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    ScrollBarStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // The one instance the scroll bars share.
    static ScrollBarStyle* shared();
};

// Gives `bar` the design system's look.
void styleScrollBar(QScrollBar* bar);
// Gives every scroll bar of the application the design system's look as it
// is first shown, in pages, popovers and dialogs alike. Installed once, by
// the first design-system control.
void installDesignScrollBars();

} // namespace pindra
