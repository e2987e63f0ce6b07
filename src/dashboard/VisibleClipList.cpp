#include "dashboard/VisibleClipList.h"

#include "boards/BoardQuery.h"
#include "search/ClipMatching.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace pindra {

namespace {

// UTF-16 order puts U+E000...U+FFFF after the surrogates; moving them back
// gives the order of code points.
inline char16_t scalarOrderUnit(char16_t unit)
{
    if (unit >= 0xD800)
        return char16_t(unit >= 0xE000 ? unit - 0x800 : unit + 0x2000);
    return unit;
}

bool scalarLess(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return scalarOrderUnit(pa[i]) < scalarOrderUnit(pb[i]);
    }
    return a.size() < b.size();
}

QString alphabeticalKey(const QString& content)
{
    return content.toLower().normalized(QString::NormalizationForm_C);
}

// Stable sort that takes the common shapes in one pass: already in order,
// or two ordered runs (pinned clips before the rest of the history, main-
// text matches before the others).
template <typename Iterator, typename Less> void sortRuns(Iterator begin, Iterator end, Less less)
{
    const Iterator split = std::is_sorted_until(begin, end, less);
    if (split == end)
        return;
    if (std::is_sorted(split, end, less))
        std::inplace_merge(begin, split, end, less);
    else
        std::stable_sort(begin, end, less);
}

} // namespace

qsizetype VisibleClips::indexOf(const QUuid& id) const
{
    const QList<ClipboardItem>& list = clips();
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (list[order[i]].id == id)
            return i;
    }
    return -1;
}

QList<ClipboardItem> VisibleClips::items() const
{
    const QList<ClipboardItem>& from = clips();
    QList<ClipboardItem> list;
    list.reserve(order.size());
    for (qsizetype position : order)
        list.append(from[position]);
    return list;
}

HistoryLedger historyLedger(const QList<ClipboardItem>& items)
{
    HistoryLedger ledger;
    ledger.reserve(size_t(items.size()));
    for (const ClipboardItem& item : items) {
        ledger.push_back({item.id,
                          item.collectionID ? *item.collectionID : QUuid(),
                          {item.timestamp.referenceSeconds(), item.type, item.isDeleted, item.isPinned}});
    }
    return ledger;
}

namespace {

bool sameFacts(const LedgerEntry& a, const LedgerEntry& b)
{
    return a.board == b.board && a.facts.seconds == b.facts.seconds && a.facts.type == b.facts.type
           && a.facts.isDeleted == b.facts.isDeleted && a.facts.isPinned == b.facts.isPinned;
}

} // namespace

std::optional<LedgerChange> smallLedgerChange(const HistoryLedger& before, const HistoryLedger& after, qsizetype limit)
{
    constexpr size_t kLookAhead = 8;
    LedgerChange change;
    change.where.assign(before.size(), -1);
    qsizetype edits = 0;
    size_t i = 0;
    size_t j = 0;
    auto touch = [&](size_t position) {
        change.touched.append(qsizetype(position));
        ++edits;
    };
    while (i < before.size() && j < after.size() && edits <= limit) {
        if (before[i].id == after[j].id) {
            if (sameFacts(before[i], after[j]))
                change.where[i] = qsizetype(j);
            else
                touch(j);
            ++i;
            ++j;
            continue;
        }
        // A few clips removed here, or a few new ones, or else one of each.
        size_t skip = 1;
        while (skip <= kLookAhead && (i + skip >= before.size() || before[i + skip].id != after[j].id))
            ++skip;
        if (skip <= kLookAhead) {
            i += skip;
            edits += qsizetype(skip);
            continue;
        }
        skip = 1;
        while (skip <= kLookAhead && (j + skip >= after.size() || after[j + skip].id != before[i].id))
            ++skip;
        if (skip <= kLookAhead) {
            for (size_t k = 0; k < skip; ++k)
                touch(j + k);
            j += skip;
            continue;
        }
        touch(j);
        ++i;
        ++j;
    }
    edits += qsizetype(before.size() - std::min(i, before.size()));
    for (; j < after.size() && edits <= limit; ++j)
        touch(j);
    if (edits > limit)
        return std::nullopt;
    return change;
}

std::vector<qsizetype> ledgerPositions(const HistoryLedger& before, const HistoryLedger& after)
{
    QHash<QUuid, qsizetype> now;
    now.reserve(qsizetype(after.size()));
    for (size_t j = 0; j < after.size(); ++j)
        now.insert(after[j].id, qsizetype(j));
    std::vector<qsizetype> where(before.size(), -1);
    for (size_t i = 0; i < before.size(); ++i)
        where[i] = now.value(before[i].id, -1);
    return where;
}

std::vector<ClipFacts> clipFacts(const QList<ClipboardItem>& items)
{
    std::vector<ClipFacts> facts;
    facts.reserve(size_t(items.size()));
    for (const ClipboardItem& item : items)
        facts.push_back({item.timestamp.referenceSeconds(), item.type, item.isDeleted, item.isPinned});
    return facts;
}

bool categoryAdmits(DashboardCategory category, const ClipboardItem& item)
{
    return categoryAdmits(category, ClipFacts{0, item.type, item.isDeleted, item.isPinned});
}

bool categoryAdmits(DashboardCategory category, const ClipFacts& item)
{
    if (category == DashboardCategory::trash)
        return item.isDeleted;
    if (item.isDeleted)
        return false;
    switch (category) {
    case DashboardCategory::pinned:
        return item.isPinned;
    case DashboardCategory::text:
        return item.type == ClipboardType::text;
    case DashboardCategory::links:
        return item.type == ClipboardType::link;
    case DashboardCategory::images:
        return item.type == ClipboardType::image;
    case DashboardCategory::colors:
        return item.type == ClipboardType::color;
    case DashboardCategory::code:
        return item.type == ClipboardType::code;
    default:
        return true; // All Clips and the pages
    }
}

namespace {

using DatedPositions = std::vector<std::pair<double, qsizetype>>;

// Capture times with positions in base order, into the date order.
void orderByDate(DatedPositions& dated, bool newestFirst, QList<qsizetype>& positions)
{
    sortRuns(dated.begin(), dated.end(), [newestFirst](const auto& a, const auto& b) {
        return newestFirst ? a.first > b.first : a.first < b.first;
    });
    positions.resize(qsizetype(dated.size()));
    for (size_t i = 0; i < dated.size(); ++i)
        positions[qsizetype(i)] = dated[i].second;
}

} // namespace

void sortPositions(const QList<ClipboardItem>& source, QList<qsizetype>& positions, SortOption option)
{
    if (option == SortOption::alphabetically) {
        std::vector<std::pair<QString, qsizetype>> keyed;
        keyed.reserve(size_t(positions.size()));
        for (qsizetype position : positions)
            keyed.emplace_back(alphabeticalKey(source[position].content), position);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return scalarLess(a.first, b.first); });
        for (size_t i = 0; i < keyed.size(); ++i)
            positions[qsizetype(i)] = keyed[i].second;
        return;
    }
    DatedPositions dated;
    dated.reserve(size_t(positions.size()));
    for (qsizetype position : positions)
        dated.emplace_back(source[position].timestamp.referenceSeconds(), position);
    // The history is newest first already, after its pinned clips.
    orderByDate(dated, option != SortOption::oldest, positions);
}

QList<ClipboardItem> sortItems(QList<ClipboardItem> items, SortOption option)
{
    QList<qsizetype> positions(items.size());
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    sortPositions(items, positions, option);
    QList<ClipboardItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype position : positions)
        sorted.append(items[position]);
    return sorted;
}

VisibleClips visibleClips(const VisibleListInput& input, SearchTextCache* cache)
{
    VisibleClips result;
    bool smartBoard = false;
    if (input.board) {
        result.source = boardItems(*input.board, input.visibleItems, input.collections, input.context);
        smartBoard = input.board->rules.has_value();
        // Board lists are not the list the cache is laid out for.
        cache = nullptr;
    } else {
        result.source = input.visibleItems;
    }
    // Read only: a non-const access would copy the whole shared history.
    const QList<ClipboardItem>& source = result.source;
    // The base list: a board's clips, or the category's.
    const bool onBoard = input.board.has_value();
    const std::vector<ClipFacts>* facts = !onBoard && input.facts && qsizetype(input.facts->size()) == source.size()
                                              ? input.facts.get()
                                              : nullptr;
    auto inBase = [&](qsizetype position) {
        if (onBoard)
            return true;
        return facts ? categoryAdmits(input.category, (*facts)[size_t(position)])
                     : categoryAdmits(input.category, source[position]);
    };
    auto seconds = [&](qsizetype position) {
        return facts ? (*facts)[size_t(position)].seconds : source[position].timestamp.referenceSeconds();
    };
    auto basePositions = [&] {
        QList<qsizetype> base;
        base.reserve(source.size());
        for (qsizetype i = 0; i < source.size(); ++i) {
            if (inBase(i))
                base.append(i);
        }
        return base;
    };

    if (input.query.isEmpty()) {
        QList<qsizetype> base = basePositions();
        if (!smartBoard) {
            sortPositions(source, base, input.sortOption);
            if (input.sortOption != SortOption::alphabetically)
                result.newestFirst = input.sortOption != SortOption::oldest;
        }
        result.order = std::move(base);
        return result;
    }

    // Exact tier, or when it is empty the typo tier. The matcher selects
    // over the whole source (in parallel, with the cache); clips outside
    // the base are then dropped. When every exact match lies outside the
    // base, the base alone decides whether typos count.
    const SearchMatcher matcher = input.query.matcher(input.collections, true, input.context, cache);
    const QList<qsizetype> selected = matcher.select(source);
    // Each match is read once: its category and, for the date orders, its
    // capture time.
    const bool byDate = input.sortOption != SortOption::alphabetically;
    DatedPositions dated;
    QList<qsizetype> tier;
    for (qsizetype position : selected) {
        if (!inBase(position))
            continue;
        if (byDate)
            dated.emplace_back(seconds(position), position);
        else
            tier.append(position);
    }
    if (tier.isEmpty() && dated.empty() && !selected.isEmpty()
        && matcher.evaluate(source[selected.first()], false, selected.first()) != SearchMatcher::Outcome::rejected) {
        for (qsizetype position : basePositions()) {
            if (matcher.evaluate(source[position], true, position) != SearchMatcher::Outcome::typoTolerant)
                continue;
            if (byDate)
                dated.emplace_back(seconds(position), position);
            else
                tier.append(position);
        }
    }
    // The matcher lists main-text matches first; the tier starts from base
    // order so that equal keys keep it.
    if (byDate) {
        sortRuns(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        orderByDate(dated, input.sortOption != SortOption::oldest, tier);
    } else {
        sortRuns(tier.begin(), tier.end(), std::less<qsizetype>());
        sortPositions(source, tier, input.sortOption);
    }

    QList<qsizetype> semantic;
    if (!input.semanticScores.isEmpty()) {
        QSet<qsizetype> matched(tier.cbegin(), tier.cend());
        const SearchMatcher chips = SearchQuery{QString(), input.query.tokens}.matcher(input.collections, true,
                                                                                       input.context);
        for (qsizetype position = 0; position < source.size(); ++position) {
            const ClipboardItem& item = source[position];
            if (input.semanticScores.contains(item.id) && !matched.contains(position) && inBase(position)
                && chips.matches(item))
                semantic.append(position);
        }
        std::stable_sort(semantic.begin(), semantic.end(), [&](qsizetype a, qsizetype b) {
            return input.semanticScores.value(source[a].id) > input.semanticScores.value(source[b].id);
        });
    }
    if (byDate && semantic.isEmpty())
        result.newestFirst = input.sortOption != SortOption::oldest;
    result.order = std::move(tier);
    result.order += semantic;
    return result;
}

} // namespace pindra
