/*
 * Works out which clips a board shows and in what order. boardItemPositions builds a
 * BoardSelector, has it mark the clips of the history, gathers the marked positions and passes
 * them to boardOrder, which sorts and cuts a smart board's list and leaves a manual board's as it
 * is. The steps hand on positions in `from`, so clips are copied only at the end, in boardItems.
 * The selector takes the rules and the reference time when it is built, so its answers belong to
 * that moment.
 */
#include "boards/BoardQuery.h"

#include "boards/BoardRuleMatcher.h"
#include "search/ParallelChunks.h"

#include <QCollator>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <functional>
#include <utility>
#include <limits>
#include <vector>

namespace pindra {

namespace {

constexpr qsizetype kChunkSize = 1024;
// Four chunks, 4096 clips: a shorter history is matched on the calling thread alone.
constexpr qsizetype kParallelMinimum = 4 * kChunkSize;

// Sorts the positions by one key per clip, stably; a list already in order
// is left alone.
template <typename Key, typename KeyOf, typename Less>
void sortBy(std::vector<qsizetype>& order, const QList<ClipboardItem>& from, KeyOf keyOf, Less less)
{
    // Keys are made once per clip, since a collation key or a character count costs too much to
    // work out again in every comparison. `less` must be a strict order: for equal keys it has to
    // answer false both ways, or the check and the sort below go wrong.
    std::vector<Key> keys;
    keys.reserve(order.size());
    for (qsizetype index : order)
        keys.push_back(keyOf(from[index]));
    if (std::is_sorted(keys.begin(), keys.end(), less))
        return;
    // Ranks are sorted instead of the positions, because keys[i] belongs to order[i] and both must
    // stay put meanwhile. With order 4, 7, 9 and keys b, c, a the ranks become 2, 0, 1 and the
    // result is 9, 4, 7.
    std::vector<size_t> rank(order.size());
    for (size_t i = 0; i < rank.size(); ++i)
        rank[i] = i;
    std::stable_sort(rank.begin(), rank.end(), [&](size_t a, size_t b) { return less(keys[a], keys[b]); });
    std::vector<qsizetype> sorted;
    sorted.reserve(order.size());
    for (size_t r : rank)
        sorted.push_back(order[r]);
    order = std::move(sorted);
}

void sortPositions(std::vector<qsizetype>& order, const QList<ClipboardItem>& from, BoardRules::Sort sort,
                   const QLocale& locale)
{
    using Sort = BoardRules::Sort;
    // A clip never used counts as used at the earliest possible time.
    const Date never = Date::fromReferenceSeconds(-std::numeric_limits<double>::infinity());
    using Pair = std::pair<Date, Date>;
    switch (sort) {
    case Sort::newest:
        sortBy<Date>(
            order, from, [](const ClipboardItem& item) { return item.timestamp; }, std::greater<Date>());
        return;
    case Sort::oldest:
        sortBy<Date>(
            order, from, [](const ClipboardItem& item) { return item.timestamp; }, std::less<Date>());
        return;
    // Pairs compare their second part only when the first parts are equal, so among equal use
    // counts the newer clip comes first.
    case Sort::mostUsed:
        sortBy<std::pair<qint64, Date>>(
            order, from, [](const ClipboardItem& item) { return std::pair(item.useCount, item.timestamp); },
            std::greater<std::pair<qint64, Date>>());
        return;
    // Never-used clips share the lowest first part, so in this descending order they come last,
    // newest first among themselves.
    case Sort::recentlyUsed:
        sortBy<Pair>(
            order, from,
            [never](const ClipboardItem& item) { return Pair(item.lastUsedAt.value_or(never), item.timestamp); },
            std::greater<Pair>());
        return;
    case Sort::alphabetical: {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        sortBy<QCollatorSortKey>(
            order, from, [&](const ClipboardItem& item) { return collator.sortKey(item.content); },
            [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
        return;
    }
    case Sort::longest:
        sortBy<qsizetype>(
            order, from, [](const ClipboardItem& item) { return characterCount(item.content); },
            std::greater<qsizetype>());
        return;
    }
}

} // namespace

BoardSelector::BoardSelector(const ClipboardCollection& board, const QList<ClipboardCollection>& collections,
                             const SearchContext& context)
    : m_board(board)
{
    // A manual board needs no matchers: shows then looks at collectionID alone.
    if (!board.rules)
        return;
    m_matchers.reserve(size_t(board.rules->rules.size()));
    for (const BoardRule& rule : board.rules->rules)
        m_matchers.emplace_back(rule, collections, context);
    m_exclusions.reserve(size_t(board.rules->exclusions.size()));
    for (const BoardRule& rule : board.rules->exclusions)
        m_exclusions.emplace_back(rule, collections, context);
}

bool BoardSelector::shows(const ClipboardItem& item) const
{
    if (item.isDeleted)
        return false;
    if (!m_board.rules)
        return item.collectionID == m_board.id;
    const BoardRules& rules = *m_board.rules;
    const auto holds = [&item](const BoardRuleMatcher& matcher) { return matcher.test(item); };
    // Exceptions come first: they also take out clips added by hand.
    if (std::any_of(m_exclusions.begin(), m_exclusions.end(), holds))
        return false;
    if (rules.includeManual && item.collectionID == m_board.id)
        return true;
    // all_of over an empty list is true, so without this check a board with matchAll set and no
    // rules would show the whole history.
    if (m_matchers.empty())
        return false;
    return rules.matchAll ? std::all_of(m_matchers.begin(), m_matchers.end(), holds)
                          : std::any_of(m_matchers.begin(), m_matchers.end(), holds);
}

std::vector<char> BoardSelector::select(const QList<ClipboardItem>& from, const std::atomic<bool>* cancelled) const
{
    // A long history is matched in chunks on the free threads too when the
    // main thread waits for it; the matchers only read. A worker keeps to
    // its own thread, leaving the other cores to the main thread.
    const qsizetype count = from.size();
    // One char per clip, not vector<bool>: that packs neighbours into shared words, and chunks on
    // different threads would race when writing side by side.
    std::vector<char> shown(size_t(count), 0);
    // Rounded up, so the last chunk may be short: 2500 clips make 3 chunks, the third covering
    // 2048 to 2499.
    const qsizetype chunks = (count + kChunkSize - 1) / kChunkSize;
    const bool parallel = m_board.rules && count >= kParallelMinimum && QCoreApplication::instance()
                          && QThread::currentThread() == QCoreApplication::instance()->thread();
    forEachChunk(chunks, parallel, [&](qsizetype chunk) {
        // Looked at once per chunk, so a chunk already running still tests its clips to the end.
        // Skipped chunks stay 0, which reads the same as not shown, so a caller has to look at the
        // flag itself. Relaxed order is enough because the flag announces no other data.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return;
        const qsizetype end = std::min(count, (chunk + 1) * kChunkSize);
        for (qsizetype i = chunk * kChunkSize; i < end; ++i)
            shown[size_t(i)] = shows(from[i]);
    });
    return shown;
}

QList<qsizetype> boardOrder(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                            std::vector<qsizetype> shown, const QLocale& locale)
{
    if (board.rules) {
        // Sorting comes before the cut, so the limit keeps the first clips in the board's order,
        // not in the history's. A limit below 1 counts as none.
        sortPositions(shown, from, board.rules->sort, locale);
        if (board.rules->limit && *board.rules->limit >= 1 && qsizetype(shown.size()) > *board.rules->limit)
            shown.resize(size_t(*board.rules->limit));
    }
    return QList<qsizetype>(shown.begin(), shown.end());
}

QList<qsizetype> boardItemPositions(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                    const QList<ClipboardCollection>& collections, const SearchContext& context,
                                    const std::atomic<bool>* cancelled)
{
    const std::vector<char> shown = BoardSelector(board, collections, context).select(from, cancelled);
    std::vector<qsizetype> order;
    // Positions are gathered in ascending order, so the stable sorts leave ties as they stand in
    // `from`.
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (shown[size_t(i)])
            order.push_back(i);
    }
    return boardOrder(board, from, std::move(order), context.locale);
}

QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, const SearchContext& context)
{
    QList<ClipboardItem> items;
    const QList<qsizetype> positions = boardItemPositions(board, from, collections, context);
    items.reserve(positions.size());
    for (qsizetype index : positions)
        items.append(from[index]);
    return items;
}

QList<ClipboardItem> boardItems(const ClipboardCollection& board, const QList<ClipboardItem>& from,
                                const QList<ClipboardCollection>& collections, Date now)
{
    return boardItems(board, from, collections,
                      SearchContext{now, QLocale(), QTimeZone::systemTimeZone(), QCalendar()});
}

} // namespace pindra
