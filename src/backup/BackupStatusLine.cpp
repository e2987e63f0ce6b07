/*
 * Builds the one sentence that sums up the backup state, taking the first of its sources that has
 * something to say.
 */
#include "backup/BackupStatusLine.h"

#include "core/RelativeTime.h"

#include <unicode/locid.h>

namespace pindra {

QString relativeBackupDate(Date date, Date now, const char* locale)
{
    // A null locale means ICU's default one.
    return relativeTimeText(date, now, locale ? icu::Locale(locale) : icu::Locale::getDefault());
}

QString backupStatusLine(const std::optional<QString>& status, const std::optional<Date>& lastBackup, bool hasBackup,
                         Date now, const char* locale)
{
    if (status)
        return *status;
    if (lastBackup)
        return QStringLiteral("Last backed up ") + relativeBackupDate(*lastBackup, now, locale) + QLatin1Char('.');
    // Reached when a backup is there but no date is known for it, so none is claimed.
    if (hasBackup)
        return QStringLiteral("A backup is in your backup folder.");
    return QStringLiteral("Not backed up yet.");
}

} // namespace pindra
