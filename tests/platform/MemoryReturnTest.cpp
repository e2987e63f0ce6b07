#include "platform/linux/MemoryReturn.h"

#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// What the main thread holds for speed goes at each quiet time, on the
// scheduler's thread and before the heap, never during work, and no longer
// once what it belongs to is gone.
TEST(MemoryReturnTest, MainThreadReleasesRunAtEachQuietTimeWhileTheirOwnerLives)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    std::vector<QString> order;
    MemoryReturn memory(scheduler, worker, [&] { order.push_back(QStringLiteral("heap")); });
    QObject kept;
    auto gone = std::make_unique<QObject>();
    memory.whenQuiet(kept, [&] { order.push_back(QStringLiteral("kept")); });
    memory.whenQuiet(*gone, [&] { order.push_back(QStringLiteral("gone")); });

    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds - 1);
    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds - 1);
    EXPECT_TRUE(order.empty()) << "released during work";
    scheduler.advance(1);
    EXPECT_EQ(order, (std::vector<QString>{"kept", "gone"})) << "not on the scheduler's thread";
    worker.runAll();
    EXPECT_EQ(order, (std::vector<QString>{"kept", "gone", "heap"}));

    order.clear();
    gone.reset();
    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds);
    worker.runAll();
    EXPECT_EQ(order, (std::vector<QString>{"kept", "heap"}));
}

// A key or click released in a window is work; what only passes through
// (a key pressed, a key handed on inside the window, other events) is not, and nothing
// is noted once the return is gone.
TEST(MemoryReturnTest, KeysAndClicksReleasedInAWindowCountAsWork)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    QWindow window;
    QObject widget;
    auto memory = std::make_unique<MemoryReturn>(scheduler, worker, [&] { ++givenBack; });
    memory->noteInputTo(*QCoreApplication::instance());

    struct Case {
        const char* name;
        QObject* to;
        std::function<std::unique_ptr<QEvent>()> event;
        int givenBack;
    };
    auto key = [](QEvent::Type type) {
        return [type] { return std::make_unique<QKeyEvent>(type, Qt::Key_A, Qt::NoModifier, "a"); };
    };
    auto click = [](QEvent::Type type) {
        return [type] {
            return std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                                                 Qt::NoModifier);
        };
    };
    const Case cases[] = {
        {"key released in a window", &window, key(QEvent::KeyRelease), 1},
        {"click released in a window", &window, click(QEvent::MouseButtonRelease), 1},
        {"key pressed", &window, key(QEvent::KeyPress), 0},
        {"key handed on inside the window", &widget, key(QEvent::KeyRelease), 0},
        {"another event", &window, [] { return std::make_unique<QEvent>(QEvent::User); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenBack = 0;
        std::unique_ptr<QEvent> event = c.event();
        QCoreApplication::sendEvent(c.to, event.get());
        scheduler.advance(MemoryReturn::kQuietSeconds);
        worker.runAll();
        EXPECT_EQ(givenBack, c.givenBack);
    }

    memory.reset();
    givenBack = 0;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&window, &release);
    scheduler.advance(MemoryReturn::kQuietSeconds);
    worker.runAll();
    EXPECT_EQ(givenBack, 0);
}

} // namespace
} // namespace pindra
