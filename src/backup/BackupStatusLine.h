#pragma once

#include "platform/Date.h"

#include <QString>

#include <optional>

namespace pindra {

// The date of the last backup relative to now, in words with named days
// where the language has them ("yesterday", "5 minutes ago"); in the user's
// language unless a locale (such as "en_US") is given.
QString relativeBackupDate(Date date, Date now, const char* locale = nullptr);

// The text of the backup section's controls row: the last result of a flow,
// else the last backup's date, else whether a backup is there.
QString backupStatusLine(const std::optional<QString>& status, const std::optional<Date>& lastBackup, bool hasBackup,
                         Date now, const char* locale = nullptr);

} // namespace pindra
