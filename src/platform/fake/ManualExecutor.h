#pragma once

#include "platform/Executor.h"

#include <deque>

namespace pindra {

// An executor whose posted tasks wait until the test runs them, on the
// test's own thread. runSync runs everything queued first, then the task.
class ManualExecutor final : public Executor {
public:
    void post(std::function<void()> task) override { m_queue.push_back(std::move(task)); }
    void runSync(std::function<void()> task) override
    {
        runAll();
        task();
        ++m_syncRuns;
    }

    // Runs queued tasks (and any they queue) until the queue is empty.
    void runAll()
    {
        while (!m_queue.empty()) {
            auto task = std::move(m_queue.front());
            m_queue.pop_front();
            task();
        }
    }
    int pendingCount() const { return int(m_queue.size()); }
    int syncRuns() const { return m_syncRuns; }

private:
    std::deque<std::function<void()>> m_queue;
    int m_syncRuns = 0;
};

} // namespace pindra
