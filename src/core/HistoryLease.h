#pragma once

#include "core/ClipboardItem.h"

#include <QList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace pindra {

// The store's list of clips, shared with one reader off the main thread
// (a save, the statistics, a search) until the reader is done with it. The
// store takes it back before it changes the list in place, so that a change
// never copies every clip: the reader is told to stop, the store waits only
// while the reader is inside the list (one clip, or a short slice), and the
// share is dropped. What the reader made of a list taken back is not kept;
// its owner starts it again later.
class HistoryLease {
public:
    explicit HistoryLease(const QList<ClipboardItem>& items);

    // Reader side: runs `read` over the list unless it was taken back first,
    // then lets the list go. `read` asks `stop` between clips (or slices
    // well under a millisecond) and returns soon after it turns true. True
    // only when `read` saw the whole list: false when the list was taken
    // back before or while it read.
    bool read(const std::function<void(const QList<ClipboardItem>&, const std::atomic<bool>& stop)>& read);

    // Store side: whether the reader had not finished; the list is no longer
    // shared by the lease either way.
    bool takeBack();

    // Whether the reader is done with the list, or it was taken back.
    bool isReleased();

protected:
    std::mutex m_mutex;
    std::condition_variable m_released;
    // The store's list, shared (or a copy of the reader's own); gone once
    // read or taken back.
    std::optional<QList<ClipboardItem>> m_items;
    // Readers inside the list, whom the store waits for.
    int m_inside = 0;
    std::atomic<bool> m_stop = false;
};

} // namespace pindra
