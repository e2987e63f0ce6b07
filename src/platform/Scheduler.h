#pragma once

#include <cstdint>
#include <functional>

namespace pindra {

// Timers on the main thread. Every delay in the application goes through
// one of these, so tests of debounces and expiry run without waiting.
class Scheduler {
public:
    using TimerId = std::uint64_t;
    static constexpr TimerId kNoTimer = 0;

    virtual ~Scheduler() = default;

    // Runs `task` once, `delaySeconds` from now, on the main thread.
    virtual TimerId schedule(double delaySeconds, std::function<void()> task) = 0;
    // Runs `task` every `intervalSeconds` until cancelled.
    virtual TimerId scheduleRepeating(double intervalSeconds, std::function<void()> task) = 0;
    // Cancelling an unknown or finished timer does nothing.
    virtual void cancel(TimerId id) = 0;
};

} // namespace pindra
