#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace pindra {

// Decides whether a text is code, JSON or Markdown from fixed tables of
// weighted regular-expression signals, and names the language.
class CodeLanguageDetector {
public:
    CodeLanguageDetector() = delete;

    // A lower-case language id ("swift", "typescript", "javascript", "python",
    // "html", "css", "sql", "shell", "go", "rust", "json" or "markdown"), or
    // nothing when the text is not recognised.
    static std::optional<QString> detect(const QString& text);

    // At most this many characters (grapheme clusters) are scored.
    static constexpr qsizetype kWindowLength = 20000;

    // A signal's pattern as written (ICU's syntax) and as matched.
    struct Pattern {
        QString source;
        QRegularExpression expression;
    };
    // Every signal, for checks of what matching costs.
    static QList<Pattern> patterns();
};

// The label shown for a stored language id: "Code" without an id, the
// table's spelling where there is one ("JavaScript", "JSON"), otherwise the
// id with its first character upper-cased.
QString languageDisplayName(const std::optional<QString>& language);

} // namespace pindra
