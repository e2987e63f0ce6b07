#pragma once

#include "paste/StyledText.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pindra {

// Point size of text that states none, in both readers (RTF's own default,
// and what a browser's 16 px body text is in points).
inline constexpr double kDefaultPointSize = 12;

// Reads UTF-8 HTML from the clipboard. Images, style sheets and other
// resources it names are never loaded, neither from the network nor from
// local files: the HTML comes from another application. None for data that
// holds no HTML text at all, and for HTML longer than 256 K characters or
// nested deeper than 128 elements, which would take the reader too long.
std::optional<StyledText> styledTextFromHTML(const QByteArray& html);

// Reads the common subset of RTF: groups, paragraphs and line breaks, bold,
// italic, sizes, fixed-pitch fonts, hyperlink fields, Unicode and code-page
// escapes and list markers. None when the data is no RTF document. Groups
// nested deeper than 256 keep no style of their own.
std::optional<StyledText> styledTextFromRTF(const QByteArray& rtf);

// Whether a font family is a fixed-pitch one, by its name.
bool isMonospaceFamily(const QString& family);

} // namespace pindra
