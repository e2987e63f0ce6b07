#include "dashboard/VisibleClipList.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pindra;

namespace {

// A history as the store keeps it: pinned clips first, then newest first;
// some clips on boards, some in the trash.
QList<ClipboardItem> history(const QUuid& notes, const QUuid& work)
{
    QList<ClipboardItem> items;
    for (int i = 0; i < 300; ++i) {
        ClipboardItem item;
        item.content = QStringLiteral("clip %1").arg(i);
        item.type = i % 7 == 0 ? ClipboardType::link : ClipboardType::text;
        item.timestamp = Date::fromReferenceSeconds(1e6 - i * 60.0);
        item.isPinned = i < 3;
        item.isDeleted = i % 11 == 5;
        if (i % 5 == 0)
            item.collectionID = notes;
        else if (i % 13 == 0)
            item.collectionID = work;
        items << item;
    }
    return items;
}

ClipboardItem fresh(const QString& content, double seconds)
{
    ClipboardItem item;
    item.content = content;
    item.timestamp = Date::fromReferenceSeconds(seconds);
    return item;
}

std::vector<LedgerEntry> entries(const HistoryLedger& ledger)
{
    std::vector<LedgerEntry> all;
    for (qsizetype i = 0; i < ledger.size(); ++i)
        all.push_back(ledger.at(i));
    return all;
}

// The ledger followed in place through a change must note the history as a
// ledger made afresh does, and the change found must be the one found by
// comparing with that fresh ledger: the same clips kept where they are, the
// same ones new, moved or changed.
TEST(HistoryLedgerTest, FollowingTheHistoryGivesWhatAFreshLedgerGives)
{
    const QUuid notes = QUuid::createUuid();
    const QUuid work = QUuid::createUuid();
    const QUuid later = QUuid::createUuid(); // a board no clip was on
    using Change = std::function<void(QList<ClipboardItem>&)>;
    const struct {
        const char* name;
        Change change;
        bool followed; // a small change; otherwise too many clips changed
    } cases[] = {
        {"nothing", [](QList<ClipboardItem>&) {}, true},
        {"a capture after the pinned clips", [](QList<ClipboardItem>& h) { h.insert(3, fresh("new", 2e6)); }, true},
        {"a capture at the very front", [](QList<ClipboardItem>& h) { h.prepend(fresh("new", 2e6)); }, true},
        {"a capture at the limit trims the oldest",
         [](QList<ClipboardItem>& h) {
             h.insert(3, fresh("new", 2e6));
             h.removeLast();
         },
         true},
        {"two captures, two trimmed",
         [](QList<ClipboardItem>& h) {
             h.insert(3, fresh("newer", 2e6 + 1));
             h.insert(4, fresh("new", 2e6));
             h.remove(h.size() - 2, 2);
         },
         true},
        {"a copy of an older clip goes to the top",
         [](QList<ClipboardItem>& h) {
             ClipboardItem item = h.takeAt(150);
             item.timestamp = Date::fromReferenceSeconds(2e6);
             h.insert(3, item);
         },
         true},
        {"a clip trashed", [](QList<ClipboardItem>& h) { h[120].isDeleted = true; }, true},
        {"a clip restored", [](QList<ClipboardItem>& h) { h[16].isDeleted = false; }, true},
        {"a clip pinned",
         [](QList<ClipboardItem>& h) {
             ClipboardItem item = h.takeAt(200);
             item.isPinned = true;
             h.insert(0, item);
         },
         true},
        {"a clip moved to a board", [&](QList<ClipboardItem>& h) { h[41].collectionID = work; }, true},
        {"a clip moved to a board none was on", [&](QList<ClipboardItem>& h) { h[42].collectionID = later; }, true},
        {"a clip taken off its board", [](QList<ClipboardItem>& h) { h[40].collectionID = std::nullopt; }, true},
        {"a clip edited in place", [](QList<ClipboardItem>& h) { h[77].type = ClipboardType::code; }, true},
        {"a clip deleted for good", [](QList<ClipboardItem>& h) { h.removeAt(180); }, true},
        {"clips deleted for good across the history",
         [](QList<ClipboardItem>& h) {
             for (qsizetype i : {250, 190, 130, 70, 10})
                 h.removeAt(i);
         },
         true},
        {"clips added and removed across the history",
         [](QList<ClipboardItem>& h) {
             h.removeAt(260);
             h.insert(200, fresh("between", 1e6 - 199.5 * 60));
             h.removeAt(90);
             h.insert(30, fresh("among", 1e6 - 29.5 * 60));
             h.removeAt(3);
         },
         true},
        {"many clips trashed at once",
         [](QList<ClipboardItem>& h) {
             for (qsizetype i = 10; i < 110; i += 2)
                 h[i].isDeleted = true;
         },
         false},
        {"the history emptied", [](QList<ClipboardItem>& h) { h.clear(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipboardItem> items = history(notes, work);
        const HistoryLedger before = historyLedger(items);
        c.change(items);
        const HistoryLedger afresh = historyLedger(items);
        const std::optional<LedgerChange> expected = smallLedgerChange(before, afresh);
        HistoryLedger followed = before;
        const std::optional<LedgerChange> change = followHistory(followed, items);
        ASSERT_EQ(change.has_value(), c.followed);
        ASSERT_EQ(expected.has_value(), c.followed);
        if (!change) {
            EXPECT_EQ(entries(followed), entries(before)) << "left as it was";
            continue;
        }
        EXPECT_EQ(entries(followed), entries(afresh));
        EXPECT_EQ(change->kept, expected->kept);
        EXPECT_EQ(change->touched, expected->touched);
        // Every clip kept is the same clip with the same facts where it is
        // said to be; every other clip now is new, moved or changed.
        QList<qsizetype> unmatched;
        std::vector<bool> reached(size_t(items.size()), false);
        for (qsizetype i = 0; i < before.size(); ++i) {
            const qsizetype j = change->where(i);
            if (j < 0)
                continue;
            EXPECT_EQ(before.at(i), afresh.at(j)) << "clip " << i;
            reached[size_t(j)] = true;
        }
        for (qsizetype j = 0; j < items.size(); ++j) {
            if (!reached[size_t(j)])
                unmatched << j;
        }
        EXPECT_EQ(change->touched, unmatched);
    }
}

} // namespace
