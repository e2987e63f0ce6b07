#include "search/BackgroundSearch.h"
#include "search/ParallelChunks.h"

#include "support/ThreadPriority.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

using namespace pindra;

namespace {

// Notes the thread its last holder lets go of it on: a long list of clips
// takes its time there.
struct Freed {
    std::shared_ptr<std::atomic<QThread*>> on;
    ~Freed() { *on = QThread::currentThread(); }
};
using Result = std::shared_ptr<Freed>;

// Returns once every task handed to the worker before it has run.
void waitForWorker(BackgroundSearch& search)
{
    auto done = std::make_shared<QSemaphore>();
    struct Signal {
        std::shared_ptr<QSemaphore> done;
        ~Signal() { done->release(); }
    };
    search.release(std::make_shared<Signal>(done));
    ASSERT_TRUE(done->tryAcquire(1, 10000));
}

} // namespace

// A result the worker finished and queued, then dropped by a newer key, is
// freed on the worker, not on the main thread.
TEST(BackgroundSearchTest, AResultDroppedAfterItWasQueuedIsFreedOnTheWorker)
{
    BackgroundSearch search;
    auto freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    bool delivered = false;
    search.start([freedOn](const std::atomic<bool>&) { return std::make_shared<Freed>(freedOn); },
                 [&delivered](Result) { delivered = true; });
    waitForWorker(search); // the result is queued for the main thread now
    search.cancel();
    QCoreApplication::sendPostedEvents(&search, QEvent::MetaCall);
    waitForWorker(search);
    EXPECT_FALSE(delivered);
    ASSERT_NE(freedOn->load(), nullptr);
    EXPECT_NE(freedOn->load(), QThread::currentThread());
}

// The search and the helpers of its parallel chunks run below the thread
// that started it, which keeps its own priority; chunks split from that
// thread keep it too. Lowered threads take a longer slice than the
// starter's, so that a woken interactive thread gets their core at once.
TEST(BackgroundSearchTest, TheWorkAndItsHelpersRunBelowTheThreadThatStartedIt)
{
    const test::ThreadPriority starter = test::priorityOfThisThread();
    if (starter.niceness >= 19)
        GTEST_SKIP() << "already at the lowest priority";
    struct Seen {
        QMutex lock;
        QList<test::ThreadPriority> worker, helpers;
        QSet<QThread*> helperThreads;
    };
    auto seen = std::make_shared<Seen>();
    auto note = [seen](QList<test::ThreadPriority> Seen::*into) {
        QMutexLocker locker(&seen->lock);
        (seen.get()->*into).append(test::priorityOfThisThread());
    };
    BackgroundSearch search;
    bool delivered = false;
    search.start(
        [seen, note](const std::atomic<bool>&) {
            note(&Seen::worker);
            // Enough chunks, each slow enough, that helpers join in.
            forEachChunk(64, true, [&](qsizetype) {
                QThread::usleep(2000);
                QMutexLocker locker(&seen->lock);
                seen->helperThreads.insert(QThread::currentThread());
                seen->helpers.append(test::priorityOfThisThread());
            });
            return QString();
        },
        [&delivered](QString) { delivered = true; });
    search.finish();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(test::priorityOfThisThread().niceness, starter.niceness);
    EXPECT_EQ(test::priorityOfThisThread().slice, starter.slice);
    ASSERT_EQ(seen->worker.size(), 1);
    // The worker and its helpers take half the cores between them.
    const int lowered = belowInteractiveThreadCount(QThread::idealThreadCount());
    if (lowered > 1) {
        EXPECT_GT(seen->helperThreads.size(), 1);
    }
    EXPECT_LE(seen->helperThreads.size(), lowered);
    QList<test::ThreadPriority> loweredPriorities = seen->helpers;
    loweredPriorities.append(seen->worker.first());
    for (const test::ThreadPriority& priority : std::as_const(loweredPriorities)) {
        EXPECT_GT(priority.niceness, starter.niceness);
        if (starter.slice != 0) {
            EXPECT_EQ(priority.slice, kBelowInteractiveSliceNs);
        }
    }

    QList<test::ThreadPriority> mainChunks;
    QMutex lock;
    forEachChunk(64, true, [&](qsizetype) {
        QThread::usleep(200);
        QMutexLocker locker(&lock);
        mainChunks.append(test::priorityOfThisThread());
    });
    for (const test::ThreadPriority& priority : std::as_const(mainChunks)) {
        EXPECT_EQ(priority.niceness, starter.niceness);
        EXPECT_EQ(priority.slice, starter.slice);
    }
}

// Work run below the windows' thread leaves half the cores free for the
// threads a key press travels through, and still runs where there is one.
TEST(BackgroundSearchTest, LoweredWorkTakesHalfTheCoresAndAtLeastOne)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 4}, {12, 6}, {16, 8}};
    for (const auto& [cores, threads] : cases)
        EXPECT_EQ(belowInteractiveThreadCount(cores), threads) << cores << " cores";
    EXPECT_EQ(belowInteractiveHelpers().maxThreadCount(), belowInteractiveThreadCount(QThread::idealThreadCount()));
}
