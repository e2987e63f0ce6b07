#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "platform/Date.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <optional>
#include <utility>

namespace pindra {

class Preferences;

// The span the statistics page looks back over.
enum class StatsRange { day, week, month };

inline constexpr std::array<StatsRange, 3> allStatsRanges{StatsRange::day, StatsRange::week, StatsRange::month};
// "24 Hours", "7 Days", "30 Days": the label and the stored value.
QString rawValue(StatsRange range);
// Exactly one of the three raw values; none for any other text.
std::optional<StatsRange> statsRangeFromRawValue(const QString& raw);

// The persisted choice of the page, under "statsRange".
inline constexpr auto kStatsRangeKey = "statsRange";
// "30 Days" when the key is missing or holds anything else.
StatsRange storedStatsRange(const Preferences& preferences);
void storeStatsRange(Preferences& preferences, StatsRange range);

// The clips a snapshot counts, in history order: the history's own list
// (shared, not copied) and the positions of the counted clips in it.
class StatsClips {
public:
    StatsClips() = default;
    StatsClips(QList<ClipboardItem> history, QList<qsizetype> positions)
        : m_history(std::move(history))
        , m_positions(std::move(positions))
    {
    }

    qsizetype size() const { return m_positions.size(); }
    bool isEmpty() const { return m_positions.isEmpty(); }
    // Not on a count-only list.
    const ClipboardItem& operator[](qsizetype i) const { return m_history[m_positions[i]]; }
    // Empty for a count-only list.
    QList<ClipboardItem> toList() const;
    // The same count without the clips, for a snapshot kept after it is
    // drawn: holding the history would make the store copy it at its next
    // change.
    StatsClips countOnly() const { return StatsClips({}, m_positions); }
    // The same clips of the same history.
    bool operator==(const StatsClips& other) const { return m_positions == other.m_positions; }

private:
    QList<ClipboardItem> m_history;
    QList<qsizetype> m_positions;
};

// Every figure of the statistics page for one range at one moment. Built in
// one go from the history; never stored.
struct StatsSnapshot {
    enum class Unit { hour, day };

    struct Bucket {
        Date date; // start of the bucket's hour or calendar day
        qint64 count = 0;
        bool operator==(const Bucket&) const = default;
    };

    struct Ranked {
        QString name;
        qint64 count = 0;
        std::optional<QString> detail;
        bool operator==(const Ranked&) const = default;
    };

    StatsClips clips;
    std::optional<qint64> previousCount;
    QList<Bucket> buckets;
    Unit bucketUnit = Unit::day;
    double dailyAverage = 0;
    qint64 currentStreak = 0;
    qint64 longestStreak = 0;
    qint64 reuses = 0;
    qint64 characters = 0;
    // Seven rows (0 = Sunday) of 24 hours.
    std::array<std::array<qint64, 24>, 7> heatmap{};
    std::optional<int> busiestHour;
    std::optional<int> busiestWeekday;
    QList<std::pair<ClipboardType, qint64>> types;
    QList<Ranked> apps;
    QHash<QString, QString> appBundleIDs;
    QList<Ranked> sites;
    QList<Ranked> languages;
    QList<Ranked> boards;
    qint64 sensitive = 0;
    qint64 oneTimeCodes = 0;

    // Builds the snapshot of `range` at `now` from the visible history
    // (trashed clips included; they count nowhere) and the boards. Days are
    // calendar days of `zone`. A page that builds one on every change keeps
    // a StatsIndex instead, which reads only the clips that changed.
    static StatsSnapshot make(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                              StatsRange range, Date now, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // Names counted, highest count first, then by name; at most `limit` rows.
    static QList<Ranked> topRanked(const QStringList& names, int limit);

    // Whole-number change of the clip count against the previous window;
    // none without clips in that window.
    std::optional<qint64> changePercent() const;

    // The largest heatmap cell, at least 1.
    qint64 heatmapPeak() const;

    bool operator==(const StatsSnapshot&) const = default;
};

// Rows of distinct names, highest count first, then by name; at most
// `limit` of them.
QList<StatsSnapshot::Ranked> rankDistinct(QList<StatsSnapshot::Ranked> rows, int limit);

// The web host a clip counts under: a link's own address, else the page it
// was copied from; "www." dropped. None without a host.
std::optional<QString> statsSiteHost(const ClipboardItem& item);
// The host of a web address, without "www."; none when it has none.
std::optional<QString> statsAddressHost(const QString& address);

// User-perceived characters of a text.
qint64 graphemeCount(QStringView text);
// The same of a clip's text as it is stored; plain ASCII, as most long
// copies are, is counted without decoding it.
qint64 storedGraphemeCount(const ClipText& text);

} // namespace pindra
