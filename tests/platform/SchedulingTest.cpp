/*
 * Exercises task ordering and timer behaviour for a serial executor and two schedulers. The
 * executor test reads what its tasks wrote only after runSync has drained them. The manual
 * scheduler runs only when advance moves its fake clock, so its times can be compared exactly. The
 * Qt scheduler runs in real time and fires only while the test thread processes events.
 */
#include "platform/QtScheduler.h"
#include "platform/SerialExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace pindra;

TEST(SerialExecutorTest, RunsInOrderOffTheCallingThread)
{
    SerialExecutor executor(QStringLiteral("com.pindra.storage"));
    std::vector<int> order;
    // Starts true and tasks can only clear it, so a single task on the calling thread fails the
    // test.
    std::atomic<bool> onOtherThread{true};
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 100; ++i) {
        executor.post([&, i] {
            if (std::this_thread::get_id() == caller)
                onOtherThread = false;
            order.push_back(i);
        });
    }
    // runSync returns only after everything posted before it ran.
    executor.runSync([&] { order.push_back(100); });
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_TRUE(onOtherThread);
}

TEST(SerialExecutorTest, DestructionRunsWhatIsQueued)
{
    std::atomic<int> ran{0};
    {
        // The scope closes before the check, so the destructor itself must finish all 50 tasks.
        SerialExecutor executor(QStringLiteral("test"));
        for (int i = 0; i < 50; ++i)
            executor.post([&] { ++ran; });
    }
    EXPECT_EQ(ran, 50);
}

TEST(ManualSchedulerTest, FiresDueTimersInOrderAndMovesTheClock)
{
    FakeClock clock(Date::fromReferenceSeconds(0));
    ManualScheduler scheduler(clock);
    QStringList fired;
    scheduler.schedule(0.4, [&] { fired << QStringLiteral("save@%1").arg(clock.now().referenceSeconds()); });
    const auto cancelled = scheduler.schedule(0.2, [&] { fired << "cancelled"; });
    const auto poll = scheduler.scheduleRepeating(
        0.75, [&] { fired << QStringLiteral("poll@%1").arg(clock.now().referenceSeconds()); });
    scheduler.cancel(cancelled);
    scheduler.schedule(0.1, [&] {
        // A timer scheduled from a task fires in the same advance when due.
        scheduler.schedule(0.1, [&] { fired << QStringLiteral("chained@%1").arg(clock.now().referenceSeconds()); });
    });

    // The task at 0.1 schedules another 0.1 later, giving 0.2. The poll runs at 0.75 and 1.5; its
    // next turn, 2.25, lies beyond 1.6.
    scheduler.advance(1.6);
    EXPECT_EQ(fired, (QStringList{"chained@0.2", "save@0.4", "poll@0.75", "poll@1.5"}));
    EXPECT_EQ(clock.now().referenceSeconds(), 1.6);
    // Only the repeating timer is left: fired and cancelled ones no longer count.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.cancel(poll);
    scheduler.advance(10);
    EXPECT_EQ(fired.size(), 4);
}

TEST(QtSchedulerTest, FiresOnceRepeatsAndCancels)
{
    QtScheduler scheduler;
    int once = 0;
    int repeated = 0;
    bool cancelledRan = false;
    scheduler.schedule(0.01, [&] { ++once; });
    const auto cancelled = scheduler.schedule(0.01, [&] { cancelledRan = true; });
    scheduler.cancel(cancelled);
    const auto repeating = scheduler.scheduleRepeating(0.005, [&] { ++repeated; });

    QElapsedTimer timer;
    timer.start();
    while ((once == 0 || repeated < 3) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    scheduler.cancel(repeating);
    const int repeatedAtCancel = repeated;
    timer.restart();
    // Fifty milliseconds cover ten periods of 5 ms, enough to expose a repeat that survived
    // cancel.
    while (timer.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    EXPECT_EQ(once, 1);
    EXPECT_GE(repeatedAtCancel, 3);
    EXPECT_EQ(repeated, repeatedAtCancel);
    EXPECT_FALSE(cancelledRan);
}
