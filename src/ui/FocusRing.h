#pragma once

#include "ui/DesignTokens.h"

#include <QPainterPath>
#include <QRectF>

class QAbstractScrollArea;
class QKeyEvent;
class QWidget;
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

// Whether `widget` has the focus and got it otherwise than by a click: a
// click shows no ring, the keyboard does.
bool hasKeyboardFocus(const QWidget* widget);

// Rings `target` while it has the focus, over whatever it paints: for a
// control that draws no ring of its own (a frameless line edit, a scroll
// area that is a Tab stop). The ring is a child of `target`.
void addFocusRingOverlay(QWidget* target, qreal radius = 6);
// A read-only box that scrolls its content: a Tab stop only while the
// content is larger than the box (the keys then scroll it), ringed while it
// has the focus.
void makeScrollStopWhileScrollable(QAbstractScrollArea* area, qreal radius = 6);

} // namespace pindra
