#pragma once

#include "platform/Executor.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace pindra {

// One worker thread draining a FIFO queue. Destruction runs what is queued,
// then joins.
class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(QString label);
    ~SerialExecutor() override;

    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    void post(std::function<void()> task) override;
    void runSync(std::function<void()> task) override;

    const QString& label() const { return m_label; }

private:
    void loop();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace pindra
