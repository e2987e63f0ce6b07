#pragma once

#include <functional>

namespace pindra {

// A serial queue for blocking work (file writes). Tasks run one at a time,
// in the order they were posted, off the calling thread.
class Executor {
public:
    virtual ~Executor() = default;

    virtual void post(std::function<void()> task) = 0;
    // Posts `task` and waits until it (and everything posted before it) ran.
    // Never call it from a task of the same executor.
    virtual void runSync(std::function<void()> task) = 0;
    // Waits until every task posted so far has run.
    void drain()
    {
        runSync([] {});
    }
};

} // namespace pindra
