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

} // namespace

qsizetype VisibleClips::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (source[order[i]].id == id)
            return i;
    }
    return -1;
}

QList<ClipboardItem> VisibleClips::items() const
{
    QList<ClipboardItem> list;
    list.reserve(order.size());
    for (qsizetype position : order)
        list.append(source[position]);
    return list;
}

bool categoryAdmits(DashboardCategory category, const ClipboardItem& item)
{
    if (category == DashboardCategory::trash)
        return item.isDeleted;
    if (item.isDeleted)
        return false;
    switch (category) {
    case DashboardCategory::pinned: return item.isPinned;
    case DashboardCategory::text: return item.type == ClipboardType::text;
    case DashboardCategory::links: return item.type == ClipboardType::link;
    case DashboardCategory::images: return item.type == ClipboardType::image;
    case DashboardCategory::colors: return item.type == ClipboardType::color;
    case DashboardCategory::code: return item.type == ClipboardType::code;
    default: return true; // All Clips and the pages
    }
}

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
    const bool newestFirst = option != SortOption::oldest;
    std::vector<std::pair<double, qsizetype>> keyed;
    keyed.reserve(size_t(positions.size()));
    for (qsizetype position : positions)
        keyed.emplace_back(source[position].timestamp.referenceSeconds(), position);
    auto before = [newestFirst](const auto& a, const auto& b) {
        return newestFirst ? a.first > b.first : a.first < b.first;
    };
    // The history is mostly newest first already.
    if (!std::is_sorted(keyed.begin(), keyed.end(), before))
        std::stable_sort(keyed.begin(), keyed.end(), before);
    for (size_t i = 0; i < keyed.size(); ++i)
        positions[qsizetype(i)] = keyed[i].second;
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
    QList<qsizetype> base;
    // Whether the base is every clip of the source, in its order.
    bool baseIsSource = false;
    bool smartBoard = false;
    if (input.board) {
        result.source = boardItems(*input.board, input.visibleItems, input.collections, input.context);
        base.resize(result.source.size());
        std::iota(base.begin(), base.end(), qsizetype(0));
        baseIsSource = true;
        smartBoard = input.board->rules.has_value();
        // Board lists are not the list the cache is laid out for.
        cache = nullptr;
    } else {
        result.source = input.visibleItems;
        base.reserve(result.source.size());
        for (qsizetype i = 0; i < result.source.size(); ++i) {
            if (categoryAdmits(input.category, std::as_const(result.source)[i]))
                base.append(i);
        }
        baseIsSource = base.size() == result.source.size();
    }

    // Read only: a non-const access would copy the whole shared history.
    const QList<ClipboardItem>& source = result.source;

    if (input.query.isEmpty()) {
        if (!smartBoard)
            sortPositions(source, base, input.sortOption);
        result.order = std::move(base);
        return result;
    }

    // Exact tier, or when it is empty the typo tier. The matcher selects
    // over the whole source (in parallel, with the cache); clips outside
    // the base are then dropped. When every exact match lies outside the
    // base, the base alone decides whether typos count.
    const SearchMatcher matcher = input.query.matcher(input.collections, true, input.context, cache);
    const QList<qsizetype> selected = matcher.select(source);
    QList<qsizetype> tier;
    if (baseIsSource) {
        tier = selected;
    } else {
        std::vector<char> inBase(size_t(source.size()), 0);
        for (qsizetype position : base)
            inBase[size_t(position)] = 1;
        for (qsizetype position : selected) {
            if (inBase[size_t(position)])
                tier.append(position);
        }
        const bool strict = !selected.isEmpty()
            && matcher.evaluate(source[selected.first()], false, selected.first())
                != SearchMatcher::Outcome::rejected;
        if (strict && tier.isEmpty()) {
            for (qsizetype position : base) {
                if (matcher.evaluate(source[position], true, position) == SearchMatcher::Outcome::typoTolerant)
                    tier.append(position);
            }
        }
    }
    // The matcher lists main-text matches first; the tier keeps base order.
    std::sort(tier.begin(), tier.end());
    sortPositions(source, tier, input.sortOption);

    QList<qsizetype> semantic;
    if (!input.semanticScores.isEmpty()) {
        QSet<qsizetype> matched(tier.cbegin(), tier.cend());
        const SearchMatcher chips =
            SearchQuery{QString(), input.query.tokens}.matcher(input.collections, true, input.context);
        for (qsizetype position : base) {
            const ClipboardItem& item = source[position];
            if (input.semanticScores.contains(item.id) && !matched.contains(position) && chips.matches(item))
                semantic.append(position);
        }
        std::stable_sort(semantic.begin(), semantic.end(), [&](qsizetype a, qsizetype b) {
            return input.semanticScores.value(source[a].id) > input.semanticScores.value(source[b].id);
        });
    }
    result.order = std::move(tier);
    result.order += semantic;
    return result;
}

} // namespace pindra
