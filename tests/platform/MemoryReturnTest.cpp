#include "platform/linux/MemoryReturn.h"

#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

TEST(MemoryReturnTest, MemoryGoesBackOnceAfterTheLastWorkHasBeenQuiet)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    int givenBack = 0;
    MemoryReturn memory(scheduler, [&] { ++givenBack; });

    // A burst of work: nothing goes back while it lasts, once after it.
    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds - 1);
    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds - 1);
    EXPECT_EQ(givenBack, 0);
    scheduler.advance(1);
    EXPECT_EQ(givenBack, 1);
    scheduler.advance(60);
    EXPECT_EQ(givenBack, 1) << "went back again with no new work";

    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds);
    EXPECT_EQ(givenBack, 2);
}

TEST(MemoryReturnTest, NothingRunsAfterItIsGone)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    int givenBack = 0;
    {
        MemoryReturn memory(scheduler, [&] { ++givenBack; });
        memory.noteWork();
    }
    scheduler.advance(MemoryReturn::kQuietSeconds * 2);
    EXPECT_EQ(givenBack, 0);
}

} // namespace
} // namespace pindra
