#pragma once

#include "platform/Error.h"

#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace pindra {

// The application's one log: category "com.pindra.app". Safe from any thread.
const QLoggingCategory& appLog();

void logInfo(const QString& message);
// "<message>: <error description>" with an error, "<message>" without.
void logError(const QString& message, const std::optional<Error>& error = std::nullopt);
void logError(const QString& message, const QString& errorDescription);

} // namespace pindra
