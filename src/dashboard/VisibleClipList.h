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

    qsizetype size() const { return order.size(); }
    bool isEmpty() const { return order.isEmpty(); }
    const ClipboardItem& at(qsizetype index) const { return source[order[index]]; }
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
