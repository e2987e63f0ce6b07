#include "app/PanelPlacement.h"

#include <algorithm>

namespace pindra::PanelPlacement {

namespace {

int right(const QRect& r) { return r.x() + r.width(); }
int bottom(const QRect& r) { return r.y() + r.height(); }

bool holds(const QRect& r, const QPoint& p)
{
    return p.x() >= r.x() && p.x() < right(r) && p.y() >= r.y() && p.y() < bottom(r);
}

bool holds(const QRect& r, double x, double y)
{
    return x >= r.x() && x < right(r) && y >= r.y() && y < bottom(r);
}

std::optional<ScreenGeometry> primaryOf(const QList<ScreenGeometry>& screens, std::optional<int> primary)
{
    if (screens.isEmpty())
        return std::nullopt;
    if (primary && *primary >= 0 && *primary < screens.size())
        return screens.at(*primary);
    return screens.first();
}

} // namespace

bool isWindowOnScreen(const QRect& frame, const QList<ScreenGeometry>& screens)
{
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

QRect cursorPopupFrame(const QRect& caret, const QRect& available)
{
    const int width = kCursorPopupSize.width();
    const int height = kCursorPopupSize.height();
    int x = caret.x();
    if (right(available) < x + width)
        x = right(available) - width - 8;
    x = std::max(x, available.x() + 8);

    // Below the caret first; above it when the bottom would leave the area;
    // when it fits neither way its top sits 8 under the area's top, unless
    // that puts its bottom closer than 8 to the area's bottom.
    int y = bottom(caret) + 8;
    if (y + height > bottom(available)) {
        y = caret.y() - 8 - height;
        if (y < available.y())
            y = std::min(bottom(available) - 8 - height, available.y() + 8);
    }
    return {x, y, width, height};
}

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
    const bool trayBelow = statusItem.y() + statusItem.height() / 2 > available.y() + available.height() / 2;
    int y = trayBelow ? statusItem.y() - height : bottom(statusItem);
    y = std::clamp(y, available.y(), std::max(available.y(), bottom(available) - height));
    return {x, y, width, height};
}

QRect shelfShownFrame(const QRect& available)
{
    return {available.x(), bottom(available) - kShelfHeight, available.width(), kShelfHeight};
}

QRect shelfHiddenFrame(const QRect& available)
{
    return {available.x(), bottom(available), available.width(), kShelfHeight};
}

QRect centred(const QSize& size, const QRect& screen)
{
    return {screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2,
            size.width(), size.height()};
}

QSize dashboardResize(const QSize& proposed)
{
    return {std::max(proposed.width(), kDashboardMinimumSize.width()),
            std::max(proposed.height(), kDashboardMinimumSize.height())};
}

} // namespace pindra::PanelPlacement
