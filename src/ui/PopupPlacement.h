#pragma once

#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace pindra {

// Where a popover or menu hanging from a control goes: whole on the screen.
struct PopupFrame {
    QRect frame;
    // Opened upwards: the anchor lies below the frame.
    bool above = false;
    bool operator==(const PopupFrame&) const = default;
};

// A popup of `size` for `anchor` (both in global coordinates): below the
// anchor with `gap`, above it when it does not fit below but fits above (or
// has more room there), shifted sideways to stay inside `available`.
// Centred on the anchor, or starting at its left edge with `leftAligned`.
// A popup larger than the area starts at the area's top left.
PopupFrame popupFrame(const QRect& anchor, const QSize& size, const QRect& available, int gap = 0,
                      bool leftAligned = false);

// Where `menu` opens for `anchor`: under it from its left edge, above it
// where the screen has no room below.
QPoint menuPosition(QMenu* menu, QWidget* anchor, int gap = 0);

} // namespace pindra
