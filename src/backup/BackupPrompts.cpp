/*
 * Tests a typed password's length first, then its repeat, and returns the first problem as text
 * for the prompt.
 */
#include "backup/BackupPrompts.h"

#include "content/Graphemes.h"

namespace pindra {

std::optional<QString> backupPasswordProblem(const QString& password, const QString& repeated, bool confirm)
{
    if (!hasMoreGraphemesThan(password, 7))
        return QStringLiteral("Use at least 8 characters.");
    // Without confirm the second text is ignored.
    if (confirm && repeated != password)
        return QStringLiteral("The two passwords don't match.");
    return std::nullopt;
}

} // namespace pindra
