#include "search/BackgroundSearch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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
