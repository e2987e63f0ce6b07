#pragma once

#include <QString>
#include <QStringView>

namespace pindra {

// The most characters (grapheme clusters) a clip made from text handed in
// from outside may hold: the desktop's services and intents, the AI tools,
// the new-clip form. A text of megabytes would stall every view of the
// history.
inline constexpr qsizetype kClipTextLimit = 200000;
inline const QString kClipTextTooLong = QStringLiteral("That text is too long to save as a clip.");

// Whether `text`, without its leading and trailing white space, has more
// than kClipTextLimit characters. Reads the text where it lies and only as
// far as it needs, so a text of any size is refused before it is copied.
bool isTooLongForAClip(QStringView text);

} // namespace pindra
