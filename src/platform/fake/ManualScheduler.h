#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <map>
#include <utility>

namespace pindra {

// A clock that only moves when told to.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Date start = Date::fromReferenceSeconds(800000000.0))
        : m_now(start)
    {
    }
    Date now() const override { return m_now; }
    void set(Date date) { m_now = date; }
    void advance(double seconds) { m_now = m_now.addingSeconds(seconds); }

private:
    Date m_now;
};

// Timers that fire only when the test advances time. Due timers fire in
// order of their due time, then of scheduling; the clock moves with them.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(FakeClock& clock)
        : m_clock(clock)
    {
    }

    TimerId schedule(double delaySeconds, std::function<void()> task) override;
    TimerId scheduleRepeating(double intervalSeconds, std::function<void()> task) override;
    void cancel(TimerId id) override;

    // Moves the clock forward by `seconds`, firing every timer that falls due.
    void advance(double seconds);
    // Number of timers still armed.
    int pendingCount() const { return int(m_timers.size()); }
    // Delay from now until the earliest armed timer, or -1 when none.
    double nextDelay() const;

private:
    struct Timer {
        Date due;
        double interval = 0; // 0: fires once
        std::function<void()> task;
    };

    TimerId m_nextId = 1;
    FakeClock& m_clock;
    std::map<TimerId, Timer> m_timers;
};

} // namespace pindra
