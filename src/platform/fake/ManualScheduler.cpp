/*
 * Keeps timers in a table of due dates read off a FakeClock, and fires them only while advance
 * walks that clock from one due date to the next. Tasks run inside advance on the caller's thread
 * and may schedule or cancel timers, because the table is searched afresh after each one.
 */
#include "platform/fake/ManualScheduler.h"

#include <algorithm>

namespace pindra {

Scheduler::TimerId ManualScheduler::schedule(double delaySeconds, std::function<void()> task)
{
    const TimerId id = m_nextId++;
    m_timers.emplace(id, Timer{m_clock.now().addingSeconds(std::max(0.0, delaySeconds)), 0, std::move(task)});
    return id;
}

Scheduler::TimerId ManualScheduler::scheduleRepeating(double intervalSeconds, std::function<void()> task)
{
    const TimerId id = m_nextId++;
    // An interval of 0 marks a one-shot timer, so a repeating one is kept above it.
    const double interval = std::max(1e-9, intervalSeconds);
    m_timers.emplace(id, Timer{m_clock.now().addingSeconds(interval), interval, std::move(task)});
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    m_timers.erase(id);
}

double ManualScheduler::nextDelay() const
{
    if (m_timers.empty())
        return -1;
    Date earliest = m_timers.begin()->second.due;
    for (const auto& [id, timer] : m_timers)
        earliest = std::min(earliest, timer.due);
    return earliest.secondsSince(m_clock.now());
}

void ManualScheduler::advance(double seconds)
{
    const Date end = m_clock.now().addingSeconds(seconds);
    for (;;) {
        // Earliest due timer within the window; ties go to the older timer.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // A timer can be overdue if the clock was moved directly; it then fires at the present
        // time, without turning the clock back.
        m_clock.set(std::max(m_clock.now(), next->second.due));
        // Copied, and the timer re-armed or erased first, so that a task may cancel its own timer
        // while it runs.
        std::function<void()> task = next->second.task;
        if (next->second.interval > 0)
            next->second.due = next->second.due.addingSeconds(next->second.interval);
        else
            m_timers.erase(next);
        task();
    }
    m_clock.set(std::max(m_clock.now(), end));
}

} // namespace pindra
