#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace pindra {

// Query-item names that only record where a click came from.
const QSet<QString>& trackingParameterNames();
// Sites whose shared links carry an "si" share identifier.
const QStringList& shareIdentifierHosts();

// The link without its tracking query items; nothing when the text is no
// http(s) link, has no query, or nothing was removed.
std::optional<QString> removeTrackingParameters(const QString& text);

// Strict percent-decoding: nothing when a "%" is not followed by two hex
// digits or the bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView text);

} // namespace pindra
