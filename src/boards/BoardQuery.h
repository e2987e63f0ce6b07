#pragma once

#include "boards/BoardRuleMatcher.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "search/SearchContext.h"

#include <QList>

#include <atomic>
#include <vector>

namespace pindra {

// Whether a board shows a clip, worked out of the clip alone: a manual
// board shows the clips put on it by hand; a smart board applies its
// exceptions, hand-added clips and rules. Clips in the trash never show.
// The rules are read once here, not per clip; safe to share between
// threads.
class BoardSelector {
public:
    BoardSelector(const ClipboardCollection& board, const QList<ClipboardCollection>& collections,
                  const SearchContext& context);
    bool shows(const ClipboardItem& item) const;
    // `shows` of every clip of `from`, by position; on the main thread a long
    // history is matched on the free threads too. Stops early, leaving the
    // rest unset, once `cancelled` turns true.
    std::vector<char> select(const QList<ClipboardItem>& from, const std::atomic<bool>* cancelled = nullptr) const;

private:
    ClipboardCollection m_board;
    std::vector<BoardRuleMatcher> m_matchers;
    std::vector<BoardRuleMatcher> m_exclusions;
};

// The positions in `from` of the clips a board shows, put in the board's
// order and cut to its limit.
QList<qsizetype> boardOrder(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                            std::vector<qsizetype> shown, const QLocale& locale);

// The clips a board shows right now, in its order. A manual board lists
// the clips put on it by hand in the order given; a smart board applies its
// exceptions, hand-added clips and rules, then sorts and limits. Clips in
// the trash are never listed. `context.now` is the reference time of every
// time rule; its locale orders alphabetical boards.
QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, const SearchContext& context);
// The same as positions in `from`, in the board's order, for callers that
// need only some of the clips or their number.
// Stops early, with no use for its result, once `cancelled` turns true.
QList<qsizetype> boardItemPositions(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                    const QList<ClipboardCollection>& collections, const SearchContext& context,
                                    const std::atomic<bool>* cancelled = nullptr);
// The same in the system's locale and time zone.
QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, Date now);

} // namespace pindra
