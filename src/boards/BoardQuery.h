#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "search/SearchContext.h"

#include <QList>

namespace pindra {

// The clips a board shows right now, in its order. A manual board lists
// the clips put on it by hand in the order given; a smart board applies its
// exceptions, hand-added clips and rules, then sorts and limits. Clips in
// the trash are never listed. `context.now` is the reference time of every
// time rule; its locale orders alphabetical boards.
QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, const SearchContext& context);
// The same as positions in `from`, in the board's order, for callers that
// need only some of the clips or their number.
QList<qsizetype> boardItemPositions(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                    const QList<ClipboardCollection>& collections, const SearchContext& context);
// The same in the system's locale and time zone.
QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, Date now);

} // namespace pindra
