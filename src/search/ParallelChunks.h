#pragma once

#include "platform/WorkerPool.h"
#include "platform/WorkerPriority.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace pindra {

// Runs `work(chunk)` for every chunk in [0, chunks): on the calling thread
// and, when `parallel`, on the free threads of the worker pool too, up to
// its maximum thread count in all. Returns once every chunk is done. The
// pool is never waited for: a helper that finds no free thread is simply
// not started. A caller running below interactive work is helped by
// threads that do too.
template <typename Work> void forEachChunk(qsizetype chunks, bool parallel, Work&& work)
{
    // A helper may still be leaving `release` when the caller wakes, so
    // what it touches there lives as long as the last one holding it.
    struct Progress {
        std::atomic<qsizetype> next = 0;
        QSemaphore done;
    };
    const auto progress = std::make_shared<Progress>();
    auto run = [&work, &next = progress->next, chunks] {
        for (qsizetype chunk; (chunk = next.fetch_add(1, std::memory_order_relaxed)) < chunks;)
            work(chunk);
    };
    const bool lowered = runsBelowInteractiveWork();
    QThreadPool* pool = lowered ? &belowInteractiveHelpers() : &workerPool();
    int helpers = 0;
    const qsizetype wanted = parallel ? std::min<qsizetype>(chunks, pool->maxThreadCount()) - 1 : 0;
    while (helpers < wanted && pool->tryStart([run, progress, lowered] {
        if (lowered)
            runBelowInteractiveWork();
        run();
        progress->done.release();
    }))
        ++helpers;
    run();
    progress->done.acquire(helpers);
}

} // namespace pindra
