/*
 * Puts a time span into words with ICU. The date overload picks a unit and a whole count and
 * passes them to the amount overload, which formats with the locale's kept formatter. One mutex
 * covers both the map and the formatting, so callers wait for each other even across locales.
 */
#include "core/RelativeTime.h"

#include "platform/IcuText.h"

#include <cmath>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pindra {

namespace {

struct Formatters {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> byLocale;
};

Formatters& formatters()
{
    static Formatters kept;
    return kept;
}

} // namespace

QString relativeTimeText(double amount, URelativeDateTimeUnit unit, const icu::Locale& locale)
{
    Formatters& kept = formatters();
    const std::lock_guard lock(kept.mutex);
    std::unique_ptr<icu::RelativeDateTimeFormatter>& formatter = kept.byLocale[locale.getName()];
    UErrorCode status = U_ZERO_ERROR;
    // The lookup has already added a null entry for a new locale; if making the formatter fails,
    // it stays null and the next call tries again.
    if (!formatter) {
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_LONG,
                                                                     UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            return {};
        formatter = std::move(made);
    }
    icu::UnicodeString text;
    formatter->format(amount, unit, text, status);
    if (U_FAILURE(status))
        return {};
    return qtText(text);
}

QString relativeTimeText(Date date, Date now, const icu::Locale& locale)
{
    const double seconds = date.secondsSince(now); // negative: in the past
    struct Step {
        double size;
        URelativeDateTimeUnit unit;
    };
    static constexpr Step steps[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH}, {7.0 * 86400, UDAT_REL_UNIT_WEEK},
        {86400, UDAT_REL_UNIT_DAY},          {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
    };
    // Largest unit first, so the first fit wins. For -90000 seconds a week is too long but a day
    // fits: -1.04 is cut towards zero to -1 day.
    for (const Step& step : steps) {
        if (std::fabs(seconds) >= step.size)
            return relativeTimeText(std::trunc(seconds / step.size), step.unit, locale);
    }
    return relativeTimeText(std::trunc(seconds), UDAT_REL_UNIT_SECOND, locale);
}

void prepareRelativeTimeText(const icu::Locale& locale)
{
    // Its number formatter settles after a few texts.
    for (const double amount : {-1.0, -2.0, 3.0, -25.0})
        relativeTimeText(amount, UDAT_REL_UNIT_MINUTE, locale);
}

} // namespace pindra
