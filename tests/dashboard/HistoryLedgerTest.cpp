/*
 * Checks a compact ledger of a clip history against one built from scratch, after the list behind
 * it has changed. Both tests build the same 300-clip list, note it in a ledger, alter the list,
 * and take the comparison of the old ledger with a fresh one as the expected change. The first
 * test lets the code under test find the change from the altered list alone, updating a ledger as
 * it goes. The second hands over a list of edits as well, and applies the resulting change to a
 * ledger in a separate step. Each table row also says whether a change must be reported at all,
 * since large or ambiguous ones must yield none.
 */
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
        // Clip 77 is a link by this rule, so the case that edits it in place to code really
        // changes its type.
        item.type = i % 7 == 0 ? ClipboardType::link : ClipboardType::text;
        // Times fall by a minute per clip, from 1e6 down to 982060 for clip 299, so anything
        // stamped 2e6 is newer than the whole history.
        item.timestamp = Date::fromReferenceSeconds(1e6 - i * 60.0);
        item.isPinned = i < 3;
        // Starts at clip 5, so the pinned clips 0 to 2 stay out of the trash. Clip 16 is trashed,
        // which the restore case depends on, while clip 120 is not, which the trashing case
        // depends on.
        item.isDeleted = i % 11 == 5;
        // Tested before the rule for 13, so a clip that fits both, such as 65, goes to notes.
        // Clips 41 and 42 fit neither and start without a board.
        if (i % 5 == 0)
            item.collectionID = notes;
        else if (i % 13 == 0)
            item.collectionID = work;
        items << item;
    }
    return items;
}

// Makes an unpinned, untrashed clip without a board; callers pick the seconds to fit the position
// where they insert it, keeping the list newest first.
ClipboardItem fresh(const QString& content, double seconds)
{
    ClipboardItem item;
    item.content = content;
    item.timestamp = Date::fromReferenceSeconds(seconds);
    return item;
}

// Copies the ledger out entry by entry, so that two ledgers can be compared whole, in order and
// length, with one EXPECT_EQ.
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
        // Also decides what the ledger must look like afterwards: equal to a fresh one when true,
        // unaltered when false.
        bool followed; // a small change; otherwise too many clips changed
    } cases[] = {
        {"nothing", [](QList<ClipboardItem>&) {}, true},
        {"a capture after the pinned clips", [](QList<ClipboardItem>& h) { h.insert(3, fresh("new", 2e6)); }, true},
        {"a capture at the very front", [](QList<ClipboardItem>& h) { h.prepend(fresh("new", 2e6)); }, true},
        {"a capture at the limit trims the oldest",
         [](QList<ClipboardItem>& h) {
             h.insert(3, fresh("new", 2e6));
             // The insert made 301 clips; dropping clip 299 brings the list back to 300.
             h.removeLast();
         },
         true},
        {"two captures, two trimmed",
         [](QList<ClipboardItem>& h) {
             // The later time goes in first, so the two captures stand newest first behind the
             // pinned clips.
             h.insert(3, fresh("newer", 2e6 + 1));
             h.insert(4, fresh("new", 2e6));
             h.remove(h.size() - 2, 2);
         },
         true},
        {"a copy of an older clip goes to the top",
         [](QList<ClipboardItem>& h) {
             // The clip itself is carried over with only its time altered, so this is a move and
             // not a removal plus a new clip.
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
             // Goes to the front despite its old time, because pinned clips come before all
             // others.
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
             // Runs from the back, so each removal leaves the smaller positions alone and every
             // number still names the clip of the original list.
             for (qsizetype i : {250, 190, 130, 70, 10})
                 h.removeAt(i);
         },
         true},
        {"clips added and removed across the history",
         [](QList<ClipboardItem>& h) {
             h.removeAt(260);
             // The time lies halfway between clips 199 and 200, which are the neighbours at this
             // position, so the order by time holds.
             h.insert(200, fresh("between", 1e6 - 199.5 * 60));
             h.removeAt(90);
             h.insert(30, fresh("among", 1e6 - 29.5 * 60));
             // Position 3 is the first clip after the pinned ones. It goes last, as removing it
             // earlier would shift the positions used above.
             h.removeAt(3);
         },
         true},
        {"many clips trashed at once",
         [](QList<ClipboardItem>& h) {
             // Touches 50 positions, of which 16, 38, 60, 82 and 104 were in the trash already, so
             // 45 clips really change.
             for (qsizetype i = 10; i < 110; i += 2)
                 h[i].isDeleted = true;
         },
         false},
        {"the history emptied", [](QList<ClipboardItem>& h) { h.clear(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipboardItem> items = history(notes, work);
        // Has to be noted before the change runs, because the change alters items in place.
        const HistoryLedger before = historyLedger(items);
        c.change(items);
        const HistoryLedger afresh = historyLedger(items);
        const std::optional<LedgerChange> expected = smallLedgerChange(before, afresh);
        // A copy is followed, so that before stays available for the comparisons below.
        HistoryLedger followed = before;
        const std::optional<LedgerChange> change = followHistory(followed, items);
        ASSERT_EQ(change.has_value(), c.followed);
        // Must hold before expected is dereferenced further down. A failed ASSERT leaves the whole
        // test, so the remaining cases do not run.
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
        // One flag per position of the new list, set when some old clip is said to have ended up
        // there.
        std::vector<bool> reached(size_t(items.size()), false);
        for (qsizetype i = 0; i < before.size(); ++i) {
            // A negative result means the old clip was not kept in place, so it has no counterpart
            // to compare.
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
        // The unmatched positions are gathered in rising order, so touched must be in that order
        // too. After a capture inserted at 3, old clip 3 is found at 4 and only position 3 is left
        // over.
        EXPECT_EQ(change->touched, unmatched);
    }
}

// The store's account of its edits gives the change the pass over every
// clip would find, or none: a capture (new clip at the front, settled after
// the pinned ones, the oldest trimmed) is given; what the pass would read
// otherwise (a clip of the list moved back in, a long run gone in the
// middle) is not.
TEST(HistoryLedgerTest, DescribedEditsGiveTheChangeThePassFinds)
{
    using Kind = HistoryEdit::Kind;
    const struct {
        const char* name;
        // Applied in order, each position counting in the list as the edits before it left it.
        // Trimming at 300 therefore works only after an insert has made 301 clips.
        std::vector<HistoryEdit> edits;
        // The rows pin the limits from both sides: a run of eight removed from the middle is
        // given, a run of nine is not.
        bool given;
        // Rows that leave this out insert newly made clips instead.
        bool reinsert = false; // an insert puts back the clip removed last
    } cases[] = {
        {"nothing", {}, true},
        {"a capture at the very front", {{Kind::inserted, 0, 1, 0}}, true},
        {"a capture settled after the pinned clips", {{Kind::inserted, 0, 1, 0}, {Kind::moved, 0, 1, 3}}, true},
        {"a capture at the limit trims the oldest",
         {{Kind::inserted, 0, 1, 0}, {Kind::moved, 0, 1, 3}, {Kind::removed, 300, 1, 0}},
         true},
        {"two captures, two trimmed",
         {{Kind::inserted, 0, 1, 0},
          {Kind::moved, 0, 1, 3},
          {Kind::inserted, 0, 1, 0},
          {Kind::moved, 0, 1, 3},
          {Kind::removed, 301, 1, 0},
          {Kind::removed, 300, 1, 0}},
         true},
        {"a capture removed again", {{Kind::inserted, 0, 1, 0}, {Kind::removed, 0, 1, 0}}, true},
        {"clips added and removed across the history",
         {{Kind::removed, 260, 1, 0},
          {Kind::inserted, 200, 2, 0},
          {Kind::removed, 90, 3, 0},
          {Kind::inserted, 30, 1, 0}},
         true},
        {"eight clips gone from the middle", {{Kind::removed, 100, 8, 0}}, true},
        {"nine clips gone from the middle", {{Kind::removed, 100, 9, 0}}, false},
        {"nine captures at once", {{Kind::inserted, 0, 9, 0}}, false},
        {"a clip of the list moved", {{Kind::moved, 150, 1, 3}}, false},
        {"a clip taken out and put back far ahead",
         {{Kind::removed, 150, 1, 0}, {Kind::inserted, 3, 1, 0}},
         true,
         true},
        {"a clip taken out and put back just ahead",
         {{Kind::removed, 10, 1, 0}, {Kind::inserted, 5, 1, 0}},
         false,
         true},
        {"a clip replaced by a new one", {{Kind::removed, 50, 1, 0}, {Kind::inserted, 50, 1, 0}}, false},
        {"more than the limit trimmed", {{Kind::removed, 260, 40, 0}}, false},
        {"an edit past the end", {{Kind::removed, 300, 1, 0}}, false},
    };
    const QUuid notes = QUuid::createUuid();
    const QUuid work = QUuid::createUuid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipboardItem> items = history(notes, work);
        const HistoryLedger before = historyLedger(items);
        ClipboardItem removed;
        // Numbers the new clips across all edits of a case, giving each its own content and a
        // later time than the one before.
        int made = 0;
        for (const HistoryEdit& edit : c.edits) {
            // For a removal at 300 from 300 clips, 300 + 1 exceeds the size, so the list stays as
            // it was while the full description is still passed on below.
            if (edit.kind == Kind::removed && edit.position + edit.count > items.size())
                break; // described, but not made: the list cannot have it
            if (edit.kind == Kind::inserted) {
                for (qsizetype k = 0; k < edit.count; ++k) {
                    ++made;
                    // Adding k keeps a run in the order it was made, from edit.position onwards.
                    items.insert(edit.position + k,
                                 c.reinsert ? removed : fresh(QStringLiteral("new %1").arg(made), 2e6 + made));
                }
            } else if (edit.kind == Kind::removed) {
                // Saved before the removal, as a later insert may put it back. Only the first clip
                // of a run is kept, which is enough because the reinsert rows remove one clip.
                removed = items[edit.position];
                items.remove(edit.position, edit.count);
            } else {
                // Moves a single clip and ignores the count, so a row with a move must have a
                // count of 1.
                items.move(edit.position, edit.to);
            }
        }
        // Takes the old ledger together with the list as it is after all the edits, not a list
        // from somewhere in between.
        const std::optional<LedgerChange> change = describedLedgerChange(before, items, c.edits);
        ASSERT_EQ(change.has_value(), c.given);
        if (!change)
            continue;
        const HistoryLedger afresh = historyLedger(items);
        const std::optional<LedgerChange> expected = smallLedgerChange(before, afresh);
        // Whenever the edits give a change, the full comparison must find one too; the reverse is
        // not demanded.
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(change->kept, expected->kept);
        EXPECT_EQ(change->touched, expected->touched);
        HistoryLedger followed = before;
        // Applying the change to a copy of the old ledger must reproduce the fresh one, which
        // shows that kept and touched are enough to bring it up to date from the list.
        followLedger(followed, items, *change);
        EXPECT_EQ(entries(followed), entries(afresh));
    }
}

} // namespace
