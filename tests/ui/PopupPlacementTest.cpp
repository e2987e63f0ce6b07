/*
 * Checks the pure geometry of placing a pop-up: each row of a table gives a screen area, an anchor
 * and a size, and the frame and side that popupFrame must answer. After the exact comparison, two
 * general rules are checked on the cases they can hold for. No window or screen is needed.
 */
#include "ui/PopupPlacement.h"

#include <gtest/gtest.h>

#include <QList>

using namespace pindra;

namespace {

TEST(PopupPlacementTest, APopupHangsBelowItsAnchorFlipsAboveAndShiftsToStayWholeOnTheScreen)
{
    struct Case {
        const char* name;
        QRect available;
        QRect anchor;
        QSize size;
        bool leftAligned;
        PopupFrame expected;
    };
    const QRect large(0, 0, 1440, 900);
    const QRect small(0, 0, 1366, 768);
    const QSize tagPopover(300, 253);
    // Below, the top is the anchor's top + height + 2: 400 + 24 + 2 = 426, and centring gives 700
    // + 12 - 150 = 562. On the small screen 489 + 24 + 2 + 253 = 768 just fits; from 490 it would
    // end at 769, so it flips to 490 - 2 - 253 = 235. When neither side fits, the larger wins:
    // around an anchor at 300 there are 442 below and 298 above, so a height of 500 stays below
    // and moves up to 768 - 500 = 268.
    const QList<Case> cases{
        {"middle: below, centred", large, QRect(700, 400, 24, 24), tagPopover, false, {QRect(562, 426, 300, 253)}},
        {"top left corner: shifted right", large, QRect(4, 4, 24, 24), tagPopover, false, {QRect(0, 30, 300, 253)}},
        {"top right corner: shifted left",
         large,
         QRect(1412, 4, 24, 24),
         tagPopover,
         false,
         {QRect(1140, 30, 300, 253)}},
        {"bottom left corner: above", large, QRect(4, 872, 24, 24), tagPopover, false, {QRect(0, 617, 300, 253), true}},
        {"bottom right corner: above",
         large,
         QRect(1412, 872, 24, 24),
         tagPopover,
         false,
         {QRect(1140, 617, 300, 253), true}},
        {"a button whose popover would end at 989",
         large,
         QRect(1200, 714, 60, 20),
         tagPopover,
         false,
         {QRect(1080, 459, 300, 253), true}},
        {"just fits below", small, QRect(600, 489, 24, 24), tagPopover, false, {QRect(462, 515, 300, 253)}},
        {"one short of fitting below",
         small,
         QRect(600, 490, 24, 24),
         tagPopover,
         false,
         {QRect(462, 235, 300, 253), true}},
        {"fits neither way: the roomier side, shifted up",
         small,
         QRect(600, 300, 24, 24),
         QSize(300, 500),
         false,
         {QRect(462, 268, 300, 500)}},
        {"fits neither way, more room above",
         small,
         QRect(600, 500, 24, 24),
         QSize(300, 600),
         false,
         {QRect(462, 0, 300, 600), true}},
        {"taller than the screen: from its top",
         small,
         QRect(600, 300, 24, 24),
         QSize(300, 900),
         false,
         {QRect(462, 0, 300, 900)}},
        {"a menu at the right edge",
         small,
         QRect(1300, 100, 40, 20),
         QSize(200, 300),
         true,
         {QRect(1166, 122, 200, 300)}},
        {"a menu near the bottom",
         small,
         QRect(40, 700, 40, 20),
         QSize(200, 300),
         true,
         {QRect(40, 398, 200, 300), true}},
        {"an area not at the origin",
         QRect(1366, 24, 1440, 876),
         QRect(1370, 860, 24, 24),
         tagPopover,
         false,
         {QRect(1366, 605, 300, 253), true}},
    };
    for (const Case& c : cases) {
        // The 2 is the gap left between anchor and pop-up, on whichever side it lands.
        const PopupFrame placed = popupFrame(c.anchor, c.size, c.available, 2, c.leftAligned);
        EXPECT_EQ(placed.frame, c.expected.frame) << c.name;
        EXPECT_EQ(placed.above, c.expected.above) << c.name;
        // A pop-up taller than the area cannot lie inside it; the one 900 high on the 768 screen
        // is left out here.
        if (c.size.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(placed.frame)) << c.name;
        }
        // Taller pop-ups may be shifted over their anchor to stay on the screen, as the one 500
        // high is: it covers 268 to 767, with its anchor at 300.
        if (c.size.height() <= c.available.height() / 2) {
            EXPECT_FALSE(placed.frame.intersects(c.anchor)) << c.name << ": covers its anchor";
        }
    }
}

} // namespace
