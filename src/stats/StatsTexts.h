#pragma once

#include "core/ClipboardItem.h"
#include "stats/StatsSnapshot.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace pindra {

// The calendar and locale the page's texts are written in.
struct StatsLocale {
    QLocale locale;
    QTimeZone zone = QTimeZone::systemTimeZone();
    Date now;
};

// Page texts.
inline const QString kStatsEmptyTitle = QStringLiteral("No activity yet");
inline const QString kStatsEmptyMessage = QStringLiteral("Copy a few things and your patterns show up here.");
inline const QString kStatsEmptySymbol = QStringLiteral("chart.bar");
inline const QString kStatsNothingInRange = QStringLiteral("Nothing in this range");
inline const QString kStatsChartAccessibleName = QStringLiteral("Clips over time");

// "Clips per hour" for the hourly range, else "Clips per day".
QString activityTitle(StatsSnapshot::Unit unit);
// "Per hour" for "24 Hours", else "Per day".
QString averageTitle(StatsRange range);

// The four summary tiles' values and footnotes.
QString clipsValue(const StatsSnapshot& snapshot);
// "+25% vs previous"; none without a previous window.
std::optional<QString> changeText(const StatsSnapshot& snapshot);
// Whole number from 10 on (halves away from zero), one decimal below.
QString averageValue(double average);
QString streakValue(qint64 days);
QString bestStreakText(qint64 days);
QString reusesValue(const StatsSnapshot& snapshot);
// The locale's short compact form: 1.5K, 12K, 1.2M.
QString compactNumber(qint64 value, const QLocale& locale);
QString charactersFootnote(qint64 characters, const QLocale& locale);

// Kinds.
QString kindName(ClipboardType type);
// Whole percent of n in total (total at least 1), halves away from zero.
qint64 kindPercent(qint64 count, qint64 total);
// "2 · 67%".
QString kindCountText(qint64 count, qint64 total);
// Width of a kind's segment in a bar of `width`: max((W − 12) × n ÷ T, 4).
qreal kindSegmentWidth(qreal width, qint64 count, qint64 total);

// "2 sensitive clips masked", "1 one-time code auto-expired".
QString sensitiveLine(qint64 count);
QString oneTimeCodesLine(qint64 count);

// The hour `hour` of the current day, in the locale's hour form ("3 PM",
// "15 Uhr"). A skipped hour gives the next existing time, a repeated one
// its first occurrence.
QString hourLabel(int hour, const StatsLocale& locale);
// The instant the label is written for: hour `hour` of `now`'s day.
Date thisHourToday(int hour, Date now, const QTimeZone& zone);
// The hour form of an instant, as the chart's hourly axis writes it.
QString hourText(Date date, const StatsLocale& locale);
// Month and day of an instant ("Dec 14", "14. Dez."), for the daily axis.
QString dayText(Date date, const StatsLocale& locale);

// The calendar's weekday symbols, Sunday first whatever the first day of the
// week: very short (S, M, T, ...) and full (Sunday, ...).
QStringList veryShortWeekdaySymbols(const QLocale& locale);
QStringList weekdaySymbols(const QLocale& locale);

// "Busiest around 3 PM, most on Tuesdays"; none without counted clips.
std::optional<QString> busiestCaption(const StatsSnapshot& snapshot, const StatsLocale& locale);
// "Tuesday 3 PM: 1 clip".
QString heatmapCellTooltip(int row, int hour, qint64 count, const StatsLocale& locale);
// The grid's one accessible label.
QString heatmapAccessibleLabel(const StatsSnapshot& snapshot, const StatsLocale& locale);
// The hour axis under the grid, whatever the locale.
inline const QStringList kHeatmapAxisLabels{QStringLiteral("12 AM"), QStringLiteral("12 PM"), QStringLiteral("11 PM")};

} // namespace pindra
