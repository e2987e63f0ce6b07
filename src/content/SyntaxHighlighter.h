#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace pindra {

enum class TokenKind {
    plain,
    keyword,
};

// A stretch of HighlightedCode::text drawn in one style.
struct HighlightRun {
    qsizetype start = 0;
    qsizetype length = 0;
    TokenKind kind = TokenKind::plain;

    bool operator==(const HighlightRun&) const = default;
};

struct HighlightedCode {
    // The code trimmed of white space at both ends.
    QString text;
    // Consecutive, non-empty runs covering all of `text`.
    QList<HighlightRun> runs;
};

// Picks out the keywords of "swift", "javascript", "typescript", "jsx", "tsx"
// and "python" (the id in any case); any other language gives one plain run.
// Only whole words count, so keywords inside strings and comments count too.
HighlightedCode highlightCode(const QString& code, const QString& language);

// How a run is drawn. A run without a foreground keeps the view's text colour.
struct TokenStyle {
    std::optional<QColor> foreground;
    bool bold = false;
};

TokenStyle tokenStyle(TokenKind kind);

// The accent blue of keywords, sRGB 24, 119, 242.
QColor codeAccentColor();

// The box around highlighted code, in the light or the dark appearance.
struct CodeBoxColors {
    QColor background;
    QColor border;
};

CodeBoxColors codeBoxColors(bool dark);

// Metrics of the box, in points.
inline constexpr qreal kCodeBoxCornerRadius = 8;
inline constexpr qreal kCodeBoxBorderWidth = 1;
inline constexpr qreal kCodeBoxPadding = 10;
inline constexpr qreal kCodeLineSpacing = 4;

} // namespace pindra
