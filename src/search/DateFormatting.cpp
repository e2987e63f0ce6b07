/*
 * Writes days, hours and ages as text in the manner of a locale. A template goes through a pattern
 * lookup whose results are kept for the whole process, and the pattern found then drives an ICU
 * formatter set to the context's time zone. Hour labels are made from a real moment of today, so
 * they follow the day's clock changes. Ages depend on elapsed seconds alone until a week has
 * passed.
 */
#include "search/DateFormatting.h"

#include "platform/IcuText.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>

#include <memory>
#include <mutex>

namespace pindra {

namespace {

std::optional<QString> bestPattern(const QLocale& locale, const QString& dateTemplate)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
    if (U_FAILURE(status) || !generator)
        return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(icuText(dateTemplate), status);
    if (U_FAILURE(status) || pattern.isEmpty())
        return std::nullopt;
    return qtText(pattern);
}

} // namespace

std::optional<QString> preferredDatePattern(const QLocale& locale, const QString& dateTemplate)
{
    // Loading a locale's patterns takes a while and they never change.
    static std::mutex mutex;
    static QHash<QString, std::optional<QString>> patterns;
    const QString key = locale.name() + u'|' + dateTemplate;
    // Held while a missing pattern is made too, so threads asking for the same key build it once
    // and the others wait.
    std::lock_guard lock(mutex);
    const auto found = patterns.constFind(key);
    if (found != patterns.constEnd())
        return *found;
    // A failed lookup is kept as well, so a locale without a pattern is not asked again.
    return *patterns.insert(key, bestPattern(locale, dateTemplate));
}

QString formatDay(QDate day, const QString& dateTemplate, const SearchContext& context)
{
    const QString pattern = preferredDatePattern(context.locale, dateTemplate).value_or(dateTemplate);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icuText(pattern), icuLocale(context.locale), status);
    if (U_FAILURE(status))
        return context.locale.toString(day, QLocale::ShortFormat);
    const QByteArray zoneID = context.timeZone.id();
    // The format takes ownership of the new zone, so nothing here deletes it.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    // The day's first existing moment, since in some zones a clock change skips midnight.
    const double start = double(day.startOfDay(context.timeZone).toMSecsSinceEpoch());
    icu::UnicodeString text;
    format.format(start, text);
    return qtText(text);
}

std::optional<QDateTime> thisHourToday(int hour, const SearchContext& context)
{
    const QDate today = context.today();
    // The second modulo brings negative hours into range: -1 gives 23, and 24 gives 0.
    const QTime wanted(((hour % 24) + 24) % 24, 0);
    const QDateTime direct(today, wanted, context.timeZone);
    // A time inside a gap may come back invalid or shifted, so the date and time are compared with
    // what was asked.
    if (direct.isValid() && direct.date() == today && direct.time() == wanted)
        return direct;
    // A gap: walk the day in quarter hours (the finest step time zones use)
    // to the first moment at or after the wanted time.
    const QDateTime start = today.startOfDay(context.timeZone);
    if (!start.isValid())
        return std::nullopt;
    // The steps are elapsed time: with 2:00 to 3:00 skipped and 2:00 wanted, 1:45 is followed by
    // 3:00, which is returned. The bound of 26 hours leaves room for a day lengthened by a clock
    // change.
    for (int quarter = 0; quarter <= 26 * 4; ++quarter) {
        const QDateTime moment = start.addSecs(qint64(quarter) * 15 * 60);
        if (moment.date() != today)
            break;
        if (moment.time() >= wanted)
            return moment;
    }
    return std::nullopt;
}

QString shortTimeHourLabel(int hour, const SearchContext& context)
{
    const QDateTime moment = thisHourToday(hour, context).value_or(context.local(context.now));
    return context.locale.toString(moment.time(), QLocale::ShortFormat);
}

QString relativeTimeText(Date date, Date now, const QLocale& locale)
{
    const qint64 s = qint64(now.secondsSince(date));
    if (s < 60)
        return QStringLiteral("Just now");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ago");
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral("h ago");
    // Means 24 to 48 hours ago, not the calendar day before: a clip from 23 hours ago still reads
    // "23h ago".
    if (s < 172800)
        return QStringLiteral("Yesterday");
    if (s < 604800)
        return QString::number(s / 86400) + QStringLiteral("d ago");
    return locale.toString(date.toDateTime().toLocalTime().date(), QStringLiteral("MMM d"));
}

} // namespace pindra
