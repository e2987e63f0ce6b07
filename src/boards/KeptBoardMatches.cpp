/*
 * Works out which clips each smart board shows and carries the answers over from one state of the
 * history to the next, so that rules run only where something changed. An update takes
 * fingerprints of the visible clips unless the history is known to be the same, lines them up with
 * the earlier ones, copies the kept bit of an unchanged clip and puts a new or changed one through
 * the selector. Counts and positions are read from those bits afterwards. The keeper at the end
 * drives this: reading a count first checks whether the kept matches are stale, then updates them
 * in place or on a worker.
 */
#include "boards/KeptBoardMatches.h"

#include "boards/BoardQuery.h"
#include "core/ClipboardManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace pindra {

namespace {

// Exclusions count as much as rules: one that reads the time or the boards changes what a board
// shows just as well. With both lists empty the answer is false.
bool anyRule(const BoardRules& rules, const std::function<bool(const BoardRule&)>& test)
{
    return std::any_of(rules.rules.cbegin(), rules.rules.cend(), test)
           || std::any_of(rules.exclusions.cbegin(), rules.exclusions.cend(), test);
}

// An empty search reads nothing, so it does not tie the board to the others. Where this is true, a
// change in the list of collections makes `update` match the board whole again.
bool readsBoards(const BoardRules& rules)
{
    return anyRule(
        rules, [](const BoardRule& rule) { return rule.field == BoardRule::Field::search && !rule.value.isEmpty(); });
}

// A clock set back counts as time passed too.
bool tooOld(Date matchedAt, Date now)
{
    // Exactly 60 seconds still counts as fresh; 61 does not.
    return std::abs(now.secondsSince(matchedAt)) > KeptBoardMatches::kTimeRulesKeptFor;
}

// A 64-bit fingerprint of everything two clips are compared by: equal
// clips give equal ones, and a change of any field, however small, gives
// another but for a chance of one in 2^64.
class Fingerprint {
public:
    // The running state is mixed again with each value, so the order of calls counts: fields must
    // go in in one fixed order for two fingerprints to be comparable.
    void add(quint64 value)
    {
        // splitmix64's finaliser: every bit of the value reaches every bit.
        quint64 z = m_value + value + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        m_value = z ^ (z >> 31);
    }
    void add(QByteArrayView bytes)
    {
        // The size goes in beside the hash, so runs of bytes with the same hash but different
        // lengths still feed in different numbers. The seed is fixed because fingerprints are
        // compared with ones from earlier updates.
        add(quint64(bytes.size()));
        add(quint64(qHash(bytes, 0)));
    }
    void add(QStringView text)
    {
        add(quint64(text.size()));
        add(quint64(qHash(text, 0)));
    }
    // 0.0 and -0.0 compare equal but differ in their bits, so both go in as 0.0; otherwise equal
    // dates could give different fingerprints.
    void add(Date date) { add(std::bit_cast<quint64>(date.referenceSeconds() == 0 ? 0.0 : date.referenceSeconds())); }
    void add(const QUuid& id)
    {
        // data1 takes the top 32 bits, data2 the next 16 and data3 the lowest 16, so none overlap.
        // The 8 bytes of data4 follow as a second number.
        add(quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3);
        quint64 rest = 0;
        std::memcpy(&rest, id.data4, sizeof rest);
        add(rest);
    }
    template <typename T> void add(const SharedOptional<T>& value)
    {
        // Whether there is a value goes in first, so that a missing text (0) differs from a
        // present but empty one (1, then its size and hash).
        add(quint64(value.has_value()));
        if (value)
            add(*value);
    }
    void add(const QString& text) { add(QStringView(text)); }
    void add(const QByteArray& bytes) { add(QByteArrayView(bytes)); }
    void add(qint64 number) { add(quint64(number)); }
    quint64 value() const { return m_value; }

private:
    quint64 m_value = 0;
};

// A field that board rules read has to be added here: without it, an edit to that field alone
// would leave the fingerprint as it was and the clip would keep its old match.
quint64 fingerprintOf(const ClipboardItem& item)
{
    Fingerprint print;
    print.add(item.id);
    // The type keeps the low 8 bits and each flag has a bit of its own above them: type 2, pinned
    // and sensitive, gives 2 + 256 + 1024 = 1282. A type of 256 or more would run into the flags.
    // The encoding is included because the same stored bytes read differently as UTF-16.
    print.add(quint64(item.type) | quint64(item.isPinned) << 8 | quint64(item.isDeleted) << 9
              | quint64(item.isSensitive) << 10 | quint64(item.isOneTimeCode) << 11 | quint64(item.hasRichText) << 12
              | quint64(item.content.isUtf16()) << 13);
    print.add(item.content.storedBytes());
    print.add(item.timestamp);
    print.add(item.useCount);
    print.add(item.lastUsedAt);
    print.add(item.sourceAppBundleID);
    print.add(item.sourceAppName);
    print.add(item.sourceURL);
    print.add(item.sourceTitle);
    print.add(item.language);
    print.add(item.richTextLabel);
    const ClipExtras& extras = *item.extras;
    print.add(extras.title);
    print.add(extras.linkTitle);
    print.add(extras.linkDescription);
    print.add(extras.linkMetadataImageUrl);
    print.add(extras.linkMetadataData);
    print.add(extras.linkIconFileName);
    print.add(extras.linkSiteName);
    print.add(extras.linkPreviewRevision);
    print.add(extras.extractedText);
    print.add(extras.barcodePayload);
    print.add(item.collectionID);
    // The count marks how many tags follow. Tags go in in list order, so reordering them makes the
    // clip count as changed.
    print.add(quint64(item.tags.size()));
    for (const ClipTag& tag : item.tags) {
        print.add(tag.id);
        print.add(tag.name);
        print.add(tag.colorHex);
    }
    return print.value();
}

// For each clip of `after`, where it stands in `before` when it is there
// unchanged (equal fingerprints); -1 when it is new or changed.
std::vector<qsizetype> placesByFingerprint(const QList<quint64>& before, const QList<quint64>& after)
{
    QHash<quint64, qsizetype> earlier;
    earlier.reserve(before.size());
    // Where a fingerprint stands twice in `before`, the later place replaces the earlier one.
    for (qsizetype i = 0; i < before.size(); ++i)
        earlier.insert(before[i], i);
    std::vector<qsizetype> places(size_t(after.size()), -1);
    for (qsizetype j = 0; j < after.size(); ++j)
        places[size_t(j)] = earlier.value(after[j], -1);
    return places;
}

std::vector<qsizetype> unchangedPlaces(const QList<quint64>& before, const QList<quint64>& after)
{
    // Mostly the same clips in the same order: a copy goes in near the top,
    // an edit or the trash leaves a clip in its place, the limit takes the
    // oldest. The two are walked side by side; a clip found a few places on
    // means the ones before it came or went, and a clip found nowhere near
    // with the same ones after it took the place of the one there. A clip
    // moved counts as gone and come, so it is matched again. Lost otherwise:
    // the clips are looked up by fingerprint.
    constexpr qsizetype kLookAhead = 32;
    // Looks at no more than 32 places, so a mismatch costs a bounded number of comparisons however
    // long the history is. From 5 it reads places 5 to 36.
    const auto find = [](const QList<quint64>& list, qsizetype from, quint64 fingerprint) {
        for (qsizetype k = from; k < std::min(list.size(), from + kLookAhead); ++k) {
            if (list[k] == fingerprint)
                return k;
        }
        return qsizetype(-1);
    };
    // Whatever the walk skips or never reaches stays -1 and is matched again, so a wrong step
    // costs time but not a wrong match.
    std::vector<qsizetype> places(size_t(after.size()), -1);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < before.size() && j < after.size()) {
        if (before[i] == after[j]) {
            places[size_t(j)] = i;
            ++i;
            ++j;
        } else if (const qsizetype next = find(after, j + 1, before[i]); next >= 0) {
            // Clips came in: with A B before and N A B after, A is found at 1, N keeps its -1 and
            // the walk goes on at A.
            j = next;
        } else if (const qsizetype later = find(before, i + 1, after[j]); later >= 0) {
            // Clips went away: with A B C before and B C after, B is found at 1 in `before`, so A
            // is passed over.
            i = later;
        } else if (i + 1 == before.size() ? j + 1 == after.size()
                                          : j + 1 < after.size() && before[i + 1] == after[j + 1]) {
            // One clip was changed in place: with A B C before and A X C after, C follows on both
            // sides, so only X is left to match. At the last clip of `before`, `after` has to end
            // too.
            ++i;
            ++j;
        } else {
            // For example 40 new clips at the top put the first old one beyond the 32 places. The
            // places found so far are dropped and all are looked up afresh.
            return placesByFingerprint(before, after);
        }
    }
    return places;
}

} // namespace

// A search rule reads typed date filters and board names too.
bool rulesReadTheClock(const BoardRules& rules)
{
    return anyRule(rules, [](const BoardRule& rule) {
        return rule.field == BoardRule::Field::age || rule.field == BoardRule::Field::lastUsed
               || (rule.field == BoardRule::Field::search && !rule.value.isEmpty());
    });
}

bool rulesMoveWithTime(const BoardRules& rules)
{
    // Day and hour rules stay out of rulesReadTheClock, so their matches do not expire after
    // kTimeRulesKeptFor; `listsBoard` uses this wider test to turn such boards down.
    return rulesReadTheClock(rules) || anyRule(rules, [](const BoardRule& rule) {
               return rule.field == BoardRule::Field::day || rule.field == BoardRule::Field::hour;
           });
}

KeptBoardMatches KeptBoardMatches::update(const KeptBoardMatches& before, BoardMatchInput input,
                                          const std::atomic<bool>* cancelled)
{
    KeptBoardMatches after;
    after.m_made = true;
    after.m_itemsRevision = input.itemsRevision;
    after.m_collections = input.collections;
    after.m_hidden = input.hiddenBoardIDs;
    after.m_locale = input.context.locale;
    // Revision 0 means unknown, so two zeros do not prove the history is the same. The hidden
    // boards must match too, because the kept bits are counted over the visible clips only.
    const bool sameHistory = before.m_made && input.itemsRevision != 0 && before.m_itemsRevision == input.itemsRevision
                             && before.m_hidden == input.hiddenBoardIDs;
    // Read only: a write access would copy the whole history.
    const QList<ClipboardItem> visible = withoutHiddenBoards(std::exchange(input.items, {}), input.hiddenBoardIDs);
    if (sameHistory) {
        after.m_seen = before.m_seen;
    } else {
        after.m_seen.reserve(visible.size());
        for (const ClipboardItem& item : visible) {
            if (cancelled && cancelled->load())
                return after;
            after.m_seen.append(fingerprintOf(item));
        }
    }
    const bool boardsChanged = before.m_collections != input.collections;
    const Date now = input.context.now;
    std::optional<std::vector<qsizetype>> places;

    for (const ClipboardCollection& collection : std::as_const(input.collections)) {
        if (!collection.rules)
            continue;
        if (cancelled && cancelled->load())
            return after;
        Board board{collection, {}, 0, now, rulesReadTheClock(*collection.rules), readsBoards(*collection.rules)};
        const auto earlier = before.m_boards.constFind(collection.id);
        // The test for a missing board has to come first, since the ones after it read `earlier`.
        const bool whole = earlier == before.m_boards.cend() || earlier->board.rules != collection.rules
                           || before.m_locale != input.context.locale || (board.readsBoards && boardsChanged)
                           || (board.readsTime && tooOld(earlier->matchedAt, now));
        if (whole) {
            const std::vector<char> shown = BoardSelector(collection, input.collections, input.context)
                                                .select(visible, cancelled);
            board.shown.resize(size_t(visible.size()));
            for (qsizetype i = 0; i < visible.size(); ++i) {
                if (shown[size_t(i)]) {
                    board.shown[size_t(i)] = true;
                    ++board.shownCount;
                }
            }
            after.m_clipsMatched += visible.size();
        } else if (sameHistory) {
            // The old moment is kept along with the old bits. Setting it to now would push the
            // expiry back at each update, and ages would never be read again.
            board.matchedAt = earlier->matchedAt;
            board.shown = earlier->shown;
            board.shownCount = earlier->shownCount;
        } else {
            board.matchedAt = earlier->matchedAt;
            // Worked out at most once per update, for the first board that needs it, and shared by
            // the rest.
            if (!places)
                places = unchangedPlaces(before.m_seen, after.m_seen);
            // The moment the rest was matched at, so that all of it reads
            // the same time.
            SearchContext context = input.context;
            context.now = board.matchedAt;
            const BoardSelector selector(collection, input.collections, context);
            board.shown.resize(size_t(visible.size()));
            for (qsizetype j = 0; j < visible.size(); ++j) {
                const qsizetype place = (*places)[size_t(j)];
                bool shows = false;
                // A place counts in `before.m_seen`, and the board's bits run parallel to it; a
                // place past their end has no kept answer, so the clip is matched.
                if (place >= 0 && size_t(place) < earlier->shown.size()) {
                    shows = earlier->shown[size_t(place)];
                } else {
                    shows = selector.shows(visible[j]);
                    ++after.m_clipsMatched;
                }
                board.shown[size_t(j)] = shows;
                board.shownCount += shows ? 1 : 0;
            }
        }
        after.m_boards.insert(collection.id, std::move(board));
    }
    return after;
}

bool KeptBoardMatches::isUpToDate(quint64 itemsRevision, const QList<ClipboardCollection>& collections,
                                  const QSet<QUuid>& hidden, Date now) const
{
    // With an unknown revision the matches are never up to date, so each check leads to an update.
    if (!m_made || itemsRevision == 0 || m_itemsRevision != itemsRevision || m_collections != collections
        || m_hidden != hidden)
        return false;
    return std::none_of(m_boards.cbegin(), m_boards.cend(),
                        [now](const Board& board) { return board.readsTime && tooOld(board.matchedAt, now); });
}

bool KeptBoardMatches::listsBoard(const ClipboardCollection& board, quint64 itemsRevision,
                                  const QList<ClipboardCollection>& collections, const QSet<QUuid>& hidden,
                                  Date now) const
{
    if (!board.rules || rulesMoveWithTime(*board.rules))
        return false;
    const auto found = m_boards.constFind(board.id);
    return found != m_boards.cend() && found->board.rules == board.rules
           && isUpToDate(itemsRevision, collections, hidden, now);
}

std::optional<qsizetype> KeptBoardMatches::count(const QUuid& boardID) const
{
    const auto found = m_boards.constFind(boardID);
    if (found == m_boards.cend())
        return std::nullopt;
    const qsizetype shown = found->shownCount;
    // The rules can be read here because `update` keeps only boards that have them. A limit below
    // 1 counts as none: 40 matches give 25 with a limit of 25, but 40 with a limit of 0.
    const std::optional<qint64>& limit = found->board.rules->limit;
    return limit && *limit >= 1 ? std::min<qsizetype>(shown, *limit) : shown;
}

QList<qsizetype> KeptBoardMatches::positions(const QUuid& boardID, const QList<ClipboardItem>& visible) const
{
    const auto found = m_boards.constFind(boardID);
    if (found == m_boards.cend())
        return {};
    std::vector<qsizetype> shown;
    shown.reserve(size_t(found->shownCount));
    // The shorter of the two lengths bounds the loop, so a list that differs in size from the one
    // matched is not read past its end.
    for (qsizetype i = 0; i < std::min(visible.size(), qsizetype(found->shown.size())); ++i) {
        if (found->shown[size_t(i)])
            shown.push_back(i);
    }
    return boardOrder(found->board, visible, std::move(shown), m_locale);
}

BoardCountKeeper::BoardCountKeeper(ClipboardManager& manager, ContextSource context, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_context(std::move(context))
{
}

std::optional<qsizetype> BoardCountKeeper::count(const QUuid& boardID)
{
    bringUpToDate();
    return m_kept.count(boardID);
}

void BoardCountKeeper::bringUpToDate()
{
    // A change while an update runs is taken up when its result is in.
    if (m_work.isPending())
        return;
    const SearchContext context = m_context ? m_context() : SearchContext::current();
    const QSet<QUuid> hidden = m_manager.hiddenCollectionIDs();
    if (m_kept.isUpToDate(m_manager.itemsRevision(), m_manager.collections(), hidden, context.now))
        return;
    BoardMatchInput input{m_manager.items(), m_manager.collections(), hidden, context, m_manager.itemsRevision()};
    // A short history is updated before `count` reads it, so the caller gets the new number at
    // once and no signal is sent. Over a long one it gets the earlier number until countsChanged.
    if (input.items.size() < m_workerMinimum) {
        m_kept = KeptBoardMatches::update(m_kept, std::move(input));
        return;
    }
    m_work.start(
        // The share of the history goes with the update, not with this task.
        [before = m_kept, input = std::move(input)](const std::atomic<bool>& cancelled) mutable {
            return KeptBoardMatches::update(before, std::move(input), &cancelled);
        },
        [this](KeptBoardMatches result) {
            // The new matches are in place before the signal, so a slot that calls `count` reads
            // them, and that call also takes up changes made while the worker ran.
            m_work.release(std::exchange(m_kept, std::move(result)));
            Q_EMIT countsChanged();
        });
}

} // namespace pindra
