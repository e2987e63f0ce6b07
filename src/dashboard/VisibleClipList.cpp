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

namespace {

// A mark: the kind in the low byte, then the two flags, then the board.
constexpr quint32 kDeletedMark = 1u << 8;
constexpr quint32 kPinnedMark = 1u << 9;
constexpr int kBoardShift = 10;
constexpr quint32 kFactsMask = (1u << kBoardShift) - 1;

quint32 factMarks(const ClipboardItem& item)
{
    return quint32(item.type) | (item.isDeleted ? kDeletedMark : 0) | (item.isPinned ? kPinnedMark : 0);
}

QUuid boardOf(const ClipboardItem& item)
{
    return item.collectionID ? *item.collectionID : QUuid();
}

} // namespace

ClipFacts HistoryFacts::at(qsizetype position) const
{
    const quint32 mark = marks[position];
    return {seconds[position], ClipboardType(mark & 0xff), (mark & kDeletedMark) != 0, (mark & kPinnedMark) != 0};
}

HistoryFacts historyFacts(const QList<ClipboardItem>& items)
{
    HistoryFacts facts;
    facts.seconds.reserve(items.size());
    facts.marks.reserve(items.size());
    for (const ClipboardItem& item : items) {
        facts.seconds.append(item.timestamp.referenceSeconds());
        facts.marks.append(factMarks(item));
    }
    return facts;
}

qsizetype HistoryLedger::boardIndex(qsizetype position) const
{
    return qsizetype(facts.marks[position] >> kBoardShift);
}

QUuid HistoryLedger::board(qsizetype position) const
{
    const quint32 index = facts.marks[position] >> kBoardShift;
    return index == 0 ? QUuid() : boards[index - 1];
}

LedgerEntry HistoryLedger::at(qsizetype position) const
{
    return {ids[position], board(position), facts.at(position)};
}

bool HistoryLedger::notes(qsizetype position, const ClipboardItem& item) const
{
    if (ids[position] != item.id || facts.seconds[position] != item.timestamp.referenceSeconds())
        return false;
    const quint32 mark = facts.marks[position];
    if ((mark & kFactsMask) != factMarks(item))
        return false;
    const quint32 index = mark >> kBoardShift;
    const QUuid board = boardOf(item);
    return board.isNull() ? index == 0 : index != 0 && boards[index - 1] == board;
}

quint32 HistoryLedger::marksOf(const ClipboardItem& item)
{
    const QUuid board = boardOf(item);
    if (board.isNull())
        return factMarks(item);
    qsizetype index = boards.indexOf(board);
    if (index < 0) {
        index = boards.size();
        boards.append(board);
    }
    return factMarks(item) | (quint32(index + 1) << kBoardShift);
}

HistoryLedger historyLedger(const QList<ClipboardItem>& items)
{
    // Room before the first entry: captures go in at the front, and a
    // column with none would be copied to a larger one at the first.
    constexpr qsizetype kFrontRoom = 256;
    HistoryLedger ledger;
    ledger.ids.reserve(items.size() + kFrontRoom);
    ledger.facts.seconds.reserve(items.size() + kFrontRoom);
    ledger.facts.marks.reserve(items.size() + kFrontRoom);
    ledger.ids.resize(kFrontRoom);
    ledger.facts.seconds.resize(kFrontRoom);
    ledger.facts.marks.resize(kFrontRoom);
    // Many clips of few boards: the board's index is looked up once.
    QHash<QUuid, quint32> boardMarks;
    for (const ClipboardItem& item : items) {
        ledger.ids.append(item.id);
        ledger.facts.seconds.append(item.timestamp.referenceSeconds());
        const QUuid board = boardOf(item);
        quint32 mark = factMarks(item);
        if (!board.isNull()) {
            auto found = boardMarks.constFind(board);
            if (found == boardMarks.cend())
                found = boardMarks.insert(board, ledger.marksOf(item) & ~kFactsMask);
            mark |= *found;
        }
        ledger.facts.marks.append(mark);
    }
    ledger.ids.remove(0, kFrontRoom);
    ledger.facts.seconds.remove(0, kFrontRoom);
    ledger.facts.marks.remove(0, kFrontRoom);
    return ledger;
}

qsizetype LedgerChange::where(qsizetype before) const
{
    auto run = std::upper_bound(kept.cbegin(), kept.cend(), before,
                                [](qsizetype position, const Run& r) { return position < r.before; });
    if (run == kept.cbegin())
        return -1;
    --run;
    return before < run->before + run->length ? run->after + (before - run->before) : -1;
}

namespace {

// The one pass of smallLedgerChange, between the ledger before and a list
// after read through `idAfter` (the id at a position) and `same` (whether
// the clip before at i is the one after at j, with the same facts).
template <typename IdAfter, typename Same>
std::optional<LedgerChange> matchLedger(const HistoryLedger& before, qsizetype afterSize, IdAfter idAfter, Same same,
                                        qsizetype limit)
{
    constexpr qsizetype kLookAhead = 8;
    const qsizetype beforeSize = before.size();
    LedgerChange change;
    qsizetype edits = 0;
    qsizetype i = 0;
    qsizetype j = 0;
    auto touch = [&](qsizetype position) {
        change.touched.append(position);
        ++edits;
    };
    auto keep = [&](qsizetype from, qsizetype to) {
        if (!change.kept.empty()) {
            LedgerChange::Run& last = change.kept.back();
            if (last.before + last.length == from && last.after + last.length == to) {
                ++last.length;
                return;
            }
        }
        change.kept.push_back({from, to, 1});
    };
    while (i < beforeSize && j < afterSize && edits <= limit) {
        if (same(i, j)) {
            keep(i, j);
            ++i;
            ++j;
            continue;
        }
        const QUuid after = idAfter(j);
        if (before.ids[i] == after) {
            touch(j);
            ++i;
            ++j;
            continue;
        }
        // A few clips removed here, or a few new ones, or else one of each.
        qsizetype skip = 1;
        while (skip <= kLookAhead && (i + skip >= beforeSize || before.ids[i + skip] != after))
            ++skip;
        if (skip <= kLookAhead) {
            i += skip;
            edits += skip;
            continue;
        }
        skip = 1;
        while (skip <= kLookAhead && (j + skip >= afterSize || idAfter(j + skip) != before.ids[i]))
            ++skip;
        if (skip <= kLookAhead) {
            for (qsizetype k = 0; k < skip; ++k)
                touch(j + k);
            j += skip;
            continue;
        }
        touch(j);
        ++i;
        ++j;
    }
    edits += beforeSize - std::min(i, beforeSize);
    for (; j < afterSize && edits <= limit; ++j)
        touch(j);
    if (edits > limit)
        return std::nullopt;
    return change;
}

} // namespace

std::optional<LedgerChange> smallLedgerChange(const HistoryLedger& before, const HistoryLedger& after, qsizetype limit)
{
    return matchLedger(
        before, after.size(), [&](qsizetype j) { return after.ids[j]; },
        [&](qsizetype i, qsizetype j) {
            return before.ids[i] == after.ids[j] && before.facts.seconds[i] == after.facts.seconds[j]
                   && (before.facts.marks[i] & kFactsMask) == (after.facts.marks[j] & kFactsMask)
                   && before.board(i) == after.board(j);
        },
        limit);
}

std::optional<LedgerChange> followHistory(HistoryLedger& ledger, const QList<ClipboardItem>& items, qsizetype limit)
{
    std::optional<LedgerChange> change = matchLedger(
        ledger, items.size(), [&](qsizetype j) { return items[j].id; },
        [&](qsizetype i, qsizetype j) { return ledger.notes(i, items[j]); }, limit);
    if (change)
        followLedger(ledger, items, *change);
    return change;
}

namespace {

// A stretch of the list after the edits: clips of the ledger from `from`
// on, or new ones.
struct EditedStretch {
    qsizetype from = 0;
    qsizetype length = 0;
    bool added = false;
};

// Splits the stretches so that one starts at `position`; its index, or -1
// past the end.
qsizetype splitStretches(std::vector<EditedStretch>& stretches, qsizetype position)
{
    qsizetype start = 0;
    for (size_t k = 0; k < stretches.size(); ++k) {
        EditedStretch& stretch = stretches[k];
        if (position == start)
            return qsizetype(k);
        if (position < start + stretch.length) {
            const qsizetype head = position - start;
            EditedStretch tail{stretch.added ? 0 : stretch.from + head, stretch.length - head, stretch.added};
            stretch.length = head;
            stretches.insert(stretches.begin() + qsizetype(k) + 1, tail);
            return qsizetype(k) + 1;
        }
        start += stretch.length;
    }
    return position == start ? qsizetype(stretches.size()) : -1;
}

// Applies one edit; false when it is not one the stretches can follow.
bool applyEdit(std::vector<EditedStretch>& stretches, const HistoryEdit& edit)
{
    const qsizetype count = edit.kind == HistoryEdit::Kind::moved ? 1 : edit.count;
    if (edit.position < 0 || count < 1)
        return false;
    if (edit.kind == HistoryEdit::Kind::inserted) {
        const qsizetype at = splitStretches(stretches, edit.position);
        if (at < 0)
            return false;
        stretches.insert(stretches.begin() + at, EditedStretch{0, count, true});
        return true;
    }
    const qsizetype first = splitStretches(stretches, edit.position);
    const qsizetype last = splitStretches(stretches, edit.position + count);
    if (first < 0 || last < 0 || last == first)
        return false;
    // A clip the ledger notes moved would be found otherwise by the pass.
    const bool added = std::all_of(stretches.begin() + first, stretches.begin() + last,
                                   [](const EditedStretch& stretch) { return stretch.added; });
    if (edit.kind == HistoryEdit::Kind::moved && !added)
        return false;
    stretches.erase(stretches.begin() + first, stretches.begin() + last);
    if (edit.kind == HistoryEdit::Kind::moved)
        return applyEdit(stretches, {HistoryEdit::Kind::inserted, edit.to, 1, 0});
    return true;
}

} // namespace

std::optional<LedgerChange> describedLedgerChange(const HistoryLedger& before, const QList<ClipboardItem>& items,
                                                  const std::vector<HistoryEdit>& edits, qsizetype limit)
{
    // The pass looks this far for the same clip past a few removed or new.
    constexpr qsizetype kLookAhead = 8;
    std::vector<EditedStretch> stretches;
    if (before.size() > 0)
        stretches.push_back({0, before.size(), false});
    for (const HistoryEdit& edit : edits) {
        if (!applyEdit(stretches, edit))
            return std::nullopt;
    }
    LedgerChange change;
    qsizetype changed = 0;
    qsizetype i = 0; // position before
    qsizetype j = 0; // position after
    for (size_t k = 0; k <= stretches.size(); ++k) {
        // New clips, then the ledger's from `i` on to the next kept stretch.
        qsizetype added = 0;
        for (; k < stretches.size() && stretches[k].added; ++k)
            added += stretches[k].length;
        const qsizetype next = k < stretches.size() ? stretches[k].from : before.size();
        const qsizetype removed = next - i;
        if (removed < 0 || (removed > 0 && added > 0) || j + added > items.size())
            return std::nullopt;
        if (k < stretches.size()) {
            // Between kept clips the pass finds only a few, and only new
            // clips it does not take for ones kept.
            if (removed > kLookAhead || added > kLookAhead)
                return std::nullopt;
            for (qsizetype r = 0; r < removed; ++r) {
                if (before.ids[i + r] == before.ids[next])
                    return std::nullopt;
            }
            for (qsizetype a = 0; a < added; ++a) {
                const QUuid& id = items[j + a].id;
                for (qsizetype r = i; r < std::min(i + kLookAhead + 1, before.size()); ++r) {
                    if (before.ids[r] == id)
                        return std::nullopt;
                }
            }
        }
        for (qsizetype a = 0; a < added; ++a)
            change.touched.append(j + a);
        changed += removed + added;
        j += added;
        i = next;
        if (k < stretches.size()) {
            const EditedStretch& kept = stretches[k];
            if (kept.length > 0) {
                LedgerChange::Run* last = change.kept.empty() ? nullptr : &change.kept.back();
                if (last && last->before + last->length == kept.from && last->after + last->length == j)
                    last->length += kept.length;
                else
                    change.kept.push_back({kept.from, j, kept.length});
                i += kept.length;
                j += kept.length;
            }
        }
    }
    if (changed > limit || j != items.size())
        return std::nullopt;
    return change;
}

void followLedger(HistoryLedger& ledger, const QList<ClipboardItem>& items, const LedgerChange& change)
{
    // Between the runs kept: clips gone from before, new ones after.
    struct Gap {
        qsizetype from = 0; // position before
        qsizetype at = 0; // position after
        qsizetype removed = 0;
        qsizetype added = 0;
    };
    std::vector<Gap> gaps;
    qsizetype reshaped = 0;
    {
        qsizetype before = 0;
        qsizetype after = 0;
        auto gapUntil = [&](qsizetype nextBefore, qsizetype nextAfter) {
            if (nextBefore > before || nextAfter > after) {
                gaps.push_back({before, after, nextBefore - before, nextAfter - after});
                if (nextBefore - before != nextAfter - after)
                    ++reshaped;
            }
        };
        for (const LedgerChange::Run& run : change.kept) {
            gapUntil(run.before, run.after);
            before = run.before + run.length;
            after = run.after + run.length;
        }
        gapUntil(ledger.size(), items.size());
    }
    auto note = [&](qsizetype position) {
        const ClipboardItem& item = items[position];
        ledger.ids[position] = item.id;
        ledger.facts.seconds[position] = item.timestamp.referenceSeconds();
        ledger.facts.marks[position] = ledger.marksOf(item);
    };
    // A clip added at the front and the oldest trimmed move no entry; many
    // rows in and out across the ledger are laid out afresh instead.
    if (reshaped <= 2) {
        // Clips gone first, from the back, so that the room they leave takes
        // the new ones without growing the columns.
        for (auto gap = gaps.crbegin(); gap != gaps.crend(); ++gap) {
            const qsizetype extra = gap->removed - gap->added;
            if (extra > 0) {
                const qsizetype from = gap->from + gap->added;
                ledger.ids.remove(from, extra);
                ledger.facts.seconds.remove(from, extra);
                ledger.facts.marks.remove(from, extra);
            }
        }
        for (const Gap& gap : gaps) {
            const qsizetype extra = gap.added - gap.removed;
            if (extra > 0) {
                const qsizetype from = gap.at + gap.removed;
                ledger.ids.insert(from, extra, QUuid());
                ledger.facts.seconds.insert(from, extra, 0.0);
                ledger.facts.marks.insert(from, extra, 0u);
            }
            for (qsizetype position = gap.at; position < gap.at + gap.added; ++position)
                note(position);
        }
        return;
    }
    HistoryLedger now;
    now.boards = ledger.boards;
    now.ids.resize(items.size());
    now.facts.seconds.resize(items.size());
    now.facts.marks.resize(items.size());
    for (const LedgerChange::Run& run : change.kept) {
        std::copy_n(ledger.ids.cbegin() + run.before, run.length, now.ids.begin() + run.after);
        std::copy_n(ledger.facts.seconds.cbegin() + run.before, run.length, now.facts.seconds.begin() + run.after);
        std::copy_n(ledger.facts.marks.cbegin() + run.before, run.length, now.facts.marks.begin() + run.after);
    }
    ledger = std::move(now);
    for (const Gap& gap : gaps) {
        for (qsizetype position = gap.at; position < gap.at + gap.added; ++position)
            note(position);
    }
}

std::vector<qsizetype> ledgerPositions(const HistoryLedger& before, const HistoryLedger& after)
{
    QHash<QUuid, qsizetype> now;
    now.reserve(after.size());
    for (qsizetype j = 0; j < after.size(); ++j)
        now.insert(after.ids[j], j);
    std::vector<qsizetype> where(size_t(before.size()), -1);
    for (qsizetype i = 0; i < before.size(); ++i)
        where[size_t(i)] = now.value(before.ids[i], -1);
    return where;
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

VisibleClips visibleClips(const VisibleListInput& input, SearchTextCache* cache, const std::atomic<bool>* cancelled)
{
    // Every list points into the visible history, a board's too: its clips
    // are never copied out, so dropping the list frees no clip.
    VisibleClips result;
    result.source = input.visibleItems;
    const bool onBoard = input.board.has_value();
    const bool smartBoard = onBoard && input.board->rules.has_value();
    // A board's clips in its order, as positions in the history.
    QList<qsizetype> boardPositions;
    // A board is searched as a list of its own clips, whose positions the
    // result maps back into the history.
    QList<ClipboardItem> boardClips;
    if (onBoard) {
        boardPositions = smartBoard && input.keptMatches
                             ? input.keptMatches->positions(input.board->id, input.visibleItems)
                             : boardItemPositions(*input.board, input.visibleItems, input.collections, input.context);
        if (!input.query.isEmpty()) {
            boardClips.reserve(boardPositions.size());
            for (qsizetype position : std::as_const(boardPositions))
                boardClips.append(input.visibleItems[position]);
        }
        // Board lists are not the list the cache is laid out for.
        cache = nullptr;
    }
    // Read only: a non-const access would copy the whole shared history.
    const QList<ClipboardItem>& source = onBoard && !input.query.isEmpty() ? boardClips : result.source;
    // The base list: a board's clips, or the category's.
    const HistoryFacts* facts = !onBoard && input.facts && input.facts->size() == source.size() ? &*input.facts
                                                                                                : nullptr;
    auto inBase = [&](qsizetype position) {
        if (onBoard)
            return true;
        return facts ? categoryAdmits(input.category, facts->at(position))
                     : categoryAdmits(input.category, source[position]);
    };
    auto seconds = [&](qsizetype position) {
        return facts ? facts->seconds[position] : source[position].timestamp.referenceSeconds();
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
        QList<qsizetype> base = onBoard ? std::move(boardPositions) : basePositions();
        if (!smartBoard) {
            sortPositions(source, base, input.sortOption);
            if (input.sortOption != SortOption::alphabetically)
                result.newestFirst = input.sortOption != SortOption::oldest;
        } else if (const BoardRules::Sort sort = input.board->rules->sort;
                   sort == BoardRules::Sort::newest || sort == BoardRules::Sort::oldest) {
            // A smart board by capture time alone.
            result.newestFirst = sort == BoardRules::Sort::newest;
        }
        result.order = std::move(base);
        return result;
    }

    // Exact tier, or when it is empty the typo tier. The matcher selects
    // over the whole source (in parallel, with the cache); clips outside
    // the base are then dropped. When every exact match lies outside the
    // base, the base alone decides whether typos count.
    const SearchMatcher matcher = input.query.matcher(input.collections, true, input.context, cache);
    const QList<qsizetype> selected = matcher.select(source, cancelled);
    if (cancelled && cancelled->load())
        return result;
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
    if (onBoard) {
        for (qsizetype& position : result.order)
            position = boardPositions[position];
    }
    return result;
}

} // namespace pindra
