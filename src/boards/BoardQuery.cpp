#include "boards/BoardQuery.h"

#include "boards/BoardRuleMatcher.h"

#include <QCollator>

#include <algorithm>
#include <limits>
#include <vector>

namespace pindra {

namespace {

template <typename Key, typename Less>
void stableSortBy(QList<ClipboardItem>& items, const std::vector<Key>& keys, Less less)
{
    std::vector<qsizetype> order(size_t(items.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    QList<ClipboardItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

void sortItems(QList<ClipboardItem>& items, BoardRules::Sort sort, const QLocale& locale)
{
    using Sort = BoardRules::Sort;
    switch (sort) {
    case Sort::newest:
        std::stable_sort(items.begin(), items.end(),
                         [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp > b.timestamp; });
        return;
    case Sort::oldest:
        std::stable_sort(items.begin(), items.end(),
                         [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp < b.timestamp; });
        return;
    case Sort::mostUsed:
        std::stable_sort(items.begin(), items.end(), [](const ClipboardItem& a, const ClipboardItem& b) {
            if (a.useCount != b.useCount)
                return a.useCount > b.useCount;
            return a.timestamp > b.timestamp;
        });
        return;
    case Sort::recentlyUsed: {
        // A clip never used counts as used at the earliest possible time.
        const Date never = Date::fromReferenceSeconds(-std::numeric_limits<double>::infinity());
        std::stable_sort(items.begin(), items.end(), [never](const ClipboardItem& a, const ClipboardItem& b) {
            const Date usedA = a.lastUsedAt.value_or(never);
            const Date usedB = b.lastUsedAt.value_or(never);
            if (usedA != usedB)
                return usedA > usedB;
            return a.timestamp > b.timestamp;
        });
        return;
    }
    case Sort::alphabetical: {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(items.size()));
        for (const ClipboardItem& item : items)
            keys.push_back(collator.sortKey(item.content));
        stableSortBy(items, keys,
                     [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
        return;
    }
    case Sort::longest: {
        std::vector<qsizetype> lengths;
        lengths.reserve(size_t(items.size()));
        for (const ClipboardItem& item : items)
            lengths.push_back(characterCount(item.content));
        stableSortBy(items, lengths, [](qsizetype a, qsizetype b) { return a > b; });
        return;
    }
    }
}

} // namespace

QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, const SearchContext& context)
{
    QList<ClipboardItem> kept;
    if (!board.rules) {
        for (const ClipboardItem& item : from) {
            if (!item.isDeleted && item.collectionID == board.id)
                kept.append(item);
        }
        return kept;
    }

    const BoardRules& rules = *board.rules;
    std::vector<BoardRuleMatcher> matchers;
    matchers.reserve(size_t(rules.rules.size()));
    for (const BoardRule& rule : rules.rules)
        matchers.emplace_back(rule, collections, context);
    std::vector<BoardRuleMatcher> exclusions;
    exclusions.reserve(size_t(rules.exclusions.size()));
    for (const BoardRule& rule : rules.exclusions)
        exclusions.emplace_back(rule, collections, context);

    const auto holds = [](const ClipboardItem& item) {
        return [&item](const BoardRuleMatcher& matcher) { return matcher.test(item); };
    };
    for (const ClipboardItem& item : from) {
        if (item.isDeleted)
            continue;
        // Exceptions come first: they also take out clips added by hand.
        if (std::any_of(exclusions.begin(), exclusions.end(), holds(item)))
            continue;
        if (rules.includeManual && item.collectionID == board.id) {
            kept.append(item);
            continue;
        }
        if (matchers.empty())
            continue;
        const bool matched = rules.matchAll ? std::all_of(matchers.begin(), matchers.end(), holds(item))
                                            : std::any_of(matchers.begin(), matchers.end(), holds(item));
        if (matched)
            kept.append(item);
    }

    sortItems(kept, rules.sort, context.locale);
    if (rules.limit && *rules.limit >= 1 && kept.size() > *rules.limit)
        kept.resize(qsizetype(*rules.limit));
    return kept;
}

QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, Date now)
{
    return boardItems(board, from, collections,
                      SearchContext{now, QLocale(), QTimeZone::systemTimeZone(), QCalendar()});
}

} // namespace pindra
