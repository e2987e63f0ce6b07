/*
 * Supplies the shared figures and text rules of the statistics: character counts, web hosts,
 * ranked rows, percentage change and the stored range. A clip's text enters at
 * storedGraphemeCount, which answers for ASCII from the raw bytes and hands other text to
 * graphemeCount; that one counts simple units itself and sends the remaining stretches to Qt's
 * segmentation and ICU's break classes. Ranking goes through rankDistinct, which expects names
 * already merged. StatsSnapshot::make leaves the pass over the history to a temporary StatsIndex.
 * The functions keep no state between calls.
 */
#include "stats/StatsSnapshot.h"

#include "stats/StatsIndex.h"
#include "platform/Preferences.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <unicode/uchar.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>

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
    // Reached only by a value outside the three enumerators. With no default case, a compiler can
    // warn when a range is added but not handled here.
    return {};
}

std::optional<StatsRange> statsRangeFromRawValue(const QString& raw)
{
    // Matching against rawValue keeps reading and writing in step. Rewording a label there also
    // makes choices stored under the old wording unreadable, and they fall back to 30 days.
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

double roundHalfAway(double value)
{
    return std::round(value); // std::round rounds halves away from zero
}

bool isGraphemeControl(char16_t unit)
{
    // The C0 and C1 controls, DEL and the soft hyphen. Segmentation always breaks after these, so
    // a mark that follows one does not join it.
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0xAD;
}

// A unit that is a whole character on its own whatever stands beside it,
// except that marks after it join it: Latin, Greek, Cyrillic and the
// unified CJK ideographs, without the pictographs © and ®.
bool isPlainUnit(char16_t unit)
{
    // Combining marks start at U+0300. © and ® are left out because a zero width joiner can bind
    // pictographs into one character, which takes the full segmentation to see.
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
    // The run must not be empty. When it ends in a surrogate pair, the step back lets the whole
    // code point be looked up instead of its low half.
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
        // SSE2 has no unsigned 16-bit comparison, so a saturating subtraction stands in: 0x0041 -
        // 0x02FF stops at 0, while 0x0300 - 0x02FF leaves 1.
        const __m128i above = _mm_subs_epu16(block, highest); // zero where the unit is at most U+02FF
        __m128i bad = _mm_cmpeq_epi16(above, _mm_setzero_si128());
        bad = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, cr), _mm_cmpeq_epi16(block, copyright)),
                                            _mm_cmpeq_epi16(block, registered)),
                               bad);
        // The mask has one bit per byte, so 0xFFFF means all eight units passed. One failing unit
        // leaves its whole block to the caller.
        if (_mm_movemask_epi8(bad) != 0xFFFF)
            break;
        done += 8;
    }
#else
    // Without SSE2 the result is 0 and graphemeCount goes unit by unit, with the same count.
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

qint64 storedGraphemeCount(const ClipText& text)
{
    // ASCII has one character per byte but for CR LF, which is one.
    if (!text.isUtf16()) {
        const QByteArray& bytes = text.storedBytes();
        const char* data = bytes.constData();
        const char* const end = data + bytes.size();
        quint64 high = 0;
        const char* at = data;
        for (; at + 8 <= end; at += 8) {
            quint64 word;
            std::memcpy(&word, at, 8);
            // Gathering all bytes with OR allows a single test at the end: a top bit set anywhere
            // survives. The leftover bytes land in the lowest byte of the word, which the mask
            // covers too.
            high |= word;
        }
        for (; at < end; ++at)
            high |= static_cast<unsigned char>(*at);
        if (!(high & 0x8080808080808080ull)) {
            qint64 pairs = 0;
            // "a\r\nb" has 4 bytes and 1 pair, so 3 characters. A CR as the last byte is no pair,
            // and the next search then covers zero bytes and ends the loop.
            for (at = data; (at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at)))); ++at)
                pairs += at + 1 < end && at[1] == '\n';
            return bytes.size() - pairs;
        }
    }
    return graphemeCount(QStringView(text.toString()));
}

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
                // The other two flags are already false here and stay so: the block holds no CR,
                // and no unit below U+0300 is a prepending one.
                previousIsControl = isGraphemeControl(units[i - 1]);
                continue;
            }
        }
        const char16_t unit = units[i];
        if (isPlainUnit(unit)) {
            // CR LF is one character, and a prepending character such as U+0600 takes in whatever
            // follows it except a control: U+0600 then "1" counts 1.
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
        // Surrogates and joiners are not plain, so pairs and joined emoji stay whole within one
        // run.
        while (end < size && !isPlainUnit(units[end]))
            ++end;
        const QStringView run = text.sliced(i, end - i);
        count += clustersOf(run);
        // The run was segmented alone, so a leading mark was counted as its own character. For
        // "e", U+0301, "x" the count goes 1, 2, back to 1, then 2. After a control the mark does
        // stand alone, and the count is kept.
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

std::optional<QString> statsSiteHost(const ClipboardItem& item)
{
    // A link without a host gives none; its source page is not tried instead.
    if (item.type == ClipboardType::link)
        return statsAddressHost(item.content);
    return item.sourceURL ? statsAddressHost(*item.sourceURL) : std::nullopt;
}

std::optional<QString> statsAddressHost(const QString& address)
{
    // Strict mode rejects malformed addresses instead of repairing them. "example.com/a" is valid
    // but parses as a path, so it has no host.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

QList<StatsSnapshot::Ranked> rankDistinct(QList<StatsSnapshot::Ranked> rows, int limit)
{
    const auto before = [](const StatsSnapshot::Ranked& a, const StatsSnapshot::Ranked& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    };
    // The clamp keeps the sort's middle iterator inside the list for a negative or oversized
    // limit, and keeps the resize from adding rows.
    const qsizetype kept = std::clamp<qsizetype>(limit, 0, rows.size());
    std::partial_sort(rows.begin(), rows.begin() + kept, rows.end(), before);
    rows.resize(kept);
    return rows;
}

QList<StatsSnapshot::Ranked> StatsSnapshot::topRanked(const QStringList& names, int limit)
{
    // Canonically equal spellings count together under their composed form.
    std::map<QString, qint64> counts;
    for (const QString& name : names)
        ++counts[name.normalized(QString::NormalizationForm_C)];
    QList<Ranked> rows;
    rows.reserve(qsizetype(counts.size()));
    for (const auto& [name, count] : counts)
        rows.append(Ranked{name, count, std::nullopt});
    // The map's keys are distinct, so no two rows tie on both count and name and the order is
    // fully determined.
    return rankDistinct(std::move(rows), limit);
}

QList<ClipboardItem> StatsClips::toList() const
{
    // A count-only list still has its positions, which would index into an empty history below.
    if (m_history.isEmpty())
        return {};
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
    // 15 clips after 10 give 50; 7 after 8 give -12.5, rounded to -13. The check above also rules
    // out a division by zero.
    const double change = double(clips.size() - *previousCount) / double(*previousCount) * 100.0;
    return qint64(roundHalfAway(change));
}

StatsSnapshot StatsSnapshot::make(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                                  StatsRange range, Date now, const QTimeZone& zone)
{
    // The index lives for this call only, so each call reads the whole history afresh. No hidden
    // boards are passed, so clips of every board are considered.
    StatsIndex index(zone);
    index.update(items);
    return index.snapshot(items, collections, range, now);
}

qint64 StatsSnapshot::heatmapPeak() const
{
    // Starting at 1 lets the peak serve as a divisor even when the heatmap is all zeros.
    qint64 peak = 1;
    for (const auto& row : heatmap)
        peak = std::max(peak, *std::max_element(row.begin(), row.end()));
    return peak;
}

} // namespace pindra
