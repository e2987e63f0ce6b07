/*
 * Places a popup by plain rectangle arithmetic; the menu case only collects the rectangles from
 * live widgets and keeps the top left corner.
 */
#include "ui/PopupPlacement.h"

#include <QMenu>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace pindra {

PopupFrame popupFrame(const QRect& anchor, const QSize& size, const QRect& available, int gap, bool leftAligned)
{
    const int areaBottom = available.y() + available.height();
    const int anchorBottom = anchor.y() + anchor.height();
    const int roomBelow = areaBottom - (anchorBottom + gap);
    const int roomAbove = anchor.y() - gap - available.y();
    // With room for 100 below and 150 above, a height of 200 opens upwards, and the clamp then
    // moves its top from 50 above the area to the area's top.
    const bool above = roomBelow < size.height() && (roomAbove >= size.height() || roomAbove > roomBelow);

    int x = leftAligned ? anchor.x() : anchor.x() + anchor.width() / 2 - size.width() / 2;
    int y = above ? anchor.y() - gap - size.height() : anchorBottom + gap;
    // std::max keeps the upper bound from dropping under the lower one, which std::clamp does not
    // allow.
    x = std::clamp(x, available.x(), std::max(available.x(), available.x() + available.width() - size.width()));
    y = std::clamp(y, available.y(), std::max(available.y(), areaBottom - size.height()));
    return {QRect(QPoint(x, y), size), above};
}

QPoint menuPosition(QMenu* menu, QWidget* anchor, int gap)
{
    const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = anchor->screen();
    // Without a screen the area is just the menu's size, so the clamps pin it to the anchor's top
    // left.
    const QRect available = screen ? screen->availableGeometry() : QRect(global.topLeft(), menu->sizeHint());
    return popupFrame(global, menu->sizeHint(), available, gap, true).frame.topLeft();
}

} // namespace pindra
