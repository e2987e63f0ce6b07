#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace pindra {

// One screen as the placement rules see it, in Qt's global coordinates
// (origin top left, y grows downwards).
struct ScreenGeometry {
    QRect frame;
    // Without panels and docks.
    QRect available;
    bool operator==(const ScreenGeometry&) const = default;
};

// Where the shell puts its windows and panels. Pure functions of the
// screens so the rules can be checked without a display. Rectangles here
// are half-open: a rectangle covers x in [x, x + width) and y in
// [y, y + height).
namespace PanelPlacement {

inline constexpr QSize kPopoverSize{380, 480};
inline constexpr QSize kCursorPopupSize{380, 460};
inline constexpr int kShelfHeight = 280;
inline constexpr QSize kDashboardSize{1100, 720};
inline constexpr QSize kDashboardMinimumSize{960, 600};
inline constexpr QSize kOnboardingSize{880, 600};
inline constexpr QSize kAboutSize{340, 430};
inline constexpr QSize kSettingsSize{820, 680};

// What a window manager's frame is taken to add around a window: a title
// bar above, thin borders elsewhere.
inline constexpr QMargins kWindowDecoration{2, 30, 2, 6};

// The frame is usefully visible: more than 60 % of it on one screen's
// available area, with the point 10 below the middle of its top edge on
// that same area.
bool isWindowOnScreen(const QRect& frame, const QList<ScreenGeometry>& screens);

// The first screen whose frame holds the point; else the primary one
// (index 0 of `screens` unless `primary` says otherwise); none without
// screens.
std::optional<ScreenGeometry> screenContaining(const QPoint& point, const QList<ScreenGeometry>& screens,
                                               std::optional<int> primary = std::nullopt);

// The cursor popup's window at the caret: the panel's surface below the
// caret with an 8 gap, above it when the window does not fit below, beside
// it when it fits neither way; kept 8 inside the available area at the sides
// and the whole window inside it. `window` is the window's real size and
// `surface` the room between its edges and the visible surface.
QRect cursorPopupFrame(const QRect& caret, const QRect& available, const QSize& window = kCursorPopupSize,
                       const QMargins& surface = {});
// The screen for the cursor popup: the one holding the caret's centre, else
// the one under the mouse, else the primary one.
std::optional<ScreenGeometry> cursorPopupScreen(const QRect& caret, const QPoint& mouse,
                                                const QList<ScreenGeometry>& screens,
                                                std::optional<int> primary = std::nullopt);

// The stand-in for the popover: 16 from the right edge and 8 below the top
// edge of the whole screen.
QRect fullScreenPopoverFrame(const QRect& screenFrame);

// The popover under the tray item: centred on it and kept inside the
// available area; above the item when the tray is in the lower half of
// the screen.
QRect popoverFrame(const QRect& statusItem, const QRect& available);

// The shelf along the bottom of the available area, and the same strip just
// below it (where it slides from and to).
QRect shelfShownFrame(const QRect& available);
QRect shelfHiddenFrame(const QRect& available);

// Where a window with a saved frame reopens: on the screen most of the saved
// frame lies on when it is usefully visible, else `fallback` (its size)
// centred on the primary screen's available area; either way no larger than
// that area less `decoration` and moved so the decorated window lies whole
// inside it.
QRect restoredWindowFrame(const std::optional<QRect>& saved, const QRect& fallback,
                          const QList<ScreenGeometry>& screens, const QMargins& decoration = kWindowDecoration,
                          std::optional<int> primary = std::nullopt);

// The centre of `screen` for a window of `size`.
QRect centred(const QSize& size, const QRect& screen);

// The size a resize of the dashboard ends at: each side at least the minimum.
QSize dashboardResize(const QSize& proposed);

} // namespace PanelPlacement

} // namespace pindra
