#include "stats/StatsIndex.h"

#include "content/CodeLanguageDetector.h"
#include "platform/WorkerPool.h"

#include <QDateTime>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace pindra {

namespace {

// Sums of counts a crafted history can make as large as it likes.
qint64 saturatingAdd(qint64 sum, qint64 value)
{
    qint64 result = 0;
    if (value <= 0)
        return sum;
    return __builtin_add_overflow(sum, value, &result) ? std::numeric_limits<qint64>::max() : result;
}

constexpr qint64 kSecondsPerDay = 86400;
// Julian day of 1 January 1970.
constexpr qint64 kUnixEpochJulianDay = 2440588;

// Asks for memory a loop is about to read.
inline void prefetch(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The calendar day (Julian), and the start of the clock hour, of an instant
// at which the zone stands `offset` seconds from UTC.
qint64 julianDayAt(qint64 unixSeconds, qint64 offset)
{
    return floorDiv(unixSeconds + offset, kSecondsPerDay) + kUnixEpochJulianDay;
}

qint64 hourStartAt(qint64 unixSeconds, qint64 offset)
{
    return floorDiv(unixSeconds + offset, 3600) * 3600 - offset;
}

} // namespace

// Local wall-clock time of instants in one zone. The zone's offset is looked
// up once per stretch between two of its transitions, so a history read in
// time order costs a few look-ups in all, not one per clip.
class StatsLocalClock {
public:
    explicit StatsLocalClock(const QTimeZone& zone)
        : m_zone(zone.isValid() ? zone : QTimeZone::utc())
    {
    }

    qint64 offsetAt(qint64 unixSeconds)
    {
        if (unixSeconds < m_from || unixSeconds >= m_to)
            load(unixSeconds);
        return m_offset;
    }
    qint64 localSeconds(qint64 unixSeconds) { return unixSeconds + offsetAt(unixSeconds); }
    qint64 julianDay(qint64 unixSeconds) { return julianDayAt(unixSeconds, offsetAt(unixSeconds)); }
    int hour(qint64 unixSeconds)
    {
        const qint64 local = localSeconds(unixSeconds);
        return int((local - floorDiv(local, kSecondsPerDay) * kSecondsPerDay) / 3600);
    }
    // Start of the clock hour that holds the instant.
    qint64 hourStart(qint64 unixSeconds) { return hourStartAt(unixSeconds, offsetAt(unixSeconds)); }
    // Start of the calendar day: its first existing moment, so a day whose
    // midnight is skipped starts when its clocks do.
    qint64 dayStart(qint64 julianDay) const
    {
        return QDate::fromJulianDay(julianDay).startOfDay(m_zone).toSecsSinceEpoch();
    }

private:
    void load(qint64 unixSeconds)
    {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(unixSeconds, QTimeZone::utc());
        m_offset = m_zone.offsetFromUtc(at);
        m_from = std::numeric_limits<qint64>::min();
        m_to = std::numeric_limits<qint64>::max();
        if (!m_zone.hasTransitions()) {
            // Without a table of changes, trust the offset for this hour only.
            if (m_zone != QTimeZone::utc() && m_zone.hasDaylightTime()) {
                m_from = floorDiv(unixSeconds, 3600) * 3600;
                m_to = m_from + 3600;
            }
            return;
        }
        const QTimeZone::OffsetData previous = m_zone.previousTransition(at.addSecs(1));
        if (previous.atUtc.isValid())
            m_from = previous.atUtc.toSecsSinceEpoch();
        const QTimeZone::OffsetData next = m_zone.nextTransition(at);
        if (next.atUtc.isValid())
            m_to = next.atUtc.toSecsSinceEpoch();
        if (m_from > unixSeconds)
            m_from = unixSeconds;
    }

    QTimeZone m_zone;
    qint64 m_from = 0;
    qint64 m_to = 0; // empty until the first look-up
    qint64 m_offset = 0;
};

namespace {

qint64 wholeSeconds(Date date)
{
    const double seconds = std::floor(date.unixSeconds());
    if (!(seconds > -1e15 && seconds < 1e15))
        return seconds > 0 ? qint64(1e15) : qint64(-1e15);
    return qint64(seconds);
}

// Runs `work` over [0, count) in about `slices` slices, on the
// application's worker pool when there is more than one (capped at its size).
template <typename Work> void inSlices(qsizetype count, qint64 slices, const Work& work)
{
    QThreadPool* pool = &workerPool();
    slices = std::clamp<qint64>(std::min<qint64>(slices, count), 1, std::max(1, pool->maxThreadCount()));
    if (slices < 2) {
        work(0, count);
        return;
    }
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    const qsizetype step = (count + qsizetype(slices) - 1) / qsizetype(slices);
    for (qsizetype from = 0; from < count; from += step)
        ranges.emplace_back(from, std::min(count, from + step));
    QtConcurrent::blockingMap(
        pool, ranges, [&work](const std::pair<qsizetype, qsizetype>& range) { work(range.first, range.second); });
}

// The characters of `count` texts, `textAt(i)` each. Reading many texts is
// bound by memory, not by the counting: long lists are counted in slices on
// the worker pool.
template <typename TextAt> std::vector<qint64> countCharacters(qsizetype count, qint64 units, const TextAt& textAt)
{
    std::vector<qint64> counts(static_cast<size_t>(count));
    constexpr qint64 kUnitsPerSlice = 1 << 20;
    inSlices(count, units / kUnitsPerSlice, [&textAt, &counts](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (i + 4 < to)
                prefetch(textAt(i + 4).storedBytes().constData());
            counts[size_t(i)] = storedGraphemeCount(textAt(i));
        }
    });
    return counts;
}

bool sameBuffer(const QString& a, const QString& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

bool sameBuffer(const QByteArray& a, const QByteArray& b)
{
    return a.constData() == b.constData();
}

enum FactFlag : quint8 {
    kDeleted = 1,
    kSensitive = 2,
    kOneTimeCode = 4,
    kHasApp = 8,
    kHasBundleID = 16,
    kHasPage = 32,
    kHasLanguage = 64,
    kUtf16Content = 128, // the kept content's bytes are UTF-16
};

bool hasCharacters(ClipboardType type)
{
    return type != ClipboardType::image && type != ClipboardType::file;
}

// How far the records and the history are searched for each other's next
// clip before the records are looked up by identifier.
constexpr qsizetype kLookAhead = 32;

// Below this many clips a slice is not worth a thread.
constexpr qsizetype kClipsPerComparedSlice = 8192;
constexpr qsizetype kClipsPerReadSlice = 4096;

} // namespace

qint32 StatsIndex::Names::id(const QString& name)
{
    Recent& seen = recent[(quintptr(name.constData()) >> 4) % recent.size()];
    if (seen.id >= 0 && seen.text.constData() == name.constData() && seen.text.size() == name.size())
        return seen.id;
    seen.text = name;
    const auto known = ids.constFind(name);
    if (known != ids.constEnd())
        return seen.id = *known;
    const QString composedName = name.normalized(QString::NormalizationForm_C);
    auto group = composed.constFind(composedName);
    if (group == composed.constEnd()) {
        group = composed.insert(composedName, qint32(names.size()));
        names.append(composedName);
    }
    ids.insert(name, *group);
    return seen.id = *group;
}

quint64 StatsIndex::keyOf(const QUuid& id)
{
    quint64 halves[2];
    static_assert(sizeof(halves) == sizeof(QUuid));
    std::memcpy(halves, &id, sizeof(halves));
    return halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull);
}

StatsIndex::StatsIndex(const QTimeZone& zone)
    : m_zone(zone)
{
}

qint64 StatsIndex::dayOf(const Fact& fact)
{
    return julianDayAt(wholeSeconds(fact.timestamp), fact.offset);
}

qint64 StatsIndex::hourStartOf(const Fact& fact)
{
    return hourStartAt(wholeSeconds(fact.timestamp), fact.offset);
}

qint32 StatsIndex::keptCharacters(qint64 characters)
{
    return characters <= std::numeric_limits<qint32>::max() ? qint32(characters) : kUnknown;
}

qint32 StatsIndex::boardOf(const std::optional<QUuid>& board)
{
    if (!board)
        return kNone;
    // A few boards hold most clips.
    auto& [recentBoard, recentID] = m_recentBoards[board->data1 % m_recentBoards.size()];
    if (recentID > 0 && recentBoard == *board)
        return recentID - 1;
    auto known = m_boardIDs.constFind(*board);
    if (known == m_boardIDs.constEnd()) {
        known = m_boardIDs.insert(*board, qint32(m_boards.size()));
        m_boards.append(*board);
    }
    recentBoard = *board;
    recentID = *known + 1;
    return *known;
}

qint32 StatsIndex::languageOf(const std::optional<QString>& language)
{
    const bool same = m_lastLanguageID >= 0 && m_lastLanguage.has_value() == language.has_value()
                      && (!language
                          || (m_lastLanguage->constData() == language->constData()
                              && m_lastLanguage->size() == language->size()));
    if (!same) {
        m_lastLanguage = language;
        m_lastLanguageID = m_languages.id(languageDisplayName(language));
    }
    return m_lastLanguageID;
}

qint32 StatsIndex::siteOf(ClipboardType type, const ClipText& content, const QString* page)
{
    if (type == ClipboardType::link) {
        const std::optional<QString> host = statsAddressHost(content.toString());
        return host ? m_sites.id(*host) : kNone;
    }
    if (!page)
        return kNone;
    // Pages repeat: each address is parsed once.
    auto known = m_pageSites.constFind(*page);
    if (known == m_pageSites.constEnd()) {
        const std::optional<QString> host = statsAddressHost(*page);
        known = m_pageSites.insert(*page, host ? m_sites.id(*host) : kNone);
    }
    return *known;
}

StatsIndex::Fact StatsIndex::readPlain(const ClipboardItem& item, StatsLocalClock& clock)
{
    Fact fact;
    fact.timestamp = item.timestamp;
    const qint64 seconds = wholeSeconds(item.timestamp);
    // Offsets from UTC are whole seconds within a day.
    fact.offset = qint32(clock.offsetAt(seconds));
    const qint64 day = julianDayAt(seconds, fact.offset);
    fact.hour = quint8(clock.hour(seconds));
    // Julian day 0 was a Monday: Sunday is 0.
    fact.weekday = quint8(((day + 1) % 7 + 7) % 7);
    fact.characters = hasCharacters(item.type) ? kUnknown : 0;
    fact.type = quint8(item.type);
    fact.flags = flagsOf(item);
    return fact;
}

void StatsIndex::readNames(Fact& fact, const std::optional<QUuid>& board)
{
    ++m_clipsRead;
    fact.board = boardOf(board);
}

StatsIndex::Fact StatsIndex::read(const ClipboardItem& item, StatsLocalClock& clock)
{
    Fact fact = readPlain(item, clock);
    readNames(fact, item.collectionID);
    return fact;
}

quint8 StatsIndex::flagsOf(const ClipboardItem& item)
{
    return quint8((item.isDeleted ? kDeleted : 0) | (item.isSensitive ? kSensitive : 0)
                  | (item.isOneTimeCode ? kOneTimeCode : 0) | (item.sourceAppName ? kHasApp : 0)
                  | (item.sourceAppBundleID ? kHasBundleID : 0) | (item.sourceURL ? kHasPage : 0)
                  | (item.language ? kHasLanguage : 0) | (item.content.isUtf16() ? kUtf16Content : 0));
}

StatsIndex::Seen StatsIndex::seenOf(const ClipboardItem& item)
{
    return Seen{item.content.storedBytes(), item.sourceURL};
}

ClipText StatsIndex::seenContent(const Fact& fact) const
{
    return ClipText::fromStored(m_seen[size_t(fact.slot)].content, fact.flags & kUtf16Content);
}

StatsIndex::Sameness StatsIndex::compare(const ClipboardItem& item, const Fact& fact, const Seen& seen) const
{
    // Absent texts are told by the flags, so only present ones are compared.
    // Uses, the application and the language are read from the history
    // when a snapshot is made: only whether there are some is kept. The
    // flags hold the content's form, so its bytes are compared alike.
    if (fact.type != quint8(item.type)
        || std::bit_cast<quint64>(fact.timestamp) != std::bit_cast<quint64>(item.timestamp)
        || fact.flags != flagsOf(item)
        || (fact.board == kNone ? item.collectionID.has_value()
                                : !item.collectionID || m_boards[fact.board] != *item.collectionID))
        return Sameness::changed;
    Sameness result = Sameness::same;
    auto compareText = [&result](const auto& kept, const auto& now) {
        if (sameBuffer(kept, now))
            return true;
        if (kept != now)
            return false;
        result = Sameness::equalTexts;
        return true;
    };
    auto compareOptional = [&](const OptionalText& kept, const OptionalText& now) {
        return !now || (kept && compareText(*kept, *now));
    };
    if (!compareText(seen.content, item.content.storedBytes()) || !compareOptional(seen.sourceURL, item.sourceURL))
        return Sameness::changed;
    return result;
}

void StatsIndex::pair(const ClipboardItem* history, qsizetype from, qsizetype to, qsizetype* paired, Sameness* sameness,
                      const std::atomic<bool>& stop) const
{
    const qsizetype kept = qsizetype(m_ids.size());
    const quint64* const ids = m_ids.data();
    auto find = [&](quint64 id, qsizetype around) -> qsizetype {
        for (qsizetype d = 0; d < kLookAhead; ++d) {
            if (around + d >= 0 && around + d < kept && ids[around + d] == id)
                return around + d;
            if (d > 0 && around - d >= 0 && around - d < kept && ids[around - d] == id)
                return around - d;
        }
        return kNone;
    };
    // Records stand this far from their clips, for the run being read.
    qsizetype shift = 0;
    bool shiftKnown = false;
    qsizetype misses = 0;
    // A history mostly new is left to the walk after this pass.
    int scansLeft = 8;
    for (qsizetype i = from; i < to && !stop.load(std::memory_order_relaxed); ++i) {
        if (i + 8 < to) {
            const ClipboardItem& ahead = history[i + 8];
            prefetch(&ahead.id);
            prefetch(&ahead.useCount);
            prefetch(&ahead.sourceAppBundleID);
            prefetch(&ahead.sourceURL);
            prefetch(&ahead.language);
            prefetch(&ahead.collectionID);
        }
        const quint64 id = keyOf(history[i].id);
        qsizetype k = i + shift;
        if (!(k >= 0 && k < kept && ids[k] == id)) {
            k = find(id, i + shift);
            // Lost for a while (a long run added or removed), or at the
            // start of the slice: the identifier is searched for everywhere.
            if (k < 0 && scansLeft > 0 && (!shiftKnown || ++misses >= 4)) {
                const quint64* found = std::find(ids, ids + kept, id);
                k = found == ids + kept ? kNone : qsizetype(found - ids);
                scansLeft -= k < 0 ? 1 : 0;
                misses = 0;
            }
            if (k < 0)
                continue;
            shift = k - i;
            shiftKnown = true;
        }
        misses = 0;
        paired[i] = k;
        const Fact& fact = m_facts[size_t(k)];
        if (i + 2 < to && fact.slot >= 0) {
            // The kept texts of a record two clips on, on its expected place.
            const qsizetype ahead = i + 2 + shift;
            if (ahead < kept) {
                const auto* seen = reinterpret_cast<const char*>(&m_seen[size_t(m_facts[size_t(ahead)].slot)]);
                prefetch(seen);
                prefetch(seen + sizeof(Seen) - 1);
            }
        }
        sameness[i] = compare(history[i], fact, m_seen[size_t(fact.slot)]);
    }
}

void StatsIndex::update(const QList<ClipboardItem>& items)
{
    const std::atomic<bool> never = false;
    apply(*changesFrom(items, never));
}

std::optional<StatsIndex::Changes> StatsIndex::changesFrom(const QList<ClipboardItem>& items,
                                                           const std::atomic<bool>& stop) const
{
    const auto stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
    Changes changes;
    // The look-up tables only grow: start over once they far outgrow the
    // history.
    const qsizetype tables = m_apps.ids.size() + m_sites.ids.size() + m_languages.ids.size() + m_boards.size()
                             + m_pageSites.size();
    changes.startOver = tables > 4 * items.size() + 4096;
    const qsizetype count = items.size();
    const qsizetype kept = changes.startOver ? 0 : qsizetype(m_ids.size());
    const ClipboardItem* const history = items.constData();
    // Without records every clip is new: nothing to pair, and no list of
    // the clips to read, which would only leave holes in the heap.
    changes.allNew = kept == 0 && (changes.startOver || (m_freeSlots.empty() && m_seen.empty()));

    // First each clip is paired with the record of its identifier near
    // where the clips before it put it, and compared with it. This reads
    // the whole history and is bound by memory (the fields compared lie on
    // several cache lines of each clip, fetched ahead): a long one is read
    // in slices on the worker pool.
    std::vector<qsizetype> paired(static_cast<size_t>(kept > 0 ? count : 0), kNone);
    std::vector<Sameness> sameness(static_cast<size_t>(kept > 0 ? count : 0), Sameness::changed);
    if (kept > 0) {
        inSlices(count, count / kClipsPerComparedSlice,
                 [&](qsizetype from, qsizetype to) { pair(history, from, to, paired.data(), sameness.data(), stop); });
    }
    if (stopped())
        return std::nullopt;

    // Then the pairs are taken in order, one record per clip; a clip left
    // without one (new, or a record paired twice) walks both lists side by
    // side, with a short search either way for a clip that came or went.
    // Fresh storage each time: keeping the last update's for reuse held a
    // second set of records for the whole session.
    std::vector<Fact>& facts = changes.facts;
    std::vector<quint64>& ids = changes.ids;
    facts.resize(size_t(count));
    ids.resize(size_t(count));
    std::vector<bool>& taken = changes.taken;
    taken.resize(size_t(kept));
    QHash<quint64, qsizetype> byID; // the records left, built when first needed
    bool byIDBuilt = false;
    auto available = [&](qsizetype k, quint64 id) { return k < kept && !taken[size_t(k)] && m_ids[size_t(k)] == id; };
    // Equal texts in other buffers: the kept ones will share the new
    // buffers, so the next look is quick.
    auto refresh = [&](const Fact& fact, const ClipboardItem& item) {
        changes.refreshed.emplace_back(fact.slot, seenOf(item));
    };
    std::vector<qsizetype> toRead; // new or changed clips
    qsizetype next = 0;
    if (changes.allNew) {
        // Each clip into its own record and slot, in slices on the worker
        // pool; the boards are named once the history is let go.
        changes.seen.resize(size_t(count));
        changes.boards.resize(size_t(count));
        inSlices(count, count / kClipsPerReadSlice, [&](qsizetype from, qsizetype to) {
            StatsLocalClock sliceClock(m_zone);
            for (qsizetype i = from; i < to && !stopped(); ++i) {
                const ClipboardItem& item = history[i];
                facts[size_t(i)] = readPlain(item, sliceClock);
                facts[size_t(i)].slot = qint32(i);
                ids[size_t(i)] = keyOf(item.id);
                changes.seen[size_t(i)] = seenOf(item);
                changes.boards[size_t(i)] = item.collectionID;
            }
        });
        if (stopped())
            return std::nullopt;
        return changes;
    }
    // Without records every clip is new: they are read below.
    for (qsizetype i = 0; i < count && kept == 0; ++i) {
        facts[size_t(i)].slot = kNone;
        toRead.push_back(i);
    }
    for (qsizetype i = 0; i < count && kept > 0; ++i) {
        if (stopped())
            return std::nullopt;
        while (next < kept && taken[size_t(next)])
            ++next;
        qsizetype match = paired[size_t(i)];
        if (match >= 0 && !taken[size_t(match)]) {
            taken[size_t(match)] = true;
            if (match >= next)
                next = match + 1;
            ids[size_t(i)] = m_ids[size_t(match)];
            Fact& fact = facts[size_t(i)];
            fact = m_facts[size_t(match)];
            if (sameness[size_t(i)] == Sameness::changed)
                toRead.push_back(i);
            else if (sameness[size_t(i)] == Sameness::equalTexts)
                refresh(fact, history[i]);
            continue;
        }
        const ClipboardItem& item = history[i];
        const quint64 key = keyOf(item.id);
        ids[size_t(i)] = key;
        match = -1;
        if (available(next, key)) {
            match = next;
        } else {
            for (qsizetype k = next + 1; k < std::min(kept, next + kLookAhead) && match < 0; ++k) {
                if (available(k, key))
                    match = k;
            }
            bool isNew = false;
            for (qsizetype k = i + 1; match < 0 && !isNew && next < kept && k < std::min(count, i + kLookAhead); ++k)
                isNew = keyOf(history[k].id) == m_ids[size_t(next)];
            if (match < 0 && !isNew && kept > 0) {
                if (!byIDBuilt) {
                    byID.reserve(kept);
                    for (qsizetype k = 0; k < kept; ++k) {
                        if (!taken[size_t(k)])
                            byID.insert(m_ids[size_t(k)], k);
                        if (k % 1024 == 0 && stopped())
                            return std::nullopt;
                    }
                    byIDBuilt = true;
                }
                const qsizetype found = byID.value(key, -1);
                if (found >= 0 && available(found, key))
                    match = found;
            }
        }
        if (match < 0) {
            facts[size_t(i)].slot = kNone;
            toRead.push_back(i);
            continue;
        }
        taken[size_t(match)] = true;
        if (match >= next)
            next = match + 1;
        Fact& fact = facts[size_t(i)];
        fact = m_facts[size_t(match)];
        const Sameness same = compare(item, fact, m_seen[size_t(fact.slot)]);
        if (same == Sameness::changed)
            toRead.push_back(i);
        else if (same == Sameness::equalTexts)
            refresh(fact, item);
    }

    // New and changed clips (the whole history, the first time) are read
    // in slices on the worker pool, each into its own record; their names
    // are looked up in the tables once the history is let go.
    changes.reads.resize(toRead.size());
    inSlices(qsizetype(toRead.size()), qsizetype(toRead.size()) / kClipsPerReadSlice,
             [&](qsizetype from, qsizetype to) {
                 StatsLocalClock sliceClock(m_zone);
                 for (qsizetype j = from; j < to && !stopped(); ++j) {
                     const qsizetype i = toRead[size_t(j)];
                     const ClipboardItem& item = history[i];
                     Fact& fact = facts[size_t(i)];
                     Fact fresh = readPlain(item, sliceClock);
                     fresh.slot = fact.slot;
                     if (fact.slot != kNone) {
                         // Read again, keeping what its texts gave while
                         // they stand.
                         const Seen& seen = m_seen[size_t(fact.slot)];
                         const bool sameType = fact.type == quint8(item.type);
                         const QByteArray& bytes = item.content.storedBytes();
                         const bool sameContent = bool(fact.flags & kUtf16Content) == item.content.isUtf16()
                                                  && (sameBuffer(seen.content, bytes) || seen.content == bytes);
                         const bool hadPage = fact.flags & kHasPage;
                         const bool samePage = hadPage == item.sourceURL.has_value()
                                               && (!hadPage
                                                   || (seen.sourceURL
                                                       && (sameBuffer(*seen.sourceURL, *item.sourceURL)
                                                           || *seen.sourceURL == *item.sourceURL)));
                         if (sameType && sameContent)
                             fresh.characters = fact.characters;
                         if (sameType && (item.type == ClipboardType::link ? sameContent : samePage))
                             fresh.site = fact.site;
                     }
                     fact = fresh;
                     ids[size_t(i)] = keyOf(item.id);
                     changes.reads[size_t(j)] = Changes::Read{i, fact.slot == kNone, seenOf(item), item.collectionID};
                 }
             });
    if (stopped())
        return std::nullopt;
    return changes;
}

void StatsIndex::apply(Changes changes)
{
    if (changes.startOver) {
        const qint64 read = m_clipsRead;
        const qint64 counted = m_textsCountedAtSnapshots;
        *this = StatsIndex(m_zone);
        m_clipsRead = read;
        m_textsCountedAtSnapshots = counted;
    }
    for (auto& [slot, seen] : changes.refreshed)
        m_seen[size_t(slot)] = std::move(seen);
    for (size_t k = 0; k < changes.taken.size(); ++k) {
        if (!changes.taken[k]) {
            m_seen[size_t(m_facts[k].slot)] = Seen{};
            m_freeSlots.push_back(m_facts[k].slot);
        }
    }
    std::vector<Fact>& facts = changes.facts;
    if (changes.allNew) {
        m_seen = std::move(changes.seen);
        m_freeSlots.clear();
        for (size_t i = 0; i < facts.size(); ++i)
            readNames(facts[i], changes.boards[i]);
        m_facts = std::move(facts);
        m_ids = std::move(changes.ids);
        return;
    }
    // The first read takes the whole history at once: sized to it, not
    // grown to the next power of two.
    if (changes.taken.empty() && m_freeSlots.empty())
        m_seen.reserve(m_seen.size() + changes.reads.size());
    // Changed clips keep their slots and are named first, then new clips
    // are given slots and named in history order.
    for (Changes::Read& read : changes.reads) {
        Fact& fact = facts[size_t(read.at)];
        if (!read.isNew) {
            m_seen[size_t(fact.slot)] = std::move(read.seen);
            readNames(fact, read.board);
            continue;
        }
        if (m_freeSlots.empty()) {
            fact.slot = qint32(m_seen.size());
            m_seen.emplace_back();
        } else {
            fact.slot = m_freeSlots.back();
            m_freeSlots.pop_back();
        }
        m_seen[size_t(fact.slot)] = std::move(read.seen);
    }
    for (const Changes::Read& read : changes.reads) {
        if (read.isNew)
            readNames(facts[size_t(read.at)], read.board);
    }
    m_facts = std::move(facts);
    m_ids = std::move(changes.ids);
}

void StatsIndex::measure(Date from)
{
    const auto wanted = [from](const Fact& fact) { return !(fact.flags & kDeleted) && fact.timestamp >= from; };
    // Sized first: lists grown in steps would leave holes in the heap.
    size_t unmeasured = 0;
    for (const Fact& fact : m_facts)
        unmeasured += wanted(fact) && fact.characters == kUnknown ? 1 : 0;
    std::vector<Fact*> measured;
    measured.reserve(unmeasured);
    qint64 units = 0;
    for (Fact& fact : m_facts) {
        if (!wanted(fact))
            continue;
        const Seen& seen = m_seen[size_t(fact.slot)];
        if (fact.site == kUnknown)
            fact.site = siteOf(ClipboardType(fact.type), seenContent(fact),
                               (fact.flags & kHasPage) && seen.sourceURL ? &*seen.sourceURL : nullptr);
        if (fact.characters == kUnknown) {
            measured.push_back(&fact);
            units += seen.content.size();
        }
    }
    const std::vector<qint64> characters = countCharacters(
        qsizetype(measured.size()), units,
        [this, &measured](qsizetype i) { return seenContent(*measured[size_t(i)]); });
    for (size_t i = 0; i < measured.size(); ++i)
        measured[i]->characters = keptCharacters(characters[i]);
}

std::vector<char> StatsIndex::hiddenBoards(const QSet<QUuid>& boards) const
{
    std::vector<char> hidden(size_t(m_boards.size()));
    for (const QUuid& board : boards) {
        const qint32 id = m_boardIDs.value(board, kNone);
        if (id != kNone)
            hidden[size_t(id)] = 1;
    }
    return hidden;
}

bool StatsIndex::hasLiveClips(const QSet<QUuid>& hiddenBoards) const
{
    const std::vector<char> hidden = this->hiddenBoards(hiddenBoards);
    return std::any_of(m_facts.begin(), m_facts.end(), [&hidden](const Fact& fact) {
        return !(fact.flags & kDeleted) && (fact.board == kNone || !hidden[size_t(fact.board)]);
    });
}

StatsSnapshot StatsIndex::snapshot(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                                   StatsRange range, Date now, const QSet<QUuid>& hiddenBoards)
{
    // The records stand beside the history by position.
    if (items.size() != size())
        update(items);
    return *countFigures(items, collections, range, now, hiddenBoards, nullptr, /*keepClips=*/true);
}

std::optional<StatsSnapshot> StatsIndex::countedSnapshot(const QList<ClipboardItem>& items,
                                                         const QList<ClipboardCollection>& collections,
                                                         StatsRange range, Date now, const QSet<QUuid>& hiddenBoards,
                                                         const std::atomic<bool>& stop)
{
    if (items.size() != size())
        return std::nullopt;
    return countFigures(items, collections, range, now, hiddenBoards, &stop, /*keepClips=*/false);
}

std::optional<StatsSnapshot> StatsIndex::countFigures(const QList<ClipboardItem>& items,
                                                      const QList<ClipboardCollection>& collections, StatsRange range,
                                                      Date now, const QSet<QUuid>& hiddenBoards,
                                                      const std::atomic<bool>* stop, bool keepClips)
{
    // Asked once a slice, so that a store taking its history back waits
    // well under a millisecond.
    constexpr qsizetype kSlice = 4096;
    auto stopped = [stop](qsizetype i) { return stop && i % kSlice == 0 && stop->load(std::memory_order_relaxed); };
    StatsSnapshot snapshot;
    StatsLocalClock clock(m_zone);
    const qint64 nowSeconds = wholeSeconds(now);
    const qint64 today = clock.julianDay(nowSeconds);

    Date windowStart;
    if (range == StatsRange::day) {
        snapshot.bucketUnit = StatsSnapshot::Unit::hour;
        windowStart = Date::fromUnixSeconds(double(clock.hourStart(nowSeconds - 82800)));
    } else {
        snapshot.bucketUnit = StatsSnapshot::Unit::day;
        windowStart = Date::fromUnixSeconds(double(clock.dayStart(today - (range == StatsRange::week ? 6 : 29))));
    }
    const Date previousStart = windowStart.addingSeconds(-now.secondsSince(windowStart));
    const qint64 windowSeconds = wholeSeconds(windowStart);

    // Buckets from the window start up to now. A clip stamped later than the
    // last bucket (a clock set wrong) counts nowhere, so the bars always add
    // up to the total.
    std::vector<qint64> bucketKeys; // hour starts, or calendar days
    if (snapshot.bucketUnit == StatsSnapshot::Unit::hour) {
        for (qint64 cursor = windowSeconds; cursor <= nowSeconds; cursor = clock.hourStart(cursor + 3600))
            bucketKeys.push_back(cursor);
    } else {
        for (qint64 day = clock.julianDay(windowSeconds); day <= today; ++day)
            bucketKeys.push_back(day);
    }
    std::vector<qint64> bucketCounts(bucketKeys.size());
    const Date lastBucket = bucketKeys.empty() ? Date() : Date::fromUnixSeconds(double(bucketKeys.back()));

    // One pass over the history: the counted clips, the previous window and
    // the days with a clip; clips of hidden boards are not in the history
    // shown.
    const std::vector<char> hidden = this->hiddenBoards(hiddenBoards);
    qint64 previousCount = 0;
    std::vector<qint64> days;
    QList<qsizetype> counted;
    const Fact* const facts = m_facts.data();
    const qsizetype count = qsizetype(m_facts.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (stopped(i))
            return std::nullopt;
        const Fact& fact = facts[i];
        if ((fact.flags & kDeleted) || (fact.board != kNone && hidden[size_t(fact.board)]))
            continue;
        const qint64 day = dayOf(fact);
        if (day > today)
            continue;
        if (days.empty() || days.back() != day)
            days.push_back(day);
        // A clip's hour starts at or before it: only one stamped in the last
        // bucket or later can start after it.
        if (snapshot.bucketUnit == StatsSnapshot::Unit::hour && fact.timestamp >= lastBucket
            && hourStartOf(fact) > bucketKeys.back())
            continue;
        if (fact.timestamp >= windowStart)
            counted.append(i);
        else if (fact.timestamp >= previousStart)
            ++previousCount;
    }
    snapshot.previousCount = previousCount;

    // Streaks over the whole history.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    auto hasDay = [&](qint64 day) { return std::binary_search(days.begin(), days.end(), day); };
    for (qint64 cursor = hasDay(today) ? today : today - 1; hasDay(cursor); --cursor)
        ++snapshot.currentStreak;
    qint64 run = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        run = (i > 0 && days[i] == days[i - 1] + 1) ? run + 1 : 1;
        snapshot.longestStreak = std::max(snapshot.longestStreak, run);
    }

    // Board names by the boards' identifiers, locked boards left out.
    Names boardNames;
    std::vector<qint32> boardName(size_t(m_boards.size()), kNone);
    for (const ClipboardCollection& board : collections) {
        const qint32 id = m_boardIDs.value(board.id, kNone);
        if (id != kNone && !board.isLocked)
            boardName[size_t(id)] = boardNames.id(board.name);
    }

    std::array<qint64, 6> perKind{};
    std::vector<qint64> apps(size_t(m_apps.names.size()));
    std::vector<qsizetype> bundleClips(size_t(m_apps.names.size()), -1); // the last counted clip with one
    std::vector<qint64> languages(size_t(m_languages.names.size()));
    std::vector<qint64> boards(size_t(boardNames.names.size()));
    std::vector<qsizetype> unmeasured;
    qint64 unmeasuredUnits = 0;
    for (qsizetype at = 0; at < counted.size(); ++at) {
        if (stopped(at))
            return std::nullopt;
        const qsizetype index = counted[at];
        Fact& fact = m_facts[size_t(index)];
        if (snapshot.bucketUnit == StatsSnapshot::Unit::hour) {
            const qint64 hourStart = hourStartOf(fact);
            const auto bucket = std::lower_bound(bucketKeys.begin(), bucketKeys.end(), hourStart);
            if (bucket != bucketKeys.end() && *bucket == hourStart)
                ++bucketCounts[size_t(bucket - bucketKeys.begin())];
        } else if (const qint64 day = dayOf(fact); day >= bucketKeys.front() && day <= today) {
            ++bucketCounts[size_t(day - bucketKeys.front())];
        }
        ++snapshot.heatmap[fact.weekday][fact.hour];
        const ClipboardItem& item = items[index];
        snapshot.reuses = saturatingAdd(snapshot.reuses, item.useCount);
        if (fact.characters >= 0) {
            snapshot.characters = saturatingAdd(snapshot.characters, fact.characters);
        } else {
            unmeasured.push_back(index);
            unmeasuredUnits += items[index].content.storedSize();
        }
        ++perKind[fact.type];
        // Names are looked up by the buffers clips share: mostly a compare.
        if (item.sourceAppName) {
            const qint32 app = m_apps.id(*item.sourceAppName);
            if (size_t(app) >= apps.size()) {
                apps.resize(size_t(app) + 1);
                bundleClips.resize(size_t(app) + 1, -1);
            }
            ++apps[size_t(app)];
            if (item.sourceAppBundleID)
                bundleClips[size_t(app)] = index;
        }
        if (fact.site == kUnknown)
            fact.site = siteOf(item.type, item.content, item.sourceURL ? &*item.sourceURL : nullptr);
        if (item.type == ClipboardType::code) {
            const qint32 language = languageOf(item.language);
            if (size_t(language) >= languages.size())
                languages.resize(size_t(language) + 1);
            ++languages[size_t(language)];
        }
        if (fact.board != kNone && boardName[size_t(fact.board)] != kNone)
            ++boards[size_t(boardName[size_t(fact.board)])];
        snapshot.sensitive += (fact.flags & kSensitive) ? 1 : 0;
        snapshot.oneTimeCodes += (fact.flags & kOneTimeCode) ? 1 : 0;
    }
    // Sites are read as they are first counted, so their table can grow
    // during the pass: counted after it.
    std::vector<qint64> sites(size_t(m_sites.names.size()));
    for (const qsizetype index : counted) {
        const qint32 site = m_facts[size_t(index)].site;
        if (site >= 0)
            ++sites[size_t(site)];
    }

    // Texts first counted now.
    const std::vector<qint64> characters = countCharacters(
        qsizetype(unmeasured.size()), unmeasuredUnits,
        [&items, &unmeasured](qsizetype i) -> const ClipText& { return items[unmeasured[size_t(i)]].content; });
    m_textsCountedAtSnapshots += qint64(unmeasured.size());
    for (size_t i = 0; i < unmeasured.size(); ++i) {
        m_facts[size_t(unmeasured[i])].characters = keptCharacters(characters[i]);
        snapshot.characters = saturatingAdd(snapshot.characters, characters[i]);
    }

    for (size_t i = 0; i < bucketKeys.size(); ++i) {
        const qint64 start = snapshot.bucketUnit == StatsSnapshot::Unit::hour ? bucketKeys[i]
                                                                              : clock.dayStart(bucketKeys[i]);
        snapshot.buckets.append(StatsSnapshot::Bucket{Date::fromUnixSeconds(double(start)), bucketCounts[i]});
    }
    snapshot.clips = StatsClips(keepClips ? items : QList<ClipboardItem>(), std::move(counted));

    snapshot.dailyAverage = double(snapshot.clips.size())
                            / (range == StatsRange::day    ? 24.0
                               : range == StatsRange::week ? 7.0
                                                           : 30.0);

    std::array<qint64, 24> hourSums{};
    std::array<qint64, 7> weekdaySums{};
    for (size_t row = 0; row < 7; ++row) {
        for (size_t hour = 0; hour < 24; ++hour) {
            hourSums[hour] += snapshot.heatmap[row][hour];
            weekdaySums[row] += snapshot.heatmap[row][hour];
        }
    }
    const auto busiestHour = std::max_element(hourSums.begin(), hourSums.end());
    if (*busiestHour >= 1)
        snapshot.busiestHour = int(busiestHour - hourSums.begin());
    const auto busiestWeekday = std::max_element(weekdaySums.begin(), weekdaySums.end());
    if (*busiestWeekday >= 1)
        snapshot.busiestWeekday = int(busiestWeekday - weekdaySums.begin());

    for (ClipboardType type : allClipboardTypes) {
        if (perKind[size_t(type)] >= 1)
            snapshot.types.append({type, perKind[size_t(type)]});
    }
    std::stable_sort(snapshot.types.begin(), snapshot.types.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    auto ranked = [](const Names& names, const std::vector<qint64>& counts) {
        QList<StatsSnapshot::Ranked> rows;
        for (size_t id = 0; id < counts.size(); ++id) {
            if (counts[id] >= 1)
                rows.append(StatsSnapshot::Ranked{names.names[qsizetype(id)], counts[id], std::nullopt});
        }
        return rankDistinct(std::move(rows), 5);
    };
    snapshot.apps = ranked(m_apps, apps);
    // With the history newest first, the oldest counted clip of a name decides.
    for (size_t id = 0; id < bundleClips.size(); ++id) {
        if (bundleClips[id] >= 0)
            snapshot.appBundleIDs.insert(m_apps.names[qsizetype(id)], *items[bundleClips[id]].sourceAppBundleID);
    }
    snapshot.sites = ranked(m_sites, sites);
    snapshot.languages = ranked(m_languages, languages);
    snapshot.boards = ranked(boardNames, boards);
    return snapshot;
}

} // namespace pindra
