#include "core/HistoryLease.h"

#include <utility>

namespace pindra {

HistoryLease::HistoryLease(const QList<ClipboardItem>& items)
    : m_items(items)
{
}

bool HistoryLease::read(const std::function<void(const QList<ClipboardItem>&, const std::atomic<bool>& stop)>& read)
{
    std::unique_lock lock(m_mutex);
    if (!m_items || m_stop)
        return false;
    ++m_inside;
    const QList<ClipboardItem>& items = *m_items;
    lock.unlock();
    read(items, m_stop);
    lock.lock();
    --m_inside;
    const bool whole = !m_stop;
    // A share let go only after the lock would still be there when the
    // store, told the list is free, changes it. The last share of a list
    // the store has replaced since is freed after, not while the store may
    // wait for the lock.
    std::optional<QList<ClipboardItem>> last;
    if (m_items && m_items->isDetached())
        last = std::exchange(m_items, std::nullopt);
    m_items.reset();
    m_released.notify_all();
    lock.unlock();
    return whole;
}

bool HistoryLease::takeBack()
{
    std::unique_lock lock(m_mutex);
    if (!m_items)
        return false;
    m_stop = true;
    m_released.wait(lock, [this] { return m_inside == 0; });
    m_items.reset();
    return true;
}

bool HistoryLease::isReleased()
{
    std::lock_guard lock(m_mutex);
    return !m_items;
}

} // namespace pindra
