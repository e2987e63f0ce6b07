#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "dashboard/DashboardCategory.h"
#include "search/SearchContext.h"
#include "search/SearchQuery.h"

#include <QHash>
#include <QList>
#include <QUuid>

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

// What the list's base and date orders read of a clip, packed so that a
// long history is filtered without reading each clip's record.
struct ClipFacts {
    double seconds = 0; // capture time
    ClipboardType type = ClipboardType::text;
    bool isDeleted = false;
    bool isPinned = false;
};
std::vector<ClipFacts> clipFacts(const QList<ClipboardItem>& items);

// What the list reads of each clip of the history, in history order, kept
// from one change of the store to the next so that a change is found by
// comparing these rather than the clips.
struct LedgerEntry {
    QUuid id;
    QUuid board; // null: in no board
    ClipFacts facts;
};
using HistoryLedger = std::vector<LedgerEntry>;
HistoryLedger historyLedger(const QList<ClipboardItem>& items);

// How the history went from one ledger to the next.
struct LedgerChange {
    // Position before -> position after; -1 for a clip that is gone, moved
    // or whose facts changed.
    std::vector<qsizetype> where;
    // Positions after of the clips that are new, moved or changed,
    // ascending.
    QList<qsizetype> touched;
};
// One pass over both for a change of a few clips (a capture, a clip moved
// to the top, the oldest trimmed); none when more than `limit` changed.
std::optional<LedgerChange> smallLedgerChange(const HistoryLedger& before, const HistoryLedger& after,
                                              qsizetype limit = 32);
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
    std::shared_ptr<const std::vector<ClipFacts>> facts;
};

// The board or category chooses the clips; a search narrows them to the
// exact matches, or when there are none the typo-tolerant ones, each in the
// chosen order, followed by the meaning matches by score. A cache keeps the
// folded texts of the visible history from one keystroke to the next.
VisibleClips visibleClips(const VisibleListInput& input, SearchTextCache* cache = nullptr);

// Whether a clip outside a board belongs to the category's list.
bool categoryAdmits(DashboardCategory category, const ClipboardItem& item);
bool categoryAdmits(DashboardCategory category, const ClipFacts& facts);

// Stable orders: by capture time, newest or oldest first, or by the
// lower-cased text in code point order of its canonical form.
QList<ClipboardItem> sortItems(QList<ClipboardItem> items, SortOption option);
void sortPositions(const QList<ClipboardItem>& source, QList<qsizetype>& positions, SortOption option);

} // namespace pindra
