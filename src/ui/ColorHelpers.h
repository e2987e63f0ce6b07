#pragma once

#include "core/ClipboardItem.h"
#include "ui/DesignTokens.h"

#include <QString>

#include <optional>

namespace pindra {

// The small type badge of a clip row.
struct ClipTypeBadge {
    QString label;
    Color tint;
    Color background; // tint at 12 %
    QString symbol;

    bool operator==(const ClipTypeBadge&) const = default;
};

ClipTypeBadge clipTypeBadge(const ClipboardItem& item);
ClipTypeBadge clipTypeBadge(ClipboardType type, const std::optional<QString>& sourceAppName);

// Accent of a clip by the application it came from (bundle id first, else its
// name), else by its type.
Color sourceAppTint(const std::optional<QString>& bundleID, const std::optional<QString>& appName, ClipboardType type);

// White strokes of a card outline at rest and hovered, top leading to bottom
// trailing.
LinearGradient cardStrokeGradient();
LinearGradient cardHoverStrokeGradient();

// The name people hear and read for one of the design's tag and board
// colours ("Blue"), the same wherever it is offered; "#RRGGBB" for any other.
QString colorName(const QString& hex);

} // namespace pindra
