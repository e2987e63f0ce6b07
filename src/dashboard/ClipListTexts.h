#pragma once

#include "core/ClipboardItem.h"
#include "platform/Date.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

// What the rows and cards of the clip list show beside the display texts,
// decided without a widget.

// The tile that stands for a clip's kind: an e-mail address first, then by
// kind.
struct KindTileStyle {
    QString symbol;
    QColor tint;
    QString accessibilityLabel;

    bool operator==(const KindTileStyle&) const = default;
};
KindTileStyle kindTileStyle(const ClipboardItem& item);

// Where a clip was copied: a page's host (without "www."), a document's
// file name, else the source application's name.
std::optional<QString> clipSourceLabel(const ClipboardItem& item);

// The row's second line, masked while the clip is.
QString listRowSubtitle(const ClipboardItem& item, bool masked);

// The date cell: "Code · 5m ago" for a one-time code, else the age alone.
QString dateCellText(const ClipboardItem& item, Date now);

// The text card's two parts: the first line, and the next one trimmed, or
// the first again when it is long enough to wrap.
struct TextCardPreview {
    QString headline;
    QString body;

    bool operator==(const TextCardPreview&) const = default;
};
// The first 800 characters, trimmed: no card looks past them.
QString cardExcerpt(const QString& content);
TextCardPreview textCardPreview(const QString& content);
// The code card's excerpt: the first 500 characters of the card excerpt.
QString codeCardExcerpt(const QString& content);
// The same of a clip's text, reading only as much of a long one.
QString cardExcerpt(const ClipText& content);
TextCardPreview textCardPreview(const ClipText& content);
QString codeCardExcerpt(const ClipText& content);
// A file card's second line: the one file's folder, else "3 files".
QString fileCardDetail(const ClipboardItem& item);

// What a screen reader hears for a row or card: the title as its name and
// the subtitle and age as its description. A masked clip gives only its
// mask in both places.
struct ClipAccessibleTexts {
    QString name;
    QString description;
};
ClipAccessibleTexts clipAccessibleTexts(const ClipboardItem& item, bool masked, Date now);

// The text another application receives when the clip is dropped on it:
// the content of texts, links, colours and code, the paths of files; none
// for images (they travel as pictures) and for a masked clip.
std::optional<QString> dragText(const ClipboardItem& item, bool masked);

} // namespace pindra
