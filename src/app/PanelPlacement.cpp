/*
 * Works out which screen a window belongs on and the frame it gets there: the popup at the caret,
 * the tray popover, the shelf and restored windows. It is plain arithmetic on the rectangles
 * passed in, with y growing downwards, and it keeps no state. Right and bottom edges are exclusive
 * throughout, by way of the small helpers at the top.
 */
#include "app/PanelPlacement.h"

#include <algorithm>

namespace pindra::PanelPlacement {

namespace {

// QRect's own `right()` is x + width - 1. This gives the first column past the rectangle: 1920,
// not 1919, for x 0 and width 1920. Mixing the two would put frames off by one pixel.
int right(const QRect& r)
{
    return r.x() + r.width();
}
int bottom(const QRect& r)
{
    return r.y() + r.height();
}

// The left and top edges are inside, the right and bottom ones are not, so a point on a shared
// border belongs to one screen only. With two screens 1920 wide, side by side from 0, x 1920 is on
// the second.
bool holds(const QRect& r, const QPoint& p)
{
    return p.x() >= r.x() && p.x() < right(r) && p.y() >= r.y() && p.y() < bottom(r);
}

bool holds(const QRect& r, double x, double y)
{
    return x >= r.x() && x < right(r) && y >= r.y() && y < bottom(r);
}

// A missing or out-of-range index gives the first screen, so the result is empty only when there
// are no screens.
std::optional<ScreenGeometry> primaryOf(const QList<ScreenGeometry>& screens, std::optional<int> primary)
{
    if (screens.isEmpty())
        return std::nullopt;
    if (primary && *primary >= 0 && *primary < screens.size())
        return screens.at(*primary);
    return screens.first();
}

} // namespace

// One screen alone has to show more than 60% of the frame and also the point 10 below the middle
// of its top edge. A window split evenly between two screens has 0.5 on each and is refused.
bool isWindowOnScreen(const QRect& frame, const QList<ScreenGeometry>& screens)
{
    // Also keeps the division by the area below from dividing by zero.
    if (frame.width() <= 0 || frame.height() <= 0)
        return false;
    const double area = double(frame.width()) * double(frame.height());
    const double titleX = frame.x() + frame.width() / 2.0;
    const double titleY = frame.y() + 10.0;
    for (const ScreenGeometry& screen : screens) {
        const QRect& visible = screen.available;
        const int left = std::max(visible.x(), frame.x());
        const int top = std::max(visible.y(), frame.y());
        const int width = std::min(right(visible), right(frame)) - left;
        const int height = std::min(bottom(visible), bottom(frame)) - top;
        if (width <= 0 || height <= 0)
            continue;
        const double covered = double(width) * double(height) / area;
        if (covered > 0.6 && holds(visible, titleX, titleY))
            return true;
    }
    return false;
}

std::optional<ScreenGeometry> screenContaining(const QPoint& point, const QList<ScreenGeometry>& screens,
                                               std::optional<int> primary)
{
    for (const ScreenGeometry& screen : screens) {
        if (holds(screen.frame, point))
            return screen;
    }
    return primaryOf(screens, primary);
}

// Tries below the caret, then above it, then beside it, and clamps the result last. Positions are
// worked out for the visible surface, and `windowAt` shifts them by the margins to get the frame
// of the whole window.
QRect cursorPopupFrame(const QRect& caretRect, const QRect& available, const QSize& window, const QMargins& surface)
{
    // A pointer position has no size but still covers its pixel.
    const QRect caret(caretRect.topLeft(), caretRect.size().expandedTo(QSize(1, 1)));
    // The rules place the visible surface; the window around it may hold
    // room for a shadow, and the whole window stays inside the area.
    const int width = window.width() - surface.left() - surface.right();
    const int height = window.height() - surface.top() - surface.bottom();
    const auto windowAt = [&](int x, int y) {
        return QRect(x - surface.left(), y - surface.top(), window.width(), window.height());
    };
    const auto fitsVertically = [&](const QRect& frame) {
        return frame.y() >= available.y() && bottom(frame) <= bottom(available);
    };

    int x = caret.x();
    // A surface that would cross the right edge is moved to end 8 before it: with the edge at
    // 1920, a width of 400 and the caret at 1700, x becomes 1512.
    if (right(available) < x + width)
        x = right(available) - width - 8;
    // Done after the right edge, so the left one wins when the area is too narrow for both.
    x = std::max(x, available.x() + 8);

    // Below the caret first, then above it; the shadow room, too, keeps off
    // the caret's line.
    QRect frame = windowAt(x, bottom(caret) + std::max(8, surface.top()));
    // With the caret at y 900, a surface height of 300 and a bottom margin of 20, the surface
    // starts at 580 and ends at 880, and the window around it ends exactly at the caret's top.
    if (!fitsVertically(frame))
        frame = windowAt(x, caret.y() - std::max(8, surface.bottom()) - height);
    if (!fitsVertically(frame)) {
        // Neither way: beside the caret, so its line stays readable, with
        // the top 8 under the area's top unless that puts the bottom closer
        // than 8 to the area's bottom. The side with room, else the wider.
        int y = available.y() + 8;
        if (y + height > bottom(available) - 8)
            y = bottom(available) - 8 - height;
        const QRect after = windowAt(right(caret) + std::max(8, surface.left()), y);
        const QRect before = windowAt(caret.x() - std::max(8, surface.right()) - width, y);
        if (right(after) <= right(available))
            frame = after;
        else if (before.x() >= available.x())
            frame = before;
        else
            frame = right(available) - right(caret) >= caret.x() - available.x() ? after : before;
    }
    // Keeping the whole window inside comes last and can use up the gaps chosen above. The inner
    // max keeps the upper limit from falling below the lower one, which std::clamp does not allow;
    // a window larger than the area then starts at its left or top edge.
    frame.moveLeft(std::clamp(frame.x(), available.x(), std::max(available.x(), right(available) - frame.width())));
    frame.moveTop(std::clamp(frame.y(), available.y(), std::max(available.y(), bottom(available) - frame.height())));
    return frame;
}

// The caret's centre decides, so a caret lying across a border goes to the screen with the larger
// part. The mouse counts only when no screen holds that centre.
std::optional<ScreenGeometry> cursorPopupScreen(const QRect& caret, const QPoint& mouse,
                                                const QList<ScreenGeometry>& screens, std::optional<int> primary)
{
    const double centreX = caret.x() + caret.width() / 2.0;
    const double centreY = caret.y() + caret.height() / 2.0;
    for (const ScreenGeometry& screen : screens) {
        if (holds(screen.frame, centreX, centreY))
            return screen;
    }
    return screenContaining(mouse, screens, primary);
}

QRect fullScreenPopoverFrame(const QRect& screenFrame)
{
    return {right(screenFrame) - kPopoverSize.width() - 16, screenFrame.y() + 8, kPopoverSize.width(),
            kPopoverSize.height()};
}

QRect popoverFrame(const QRect& statusItem, const QRect& available)
{
    const int width = kPopoverSize.width();
    const int height = kPopoverSize.height();
    int x = statusItem.x() + statusItem.width() / 2 - width / 2;
    x = std::clamp(x, available.x(), std::max(available.x(), right(available) - width));
    // An item whose centre is in the lower half of the area is taken to be in a tray at the
    // bottom, and the popover opens above it. Otherwise, and exactly at the middle, it opens
    // below.
    const bool trayBelow = statusItem.y() + statusItem.height() / 2 > available.y() + available.height() / 2;
    int y = trayBelow ? statusItem.y() - height : bottom(statusItem);
    y = std::clamp(y, available.y(), std::max(available.y(), bottom(available) - height));
    return {x, y, width, height};
}

QRect shelfShownFrame(const QRect& available)
{
    return {available.x(), bottom(available) - kShelfHeight, available.width(), kShelfHeight};
}

// The same size as the shown frame but starting at the area's bottom edge, so the two differ only
// in y, by `kShelfHeight`.
QRect shelfHiddenFrame(const QRect& available)
{
    return {available.x(), bottom(available), available.width(), kShelfHeight};
}

// A saved frame is used only if `isWindowOnScreen` accepts it. Otherwise the fallback's size is
// centred on the primary screen and its position ignored; with no screens at all the fallback is
// returned unchanged.
QRect restoredWindowFrame(const std::optional<QRect>& saved, const QRect& fallback,
                          const QList<ScreenGeometry>& screens, const QMargins& decoration, std::optional<int> primary)
{
    QRect frame = fallback;
    std::optional<ScreenGeometry> screen;
    if (saved && isWindowOnScreen(*saved, screens)) {
        frame = *saved;
        // Starting below zero lets the first screen be taken even with no shared area. On a tie
        // the earlier screen stays.
        qint64 most = -1;
        for (const ScreenGeometry& candidate : screens) {
            const QRect shared = candidate.available.intersected(*saved);
            const qint64 area = qint64(shared.width()) * shared.height();
            if (area > most) {
                most = area;
                screen = candidate;
            }
        }
    } else {
        screen = primaryOf(screens, primary);
        if (screen)
            frame = centred(fallback.size(), screen->available);
    }
    if (!screen)
        return frame;
    // The frame excludes the window's decoration, so room is left for it: with a top margin of 30,
    // an area from 0 to 1080 lets the frame start at 30 at the earliest.
    const QRect room = screen->available.marginsRemoved(decoration);
    // The size is limited before the position, as the clamps below use the new width and height.
    // It stays at least 1 by 1 even if the decoration fills the area.
    frame.setSize(frame.size().boundedTo(room.size()).expandedTo(QSize(1, 1)));
    frame.moveLeft(std::clamp(frame.x(), room.x(), std::max(room.x(), right(room) - frame.width())));
    frame.moveTop(std::clamp(frame.y(), room.y(), std::max(room.y(), bottom(room) - frame.height())));
    return frame;
}

// A size larger than the screen hangs over on both sides; `restoredWindowFrame` shrinks and clamps
// the result afterwards.
QRect centred(const QSize& size, const QRect& screen)
{
    return {screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2,
            size.width(), size.height()};
}

// Each side is raised to its minimum on its own, and there is no upper limit.
QSize dashboardResize(const QSize& proposed)
{
    return {std::max(proposed.width(), kDashboardMinimumSize.width()),
            std::max(proposed.height(), kDashboardMinimumSize.height())};
}

} // namespace pindra::PanelPlacement
