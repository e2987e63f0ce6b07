/*
 * Sends the application's messages to one Qt logging category, as information or as critical
 * errors.
 */
#include "platform/Log.h"

namespace pindra {

const QLoggingCategory& appLog()
{
    // Info is on by default; Qt would otherwise enable debug too.
    static const QLoggingCategory category("com.pindra.app", QtInfoMsg);
    return category;
}

void logInfo(const QString& message)
{
    // The message is an argument to a fixed format, so a percent sign in it is printed as it
    // stands.
    qCInfo(appLog(), "%s", qUtf8Printable(message));
}

void logError(const QString& message, const std::optional<Error>& error)
{
    if (error)
        logError(message, error->localizedDescription());
    else
        qCCritical(appLog(), "%s", qUtf8Printable(message));
}

void logError(const QString& message, const QString& errorDescription)
{
    qCCritical(appLog(), "%s: %s", qUtf8Printable(message), qUtf8Printable(errorDescription));
}

} // namespace pindra
