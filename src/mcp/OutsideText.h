#pragma once

#include "core/ClipText.h"

#include <QString>

namespace pindra {

// Text an AI application supplies (its name, a query, a board name, a clip
// it saves or names), made fit for one line of the approval card and the
// activity log, where it must never rewrite the card's own wording.

// One line: line breaks and tabs become spaces; every other control, format
// or separator character (Unicode Cc, Cf, Zl, Zp, the bidirectional
// controls among them) becomes a visible escape such as "<U+202E>". Cut to
// `maxGraphemes` with "…" when longer.
QString oneLineOutsideText(const QString& text, qsizetype maxGraphemes);

// `text` inside a first-strong isolate (U+2068 … U+2069), so that its
// direction cannot reorder what stands around it.
QString bidiIsolated(const QString& text);

// “text”, made one line, capped and isolated.
QString quotedOutsideText(const QString& text, qsizetype maxGraphemes);
// The same for a clip's text; a long one (ClipText::isLong) is read only
// from its first word as far as the line can show, and always ends in "…".
QString quotedClipText(const ClipText& text, qsizetype maxGraphemes);

} // namespace pindra
