#include "boards/BoardQuery.h"

#include "boards/BoardRuleMatcher.h"
#include "search/ParallelChunks.h"

#include <QCollator>

#include <algorithm>
#include <functional>
#include <utility>
#include <limits>
#include <vector>

namespace pindra {

namespace {

constexpr qsizetype kChunkSize = 1024;
constexpr qsizetype kParallelMinimum = 4 * kChunkSize;

// Sorts by one key per clip: the keys are compared and only the final
// order moves the clips, once; a list already in order is left alone.
template <typename Key, typename Less>
void stableSortBy(QList<ClipboardItem>& items, const std::vector<Key>& keys, Less less)
{
    if (std::is_sorted(keys.begin(), keys.end(), less))
        return;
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

template <typename Key, typename KeyOf, typename Less>
void stableSortBy(QList<ClipboardItem>& items, KeyOf keyOf, Less less)
{
    std::vector<Key> keys;
    keys.reserve(size_t(items.size()));
    for (const ClipboardItem& item : items)
        keys.push_back(keyOf(item));
    stableSortBy(items, keys, less);
}

void sortItems(QList<ClipboardItem>& items, BoardRules::Sort sort, const QLocale& locale)
{
    using Sort = BoardRules::Sort;
    // A clip never used counts as used at the earliest possible time.
    const Date never = Date::fromReferenceSeconds(-std::numeric_limits<double>::infinity());
    using Pair = std::pair<Date, Date>;
    switch (sort) {
    case Sort::newest:
        stableSortBy<Date>(items, [](const ClipboardItem& item) { return item.timestamp; }, std::greater<Date>());
        return;
    case Sort::oldest:
        stableSortBy<Date>(items, [](const ClipboardItem& item) { return item.timestamp; }, std::less<Date>());
        return;
    case Sort::mostUsed:
        stableSortBy<std::pair<qint64, Date>>(
            items, [](const ClipboardItem& item) { return std::pair(item.useCount, item.timestamp); },
            std::greater<std::pair<qint64, Date>>());
        return;
    case Sort::recentlyUsed:
        stableSortBy<Pair>(
            items, [never](const ClipboardItem& item) { return Pair(item.lastUsedAt.value_or(never), item.timestamp); },
            std::greater<Pair>());
        return;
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
    const auto shows = [&](const ClipboardItem& item) {
        if (item.isDeleted)
            return false;
        // Exceptions come first: they also take out clips added by hand.
        if (std::any_of(exclusions.begin(), exclusions.end(), holds(item)))
            return false;
        if (rules.includeManual && item.collectionID == board.id)
            return true;
        if (matchers.empty())
            return false;
        return rules.matchAll ? std::all_of(matchers.begin(), matchers.end(), holds(item))
                              : std::any_of(matchers.begin(), matchers.end(), holds(item));
    };
    // Long histories are matched in chunks on the free threads too; the
    // matchers only read, and the clips are kept in the order given.
    const qsizetype count = from.size();
    std::vector<char> shown(size_t(count), 0);
    const qsizetype chunks = (count + kChunkSize - 1) / kChunkSize;
    forEachChunk(chunks, count >= kParallelMinimum, [&](qsizetype chunk) {
        const qsizetype end = std::min(count, (chunk + 1) * kChunkSize);
        for (qsizetype i = chunk * kChunkSize; i < end; ++i)
            shown[size_t(i)] = shows(from[i]);
    });
    for (qsizetype i = 0; i < count; ++i) {
        if (shown[size_t(i)])
            kept.append(from[i]);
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
