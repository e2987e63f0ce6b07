/*
 * Runs posted tasks one at a time, in order, on a single thread. post() appends to m_queue and
 * loop() takes from its front, both under m_mutex, which also guards m_stopping.
 */
#include "platform/SerialExecutor.h"

#include <future>

#include <pthread.h>

namespace pindra {

SerialExecutor::SerialExecutor(QString label)
    : m_label(std::move(label))
{
    m_thread = std::thread([this] { loop(); });
    // Thread names are limited to 15 bytes; keep the tail, which is the telling part.
    QByteArray name = m_label.toUtf8();
    if (name.size() > 15)
        name = name.right(15);
    pthread_setname_np(m_thread.native_handle(), name.constData());
}

SerialExecutor::~SerialExecutor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialExecutor::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SerialExecutor::runSync(std::function<void()> task)
{
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because this call waits until the task has run. Called from a
    // task on this same executor, the wait would never end: the worker could not reach the new
    // task.
    post([&] {
        task();
        done.set_value();
    });
    finished.wait();
}

void SerialExecutor::loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping and drained
            // Moved out so that it runs with the mutex released and may itself call post().
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
    }
}

} // namespace pindra
