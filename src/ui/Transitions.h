#pragma once

#include "ui/DesignTokens.h"

#include <QSizeF>

class QVariantAnimation;
class QWidget;

namespace pindra {

// How a view comes in and goes: a fade; a fade with a scale from nothing
// about its centre; a fade with a slide in from its own bottom edge.
enum class TransitionStyle { opacity, scale, moveFromBottom };

// The look of a view at `presence` (0: gone, 1: in place) in a box of `size`.
struct TransitionFrame {
    qreal opacity = 1;
    qreal scale = 1;
    qreal offsetY = 0;
    bool operator==(const TransitionFrame&) const = default;
};
TransitionFrame transitionFrame(TransitionStyle style, qreal presence, QSizeF size);

// Plays `style` on `widget` as it comes in, with `timing`; afterwards the
// widget draws directly again. The animation is a child of the widget; none
// when the widget already carries an effect of its own.
QVariantAnimation* transitionIn(QWidget* widget, TransitionStyle style, const Animation& timing);

// Plays `style` backwards on a picture of `widget` left in its place above
// its siblings, so the widget itself may go at once. The picture (named
// "transitionGhost") takes no clicks and deletes itself at the end; the
// animation is its child. None when the widget is not on screen.
QVariantAnimation* transitionOut(QWidget* widget, TransitionStyle style, const Animation& timing);

} // namespace pindra
