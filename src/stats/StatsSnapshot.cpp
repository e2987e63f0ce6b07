#include "stats/StatsSnapshot.h"

#include "content/CodeLanguageDetector.h"
#include "platform/Preferences.h"

#include <QDateTime>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QUrl>

#include <unicode/uchar.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace pindra {

QString rawValue(StatsRange range)
{
    switch (range) {
    case StatsRange::day:
        return QStringLiteral("24 Hours");
    case StatsRange::week:
        return QStringLiteral("7 Days");
    case StatsRange::month:
        return QStringLiteral("30 Days");
    }
    return {};
}

std::optional<StatsRange> statsRangeFromRawValue(const QString& raw)
{
    for (StatsRange range : allStatsRanges) {
        if (rawValue(range) == raw)
            return range;
    }
    return std::nullopt;
}

StatsRange storedStatsRange(const Preferences& preferences)
{
    const QVariant stored = preferences.value(QString::fromLatin1(kStatsRangeKey));
    if (stored.typeId() != QMetaType::QString)
        return StatsRange::month;
    return statsRangeFromRawValue(stored.toString()).value_or(StatsRange::month);
}

void storeStatsRange(Preferences& preferences, StatsRange range)
{
    preferences.setValue(QString::fromLatin1(kStatsRangeKey), rawValue(range));
}

namespace {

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

// Local wall-clock time of instants in one zone. The zone's offset is looked
// up once per stretch between two of its transitions, so a history read in
// time order costs a few look-ups in all, not one per clip.
class LocalClock {
public:
    explicit LocalClock(const QTimeZone& zone)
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
    qint64 julianDay(qint64 unixSeconds)
    {
        return floorDiv(localSeconds(unixSeconds), kSecondsPerDay) + kUnixEpochJulianDay;
    }
    int hour(qint64 unixSeconds)
    {
        const qint64 local = localSeconds(unixSeconds);
        return int((local - floorDiv(local, kSecondsPerDay) * kSecondsPerDay) / 3600);
    }
    // Start of the clock hour that holds the instant.
    qint64 hourStart(qint64 unixSeconds)
    {
        const qint64 offset = offsetAt(unixSeconds);
        return floorDiv(unixSeconds + offset, 3600) * 3600 - offset;
    }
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

qint64 wholeSeconds(Date date)
{
    const double seconds = std::floor(date.unixSeconds());
    if (!(seconds > -1e15 && seconds < 1e15))
        return seconds > 0 ? qint64(1e15) : qint64(-1e15);
    return qint64(seconds);
}

double roundHalfAway(double value)
{
    return std::round(value); // std::round rounds halves away from zero
}

bool isGraphemeControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0xAD;
}

// A unit that is a whole character on its own whatever stands beside it,
// except that marks after it join it: Latin, Greek, Cyrillic and the
// unified CJK ideographs, without the pictographs © and ®.
bool isPlainUnit(char16_t unit)
{
    return (unit < 0x300 && unit != 0xA9 && unit != 0xAE) || (unit >= 0x3400 && unit <= 0x4DBF)
           || (unit >= 0x4E00 && unit <= 0x9FFF);
}

int graphemeBreakClass(QStringView text, qsizetype index)
{
    char32_t point = text[index].unicode();
    if (QChar::isHighSurrogate(point) && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        point = QChar::surrogateToUcs4(text[index].unicode(), text[index + 1].unicode());
    return u_getIntPropertyValue(UChar32(point), UCHAR_GRAPHEME_CLUSTER_BREAK);
}

int lastGraphemeBreakClass(QStringView run)
{
    qsizetype index = run.size() - 1;
    if (index > 0 && run[index].isLowSurrogate() && run[index - 1].isHighSurrogate())
        --index;
    return graphemeBreakClass(run, index);
}

// The length of the leading whole blocks of eight units below U+0300
// without CR, ©, ®; the rest is left to the caller.
qsizetype plainRunWithoutCR(const char16_t* units, qsizetype size)
{
    qsizetype done = 0;
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi16(0x2FF);
    const __m128i cr = _mm_set1_epi16(0x0D);
    const __m128i copyright = _mm_set1_epi16(0xA9);
    const __m128i registered = _mm_set1_epi16(0xAE);
    while (size - done >= 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + done));
        const __m128i above = _mm_subs_epu16(block, highest); // zero where the unit is at most U+02FF
        __m128i bad = _mm_cmpeq_epi16(above, _mm_setzero_si128());
        bad = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, cr), _mm_cmpeq_epi16(block, copyright)),
                                            _mm_cmpeq_epi16(block, registered)),
                               bad);
        if (_mm_movemask_epi8(bad) != 0xFFFF)
            break;
        done += 8;
    }
#else
    Q_UNUSED(units);
    Q_UNUSED(size);
#endif
    return done;
}

qsizetype clustersOf(QStringView run)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, run.data(), run.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

qint64 graphemeCount(QStringView text)
{
    // Plain units are counted one by one; only the runs of other units go
    // through the full segmentation, with the plain neighbours deciding
    // whether a run's first mark joins the character before it.
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qint64 count = 0;
    bool previousExists = false;
    bool previousIsCR = false;
    bool previousIsControl = false;
    bool previousIsPrepend = false;
    qsizetype i = 0;
    while (i < size) {
        // Eight plain units without a CR (which may join the next) and after
        // a plain unit are eight characters.
        if (previousExists && !previousIsCR && !previousIsPrepend) {
            const qsizetype plain = plainRunWithoutCR(units + i, size - i);
            if (plain > 0) {
                count += plain;
                i += plain;
                previousIsControl = isGraphemeControl(units[i - 1]);
                continue;
            }
        }
        const char16_t unit = units[i];
        if (isPlainUnit(unit)) {
            const bool joins = (previousIsCR && unit == u'\n') || (previousIsPrepend && !isGraphemeControl(unit));
            if (!joins)
                ++count;
            previousExists = true;
            previousIsCR = unit == u'\r';
            previousIsControl = isGraphemeControl(unit);
            previousIsPrepend = false;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && !isPlainUnit(units[end]))
            ++end;
        const QStringView run = text.sliced(i, end - i);
        count += clustersOf(run);
        if (previousExists && !previousIsControl) {
            const int first = graphemeBreakClass(run, 0);
            if (first == U_GCB_EXTEND || first == U_GCB_ZWJ || first == U_GCB_SPACING_MARK)
                --count;
        }
        previousExists = true;
        previousIsCR = false;
        previousIsControl = false;
        const int last = lastGraphemeBreakClass(run);
        previousIsPrepend = last == U_GCB_PREPEND;
        if (last == U_GCB_CONTROL || last == U_GCB_CR || last == U_GCB_LF)
            previousIsControl = true;
        i = end;
    }
    return count;
}

namespace {

void countTexts(const std::vector<const QString*>& texts, std::vector<qint64>& counts, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        if (i + 4 < to)
            prefetch(texts[i + 4]->constData());
        counts[i] = graphemeCount(*texts[i]);
    }
}

// The characters of each text. Reading every text of a month of history is
// bound by memory, not by the counting: long lists are counted in slices on
// the global thread pool.
std::vector<qint64> countCharacters(const std::vector<const QString*>& texts, qint64 units)
{
    std::vector<qint64> counts(texts.size());
    constexpr qint64 kUnitsPerSlice = 1 << 20;
    QThreadPool* pool = QThreadPool::globalInstance();
    const qint64 slices = std::min<qint64>(units / kUnitsPerSlice, pool->maxThreadCount());
    if (slices < 2) {
        countTexts(texts, counts, 0, texts.size());
        return counts;
    }
    std::vector<std::pair<size_t, size_t>> ranges;
    const size_t step = (texts.size() + size_t(slices) - 1) / size_t(slices);
    for (size_t from = 0; from < texts.size(); from += step)
        ranges.emplace_back(from, std::min(texts.size(), from + step));
    QtConcurrent::blockingMap(pool, ranges, [&texts, &counts](const std::pair<size_t, size_t>& range) {
        countTexts(texts, counts, range.first, range.second);
    });
    return counts;
}

} // namespace

std::optional<QString> statsSiteHost(const ClipboardItem& item)
{
    const std::optional<QString>& text = item.type == ClipboardType::link ? std::optional<QString>(item.content)
                                                                          : item.sourceURL;
    if (!text)
        return std::nullopt;
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

namespace {

// Counted names, highest count first, then by name; canonically equal
// spellings count together under their composed form.
QList<StatsSnapshot::Ranked> rankCounts(const QHash<QString, qint64>& raw, int limit)
{
    std::map<QString, qint64> counts;
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
        counts[it.key().normalized(QString::NormalizationForm_C)] += it.value();
    QList<StatsSnapshot::Ranked> rows;
    rows.reserve(qsizetype(counts.size()));
    for (const auto& [name, count] : counts)
        rows.append(StatsSnapshot::Ranked{name, count, std::nullopt});
    // The map already holds the names in order; a stable sort keeps it.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StatsSnapshot::Ranked& a, const StatsSnapshot::Ranked& b) { return a.count > b.count; });
    if (rows.size() > limit)
        rows.resize(std::max(limit, 0));
    return rows;
}

} // namespace

QList<StatsSnapshot::Ranked> StatsSnapshot::topRanked(const QStringList& names, int limit)
{
    QHash<QString, qint64> raw;
    for (const QString& name : names)
        ++raw[name];
    return rankCounts(raw, limit);
}

QList<ClipboardItem> StatsClips::toList() const
{
    QList<ClipboardItem> list;
    list.reserve(size());
    for (qsizetype position : m_positions)
        list.append(m_history[position]);
    return list;
}

std::optional<qint64> StatsSnapshot::changePercent() const
{
    if (!previousCount || *previousCount < 1)
        return std::nullopt;
    const double change = double(clips.size() - *previousCount) / double(*previousCount) * 100.0;
    return qint64(roundHalfAway(change));
}

qint64 StatsSnapshot::heatmapPeak() const
{
    qint64 peak = 1;
    for (const auto& row : heatmap)
        peak = std::max(peak, *std::max_element(row.begin(), row.end()));
    return peak;
}

const StatsTextCache::Entry* StatsTextCache::find(const ClipboardItem& item)
{
    const auto entry = m_entries.find(item.id);
    if (entry == m_entries.end() || entry->text.constData() != item.content.constData()
        || entry->text.size() != item.content.size() || entry->type != item.type)
        return nullptr;
    if (entry->build != m_build) {
        entry->build = m_build;
        ++m_met;
    }
    return &*entry;
}

void StatsTextCache::store(const ClipboardItem& item, qint64 characters, std::optional<QString> linkHost)
{
    Entry& entry = m_entries[item.id];
    if (entry.build != m_build)
        ++m_met;
    entry = Entry{item.content, item.type, characters, std::move(linkHost), m_build};
}

void StatsTextCache::finishBuild()
{
    // Sweeping costs a pass over all entries: only once a good part of them
    // has gone unmet.
    if (m_entries.size() > m_met + m_met / 2 + 64) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->build == m_build ? std::next(it) : m_entries.erase(it);
    }
    ++m_build;
    m_met = 0;
}

StatsSnapshot StatsSnapshot::make(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                                  StatsRange range, Date now, const QTimeZone& zone, StatsTextCache* cache)
{
    StatsSnapshot snapshot;
    LocalClock clock(zone);
    const qint64 nowSeconds = wholeSeconds(now);
    const qint64 today = clock.julianDay(nowSeconds);

    Date windowStart;
    if (range == StatsRange::day) {
        snapshot.bucketUnit = Unit::hour;
        windowStart = Date::fromUnixSeconds(double(clock.hourStart(nowSeconds - 82800)));
    } else {
        snapshot.bucketUnit = Unit::day;
        windowStart = Date::fromUnixSeconds(double(clock.dayStart(today - (range == StatsRange::week ? 6 : 29))));
    }
    const Date previousStart = windowStart.addingSeconds(-now.secondsSince(windowStart));

    // One pass over the history: the counted clips, the previous window and
    // the days with a clip.
    qint64 previousCount = 0;
    std::vector<qint64> days;
    QList<qsizetype> counted;
    const ClipboardItem* const history = items.constData();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Clips are large and this pass reads two fields of each: fetch
        // ahead, or most of the time goes to waiting for memory.
        if (i + 8 < items.size())
            prefetch(&history[i + 8].timestamp);
        const ClipboardItem& item = history[i];
        if (item.isDeleted)
            continue;
        const qint64 day = clock.julianDay(wholeSeconds(item.timestamp));
        if (days.empty() || days.back() != day)
            days.push_back(day);
        if (item.timestamp >= windowStart)
            counted.append(i);
        else if (item.timestamp >= previousStart)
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

    // The counted clips.
    const qint64 windowSeconds = wholeSeconds(windowStart);
    QHash<qint64, qint64> perBucket;
    QHash<QUuid, QString> boardNames;
    for (const ClipboardCollection& board : collections) {
        if (!board.isLocked)
            boardNames.insert(board.id, board.name);
    }
    std::array<qint64, 6> perKind{};
    // Each name is counted where it is met; the lists are ranked once.
    struct AppTally {
        qint64 count = 0;
        qsizetype bundleClip = -1; // the last counted clip with a bundle id
    };
    QHash<QString, AppTally> apps;
    // Neighbouring clips mostly come from one application.
    const QString* lastApp = nullptr;
    AppTally* lastTally = nullptr;
    QHash<QString, qint64> sites, languages, boards;
    // Pages repeat: each address is parsed once a build.
    QHash<QString, std::optional<QString>> hosts;
    std::vector<const QString*> texts;
    std::vector<const ClipboardItem*> uncounted;
    std::vector<std::optional<QString>> linkHosts; // of the uncounted links, in order
    qint64 textUnits = 0;
    for (qsizetype k = 0; k < counted.size(); ++k) {
        if (k + 8 < counted.size()) {
            // The fields read below lie on several cache lines of a clip.
            const ClipboardItem& ahead = history[counted[k + 8]];
            prefetch(&ahead.content);
            prefetch(&ahead.useCount);
            prefetch(&ahead.sourceAppName);
            prefetch(&ahead.language);
            prefetch(&ahead.collectionID);
        }
        const qsizetype index = counted[k];
        const ClipboardItem& item = history[index];
        const qint64 seconds = wholeSeconds(item.timestamp);
        const qint64 key = snapshot.bucketUnit == Unit::hour ? clock.hourStart(seconds) : clock.julianDay(seconds);
        ++perBucket[key];
        const qint64 julianDay = clock.julianDay(seconds);
        // Julian day 0 was a Monday: Sunday is row 0.
        const int weekday = int(((julianDay + 1) % 7 + 7) % 7);
        ++snapshot.heatmap[size_t(weekday)][size_t(clock.hour(seconds))];
        snapshot.reuses += item.useCount;
        const StatsTextCache::Entry* known = nullptr;
        if (item.type != ClipboardType::image && item.type != ClipboardType::file) {
            known = cache ? cache->find(item) : nullptr;
            if (known) {
                snapshot.characters += known->characters;
            } else {
                texts.push_back(&item.content);
                uncounted.push_back(&item);
                textUnits += item.content.size();
            }
        }
        ++perKind[size_t(item.type)];
        if (item.sourceAppName) {
            if (!lastApp || *lastApp != *item.sourceAppName) {
                lastApp = &*item.sourceAppName;
                lastTally = &apps[*lastApp]; // stable until the next insertion, which comes here
            }
            ++lastTally->count;
            if (item.sourceAppBundleID)
                lastTally->bundleClip = index;
        }
        if (item.type == ClipboardType::link) {
            const std::optional<QString> host = known ? known->linkHost : statsSiteHost(item);
            if (host)
                ++sites[*host];
            if (!known)
                linkHosts.push_back(host);
        } else if (item.sourceURL) {
            auto host = hosts.constFind(*item.sourceURL);
            if (host == hosts.constEnd())
                host = hosts.insert(*item.sourceURL, statsSiteHost(item));
            if (*host)
                ++sites[**host];
        }
        if (item.type == ClipboardType::code)
            ++languages[languageDisplayName(item.language)];
        if (item.collectionID) {
            const auto board = boardNames.constFind(*item.collectionID);
            if (board != boardNames.constEnd())
                ++boards[*board];
        }
        snapshot.sensitive += item.isSensitive ? 1 : 0;
        snapshot.oneTimeCodes += item.isOneTimeCode ? 1 : 0;
    }

    const std::vector<qint64> counts = countCharacters(texts, textUnits);
    size_t link = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        snapshot.characters += counts[i];
        if (cache) {
            const bool isLink = uncounted[i]->type == ClipboardType::link;
            cache->store(*uncounted[i], counts[i], isLink ? linkHosts[link++] : std::nullopt);
        }
    }
    if (cache)
        cache->finishBuild();
    snapshot.clips = StatsClips(items, std::move(counted));

    // Buckets from the window start up to now; a clip stamped later than the
    // last bucket is counted but in no bucket.
    if (snapshot.bucketUnit == Unit::hour) {
        for (qint64 cursor = windowSeconds; cursor <= nowSeconds; cursor = clock.hourStart(cursor + 3600))
            snapshot.buckets.append(Bucket{Date::fromUnixSeconds(double(cursor)), perBucket.value(cursor)});
    } else {
        for (qint64 day = clock.julianDay(windowSeconds); day <= today; ++day)
            snapshot.buckets.append(Bucket{Date::fromUnixSeconds(double(clock.dayStart(day))), perBucket.value(day)});
    }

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

    QHash<QString, qint64> appCounts;
    QHash<QString, qsizetype> bundleClips;
    for (auto it = apps.constBegin(); it != apps.constEnd(); ++it) {
        appCounts.insert(it.key(), it->count);
        if (it->bundleClip < 0)
            continue;
        // With the history newest first, the last counted clip of a name decides.
        const QString name = it.key().normalized(QString::NormalizationForm_C);
        if (it->bundleClip > bundleClips.value(name, -1)) {
            bundleClips.insert(name, it->bundleClip);
            snapshot.appBundleIDs.insert(name, *history[it->bundleClip].sourceAppBundleID);
        }
    }
    snapshot.apps = rankCounts(appCounts, 5);
    snapshot.sites = rankCounts(sites, 5);
    snapshot.languages = rankCounts(languages, 5);
    snapshot.boards = rankCounts(boards, 5);
    return snapshot;
}

} // namespace pindra
