#pragma once

#include "core/HistoryServices.h"
#include "paste/StyledText.h"

#include <QString>

#include <optional>

namespace pindra {

// The styled text of the first readable rich format: HTML, then RTF. RTFD
// (a macOS bundle format) cannot be read here and is passed over.
std::optional<StyledText> styledTextFromFlavors(const ClipFlavors& flavors);

// Markdown of the clip's kept formats; none when none of them can be read or
// the result is blank. A non-blank result is returned untrimmed.
std::optional<QString> markdownFromFlavors(const ClipFlavors& flavors);

// Headings by size against the body size, bold, italic and code spans,
// links, list items and hard line breaks. Nothing is escaped, and markers of
// neighbouring runs are not merged.
QString markdownFromStyledText(const StyledText& text);

} // namespace pindra
