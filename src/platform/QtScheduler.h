#pragma once

#include "platform/Scheduler.h"

#include <QObject>

#include <unordered_map>

class QTimer;

namespace pindra {

// Scheduler on the Qt event loop of the thread that owns it.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId schedule(double delaySeconds, std::function<void()> task) override;
    TimerId scheduleRepeating(double intervalSeconds, std::function<void()> task) override;
    void cancel(TimerId id) override;

private:
    TimerId start(double seconds, bool repeating, std::function<void()> task);

    TimerId m_nextId = 1;
    std::unordered_map<TimerId, QTimer*> m_timers;
};

} // namespace pindra
