/*
 * Tells from a text's own look whether it is JSON, Markdown or one of ten programming languages.
 * The text is trimmed and first tried as JSON in full, and only when that fails is a window from
 * its start scored against tables of weighted regular expressions. Markdown has its own table and
 * score, which is then weighed against the best language's score. The patterns are translated from
 * ICU's syntax to PCRE2's as the tables are built, on first use, and all later calls share the
 * compiled result. A separate lookup turns a stored id into the label to display.
 */
#include "content/CodeLanguageDetector.h"

#include "content/Graphemes.h"

#include <QList>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <utility>

namespace pindra {

namespace {

// One clue and what it adds to a score when it is found. The source pointer is not owned: it
// refers to the string literal handed to signal(), which lives as long as the program. It is kept
// because the compiled regex holds only the rewritten pattern.
struct Signal {
    QRegularExpression regex;
    int weight = 0;
    const char* source = nullptr; // as written, in ICU's syntax
};

// Sensitive is the default in signal(), so SQL keywords such as WHERE count only in capitals; the
// doctype and "select * from" are the exceptions.
enum class Case { sensitive, insensitive };

// ICU's word characters. PCRE2's \w leaves out combining marks, so a
// decomposed "é" would end a word there.
constexpr QStringView kIcuWordCharacters = u"\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}";

// Rewrites the ICU constructs whose PCRE2 spelling means something else: \w
// becomes ICU's word class and \b a boundary between such characters. The
// patterns here use no nested sets, so one level of [...] is all there is.
QString pcrePattern(QStringView icu)
{
    const QString word = u'[' + kIcuWordCharacters.toString() + u']';
    QString pcre;
    bool inSet = false;
    for (qsizetype i = 0; i < icu.size(); ++i) {
        const QChar c = icu[i];
        // An escape is consumed as a pair, so the bracket in \[ or \] cannot reach the set
        // tracking below and open or close a set by mistake. A lone backslash at the very end has
        // no partner and is copied as it is.
        if (c == u'\\' && i + 1 < icu.size()) {
            const QChar escaped = icu[++i];
            // Inside a set only the bare members are added, as the brackets are already there:
            // [\w.] becomes the word members followed by a dot. There \b means a backspace, not a
            // boundary, so it is left alone.
            if (escaped == u'w')
                pcre += inSet ? kIcuWordCharacters.toString() : word;
            else if (escaped == u'b' && !inSet)
                pcre += QStringLiteral("(?:(?<=%1)(?!%1)|(?<!%1)(?=%1))").arg(word);
            else
                pcre += c + QString(escaped);
            continue;
        }
        // A "[" within an open set is an ordinary character, hence the inSet test; only the first
        // one opens the set.
        if (c == u'[' && !inSet)
            inSet = true;
        else if (c == u']' && inSet)
            inSet = false;
        pcre += c;
    }
    return pcre;
}

// The patterns are written for ICU. Besides the rewrite above, PCRE2 needs
// Unicode-aware \s and \d (UCP), "^" and "$" at every line, and (*ANY) so
// that "^", "$" and "." know ICU's line terminators (LF, VT, FF, CR, CRLF,
// NEL, LS, PS) instead of LF alone.
Signal signal(const char* pattern, int weight, Case matching = Case::sensitive)
{
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption
                                                 | QRegularExpression::UseUnicodePropertiesOption;
    if (matching == Case::insensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    // PCRE2 accepts (*ANY) only at the very start of a pattern, so it goes in front after the
    // rewriting.
    const QString pcre = QStringLiteral("(*ANY)") + pcrePattern(QString::fromUtf8(pattern));
    Signal s{QRegularExpression(pcre, options), weight, pattern};
    // Checked in debug builds only. In a release build a broken pattern would simply never match,
    // and its weight would silently be missing from the score.
    Q_ASSERT_X(s.regex.isValid(), "CodeLanguageDetector", qPrintable(s.regex.errorString()));
    // Compiles (and JITs) now, so matching later only reads the expression.
    s.regex.optimize();
    return s;
}

using Signals = QList<Signal>;

// The weights are set against the threshold of 3 in detect(), so no single clue makes a text
// Markdown. "# Title" alone gives 2; with a line "- item" below it the sum is 2 + 1 = 3 and the
// text qualifies.
const Signals& markdownSignals()
{
    static const Signals table = {
        signal(R"re(^#{1,6} \S)re", 2),
        signal(R"re(^```)re", 2),
        signal(R"re(^\s*[-*+] \S)re", 1),
        signal(R"re(^\s*\d+\. \S)re", 1),
        signal(R"re(\[[^\]\n]+\]\([^)\s]+\))re", 2),
        signal(R"re(\*\*[^*\n]+\*\*|__[^_\n]+__)re", 1),
        signal(R"re(^> \S)re", 1),
        signal(R"re(^\|.*\|\s*$\n^\|\s*:?-{3,})re", 2),
        signal(R"re(`[^`\n]+`)re", 1),
    };
    return table;
}

// Table order decides ties between equal scores.
const QList<std::pair<QString, Signals>>& languageSignals()
{
    static const QList<std::pair<QString, Signals>> table = {
        {QStringLiteral("swift"),
         {
             signal(R"re(^\s*import (SwiftUI|UIKit|AppKit|Foundation|Combine)\b)re", 3),
             signal(R"re(\bfunc \w+\()re", 2),
             signal(R"re(\b(guard|if) let \w+)re", 2),
             signal(R"re(@(State|Binding|Published|MainActor|Observable|objc|ObservedObject|Environment)\b)re", 2),
             signal(R"re(\b(struct|class|enum) \w+: \w+)re", 1),
             signal(R"re(\b(let|var) \w+: [A-Z]\w*[?!]?)re", 1),
             signal(R"re(\) -> \w+)re", 1),
         }},
        {QStringLiteral("typescript"),
         {
             signal(R"re(^\s*(export )?interface \w+ \{)re", 3),
             signal(R"re(^\s*(export )?type \w+ = )re", 3),
             signal(R"re(\(\w+: (string|number|boolean|any|unknown)\b)re", 2),
             signal(R"re(\): (string|number|boolean|void|Promise<))re", 2),
             signal(R"re(\b(const|let) \w+ = )re", 1),
             signal(R"re(^\s*import .+ from ['"])re", 1),
         }},
        {QStringLiteral("javascript"),
         {
             signal(R"re(\bfunction\s*\w*\s*\([^)]*\)\s*\{)re", 2),
             signal(R"re(\b(const|let|var) \w+ = )re", 1),
             signal(R"re(\) => |\w => )re", 1),
             signal(R"re(\bconsole\.\w+\()re", 2),
             signal(R"re(^\s*export (default|const|function|class)\b)re", 2),
             signal(R"re(^\s*import .+ from ['"])re", 2),
             signal(R"re(\brequire\(['"])re", 2),
             signal(R"re(\b(document|window)\.\w+)re", 1),
             signal(R"re( (===|!==) )re", 1),
             signal(R"re(;\s*$)re", 1),
         }},
        {QStringLiteral("python"),
         {
             signal(R"re(^\s*def \w+\(.*\):\s*$)re", 3),
             signal(R"re(^\s*class \w+(\(.*\))?:\s*$)re", 3),
             signal(R"re(^from [\w.]+ import )re", 2),
             signal(R"re(^import [\w.]+(, [\w.]+)*\s*$)re", 1),
             signal(R"re(if __name__ == ['"]__main__['"])re", 3),
             signal(R"re(\bself\.\w+)re", 1),
             signal(R"re(^\s*(elif|except|with) .*:\s*$)re", 2),
             signal(R"re(\bprint\()re", 1),
         }},
        {QStringLiteral("html"),
         {
             signal(R"re(<!DOCTYPE html)re", 3, Case::insensitive),
             signal(
                 R"re(<(html|head|body|div|span|p|a|ul|ol|li|script|style|section|img|button|input|form|table|nav|header|footer|h[1-6])\b[^>]*>)re",
                 2),
             signal(R"re(</[a-z][a-z0-9]*>)re", 1),
         }},
        {QStringLiteral("css"),
         {
             signal(R"re(^\s*[.#]?[\w-]+([\s,>+~:.#\[\]="'\w-]*)\{\s*$)re", 1),
             signal(R"re(^\s*[a-z-]+\s*:\s*[^;{}\n]+;\s*$)re", 2),
             signal(R"re(^\s*@(media|import|keyframes|font-face|supports)\b)re", 2),
         }},
        {QStringLiteral("sql"),
         {
             signal(
                 R"re(\b(SELECT\s.+\sFROM|INSERT INTO|UPDATE \w+ SET|DELETE FROM|CREATE (TABLE|INDEX|VIEW)|ALTER TABLE|DROP TABLE)\b)re",
                 3),
             signal(R"re(\bselect \* from\b)re", 3, Case::insensitive),
             signal(R"re(\b(WHERE|INNER JOIN|LEFT JOIN|GROUP BY|ORDER BY|VALUES)\b)re", 1),
         }},
        {QStringLiteral("shell"),
         {
             signal(R"re(^#!/(usr/)?bin/(env )?(ba|z|fi)?sh)re", 3),
             signal(
                 R"re(^\s*(\$ )?(sudo|brew|npm|npx|yarn|pnpm|bun|git|cd|ls|mkdir|rm|cp|mv|curl|wget|echo|chmod|chown|docker|kubectl|pip3?|cargo|xcodebuild|defaults|ssh|scp|tar) [^\n]*$)re",
                 3),
             signal(R"re(^\s*export [A-Z_]+=)re", 2),
             signal(R"re(\| *(grep|awk|sed|xargs|sort|head|tail|wc)\b)re", 2),
             signal(R"re( && )re", 1),
         }},
        {QStringLiteral("go"),
         {
             signal(R"re(^package \w+\s*$)re", 3),
             // Bounded runs that stop at the next ")" or "{": ".*" twice here
             // backtracks with the cube of the text's length.
             signal(R"re(\bfunc (\(\w+ \*?\w+\) )?\w+\([^)\n]{0,256}\) [^{\n]{0,256}\{)re", 1),
             signal(R"re( := )re", 2),
             signal(R"re(\bfmt\.\w+\()re", 2),
             signal(R"re(\bif err != nil\b)re", 3),
         }},
        {QStringLiteral("rust"),
         {
             signal(R"re(\bfn \w+(<[^\n]{0,256}>)?\()re", 2),
             signal(R"re(\blet mut \w+)re", 2),
             signal(R"re(\b(println|vec|format)!\()re", 2),
             signal(R"re(^\s*use \w+(::[\w{}*, ]+)+;)re", 2),
             signal(R"re(^\s*impl\b)re", 2),
             signal(R"re(&(mut )?self\b)re", 2),
         }},
    };
    return table;
}

bool matches(const Signal& s, const QString& window)
{
    return s.regex.match(window).hasMatch();
}

// Adds a signal's weight once, however often it matches, so a long text does not score higher
// merely by repeating one construct.
int score(const Signals& table, const QString& window)
{
    int total = 0;
    for (const Signal& s : table) {
        if (matches(s, window))
            total += s.weight;
    }
    return total;
}

// Only validates: nothing is built. Any depth is JSON here; the reader's
// stack lives on the heap and numbers stay text.
bool isJson(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The stream only points into utf8, which therefore has to stay alive and unchanged until the
    // parse is over.
    rapidjson::MemoryStream stream(utf8.constData(), size_t(utf8.size()));
    rapidjson::BaseReaderHandler<> handler;
    rapidjson::Reader reader;
    // The iterative flag keeps deep nesting from using up the call stack, and numbers kept as text
    // cannot fail for being too large. Without a flag to stop at the end of the first value,
    // anything but white space after it is an error, so "{} x" is not JSON.
    return !reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, handler)
                .IsError();
}

} // namespace

std::optional<QString> CodeLanguageDetector::detect(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    // The whole text, however long: a large JSON document is still JSON.
    if ((trimmed.front() == u'{' || trimmed.front() == u'[') && isJson(trimmed))
        return QStringLiteral("json");

    // Bounds the cost of the scoring, since every signal of every table is run over this window. A
    // clue that first appears beyond it has no effect.
    const QString window = leadingGraphemes(trimmed, kWindowLength);

    const int markdownScore = score(markdownSignals(), window);

    const std::pair<QString, Signals>* best = nullptr;
    int bestScore = 0;
    for (const auto& language : languageSignals()) {
        const int languageScore = score(language.second, window);
        // The first candidate needs at least 1 point, and a later one must be strictly better, so
        // on a tie the earlier table entry stays. For "func add(a: Int) -> Int {" swift gets 2 + 1
        // = 3 and go, which also knows that shape, only 1.
        if (best == nullptr ? languageScore >= 1 : languageScore > bestScore) {
            best = &language;
            bestScore = languageScore;
        }
    }

    // Markdown wins a tie, because documents often quote commands or code. "# Setup", "- step" and
    // "git pull" on three lines give Markdown 2 + 1 = 3 and shell 3, and the answer is markdown.
    if (markdownScore >= 3 && (best == nullptr || markdownScore >= bestScore))
        return QStringLiteral("markdown");
    // Weak evidence yields no language at all. "console.log(x)" scores 2 for javascript and is
    // rejected; with a semicolon at the end it scores 3 and is accepted.
    if (best == nullptr || bestScore < 3)
        return std::nullopt;
    if (best->first != u"typescript")
        return best->first;

    // Only TypeScript's own syntax (its first four signals) tells it apart;
    // the rest is shared with JavaScript.
    const Signals& typescript = best->second;
    // Goes by position, so the typescript entries must keep their order: a shared signal moved
    // into the first four would count as proof of TypeScript.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, typescript.size()); ++i) {
        if (typescript[i].weight > 0 && matches(typescript[i], window))
            return QStringLiteral("typescript");
    }
    return QStringLiteral("javascript");
}

// Lists Markdown's signals first, then each language's in table order. A pattern used by two
// languages appears twice, as the import line of typescript and javascript does.
QList<CodeLanguageDetector::Pattern> CodeLanguageDetector::patterns()
{
    QList<Pattern> all;
    for (const Signal& s : markdownSignals())
        all.append({QString::fromUtf8(s.source), s.regex});
    for (const auto& language : languageSignals()) {
        for (const Signal& s : language.second)
            all.append({QString::fromUtf8(s.source), s.regex});
    }
    return all;
}

QString languageDisplayName(const std::optional<QString>& language)
{
    if (!language || language->isEmpty())
        return QStringLiteral("Code");

    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("javascript"), QStringLiteral("JavaScript")},
        {QStringLiteral("typescript"), QStringLiteral("TypeScript")},
        {QStringLiteral("json"), QStringLiteral("JSON")},
        {QStringLiteral("html"), QStringLiteral("HTML")},
        {QStringLiteral("css"), QStringLiteral("CSS")},
        {QStringLiteral("sql"), QStringLiteral("SQL")},
        {QStringLiteral("go"), QStringLiteral("Go")},
    };
    // The lookup ignores case, while the fallback below works on the id as stored: "JSON" and
    // "json" both give "JSON", and "swift" becomes "Swift" with the rest untouched.
    const QString lower = language->toLower();
    for (const auto& [id, name] : names) {
        if (id == lower)
            return name;
    }

    // The first character is a whole grapheme cluster.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *language);
    // The id is known not to be empty here, so there is a first cluster to find.
    const qsizetype firstLength = finder.toNextBoundary();
    return language->left(firstLength).toUpper() + language->mid(firstLength);
}

} // namespace pindra
