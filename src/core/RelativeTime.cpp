#include "core/RelativeTime.h"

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
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

void prepareRelativeTimeText(const icu::Locale& locale)
{
    // Its number formatter settles after a few texts.
    for (const double amount : {-1.0, -2.0, 3.0, -25.0})
        relativeTimeText(amount, UDAT_REL_UNIT_MINUTE, locale);
}

} // namespace pindra
