#include "stats/StatsTexts.h"

#include "platform/IcuText.h"

#include <QDateTime>
#include <QHash>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace pindra {

QString activityTitle(StatsSnapshot::Unit unit)
{
    return unit == StatsSnapshot::Unit::hour ? QStringLiteral("Clips per hour") : QStringLiteral("Clips per day");
}

QString averageTitle(StatsRange range)
{
    return range == StatsRange::day ? QStringLiteral("Per hour") : QStringLiteral("Per day");
}

QString clipsValue(const StatsSnapshot& snapshot)
{
    return QString::number(snapshot.clips.size());
}

std::optional<QString> changeText(const StatsSnapshot& snapshot)
{
    const auto percent = snapshot.changePercent();
    if (!percent)
        return std::nullopt;
    return (*percent >= 0 ? QStringLiteral("+") : QString()) + QString::number(*percent)
           + QStringLiteral("% vs previous");
}

QString averageValue(double average)
{
    if (average >= 10)
        return QString::number(qint64(std::round(average)));
    return QString::asprintf("%.1f", average);
}

QString streakValue(qint64 days)
{
    return QString::number(days) + u'd';
}

QString bestStreakText(qint64 days)
{
    return QStringLiteral("best ") + streakValue(days);
}

QString reusesValue(const StatsSnapshot& snapshot)
{
    return QString::number(snapshot.reuses);
}

QString compactNumber(qint64 value, const QLocale& locale)
{
    // Kept: one made afresh reads the locale's number data, which the
    // system may have dropped from memory since, and the page counts again
    // at each visit.
    static QHash<QString, icu::number::LocalizedNumberFormatter> formatters;
    auto found = formatters.find(locale.name());
    if (found == formatters.end()) {
        found = formatters.insert(locale.name(), icu::number::NumberFormatter::withLocale(icuLocale(locale))
                                                     .notation(icu::number::Notation::compactShort()));
        // A formatter settles into its fast form only after a few numbers.
        for (int i = 0; i < 3; ++i) {
            UErrorCode status = U_ZERO_ERROR;
            found->formatInt(1234, status);
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = found->formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return qtText(text);
}

QString charactersFootnote(qint64 characters, const QLocale& locale)
{
    return compactNumber(characters, locale) + QStringLiteral(" characters");
}

QString kindName(ClipboardType type)
{
    return clipboardTypePluralName(type);
}

qint64 kindPercent(qint64 count, qint64 total)
{
    return qint64(std::round(double(count) / double(std::max<qint64>(total, 1)) * 100.0));
}

QString kindCountText(qint64 count, qint64 total)
{
    return QString::number(count) + QStringLiteral(" \u00B7 ") + QString::number(kindPercent(count, total)) + u'%';
}

qreal kindSegmentWidth(qreal width, qint64 count, qint64 total)
{
    return std::max((width - 12) * qreal(count) / qreal(std::max<qint64>(total, 1)), qreal(4));
}

QString sensitiveLine(qint64 count)
{
    return QString::number(count) + QStringLiteral(" sensitive clip") + (count == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" masked");
}

QString oneTimeCodesLine(qint64 count)
{
    return QString::number(count) + QStringLiteral(" one-time code") + (count == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" auto-expired");
}

namespace {

// The locale's pattern for a skeleton ("j": the hour alone, "MMMd").
icu::UnicodeString skeletonPattern(const QLocale& locale, const char* skeleton)
{
    static QHash<QString, icu::UnicodeString> patterns;
    const QString key = locale.name() + u'|' + QLatin1String(skeleton);
    const auto found = patterns.constFind(key);
    if (found != patterns.constEnd())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
    icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(skeleton);
    if (U_SUCCESS(status) && generator) {
        const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
        if (U_SUCCESS(status) && !best.isEmpty())
            pattern = best;
    }
    patterns.insert(key, pattern);
    return pattern;
}

QString formatInstant(Date date, const StatsLocale& locale, const char* skeleton)
{
    // A page writes up to 30 axis labels at each evaluation: one formatter
    // per locale, skeleton and zone serves them all.
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    // And the same labels again at the next count: kept as texts, since a
    // formatter reads the zone's and the locale's data at each one, which
    // the system may have dropped from memory meanwhile.
    static QHash<QString, QString> texts;
    constexpr qsizetype kKeptTexts = 512;
    const QByteArray zoneID = locale.zone.id();
    const QString key = locale.locale.name() + u'|' + QLatin1String(skeleton) + u'|' + QString::fromLatin1(zoneID);
    const QString textKey = key + u'|' + QString::number(date.unixSeconds(), 'g', 17);
    if (const auto kept = texts.constFind(textKey); kept != texts.constEnd())
        return *kept;
    if (texts.size() >= kKeptTexts)
        texts.clear();
    std::shared_ptr<icu::SimpleDateFormat> format = formats.value(key);
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_shared<icu::SimpleDateFormat>(skeletonPattern(locale.locale, skeleton),
                                                         icuLocale(locale.locale), status);
        if (U_FAILURE(status))
            return date.toDateTime().toTimeZone(locale.zone).toString(QStringLiteral("H"));
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
        // Its number formatters settle into their fast form only after a few
        // numbers; until then each one looks the locale's digits up again.
        for (int i = 0; i < 3; ++i) {
            icu::UnicodeString settling;
            format->format(date.unixSeconds() * 1000.0, settling);
        }
        formats.insert(key, format);
    }
    icu::UnicodeString text;
    format->format(date.unixSeconds() * 1000.0, text);
    return texts[textKey] = qtText(text);
}

QStringList weekdays(const QLocale& locale, icu::DateFormatSymbols::DtWidthType width)
{
    // Asked for each caption and cell: read from the locale's data once.
    static QHash<QString, QStringList> kept;
    const QString key = locale.name() + u'|' + QString::number(int(width));
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale(locale), status);
    QStringList result;
    int32_t count = 0;
    const icu::UnicodeString* names = U_SUCCESS(status)
                                          ? symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width)
                                          : nullptr;
    // ICU's list is indexed from 1 (Sunday); index 0 is empty.
    for (int day = 1; day <= 7; ++day)
        result.append(names && day < count ? qtText(names[day]) : QLocale::c().dayName(day == 1 ? 7 : day - 1));
    if (U_SUCCESS(status))
        kept.insert(key, result);
    return result;
}

} // namespace

Date thisHourToday(int hour, Date now, const QTimeZone& zone)
{
    const QDateTime local = now.toDateTime().toTimeZone(zone);
    const QDate day = local.date();
    const qint64 startOfDay = day.startOfDay(zone).toSecsSinceEpoch();
    // The wall time asked for, as seconds of a UTC clock.
    const qint64 wall = QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() + qint64(hour) * 3600;
    const qint64 endOfDay = day.addDays(1).startOfDay(zone).toSecsSinceEpoch();
    auto offsetAt = [&](qint64 instant) {
        return qint64(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, QTimeZone::utc())));
    };
    // The offsets in force around the day; the wall time maps back with one
    // of them unless the clocks skipped it.
    const qint64 offsets[] = {offsetAt(startOfDay - 1), offsetAt(startOfDay), offsetAt(endOfDay - 1)};
    std::optional<qint64> first;
    for (qint64 offset : offsets) {
        const qint64 candidate = wall - offset;
        if (candidate + offsetAt(candidate) == wall && (!first || candidate < *first))
            first = candidate;
    }
    if (!first) {
        // Skipped by a change of the clocks: the first moment after the gap,
        // which the offset from before the change places past the change.
        const qint64 before = *std::min_element(std::begin(offsets), std::end(offsets));
        const QTimeZone::OffsetData change = zone.previousTransition(
            QDateTime::fromSecsSinceEpoch(wall - before + 1, QTimeZone::utc()));
        if (!change.atUtc.isValid())
            return now;
        first = change.atUtc.toSecsSinceEpoch();
    }
    return Date::fromUnixSeconds(double(*first));
}

QString hourLabel(int hour, const StatsLocale& locale)
{
    if (hour < 0 || hour > 23)
        return hourText(thisHourToday(hour, locale.now, locale.zone), locale);
    // The day's 24 are written together on the turn that first needs one:
    // the busiest hour moves as clips come, and a later one then reads no
    // locale or zone data, which the system may have dropped from memory.
    static QHash<QString, QStringList> days;
    constexpr qsizetype kKeptDays = 8;
    const QDate day = locale.now.toDateTime().toTimeZone(locale.zone).date();
    const QString key = locale.locale.name() + u'|' + QString::fromLatin1(locale.zone.id()) + u'|'
                        + day.toString(Qt::ISODate);
    auto found = days.constFind(key);
    if (found == days.constEnd()) {
        if (days.size() >= kKeptDays)
            days.clear();
        QStringList labels;
        for (int h = 0; h < 24; ++h)
            labels.append(hourText(thisHourToday(h, locale.now, locale.zone), locale));
        found = days.insert(key, labels);
    }
    return found->at(hour);
}

QString hourText(Date date, const StatsLocale& locale)
{
    return formatInstant(date, locale, "j");
}

QString dayText(Date date, const StatsLocale& locale)
{
    return formatInstant(date, locale, "MMMd");
}

QStringList veryShortWeekdaySymbols(const QLocale& locale)
{
    return weekdays(locale, icu::DateFormatSymbols::NARROW);
}

QStringList weekdaySymbols(const QLocale& locale)
{
    return weekdays(locale, icu::DateFormatSymbols::WIDE);
}

std::optional<QString> busiestCaption(const StatsSnapshot& snapshot, const StatsLocale& locale)
{
    if (!snapshot.busiestHour || !snapshot.busiestWeekday)
        return std::nullopt;
    return QStringLiteral("Busiest around ") + hourLabel(*snapshot.busiestHour, locale) + QStringLiteral(", most on ")
           + weekdaySymbols(locale.locale).value(*snapshot.busiestWeekday) + u's';
}

QString heatmapCellTooltip(int row, int hour, qint64 count, const StatsLocale& locale)
{
    return weekdaySymbols(locale.locale).value(row) + u' ' + hourLabel(hour, locale) + QStringLiteral(": ")
           + QString::number(count) + QStringLiteral(" clip") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString heatmapAccessibleLabel(const StatsSnapshot& snapshot, const StatsLocale& locale)
{
    if (!snapshot.busiestHour)
        return QStringLiteral("No activity");
    return QStringLiteral("Copy activity by weekday and hour. Busiest around ")
           + hourLabel(*snapshot.busiestHour, locale) + u'.';
}

} // namespace pindra
