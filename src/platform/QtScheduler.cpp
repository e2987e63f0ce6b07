/*
 * Runs tasks from QTimers held in a map by id. Both schedule calls go through start(), which
 * counts ids up from 1 because 0 is kNoTimer. An entry leaves m_timers when its one-shot fires or
 * cancel() finds it, so a finished id is simply not found.
 */
#include "platform/QtScheduler.h"

#include <QTimer>

#include <cmath>

namespace pindra {

QtScheduler::QtScheduler(QObject* parent)
    : QObject(parent)
{
}

QtScheduler::~QtScheduler()
{
    for (auto& [id, timer] : m_timers)
        delete timer;
}

Scheduler::TimerId QtScheduler::schedule(double delaySeconds, std::function<void()> task)
{
    return start(delaySeconds, false, std::move(task));
}

Scheduler::TimerId QtScheduler::scheduleRepeating(double intervalSeconds, std::function<void()> task)
{
    return start(intervalSeconds, true, std::move(task));
}

Scheduler::TimerId QtScheduler::start(double seconds, bool repeating, std::function<void()> task)
{
    const TimerId id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeating);
    timer->setTimerType(Qt::PreciseTimer);
    // Negative delays become 0, and the rest round to whole milliseconds: 0.0296 s gives 30.
    timer->setInterval(int(std::lround(std::max(0.0, seconds) * 1000.0)));
    connect(timer, &QTimer::timeout, this, [this, id, repeating, task = std::move(task)] {
        if (!repeating) {
            // Forget the timer before running, so the task may schedule again.
            if (auto it = m_timers.find(id); it != m_timers.end()) {
                it->second->deleteLater();
                m_timers.erase(it);
            }
        }
        task();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        it->second->stop();
        // A repeating task may cancel its own timer from inside the timeout signal, so the timer
        // must outlive this call.
        it->second->deleteLater();
        m_timers.erase(it);
    }
}

} // namespace pindra
