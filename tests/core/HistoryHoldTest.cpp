#include "core/HistoryHold.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace pindra;

namespace {

// A sink that keeps the writer inside its first piece until let go, as a
// slow disk would; the wait has a far bound only so that a fault fails the
// test instead of hanging it.
class HeldHoldSink {
public:
    bool take(QByteArrayView piece)
    {
        std::unique_lock lock(m_mutex);
        m_joined += piece;
        if (!m_entered) {
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_letGo; });
            m_left = true;
        }
        return true;
    }
    void waitUntilEntered()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_entered; });
    }
    // Whether the writer has come out of the first piece.
    bool hasLeft()
    {
        std::lock_guard lock(m_mutex);
        return m_left;
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    QByteArray joined()
    {
        std::lock_guard lock(m_mutex);
        return m_joined;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_letGo = false;
    bool m_left = false;
    QByteArray m_joined;
};

QList<ClipboardItem> heldHoldClips()
{
    ClipboardItem large;
    large.content = QString(3 << 20, u'x');
    large.timestamp = Date::fromReferenceSeconds(700000002);
    ClipboardItem small;
    small.content = QStringLiteral("small");
    small.timestamp = Date::fromReferenceSeconds(700000001);
    return {large, small};
}

} // namespace

// The store changes the history while the save is writing a piece of a
// large clip (sealing it, or waiting for the disk): it never waits for that
// write. A save that may be given up is, and the store's list is its alone
// again; one that may not be is kept, reads its own copy, and writes the
// whole history.
TEST(HistoryHoldTest, TheStoreNeverWaitsForAPieceBeingWritten)
{
    const struct {
        const char* name;
        bool mayGiveUp;
    } cases[] = {
        {"a save that may be given up", true},
        {"a save that may not be", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipboardItem> items = heldHoldClips();
        const QByteArray whole = encodeClipboardItems(items);
        HistoryHold hold(items, {}, c.mayGiveUp, !c.mayGiveUp);
        HeldHoldSink sink;
        bool encoded = false;
        bool givenUp = false;
        std::thread writer(
            [&] { encoded = hold.encode([&](QByteArrayView piece) { return sink.take(piece); }, givenUp); });
        sink.waitUntilEntered();

        EXPECT_EQ(hold.giveUp(), c.mayGiveUp);
        EXPECT_FALSE(sink.hasLeft()) << "the store waited for the write";
        EXPECT_TRUE(items.isDetached()) << "the store's list is still shared";
        sink.letGo();
        writer.join();

        EXPECT_EQ(encoded, !c.mayGiveUp);
        EXPECT_EQ(givenUp, c.mayGiveUp);
        EXPECT_EQ(hold.currentState(), c.mayGiveUp ? HistoryHold::State::givenUp : HistoryHold::State::encoded);
        if (!c.mayGiveUp) {
            EXPECT_EQ(sink.joined(), whole);
        }
    }
}

// A save given up before its write has begun never reads the list.
TEST(HistoryHoldTest, ASaveGivenUpBeforeItsWriteWritesNothing)
{
    QList<ClipboardItem> items = heldHoldClips();
    HistoryHold hold(items, {}, true, false);
    EXPECT_TRUE(hold.giveUp());
    EXPECT_TRUE(items.isDetached());
    int pieces = 0;
    bool givenUp = false;
    EXPECT_FALSE(hold.encode(
        [&](QByteArrayView) {
            ++pieces;
            return true;
        },
        givenUp));
    EXPECT_TRUE(givenUp);
    EXPECT_EQ(pieces, 0);
}
