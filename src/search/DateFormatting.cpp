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
    std::lock_guard lock(mutex);
    const auto found = patterns.constFind(key);
    if (found != patterns.constEnd())
        return *found;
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
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    const double start = double(day.startOfDay(context.timeZone).toMSecsSinceEpoch());
    icu::UnicodeString text;
    format.format(start, text);
    return qtText(text);
}

} // namespace pindra
