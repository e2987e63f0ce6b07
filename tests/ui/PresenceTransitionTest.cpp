#include "ui/PresenceTransition.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

TEST(ScaleFadeLookTest, FollowsPresenceWithinBounds)
{
    struct Case {
        qreal presence;
        qreal scale;
        qreal opacity;
    };
    // A spring may overshoot either end: the view never turns inside out nor
    // becomes more than opaque.
    const Case cases[] = {{0, 0, 0}, {0.4, 0.4, 0.4}, {1, 1, 1}, {1.05, 1.05, 1}, {-0.05, 0, 0}};
    for (const Case& c : cases) {
        const ScaleFadeLook look = scaleFadeLook(c.presence);
        EXPECT_DOUBLE_EQ(look.scale, c.scale) << c.presence;
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << c.presence;
    }
}

TEST(PresenceTransitionTest, EntersAndTurnsBackFromWhereItStands)
{
    PresenceTransition transition(false);
    QList<bool> settled;
    QObject::connect(&transition, &PresenceTransition::settled, [&](bool present) { settled << present; });
    const Animation linear = Animation::timingCurve(0, 0, 1, 1, 0.2);

    transition.setPresent(true, linear);
    EXPECT_TRUE(transition.isRunning());
    EXPECT_NEAR(transition.presence(), 0, 1e-6);
    transition.animation().setCurrentTime(100);
    EXPECT_NEAR(transition.presence(), 0.5, 0.01);
    // Asking again for where it is heading does not restart the move.
    transition.setPresent(true, linear);
    EXPECT_NEAR(transition.presence(), 0.5, 0.01);

    // Leaving halfway in starts from the half, not from fully shown.
    transition.setPresent(false, linear);
    EXPECT_NEAR(transition.presence(), 0.5, 0.01);
    transition.animation().setCurrentTime(100);
    EXPECT_NEAR(transition.presence(), 0.25, 0.01);
    EXPECT_TRUE(settled.isEmpty());
    transition.finish();
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(transition.presence(), 0);
    EXPECT_EQ(settled, QList<bool>{false});
}

} // namespace
} // namespace pindra
