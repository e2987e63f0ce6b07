#include "search/BackgroundSearch.h"
#include "search/ParallelChunks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

namespace {

int nicenessOfThisThread()
{
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

} // namespace

// The search and the helpers of its parallel chunks run below the thread
// that started it, which keeps its own priority; chunks split from that
// thread keep it too.
TEST(BackgroundSearchTest, TheWorkAndItsHelpersRunBelowTheThreadThatStartedIt)
{
    const int starter = nicenessOfThisThread();
    if (starter >= 19)
        GTEST_SKIP() << "already at the lowest priority";
    struct Seen {
        QMutex lock;
        QList<int> worker, helpers;
        QSet<QThread*> helperThreads;
    };
    auto seen = std::make_shared<Seen>();
    auto note = [seen](QList<int> Seen::*into) {
        QMutexLocker locker(&seen->lock);
        (seen.get()->*into).append(nicenessOfThisThread());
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
                seen->helpers.append(nicenessOfThisThread());
            });
            return QString();
        },
        [&delivered](QString) { delivered = true; });
    search.finish();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(nicenessOfThisThread(), starter);
    ASSERT_EQ(seen->worker.size(), 1);
    EXPECT_GT(seen->worker.first(), starter);
    if (QThread::idealThreadCount() > 1) {
        EXPECT_GT(seen->helperThreads.size(), 1);
    }
    for (int niceness : std::as_const(seen->helpers))
        EXPECT_GT(niceness, starter);

    QList<int> mainChunks;
    QMutex lock;
    forEachChunk(64, true, [&](qsizetype) {
        QThread::usleep(200);
        QMutexLocker locker(&lock);
        mainChunks.append(nicenessOfThisThread());
    });
    for (int niceness : std::as_const(mainChunks))
        EXPECT_EQ(niceness, starter);
}
