#pragma once

#include "core/HistoryLease.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <mutex>

namespace pindra {

// The clips a queued or running history save reads, leased from the store
// until the save has encoded them. The store gives the save up before it
// changes the list in place, so that a change never copies every clip; a
// save that may not be given up reads a copy of its own instead.
class HistoryHold : public HistoryLease {
public:
    enum class State { waiting, copying, encoding, writing, encoded, givenUp };

    HistoryHold(const QList<ClipboardItem>& items, const QList<QByteArray>& carried, bool mayGiveUp, bool copyFirst);

    bool mayGiveUp() const { return m_mayGiveUp; }
    // Copies the list first, off the main thread, so that a change during
    // its write need not copy every clip.
    bool copyFirst() const { return m_copyFirst; }

    // Any side: makes the save's own copy unless one is made or being made;
    // returns once there is one.
    void copyOnce();

    // Writer side: encodes the clips into `sink` unless the save was given up
    // first or meanwhile, then lets go of the list. False when not encoded.
    bool encode(const std::function<bool(QByteArrayView)>& sink, bool& givenUp);
    // Writer side, once the write is over however it went: a list never
    // read (the key was missing, the file could not be made) is let go too.
    void letGo();

    // Store side: whether the save was given up before it had encoded the
    // list; the list is then no longer shared. Waits only while the writer
    // reads the list (one clip, or a piece of a long text), never while it
    // seals or writes what it read. A save that may not be given up is only
    // waited for while it copies the list.
    bool giveUp();

    State currentState();

private:
    void copyOnce(std::unique_lock<std::mutex>& lock);

    // Clips of kinds this version does not know, written back as they were.
    const QList<QByteArray> m_carried;
    const bool m_mayGiveUp;
    const bool m_copyFirst;
    bool m_copied = false;
    State m_state = State::waiting;
};

} // namespace pindra
