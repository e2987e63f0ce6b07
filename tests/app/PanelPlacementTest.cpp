/*
 * Checks the arithmetic that places windows, with plain rectangles in and out, so no real screen
 * or window is needed. A screen is described by its whole frame and by the part its panels leave
 * available. Some tests compare worked pixel positions; one sweeps caret positions over several
 * desktops and checks rules instead of fixed results. QRect's right() and bottom() lie one short
 * of x + width and y + height, so edges are mostly computed from the sizes.
 */
#include "app/PanelPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pindra;
using namespace pindra::PanelPlacement;

namespace {

// A 1920 x 1080 screen with a 30 high panel along its top, and a second one
// to its right without panels.
const ScreenGeometry kMain{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)};
// Touches the main screen at x = 1920, so a frame can lie partly on both.
const ScreenGeometry kSide{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)};

TEST(PanelPlacementTest, ASavedFrameCountsAsOnScreenOnlyWhenMostOfItAndItsTitleAreVisible)
{
    struct Case {
        const char* name;
        QRect frame;
        bool expected;
    };
    // 1000 x 1000: 61 % is 610 columns.
    const QList<Case> cases{
        {"inside", QRect(100, 100, 1000, 700), true},
        {"61 % on the main screen", QRect(-390, 40, 1000, 1000), true},
        {"exactly 60 %", QRect(-400, 40, 1000, 1000), false},
        {"top strip under the panel", QRect(100, 15, 1000, 700), false},
        {"title point just inside", QRect(100, 21, 1000, 700), true},
        {"on the side screen", QRect(2000, 100, 1000, 700), true},
        {"split evenly over two screens", QRect(1420, 100, 1000, 700), false},
        {"off every screen", QRect(5000, 100, 1000, 700), false},
        {"empty", QRect(100, 100, 0, 700), false},
    };
    // A 1000 wide frame at x = -390 shows 610 columns and counts; at -400 it shows 600, exactly 60
    // %, and doesn't. Shares of two screens aren't added up: the split frame has 500 columns on
    // each and fails. A top at 15 fails and one at 21 passes against an area starting at 30, so
    // the title is judged by a point a little below the top edge.
    for (const Case& c : cases)
        EXPECT_EQ(isWindowOnScreen(c.frame, {kMain, kSide}), c.expected) << c.name;
    // With no screens, no frame can be on one.
    EXPECT_FALSE(isWindowOnScreen(QRect(100, 100, 1000, 700), {}));
}

TEST(PanelPlacementTest, TheCursorPopupHangsBelowTheCaretAndStaysInsideTheArea)
{
    const QRect area = kMain.available; // y 30 .. 1080
    struct Case {
        const char* name;
        QRect caret;
        QPoint expected;
    };
    // The popup is 380 x 460 and keeps 8 off the caret: a caret at y 200, 20 high, ends at 220, so
    // the popup starts at 228. With the caret at 593 it would run from 621 to 1081, one past the
    // area's end at 1080, and so goes above, to 593 - 8 - 460 = 125. The left and right edges keep
    // a margin of 8 as well.
    const QList<Case> cases{
        {"below the caret", QRect(300, 200, 2, 20), QPoint(300, 228)},
        {"near the right edge", QRect(1800, 200, 2, 20), QPoint(1920 - 380 - 8, 228)},
        {"near the left edge", QRect(2, 200, 2, 20), QPoint(8, 228)},
        // 1080 - 612 = 468: just fits below.
        {"exactly fits below", QRect(300, 592, 2, 20), QPoint(300, 620)},
        {"one short of fitting: above", QRect(300, 593, 2, 20), QPoint(300, 593 - 8 - 460)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursorPopupFrame(c.caret, area), QRect(c.expected, kCursorPopupSize)) << c.name;

    // Fits neither below nor above: beside the caret, the top 8 under the
    // area's top.
    EXPECT_EQ(cursorPopupFrame(QRect(300, 330, 2, 20), QRect(0, 0, 1920, 800)),
              QRect(QPoint(310, 8), kCursorPopupSize));
    // Left of the caret when the right has no room.
    EXPECT_EQ(cursorPopupFrame(QRect(1700, 330, 2, 20), QRect(0, 0, 1920, 800)),
              QRect(QPoint(1700 - 8 - 380, 8), kCursorPopupSize));
    // An area lower than the popup: its top at the area's top.
    const QRect low(0, 0, 1920, 400);
    // 460 doesn't fit into 400, so the popup overhangs at the bottom and its top stays visible.
    // Its x is the caret's right end plus the gap: 300 + 2 + 8 = 310.
    EXPECT_EQ(cursorPopupFrame(QRect(300, 150, 2, 20), low), QRect(QPoint(310, 0), kCursorPopupSize));
}

TEST(PanelPlacementTest, TheRulesPlaceTheSurfaceInsideAWindowWithShadowRoom)
{
    const QSize window(440, 520);
    // Taken off the window, this room leaves 380 x 460, the plain popup's size. For the caret
    // ending at 220 the surface would start at 228 and the window at 228 - 18 = 210, across the
    // caret's line, so the window is moved down to 220. Its x is 30 left of the caret, which puts
    // the surface's edge at the caret.
    const QMargins room(30, 18, 30, 42);
    // Below the caret: the window's top edge, not only the surface, keeps
    // off the caret's line.
    EXPECT_EQ(cursorPopupFrame(QRect(300, 200, 2, 20), kMain.available, window, room),
              QRect(QPoint(300 - 30, 220), window));
    // At the right edge the window, shadow and all, stays on the screen.
    EXPECT_EQ(cursorPopupFrame(QRect(1900, 200, 2, 20), kMain.available, window, room).right(), 1919);
}

// Every caret or pointer position near an edge, a corner or the middle of
// the usual laptop screens, alone or beside another: the whole window on
// the caret's screen, and never over the caret's line.
TEST(PanelPlacementTest, ThePopupWindowStaysOnTheCaretsScreenAndOffTheCaretsLine)
{
    // At mid-height each of these screens has less than 460 free both above and below the caret,
    // so the sweep also reaches the placement beside it.
    const ScreenGeometry wide{QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 870)};
    const ScreenGeometry small{QRect(0, 0, 1366, 768), QRect(0, 27, 1366, 741)};
    const ScreenGeometry smallRight{QRect(1440, 0, 1366, 768), QRect(1440, 0, 1366, 768)};
    const QList<QList<ScreenGeometry>> desktops{
        {wide},
        {small},
        {wide, smallRight},
        {small, ScreenGeometry{QRect(1366, 0, 1440, 900), QRect(1366, 0, 1440, 900)}}};
    struct Window {
        const char* name;
        QSize size;
        QMargins room;
    };
    const QList<Window> windows{{"opaque", kCursorPopupSize, {}},
                                {"with shadow room", QSize(440, 520), QMargins(30, 18, 30, 42)}};
    // The pointer's rectangle is empty, and QRect's intersects() is false for such a one, so its
    // screen can't be found by overlap alone.
    const QList<QSize> carets{QSize(2, 18), QSize(0, 0)}; // a text caret; the pointer

    for (const QList<ScreenGeometry>& screens : desktops) {
        for (const ScreenGeometry& screen : screens) {
            const QRect& f = screen.frame;
            const QList<int> xs{f.x() + 1, f.x() + 40, f.center().x(), f.x() + f.width() - 40, f.x() + f.width() - 2};
            // The first row lies 1 below the frame's top, which on the small screen with a top
            // panel is under that panel. The popup must still be placed on that screen, inside its
            // available part.
            const QList<int> ys{f.y() + 1, f.y() + 30, f.center().y(), f.y() + f.height() - 40,
                                f.y() + f.height() - 20};
            for (const Window& window : windows) {
                for (const QSize& caretSize : carets) {
                    for (int x : xs) {
                        for (int y : ys) {
                            const QRect caret(QPoint(x, y), caretSize);
                            // The caret's corner is passed as the mouse position too, so both
                            // hints lead to the same screen.
                            const auto chosen = cursorPopupScreen(caret, caret.topLeft(), screens);
                            ASSERT_TRUE(chosen.has_value());
                            EXPECT_EQ(chosen->frame, f);
                            const QRect frame = cursorPopupFrame(caret, chosen->available, window.size, window.room);
                            const QString where = QStringLiteral("%1 caret %2,%3 %4x%5 on %6x%7")
                                                      .arg(window.name)
                                                      .arg(x)
                                                      .arg(y)
                                                      .arg(caretSize.width())
                                                      .arg(caretSize.height())
                                                      .arg(f.width())
                                                      .arg(f.height());
                            EXPECT_TRUE(chosen->available.contains(frame)) << where.toStdString();
                            EXPECT_EQ(frame.size(), window.size) << where.toStdString();
                            // Across the caret's line only to one side of the caret.
                            const int lineTop = caret.y();
                            // The pointer has height 0. Counting it as one row makes a popup lying
                            // over it register as crossing.
                            const int lineBottom = caret.y() + std::max(caret.height(), 1);
                            // Edges that only touch don't cross: a popup whose top equals
                            // lineBottom is just below the line.
                            const bool crossesLine = frame.y() < lineBottom && frame.y() + frame.height() > lineTop;
                            if (crossesLine) {
                                EXPECT_TRUE(frame.x() >= caret.x() + caret.width()
                                            || frame.x() + frame.width() <= caret.x())
                                    << where.toStdString();
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(PanelPlacementTest, ScreensAreChosenByCaretThenMouseThenPrimary)
{
    // The order matters, as the first screen is the one used when neither the caret nor the mouse
    // is on any.
    const QList<ScreenGeometry> screens{kMain, kSide};
    EXPECT_EQ(cursorPopupScreen(QRect(2500, 500, 2, 20), QPoint(10, 10), screens), kSide);
    EXPECT_EQ(cursorPopupScreen(QRect(-500, -500, 2, 20), QPoint(2100, 10), screens), kSide);
    EXPECT_EQ(cursorPopupScreen(QRect(-500, -500, 2, 20), QPoint(-10, -10), screens), kMain);
    // The last argument is the index of the screen to fall back on when the point is on none. With
    // an empty list there is no fallback either, so the result is empty.
    EXPECT_EQ(screenContaining(QPoint(-10, -10), screens, 1), kSide);
    EXPECT_FALSE(screenContaining(QPoint(0, 0), {}).has_value());
}

TEST(PanelPlacementTest, FixedPanelsSitWhereTheyBelong)
{
    // 16 in from the screen's right edge and 8 below its top.
    EXPECT_EQ(fullScreenPopoverFrame(kSide.frame), QRect(1920 + 1280 - 380 - 16, 8, 380, 480));
    EXPECT_EQ(shelfShownFrame(kMain.available), QRect(0, 800, 1920, 280));
    // Same size as the shown frame, but starting at the area's bottom edge, y 1080, so the shelf
    // is wholly below it.
    EXPECT_EQ(shelfHiddenFrame(kMain.available), QRect(0, 1080, 1920, 280));
    // A tray at the top and one at the bottom of the screen.
    EXPECT_EQ(popoverFrame(QRect(1000, 4, 24, 24), kMain.available), QRect(822, 30, 380, 480));
    // The popover is centred on the tray item: 1000 + 12 - 380 / 2 = 822. An item below the area
    // puts its bottom on the area's end, 1040 - 480 = 560; the item at the top puts it at the
    // area's start, 30.
    EXPECT_EQ(popoverFrame(QRect(1000, 1050, 24, 24), QRect(0, 0, 1920, 1040)), QRect(822, 560, 380, 480));
    // Centred in the available part, not the frame: y is 30 + (1050 - 600) / 2 = 255.
    EXPECT_EQ(centred(QSize(880, 600), kMain.available), QRect(520, 255, 880, 600));
}

TEST(PanelPlacementTest, TheDashboardResizesNoSmallerThanItsMinimum)
{
    EXPECT_EQ(dashboardResize(QSize(1200, 800)), QSize(1200, 800));
    // Width and height are raised separately to the minimum of 960 x 600; a side that is large
    // enough stays as it was.
    EXPECT_EQ(dashboardResize(QSize(800, 800)), QSize(960, 800));
    EXPECT_EQ(dashboardResize(QSize(1200, 100)), QSize(1200, 600));
}

TEST(PanelPlacementTest, ARestoredWindowIsFittedToTheScreenItOpensOn)
{
    // A laptop screen with a 32 high panel at the bottom, and a larger one
    // to its right.
    const ScreenGeometry laptop{QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 736)};
    const ScreenGeometry large{QRect(1366, 0, 1440, 900), QRect(1366, 0, 1440, 900)};
    const QRect fallback(0, 0, 1100, 720);
    // Room for the title and borders around the window. On the laptop it leaves 1366 - 2 - 2 =
    // 1362 by 736 - 30 - 6 = 700 for the content, starting at (2, 30).
    const QMargins frame(2, 30, 2, 6);
    struct Case {
        const char* name;
        QList<ScreenGeometry> screens;
        std::optional<QRect> saved;
        QRect expected;
    };
    // A frame that is too large is shrunk to that room; one that fits is only moved, as in 1366 -
    // 2 - 1000 = 364 at the right edge. The frame at x 1200 has 166 columns on the laptop and 1274
    // on the larger screen, so it goes there. The fallback is centred in the whole available area
    // and then fitted: cut to 700 high it would start at (736 - 700) / 2 = 18, so it moves down to
    // 30.
    const QList<Case> cases{
        {"saved 1440x900 on a 1366x768 screen", {laptop}, QRect(0, 0, 1440, 900), QRect(2, 30, 1362, 700)},
        {"saved 1440x876 below a top bar", {laptop}, QRect(0, 24, 1440, 876), QRect(2, 30, 1362, 700)},
        {"saved 1440x900 filling a 1440x900 screen", {large}, QRect(1366, 0, 1440, 900), QRect(1368, 30, 1436, 864)},
        {"fits: kept", {laptop, large}, QRect(100, 100, 1000, 600), QRect(100, 100, 1000, 600)},
        {"near the right edge: moved left", {laptop}, QRect(600, 100, 1000, 600), QRect(364, 100, 1000, 600)},
        {"near the bottom edge: moved up", {laptop}, QRect(100, 300, 1000, 600), QRect(100, 130, 1000, 600)},
        {"near the left edge: moved right", {laptop}, QRect(-300, 100, 1000, 600), QRect(2, 100, 1000, 600)},
        {"under the title's room: moved down", {laptop}, QRect(100, 10, 1000, 600), QRect(100, 30, 1000, 600)},
        {"mostly on the larger screen: fitted there",
         {laptop, large},
         QRect(1200, 50, 1440, 1000),
         QRect(1368, 30, 1436, 864)},
        {"off every screen: the fallback centred on the primary",
         {laptop, large},
         QRect(5000, 0, 1440, 900),
         QRect(133, 30, 1100, 700)},
        {"none saved", {large}, std::nullopt, QRect(1536, 90, 1100, 720)},
    };
    for (const Case& c : cases) {
        const QRect restored = restoredWindowFrame(c.saved, fallback, c.screens, frame);
        EXPECT_EQ(restored, c.expected) << c.name;
        // The rectangles leave out title and borders, so these are added back before checking that
        // one screen holds the whole window.
        const bool inside = std::any_of(c.screens.begin(), c.screens.end(), [&](const ScreenGeometry& screen) {
            return screen.available.contains(restored.marginsAdded(frame));
        });
        EXPECT_TRUE(inside) << c.name << ": the framed window leaves the screen";
    }
    // With no screens there is nothing to fit to: the saved frame is dropped and the fallback
    // comes back unchanged.
    EXPECT_EQ(restoredWindowFrame(QRect(1, 2, 3, 4), fallback, {}), QRect(0, 0, 1100, 720));
}

} // namespace
