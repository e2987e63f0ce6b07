#include "platform/linux/MemoryReturn.h"

#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

#include <optional>

namespace pindra {
namespace {

TEST(MemoryReturnTest, MemoryGoesBackOnceAfterTheLastWorkHasBeenQuiet)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    MemoryReturn memory(scheduler, worker, [&] { ++givenBack; });
    const auto advance = [&](double seconds) {
        scheduler.advance(seconds);
        worker.runAll();
    };

    // A burst of work: nothing goes back while it lasts, once after it.
    memory.noteWork();
    advance(MemoryReturn::kQuietSeconds - 1);
    memory.noteWork();
    advance(MemoryReturn::kQuietSeconds - 1);
    EXPECT_EQ(givenBack, 0);
    advance(1);
    EXPECT_EQ(givenBack, 1);
    advance(60);
    EXPECT_EQ(givenBack, 1) << "went back again with no new work";

    memory.noteWork();
    advance(MemoryReturn::kQuietSeconds);
    EXPECT_EQ(givenBack, 2);
}

TEST(MemoryReturnTest, TheMemoryGoesBackOnTheWorkerNotOnTheCallingThread)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    std::optional<MemoryReturn> memory(std::in_place, scheduler, worker, [&] { ++givenBack; });

    memory->noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds);
    EXPECT_EQ(givenBack, 0) << "ran on the scheduler's thread";
    ASSERT_EQ(worker.pendingCount(), 1);
    // The worker may get to it only once the return itself is gone.
    memory.reset();
    worker.runAll();
    EXPECT_EQ(givenBack, 1);
}

TEST(MemoryReturnTest, NothingRunsAfterItIsGone)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    {
        MemoryReturn memory(scheduler, worker, [&] { ++givenBack; });
        memory.noteWork();
    }
    scheduler.advance(MemoryReturn::kQuietSeconds * 2);
    worker.runAll();
    EXPECT_EQ(givenBack, 0);
}

} // namespace
} // namespace pindra
