#pragma once

#include "core/ClipboardItem.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <utility>

namespace pindra {

// The kind of a text clip and, for code only, the language id that the code
// language detector named.
struct DetectedClipType {
    ClipboardType type = ClipboardType::text;
    std::optional<QString> language;

    bool operator==(const DetectedClipType&) const = default;
};

// The kind of a copied or edited text (as copied; untrimmed): colour, link,
// code or plain text. Never `file` or `image`; e-mail addresses and "mailto:"
// texts stay `text`, and a text holding a blank or a line break is never a link.
DetectedClipType detectClipType(const QString& text);

// Whether the text is one e-mail address, optionally after "mailto:".
bool isEmailAddress(const QString& text);
// A clip's text: a long one (ClipText::isLong) is never read whole, and is no
// address (one has at most 254 characters).
bool isEmailAddress(const ClipText& text);

// The patterns of colours and e-mail addresses as written and as matched,
// for checks of what matching costs.
QList<std::pair<QString, QRegularExpression>> clipClassificationPatterns();

// Whether the bytes start with a GIF header ("GIF8"); says nothing of animation.
bool isGIFData(const QByteArray& data);

// The clipboard MIME type that carries GIF bytes.
const QString& gifPasteboardType();

// What the semantic index embeds for a clip: its content, its optional texts
// that are present and its tag names, joined by blanks.
ClipText semanticText(const ClipboardItem& item);

} // namespace pindra
