#pragma once

#include "ui/DesignTokens.h"

#include <QPainterPath>
#include <QRectF>

class QKeyEvent;
class QPainter;

namespace pindra {

// What lies under the ring: a plain surface, or the accent's own fill (an
// accent button, a switch that is on), where the accent would not show.
enum class FocusRingGround { surface, accent };

struct FocusRingLook {
    Color color;
    qreal width = 2;
    // How far inside the control's edge the ring's centre line runs.
    qreal inset = 1;
};

FocusRingLook focusRingLook(FocusRingGround ground);

// The outline of a control: a capsule, or a rounded rectangle of `radius`.
struct FocusRingShape {
    QRectF frame;
    qreal radius = 0;
    bool capsule = false;

    static FocusRingShape rounded(const QRectF& frame, qreal radius) { return {frame, radius, false}; }
    static FocusRingShape pill(const QRectF& frame) { return {frame, 0, true}; }
    // The ring's path: the shape inset by the look's inset.
    QPainterPath ringPath(const FocusRingLook& look) const;
};

// Paints the keyboard focus ring of every design-system control, inside the
// control's edge so it never needs room outside it. The painter's opacity
// and transform are left as they were.
void paintFocusRing(QPainter& painter, const FocusRingShape& shape, const QString& appearance,
                    FocusRingGround ground = FocusRingGround::surface);

// Return or Enter without modifiers, not repeated: the key that acts on a
// focused control as Space does.
bool isReturnKey(const QKeyEvent* event);

// Makes Return press the focused button of every kind that has no Return
// of its own (every button but the stock push button without a menu and
// the checkable ones), ahead of a window's Return shortcut; and makes
// Ctrl+Tab (Ctrl+Shift+Tab) move the focus on (back) from a text editor
// that types Tab. Installed once, by the first design-system control.
void installKeyboardActivation();
// A button with this property set to true is left out: Return goes on to its
// window (a confirmation's destructive button, which only Space presses).
inline constexpr const char* returnPassesOnProperty = "pindraReturnPassesOn";

} // namespace pindra
