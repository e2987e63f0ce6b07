/*
 * Splits source text into plain and keyword runs and supplies the colours to draw them with.
 * highlightCode picks a keyword set by language, walks the trimmed text one word segment at a time
 * and cuts a run around each segment found in the set. The sets are function-local statics, built
 * on first use and shared by later calls, and matching against them is case-sensitive. The style
 * functions keep no state.
 */
#include "content/SyntaxHighlighter.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace pindra {

namespace {

using Keywords = QSet<QString>;

const Keywords& swiftKeywords()
{
    static const Keywords words = {
        "func",    "var",         "let",      "guard",    "if",        "else",      "return", "import",
        "struct",  "class",       "enum",     "protocol", "extension", "typealias", "static", "public",
        "private", "fileprivate", "internal", "open",     "override",  "final",     "where",  "while",
        "for",     "in",          "do",       "catch",    "try",       "throw",     "throws", "defer",
    };
    return words;
}

const Keywords& javaScriptKeywords()
{
    static const Keywords words = {
        "const",  "let",       "var",    "function", "return",    "if",       "else",        "while",     "for",
        "in",     "of",        "do",     "switch",   "case",      "default",  "break",       "continue",  "import",
        "export", "from",      "as",     "class",    "extends",   "super",    "constructor", "this",      "new",
        "null",   "undefined", "true",   "false",    "async",     "await",    "yield",       "interface", "type",
        "enum",   "readonly",  "public", "private",  "protected", "abstract", "implements",  "any",       "keyof",
        "typeof", "boolean",   "number", "string",
    };
    return words;
}

const Keywords& pythonKeywords()
{
    static const Keywords words = {
        "def",  "class", "import", "from",    "as",   "return", "if",     "elif",   "else",     "while", "for",
        "in",   "try",   "except", "finally", "with", "yield",  "lambda", "pass",   "raise",    "break", "continue",
        "True", "False", "None",   "is",      "not",  "and",    "or",     "global", "nonlocal", "async", "await",
    };
    return words;
}

// The result points to a set that lives until the program ends, so the caller must not free it.
// Null means there is no set for the language. The four JavaScript and TypeScript ids share one
// set, so "interface" is marked in plain JavaScript too.
const Keywords* keywordsFor(const QString& language)
{
    const QString id = language.toLower();
    if (id == u"swift")
        return &swiftKeywords();
    if (id == u"javascript" || id == u"typescript" || id == u"jsx" || id == u"tsx")
        return &javaScriptKeywords();
    if (id == u"python")
        return &pythonKeywords();
    return nullptr;
}

// Takes a half-open range and drops an empty one, so that a keyword at the very start or end of
// the text leaves no zero-length run beside it.
void appendRun(QList<HighlightRun>& runs, qsizetype start, qsizetype end, TokenKind kind)
{
    if (end > start)
        runs.append({start, end - start, kind});
}

} // namespace

HighlightedCode highlightCode(const QString& code, const QString& language)
{
    HighlightedCode result{code.trimmed(), {}};
    const QString& text = result.text;
    const Keywords* keywords = keywordsFor(language);
    if (keywords == nullptr) {
        appendRun(result.runs, 0, text.size(), TokenKind::plain);
        return result;
    }

    // UAX #29 word boundaries; a segment is a word when its start boundary
    // opens one (white space and punctuation segments do not).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    // `cursor` is where the last appended run ended, `start` where the segment under test begins.
    // For "let x" in Swift, segment 0 to 3 becomes a keyword run, cursor moves to 3, and 3 to 5 is
    // added as one plain run after the loop.
    qsizetype cursor = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        // The reasons belong to the finder's current position, so they must be read before
        // toNextBoundary moves it to the end of the segment.
        const bool isWord = finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem);
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            break;
        if (isWord && keywords->contains(QStringView(text).sliced(start, end - start).toString())) {
            appendRun(result.runs, cursor, start, TokenKind::plain);
            appendRun(result.runs, start, end, TokenKind::keyword);
            cursor = end;
        }
        start = end;
    }
    appendRun(result.runs, cursor, text.size(), TokenKind::plain);
    return result;
}

QColor codeAccentColor()
{
    return QColor(24, 119, 242);
}

TokenStyle tokenStyle(TokenKind kind)
{
    switch (kind) {
    case TokenKind::keyword:
        return {codeAccentColor(), true};
    case TokenKind::plain:
        break;
    }
    return {};
}

CodeBoxColors codeBoxColors(bool dark)
{
    if (dark)
        return {QColor(0x18, 0x18, 0x1B), QColor(0x2E, 0x2E, 0x32)};
    return {QColor(255, 255, 255), QColor(0xE5, 0xE7, 0xEB)};
}

} // namespace pindra
