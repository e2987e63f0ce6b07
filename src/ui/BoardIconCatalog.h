#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

// What the board icon picker offers and how it searches it. Pure; the lists
// are built once and only read afterwards.

struct EmojiEntry {
    QString emoji;
    QString name; // lower-cased scalar names joined by spaces

    bool operator==(const EmojiEntry&) const = default;
};

enum class BoardIconKind { symbols, emoji };

namespace BoardIconCatalog {

// The symbol names offered, in order.
const QStringList& symbolNames();
// Twelve colours as six upper-case hex digits without "#".
const QStringList& swatches();
// The emoji that head the catalogue, in order.
const QStringList& featuredEmoji();
// Featured emoji first, then every emoji-presentation scalar of the emoji
// blocks; built on first use.
const QList<EmojiEntry>& emojiCatalog();

// Segment label of a kind: "Symbols", "Emoji".
QString kindLabel(BoardIconKind kind);
// Symbols for a symbol name or an empty icon, emoji for any other text.
BoardIconKind initialKind(const QString& icon);
QString searchPlaceholder(BoardIconKind kind);
// Symbol names holding the search (trimmed, lower-cased, spaces as dots).
QStringList filterSymbols(const QString& search);
// Catalogue emoji whose names hold the search (trimmed, lower-cased).
QStringList filterEmoji(const QString& search);
// "No symbols match “…”." with the search exactly as typed.
QString noMatchMessage(BoardIconKind kind, const QString& search);

// A swatch is chosen when its hex equals the board's, ignoring case.
bool isSwatchSelected(const QString& swatch, const QString& colorHex);
// The custom button is chosen when no swatch is (an empty colour included).
bool isCustomColor(const QString& colorHex);

} // namespace BoardIconCatalog

// The Unicode names of the scalars of `text`, in order; scalars without a
// name are left out.
QStringList unicodeScalarNames(const QString& text);
// Whether the scalar has the Emoji_Presentation property.
bool hasEmojiPresentation(char32_t scalar);
// True when a scalar of the text is shown as emoji by default.
bool containsEmoji(const QString& text);

// Six upper-case hex digits (RRGGBB) of the colour in sRGB; components are
// rounded half away from zero and clamped to 0...255. None for a colour that
// has no sRGB form (an invalid colour).
std::optional<QString> boardColorHex(const QColor& color);
std::optional<QString> boardColorHex(double red, double green, double blue);

} // namespace pindra
