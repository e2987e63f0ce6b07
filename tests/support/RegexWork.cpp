/*
 * Judges whether a regular expression's search cost grows in step with its text, by counting match
 * steps instead of timing them. Sampler reads the pattern source and writes a string shaped like a
 * match, noting where each top-level item ends. repeatedPrefixes cuts that sample at those places
 * and repeats each piece to a given length. regexWork compiles the expression with PCRE2 directly
 * and counts callouts during one search, and isLinearOnOwnLiterals compares the counts at two
 * lengths.
 */
#include "support/RegexWork.h"

// Has to come before the include, which picks its function names by it; 16 matches QString's
// UTF-16 units, so its buffers can be passed without conversion.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QSet>

#include <memory>

namespace pindra::test {

namespace {

struct Count {
    qint64 items = 0;
    qint64 budget = 0;
};

// PCRE2 calls this before each pattern item it tries. Zero lets the match go on; the error code
// ends the whole search, so the count stops at budget + 1.
int countItem(pcre2_callout_block*, void* data)
{
    auto* count = static_cast<Count*>(data);
    return ++count->items > count->budget ? PCRE2_ERROR_CALLOUT : 0;
}

// A sample match of a pattern, and the places between its top-level items.
class Sampler {
public:
    Sampler(const QString& pattern, bool takeOptional)
        : m_pattern(pattern)
        , m_takeOptional(takeOptional)
    {
    }

    // The reading position is not rewound, so a Sampler is good for one call. The caller's list
    // has to outlive that call, as only its address is kept.
    QString sample(QList<qsizetype>& cuts)
    {
        m_cuts = &cuts;
        return sequence(0);
    }

private:
    bool atEnd() const { return m_pos >= m_pattern.size(); }
    // A null character at the end lets callers compare without a bounds check of their own.
    QChar peek() const { return atEnd() ? QChar() : m_pattern[m_pos]; }

    // Reads items up to the end or the group's closing parenthesis, which it leaves for atom to
    // step over. Only the first alternative is sampled. For "ab?c" the cuts are 1, 1, 2 without
    // optional parts and 1, 2, 3 with them; repeatedPrefixes drops the repeats.
    QString sequence(int depth)
    {
        QString result;
        while (!atEnd() && peek() != u')') {
            if (peek() == u'|') {
                skipAlternatives();
                break;
            }
            const QString item = atom(depth);
            const auto [least, any] = quantifier();
            const int times = m_takeOptional ? std::max(least, 1) : least;
            result += item.repeated(any ? times : 1);
            if (depth == 0 && !result.isEmpty())
                m_cuts->append(result.size());
        }
        return result;
    }

    // Skips the other alternatives of the group the reader is in.
    void skipAlternatives()
    {
        // Counts groups opened inside the skipped alternatives, so that only the parenthesis
        // closing the current group stops the scan. Escapes and classes are stepped over whole,
        // because a parenthesis in them is a literal.
        int level = 0;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'\\') {
                m_pos += 2;
                continue;
            }
            if (c == u'[') {
                skipClass();
                continue;
            }
            if (c == u'(')
                ++level;
            if (c == u')') {
                if (level == 0)
                    return;
                --level;
            }
            ++m_pos;
        }
    }

    void skipClass()
    {
        ++m_pos; // [
        if (peek() == u'^')
            ++m_pos;
        // A bracket directly after the opening, or after the caret, is a member of the set and
        // does not close it.
        if (peek() == u']')
            ++m_pos;
        while (!atEnd() && peek() != u']')
            m_pos += peek() == u'\\' ? 2 : 1;
        ++m_pos; // ]
    }

    // {least, whether there was a quantifier}
    std::pair<int, bool> quantifier()
    {
        int least = 1;
        bool any = true;
        const QChar c = peek();
        if (c == u'?' || c == u'*') {
            least = 0;
            ++m_pos;
        } else if (c == u'+') {
            ++m_pos;
        } else if (c == u'{') {
            const qsizetype close = m_pattern.indexOf(u'}', m_pos);
            // Only the lower bound counts: "{2,5}" gives 2, and "{3}" gives 3.
            least = m_pattern.mid(m_pos + 1, close - m_pos - 1).section(u',', 0, 0).toInt();
            m_pos = close + 1;
        } else {
            any = false;
        }
        if (any && (peek() == u'?' || peek() == u'+'))
            ++m_pos; // lazy or possessive
        return {least, any};
    }

    static QString escapeSample(QChar c)
    {
        switch (c.unicode()) {
        case u'w':
            return QStringLiteral("a");
        case u'd':
            return QStringLiteral("1");
        case u's':
            return QStringLiteral(" ");
        case u'S':
            return QStringLiteral("x");
        // Word boundaries take up no text, so they add nothing to the sample.
        case u'b':
        case u'B':
            return {};
        case u'n':
            return QStringLiteral("\n");
        case u't':
            return QStringLiteral("\t");
        default:
            return QString(c);
        }
    }

    QString characterClass()
    {
        const qsizetype start = m_pos;
        skipClass();
        // skipClass has moved past the closing bracket, hence the 2: "[a-z]" spans five characters
        // and leaves "a-z", whose sample is "a".
        QString body = m_pattern.mid(start + 1, m_pos - start - 2);
        const bool negated = body.startsWith(u'^');
        if (negated)
            body.remove(0, 1);
        if (!negated) {
            if (body.startsWith(u'\\'))
                return escapeSample(body.size() > 1 ? body[1] : QChar(u'\\'));
            return body.left(1);
        }
        // A common character the set leaves out.
        for (const QChar candidate : QStringLiteral("ax1 _.-")) {
            // Built from the pattern again because body has lost its caret. For "[^a]" the
            // candidate "a" fails and "x" is taken.
            const QRegularExpression set(u'[' + m_pattern.mid(start + 1, m_pos - start - 2) + u']');
            if (set.match(QString(candidate)).hasMatch())
                return QString(candidate);
        }
        return QStringLiteral("\u00E9");
    }

    QString atom(int depth)
    {
        const QChar c = peek();
        if (c == u'^' || c == u'$') {
            ++m_pos;
            return {};
        }
        if (c == u'.') {
            ++m_pos;
            return QStringLiteral("x");
        }
        if (c == u'[')
            return characterClass();
        if (c == u'\\') {
            const QChar escaped = m_pos + 1 < m_pattern.size() ? m_pattern[m_pos + 1] : QChar(u'\\');
            m_pos += 2;
            return escapeSample(escaped);
        }
        if (c == u'(') {
            ++m_pos;
            bool lookaround = false;
            if (peek() == u'?') {
                ++m_pos;
                if (peek() == u'<')
                    ++m_pos;
                lookaround = peek() == u'=' || peek() == u'!';
                ++m_pos; // ':', '=' or '!'
            }
            // A lookaround is still read in full, to move past it, but its text is dropped since
            // it consumes nothing: "(?<=a)b" samples as "b". The deeper level keeps the group from
            // adding cuts.
            QString inner = sequence(depth + 1);
            ++m_pos; // )
            return lookaround ? QString() : inner;
        }
        ++m_pos;
        return QString(c);
    }

    QString m_pattern;
    bool m_takeOptional;
    qsizetype m_pos = 0;
    QList<qsizetype>* m_cuts = nullptr;
};

} // namespace

qint64 regexWork(const QRegularExpression& expression, const QString& subject, qint64 budget)
{
    // Without the start-up shortcuts: PCRE2 skips a subject that lacks a
    // required character only while it is short (a few thousand units).
    uint32_t options = PCRE2_UTF | PCRE2_AUTO_CALLOUT | PCRE2_NO_START_OPTIMIZE;
    // The expression is compiled afresh here, so the options that alter matching are carried over
    // one by one.
    const QRegularExpression::PatternOptions given = expression.patternOptions();
    if (given & QRegularExpression::CaseInsensitiveOption)
        options |= PCRE2_CASELESS;
    if (given & QRegularExpression::MultilineOption)
        options |= PCRE2_MULTILINE;
    if (given & QRegularExpression::DotMatchesEverythingOption)
        options |= PCRE2_DOTALL;
    if (given & QRegularExpression::UseUnicodePropertiesOption)
        options |= PCRE2_UCP;
    if (given & QRegularExpression::ExtendedPatternSyntaxOption)
        options |= PCRE2_EXTENDED;
    if (given & QRegularExpression::InvertedGreedinessOption)
        options |= PCRE2_UNGREEDY;

    const QString pattern = expression.pattern();
    int error = 0;
    PCRE2_SIZE offset = 0;
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options, &error,
                      &offset, nullptr),
        &pcre2_code_free);
    // A pattern PCRE2 rejects counts as over budget, which makes isLinearOnOwnLiterals report a
    // failure.
    if (!code)
        return budget + 1;
    std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
        pcre2_match_context_create(nullptr), &pcre2_match_context_free);
    Count count{0, budget};
    // The context keeps a pointer to the count, which therefore has to live until the match
    // returns.
    pcre2_set_callout(context.get(), countItem, &count);
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
    // The result is not needed: match, no match and a stop by the callout all leave their work in
    // the count.
    pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.utf16()), PCRE2_SIZE(subject.size()), 0, 0, data.get(),
                context.get());
    return count.items;
}

QStringList repeatedPrefixes(const QString& pattern, qsizetype length)
{
    QStringList texts;
    // Shared by both passes, so a pattern without optional parts does not yield the same texts
    // twice.
    QSet<QString> seen;
    for (const bool takeOptional : {false, true}) {
        QList<qsizetype> cuts;
        const QString sample = Sampler(pattern, takeOptional).sample(cuts);
        for (const qsizetype cut : cuts) {
            const QString unit = sample.left(cut);
            if (unit.isEmpty() || seen.contains(unit))
                continue;
            seen.insert(unit);
            // One repeat more than fits, then cut to size: a unit of 3 for length 10 is repeated 4
            // times to 12 and truncated to 10.
            QString text = unit.repeated(length / unit.size() + 1);
            text.truncate(length);
            texts.append(text);
        }
    }
    return texts;
}

::testing::AssertionResult isLinearOnOwnLiterals(const QString& source, const QRegularExpression& expression)
{
    constexpr qsizetype kLength = 1000;
    // 4,000,000 steps, or 2000 for each character of the longer text.
    constexpr qint64 kBudget = 2000 * 2 * kLength;
    const QStringList shortTexts = repeatedPrefixes(source, kLength);
    const QStringList longTexts = repeatedPrefixes(source, 2 * kLength);
    // Units do not depend on the length, so both lists hold them in the same order and one index
    // names the same unit in each.
    if (shortTexts.isEmpty() || shortTexts.size() != longTexts.size())
        return ::testing::AssertionFailure() << "no texts made of " << source.toStdString();
    for (qsizetype i = 0; i < shortTexts.size(); ++i) {
        const qint64 shortWork = regexWork(expression, shortTexts[i], kBudget);
        const qint64 longWork = regexWork(expression, longTexts[i], kBudget);
        // The budget needs its own test: if both searches are cut off at 4,000,001 steps, the
        // ratio alone would pass. Otherwise 30,000 short steps allow 68,000 long ones, while
        // quadratic growth from 1,000,000 to 4,000,000 exceeds the 2,008,000 allowed.
        if (longWork > kBudget || longWork > 2 * shortWork + 8 * kLength) {
            return ::testing::AssertionFailure()
                   << source.toStdString() << " on \"" << shortTexts[i].left(24).toStdString() << "...\": " << shortWork
                   << " steps for " << kLength << " characters, " << longWork << " for twice as many";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace pindra::test
