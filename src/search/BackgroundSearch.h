#pragma once

#include "platform/WorkerPriority.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace pindra {

// One search at a time on a worker thread, for a search field that filters
// a long history on every key. Starting a search cancels the one before it:
// its work stops at its next check of the flag and its result is never
// handed back. The newest result reaches `deliver` on the thread that
// started it, through its event loop. The worker runs below the priority
// of the thread that draws the windows.
class BackgroundSearch : public QObject {
public:
    explicit BackgroundSearch(QObject* parent = nullptr)
        : QObject(parent)
    {
        m_pool.setMaxThreadCount(1);
    }
    ~BackgroundSearch() override
    {
        cancel();
        m_pool.waitForDone();
    }

    // `work(cancelled)` runs on the worker and returns early once
    // `cancelled` turns true; its result then goes nowhere.
    template <typename Work, typename Deliver> void start(Work work, Deliver deliver)
    {
        cancel();
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        m_cancelled = cancelled;
        const quint64 ticket = ++m_ticket;
        m_pool.start([this, cancelled, ticket, work = std::move(work), deliver = std::move(deliver)]() mutable {
            if (cancelled->load())
                return;
            runBelowInteractiveWork();
            auto result = work(std::as_const(*cancelled));
            if (cancelled->load())
                return;
            // This object outlives the task (its destructor waits for the
            // pool), and a call queued to it goes with it.
            QMetaObject::invokeMethod(
                this,
                [this, cancelled, ticket, deliver = std::move(deliver), result = std::move(result)]() mutable {
                    // Dropped after it was queued: freed on the worker too.
                    if (cancelled->load() || ticket != m_ticket) {
                        release(std::move(result));
                        return;
                    }
                    m_cancelled.reset();
                    deliver(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }

    // Drops the running search's result.
    void cancel()
    {
        if (m_cancelled) {
            m_cancelled->store(true);
            m_cancelled.reset();
        }
    }

    // Lets go of `value` on the worker: the last reference to a long list
    // of clips takes a while to free.
    template <typename T> void release(T value)
    {
        m_pool.start([value = std::move(value)]() mutable { T gone = std::move(value); });
    }

    // A search was started and its result has not been handed back yet.
    bool isPending() const { return bool(m_cancelled); }

    // Waits for the running search and hands its result back now.
    void finish()
    {
        if (!isPending())
            return;
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }

private:
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    quint64 m_ticket = 0;
};

} // namespace pindra
