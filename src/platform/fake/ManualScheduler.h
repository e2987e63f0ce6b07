#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <map>
#include <utility>

namespace pindra {

// A clock that only moves when told to. Time passing (advance, or set to a
// later date) moves the boot clock with the wall clock; jump() moves the
// wall clock alone, as a user or a wrong time server would.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Date start = Date::fromReferenceSeconds(800000000.0))
        : m_now(start)
    {
    }
    Date now() const override { return m_now; }
    double sinceBoot() const override { return m_boot; }
    void set(Date date)
    {
        const double passed = date.secondsSince(m_now);
        if (passed > 0)
            m_boot += passed;
        m_now = date;
    }
    void advance(double seconds)
    {
        m_now = m_now.addingSeconds(seconds);
        m_boot += std::max(0.0, seconds);
    }
    void jump(double seconds) { m_now = m_now.addingSeconds(seconds); }

private:
    Date m_now;
    double m_boot = 1000.0;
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
