/*
 * Builds the fixed moment, the clips and the board rules that board tests work on, and reduces a
 * list of clips to its texts for comparing. Clips take their time from that one moment, so results
 * do not depend on the day of the run.
 */
#pragma once

#include "core/BoardRules.h"
#include "core/ClipboardItem.h"
#include "search/SearchTestSupport.h"
#include "support/QtPrinting.h"

#include <QStringList>

#include <functional>
#include <ostream>

namespace pindra::test {

// Wednesday 11 March 2026, noon, in the United States locale, UTC.
inline SearchContext boardContext()
{
    return searchContextAt(2026, 3, 11, 12, 0);
}

inline ClipboardItem clipOf(const QString& content, ClipboardType type = ClipboardType::text,
                            const std::function<void(ClipboardItem&)>& adjust = {})
{
    ClipboardItem item;
    item.content = content;
    item.type = type;
    item.timestamp = boardContext().now;
    // Runs last, so adjust can replace any field set above, the timestamp included.
    if (adjust)
        adjust(item);
    return item;
}

inline BoardRule ruleOf(BoardRule::Field field, BoardRule::Op op, const QString& value)
{
    BoardRule rule;
    rule.field = field;
    rule.op = op;
    rule.value = value;
    return rule;
}

inline QStringList contentsOf(const QList<ClipboardItem>& items)
{
    QStringList list;
    for (const ClipboardItem& item : items)
        list.append(item.content);
    return list;
}

} // namespace pindra::test
