#pragma once

#include "boards/KeptBoardMatches.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "core/HistoryEdit.h"
#include "dashboard/DashboardCategory.h"
#include "search/SearchContext.h"
#include "search/SearchQuery.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace pindra {

class SearchTextCache;

// The clips the dashboard's list shows, in display order: positions into a
// list shared with the store, so 100,000 clips are not copied on each read.
struct VisibleClips {
    QList<ClipboardItem> source;
    QList<qsizetype> order;
    // Set when the order is by capture time alone: newest first or not.
    std::optional<bool> newestFirst;
    // When set, the positions are into this list (the store's own, read as
    // it is now) and `source` is empty: holding a share of the store's list
    // would make its next change copy every clip. Whoever sets it moves the
    // positions along with each change of the store.
    const QList<ClipboardItem>* live = nullptr;

    const QList<ClipboardItem>& clips() const { return live ? *live : source; }
    qsizetype size() const { return order.size(); }
    bool isEmpty() const { return order.isEmpty(); }
    const ClipboardItem& at(qsizetype index) const { return clips()[order[index]]; }
    // Both read the same clips through the same positions.
    bool isSameListAs(const VisibleClips& other) const
    {
        return live == other.live && (live || source.isSharedWith(other.source)) && order.isSharedWith(other.order);
    }
    // The position of the clip in display order, or -1.
    qsizetype indexOf(const QUuid& id) const;
    QList<ClipboardItem> items() const;
};

// What the list's base and date orders read of a clip.
struct ClipFacts {
    double seconds = 0; // capture time
    ClipboardType type = ClipboardType::text;
    bool isDeleted = false;
    bool isPinned = false;

    bool operator==(const ClipFacts&) const = default;
};

// The same for each clip of a list, in columns, so that a long history is
// filtered without reading each clip's record: the capture times, and a
// word per clip with its kind, its flags and (in a ledger) its board.
struct HistoryFacts {
    QList<double> seconds;
    QList<quint32> marks;

    qsizetype size() const { return seconds.size(); }
    ClipFacts at(qsizetype position) const;
    bool operator==(const HistoryFacts&) const = default;
};
HistoryFacts historyFacts(const QList<ClipboardItem>& items);

// One clip as a ledger notes it.
struct LedgerEntry {
    QUuid id;
    QUuid board; // null: in no board
    ClipFacts facts;

    bool operator==(const LedgerEntry&) const = default;
};

// What the list reads of each clip of the history, in history order, kept
// from one change of the store to the next so that a change is found by
// comparing the clips with it. 28 bytes a clip: the board is an index into
// the few boards named.
struct HistoryLedger {
    QList<QUuid> ids;
    HistoryFacts facts;
    // The boards the marks name, the first as 1.
    QList<QUuid> boards;

    qsizetype size() const { return ids.size(); }
    // 0: in no board; else one more than the board's index in `boards`.
    qsizetype boardIndex(qsizetype position) const;
    QUuid board(qsizetype position) const;
    LedgerEntry at(qsizetype position) const;
    // Whether the entry notes this clip as it is.
    bool notes(qsizetype position, const ClipboardItem& item) const;
    // The marks of a clip, naming its board (added when new).
    quint32 marksOf(const ClipboardItem& item);
};
HistoryLedger historyLedger(const QList<ClipboardItem>& items);

// How the history went from one ledger to the next.
struct LedgerChange {
    // `length` clips from `before` on are, unchanged, from `after` on now.
    struct Run {
        qsizetype before = 0;
        qsizetype after = 0;
        qsizetype length = 0;
        bool operator==(const Run&) const = default;
    };
    // Ascending on both sides.
    std::vector<Run> kept;
    // Positions after of the clips that are new, moved or changed,
    // ascending.
    QList<qsizetype> touched;

    // Position before -> position after; -1 for a clip that is gone, moved
    // or whose facts changed.
    qsizetype where(qsizetype before) const;
};
// One pass over both for a change of a few clips (a capture, a clip moved
// to the top, the oldest trimmed); none when more than `limit` changed.
std::optional<LedgerChange> smallLedgerChange(const HistoryLedger& before, const HistoryLedger& after,
                                              qsizetype limit = 32);
// The same between the ledger and the clips as they are now, bringing the
// ledger up to date in place (only where they differ); when more changed,
// none, and the ledger is left as it was.
std::optional<LedgerChange> followHistory(HistoryLedger& ledger, const QList<ClipboardItem>& items,
                                          qsizetype limit = 32);
// The change the store's described edits make of the ledger's clips, as
// smallLedgerChange would find it, without reading the clips kept; none
// when the edits do not give it for certain (a clip of the list moved, many
// in one place, more than `limit`). `items` is the list after the edits.
std::optional<LedgerChange> describedLedgerChange(const HistoryLedger& before, const QList<ClipboardItem>& items,
                                                  const std::vector<HistoryEdit>& edits, qsizetype limit = 32);
// Brings the ledger up to date with `items` by a change found between them.
void followLedger(HistoryLedger& ledger, const QList<ClipboardItem>& items, const LedgerChange& change);
// Any change, by id: where each clip before is now (-1: gone). Clips whose
// facts changed keep their place.
std::vector<qsizetype> ledgerPositions(const HistoryLedger& before, const HistoryLedger& after);

// What the list is computed from, all read at the moment of computing.
struct VisibleListInput {
    QList<ClipboardItem> visibleItems; // the history without clips of closed locked boards
    QList<ClipboardCollection> collections;
    std::optional<ClipboardCollection> board; // as stored now
    DashboardCategory category = DashboardCategory::all;
    SearchQuery query;
    SortOption sortOption = SortOption::dateAdded;
    QHash<QUuid, double> semanticScores;
    SearchContext context = SearchContext::current();
    // The facts of `visibleItems`, position by position, when kept.
    std::optional<HistoryFacts> facts;
    // The smart boards' matches as the Clips column keeps them for its
    // counts, when they are of `visibleItems` and `collections`: the board's
    // clips are read from them instead of matching every clip again.
    std::optional<KeptBoardMatches> keptMatches;
};

// The board or category chooses the clips; a search narrows them to the
// exact matches, or when there are none the typo-tolerant ones, each in the
// chosen order, followed by the meaning matches by score. A cache keeps the
// folded texts of the visible history from one keystroke to the next. Once
// `cancelled` turns true the search stops early and the list means nothing.
VisibleClips visibleClips(const VisibleListInput& input, SearchTextCache* cache = nullptr,
                          const std::atomic<bool>* cancelled = nullptr);

// Whether a clip outside a board belongs to the category's list.
bool categoryAdmits(DashboardCategory category, const ClipboardItem& item);
bool categoryAdmits(DashboardCategory category, const ClipFacts& facts);

// Stable orders: by capture time, newest or oldest first, or by the
// lower-cased text in code point order of its canonical form.
QList<ClipboardItem> sortItems(QList<ClipboardItem> items, SortOption option);
void sortPositions(const QList<ClipboardItem>& source, QList<qsizetype>& positions, SortOption option);

} // namespace pindra
