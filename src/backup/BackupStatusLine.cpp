#include "backup/BackupStatusLine.h"

#include "core/RelativeTime.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace pindra {

QString relativeBackupDate(Date date, Date now, const char* locale)
{
    const double seconds = date.secondsSince(now); // negative: in the past
    const double distance = std::fabs(seconds);
    struct Step {
        double size;
        URelativeDateTimeUnit unit;
    };
    // The largest unit that fits, counted in whole units.
    static constexpr Step steps[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH}, {7.0 * 86400, UDAT_REL_UNIT_WEEK},
        {86400, UDAT_REL_UNIT_DAY},          {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
    };
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = std::trunc(distance);
    for (const Step& step : steps) {
        if (distance >= step.size) {
            unit = step.unit;
            amount = std::trunc(distance / step.size);
            break;
        }
    }
    return relativeTimeText(seconds < 0 ? -amount : amount, unit,
                            locale ? icu::Locale(locale) : icu::Locale::getDefault());
}

QString backupStatusLine(const std::optional<QString>& status, const std::optional<Date>& lastBackup, bool hasBackup,
                         Date now, const char* locale)
{
    if (status)
        return *status;
    if (lastBackup)
        return QStringLiteral("Last backed up ") + relativeBackupDate(*lastBackup, now, locale) + QLatin1Char('.');
    if (hasBackup)
        return QStringLiteral("A backup is in your backup folder.");
    return QStringLiteral("Not backed up yet.");
}

} // namespace pindra
