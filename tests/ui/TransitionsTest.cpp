#include "ui/Transitions.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

TEST(AnimatedValueTest, ReversingMidwayStartsWhereTheValueStandsAndDropsTheOldEnd)
{
    AnimatedValue value(0);
    QList<qreal> steps;
    QObject::connect(&value, &AnimatedValue::stepped, [&](qreal step) { steps.append(step); });
    int opened = 0;
    int closed = 0;
    value.moveTo(1, AnimationTimings::easeInOut(0.2), [&] { ++opened; });
    value.clock().setCurrentTime(100);
    const qreal midway = value.value();
    EXPECT_NEAR(midway, 0.5, 0.01);

    value.moveTo(0, AnimationTimings::easeInOut(0.2), [&] { ++closed; });
    // No jump back to either end.
    EXPECT_DOUBLE_EQ(value.value(), midway);
    value.clock().setCurrentTime(100);
    EXPECT_NEAR(value.value(), midway / 2, 0.01);
    value.finish();
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_DOUBLE_EQ(steps.last(), 0.0);
    value.finish();
    EXPECT_EQ(closed, 1);
}

TEST(AnimatedValueTest, InstantMovesEndAtOnceAndJumpsCancel)
{
    AnimatedValue value(1);
    int ended = 0;
    value.moveTo(0, AnimationTimings::none(), [&] { ++ended; });
    EXPECT_FALSE(value.isRunning());
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    EXPECT_EQ(ended, 1);

    value.moveTo(1, Animation::spring(0.25, 0.8), [&] { ++ended; });
    EXPECT_TRUE(value.isRunning());
    value.jumpTo(0.5);
    EXPECT_FALSE(value.isRunning());
    EXPECT_DOUBLE_EQ(value.value(), 0.5);
    value.finish();
    EXPECT_EQ(ended, 1);
}

TEST(AnimatedValueTest, PanelSpringsGiveWayToTheQuickEaseOutUnderReduceMotion)
{
    const Animation spring = AnimationTimings::spring(0.2, 0.85, false);
    EXPECT_EQ(spring.kind, Animation::Kind::spring);
    EXPECT_DOUBLE_EQ(spring.response, 0.2);
    const Animation reduced = AnimationTimings::spring(0.2, 0.85, true);
    EXPECT_EQ(reduced.kind, Animation::Kind::easeOut);
    EXPECT_EQ(reduced.durationMs, Animation::dsQuick().durationMs);
}

} // namespace
} // namespace pindra
