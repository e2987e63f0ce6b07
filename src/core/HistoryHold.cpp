/*
 * Encodes a leased clip list piece by piece for a save, while the store may take the list back.
 * m_state, guarded by m_mutex, goes from waiting, with a copy first if asked for, to encoding and
 * writing in turn, and ends as encoded or givenUp. The writer drives this through encode; the
 * store steps in through giveUp, whose takeBack waits until m_inside is 0.
 */
#include "core/HistoryHold.h"

#include <utility>

namespace pindra {

HistoryHold::HistoryHold(const QList<ClipboardItem>& items, const QList<QByteArray>& carried, bool mayGiveUp,
                         bool copyFirst)
    : HistoryLease(items)
    , m_carried(carried)
    , m_mayGiveUp(mayGiveUp)
    , m_copyFirst(copyFirst)
{
}

void HistoryHold::copyOnce()
{
    std::unique_lock lock(m_mutex);
    copyOnce(lock);
}

void HistoryHold::copyOnce(std::unique_lock<std::mutex>& lock)
{
    if (m_copyFirst && !m_copied && m_state == State::waiting && m_items) {
        // The lock is dropped during the copy, so this state keeps a second caller from starting
        // another; it waits below instead.
        m_state = State::copying;
        const QList<ClipboardItem> shared = *m_items;
        lock.unlock();
        // Copying by iterators fills a new buffer; a plain QList copy would still share the
        // store's.
        QList<ClipboardItem> own(shared.cbegin(), shared.cend());
        lock.lock();
        m_items = std::move(own);
        m_copied = true;
        m_state = State::waiting;
        m_released.notify_all();
    }
    m_released.wait(lock, [this] { return m_state != State::copying; });
}

bool HistoryHold::encode(const std::function<bool(QByteArrayView)>& sink, bool& givenUp)
{
    {
        std::unique_lock lock(m_mutex);
        copyOnce(lock);
        givenUp = m_state == State::givenUp;
        if (givenUp)
            return false;
        m_state = State::encoding;
    }
    // A piece is sealed and written outside the list: a store that gives
    // the save up meanwhile goes on at once, however long the disk takes.
    // Once told no, the encoder reads no clip again, so the list may go.
    const auto handOn = [&](QByteArrayView piece) {
        {
            std::lock_guard held(m_mutex);
            if (m_stop)
                return false;
            // read has counted this thread in, so m_inside goes from 1 to 0 for the sink and back
            // to 1 after it.
            --m_inside;
            m_state = State::writing;
        }
        m_released.notify_all();
        const bool taken = sink(piece);
        std::lock_guard held(m_mutex);
        ++m_inside;
        if (m_stop)
            return false;
        m_state = State::encoding;
        return taken;
    };
    // Stays false when read finds the list gone and never runs the encoder.
    bool done = false;
    const bool whole = read([&](const QList<ClipboardItem>& items, const std::atomic<bool>& stop) {
        done = encodeClipboardItems(
            items, handOn, [&stop] { return !stop.load(std::memory_order_relaxed); }, m_carried);
    });
    std::lock_guard lock(m_mutex);
    givenUp = m_stop.load();
    m_state = givenUp ? State::givenUp : State::encoded;
    return done && whole && !givenUp;
}

void HistoryHold::letGo()
{
    std::lock_guard lock(m_mutex);
    // Only a save that never began turns into givenUp here; a finished one keeps its outcome.
    if (m_state == State::waiting)
        m_state = State::givenUp;
    m_items.reset();
}

bool HistoryHold::giveUp()
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_items)
            return false;
        if (!m_mayGiveUp) {
            copyOnce(lock);
            return false;
        }
    }
    // The lock was free in between, so the writer may have let the list go by now; takeBack then
    // returns false.
    if (!takeBack())
        return false;
    std::lock_guard lock(m_mutex);
    m_state = State::givenUp;
    return true;
}

HistoryHold::State HistoryHold::currentState()
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

} // namespace pindra
