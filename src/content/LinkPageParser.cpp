/*
 * Pulls a title, a summary, a site name and lists of image and icon URLs out of raw page text by
 * scanning for tags. parseLinkPage drives it: it asks metaContent, linkHref and titleElementText
 * for one source after another, then passes the collected addresses to resolvedCandidateURLs. For
 * keys without quotes or ">" both tag lookups go through tagValue, which indexes the attribute
 * matches of the whole text and then picks by binary search; other keys fall back to a regular
 * expression run by firstCapture. Found text is trimmed and then decoded by decodeHTMLEntities.
 */
#include "content/LinkPageParser.h"

#include "platform/Text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>
#include <utility>

namespace pindra::LinkPageParser {

namespace {

// The Unicode scalar a numeric reference names, if it names one.
std::optional<char32_t> referencedScalar(const QString& digits)
{
    bool ok = false;
    const bool hex = digits.startsWith(u'x');
    // The digits come without "&#" and ";", so "x41" is read in base 16 and "65" in base 10, and
    // both give 65, the letter A. A number too long for 64 bits clears ok.
    const qulonglong value = hex ? digits.mid(1).toULongLong(&ok, 16) : digits.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    // Code points end at 0x10FFFF, and 0xD800 to 0xDFFF are surrogate halves that name no
    // character. decodeHTMLEntities leaves such references as they were written.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// The tag lookups below give what the patterns of metaContent and linkHref
// would give, in time close to linear. Matched by backtracking, those
// patterns take minutes on a hostile page of a megabyte (thousands of tag
// openings with no ">"), and the fetch runs on the main thread.

bool isPatternSpace(QChar c)
{
    // \s without Unicode properties: ASCII white space only.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\x0B' || c == u'\f' || c == u'\r';
}

// Also the predicate of the quote index in tagValue, so one test finds both the opening and the
// closing quote of a value.
bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Compares one UTF-16 unit at a time, ignoring case. A literal that would run past the end gives
// false, so callers may probe any position.
bool literalAt(const QString& text, qsizetype position, QStringView literal)
{
    if (position < 0 || position + literal.size() > text.size())
        return false;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const char16_t c = text.at(position + i).unicode();
        const char16_t l = literal.at(i).unicode();
        if (c == l)
            continue;
        // ASCII letters fold by arithmetic, "A" 65 + 32 = "a" 97. Other pairs use Unicode folding,
        // so the Kelvin sign U+212A equals "k", as in case-insensitive Unicode matching.
        if (c < 128 && l < 128) {
            const auto lower = [](char16_t x) { return x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x; };
            if (lower(c) != lower(l))
                return false;
        } else if (QChar(c).toCaseFolded() != QChar(l).toCaseFolded()) {
            return false;
        }
    }
    return true;
}

// Sorted positions of one character, to find the next one from anywhere.
class Occurrences {
public:
    // One pass from left to right leaves positions_ sorted, which the binary search in next
    // depends on.
    Occurrences(const QString& text, std::function<bool(QChar)> matches)
        : end_(text.size())
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (matches(text.at(i)))
                positions_.push_back(i);
        }
    }

    // The first occurrence at or after position; the text's size if none.
    qsizetype next(qsizetype position) const
    {
        // With matches at 4 and 9, next(5) gives 9 and next(10) gives the text's size, which
        // callers compare against to see that nothing was found.
        const auto it = std::lower_bound(positions_.begin(), positions_.end(), position);
        return it == positions_.end() ? end_ : *it;
    }

private:
    std::vector<qsizetype> positions_;
    qsizetype end_;
};

// `name\s*=\s*["']` at position: the position after the quote.
std::optional<qsizetype> attributeOpening(const QString& text, qsizetype position, QStringView name)
{
    // For `content = "x"` at position 0 the name ends at 7, "=" is at 8 and the quote at 10, so
    // the result is 11. The result can equal the text's size when the quote is the last character.
    if (!literalAt(text, position, name))
        return std::nullopt;
    qsizetype at = position + name.size();
    while (at < text.size() && isPatternSpace(text.at(at)))
        ++at;
    if (at >= text.size() || text.at(at) != u'=')
        return std::nullopt;
    ++at;
    while (at < text.size() && isPatternSpace(text.at(at)))
        ++at;
    if (at >= text.size() || !isQuote(text.at(at)))
        return std::nullopt;
    return at + 1;
}

// Describes one kind of tag to tagValue. The views point at string literals in metaContent and
// linkHref; a view of a temporary string would dangle.
struct TagShape {
    QStringView opening; // "<meta"
    QList<QStringView> keyNames; // attributes that carry the key
    QStringView valueName; // attribute that carries the value
    // Decides whether an empty value counts as a match. If it does, the search can end there with
    // nothing; if not, that attribute is passed over and a later one can supply the value.
    bool valueMayBeEmpty;
};

// First value of a tag `opening[^>]*KEYATTR[^>]*VALUEATTR` or
// `opening[^>]*VALUEATTR[^>]*KEYATTR`, chosen as the backtracking match
// chooses: leftmost opening, the first order before the second, and within
// one order the last key and value that still let the whole match succeed.
std::optional<QString> tagValue(const QString& text, const TagShape& shape, const QString& key)
{
    // A half-open span from the attribute name to just past the closing quote, so a value that
    // starts at end or later does not overlap the key.
    struct KeyMatch {
        qsizetype start;
        qsizetype end;
    };
    struct ValueMatch {
        qsizetype start; // of the attribute name
        qsizetype valueStart; // after the opening quote
        qsizetype valueEnd; // at the closing quote
    };

    // These indexes replace repeated forward scans: each question about the next ">" or quote
    // costs one binary search, even when the text has thousands of unclosed tags.
    const Occurrences greaterThan(text, [](QChar c) { return c == u'>'; });
    const Occurrences quotes(text, isQuote);

    // Keys hold no quote or ">", so key matches never overlap and their
    // ends rise with their starts.
    std::vector<KeyMatch> keys;
    std::vector<ValueMatch> values;
    // Both lists are filled in order of i and so are sorted by start, which the searches below
    // require. In `<meta name="a" content="b">` with key "a", the key is {6, 14} and the value is
    // {15, 24, 25}.
    for (qsizetype i = 0; i < text.size(); ++i) {
        for (const QStringView name : shape.keyNames) {
            const auto keyStart = attributeOpening(text, i, name);
            // A quote must follow the key directly, so the key has to fill the whole attribute:
            // "icon" does not match rel="shortcut icon".
            if (keyStart && literalAt(text, *keyStart, key) && *keyStart + key.size() < text.size()
                && isQuote(text.at(*keyStart + key.size()))) {
                keys.push_back({i, *keyStart + key.size() + 1});
                break;
            }
        }
        if (const auto valueStart = attributeOpening(text, i, shape.valueName)) {
            const qsizetype valueEnd = quotes.next(*valueStart);
            // next gives the text's size when no closing quote is left, so an unterminated value
            // is dropped.
            if (valueEnd < text.size() && (shape.valueMayBeEmpty || valueEnd > *valueStart))
                values.push_back({i, *valueStart, valueEnd});
        }
    }

    // Values that a key follows within the same tag, for the second order.
    std::vector<ValueMatch> valuesBeforeKey;
    for (const ValueMatch& value : values) {
        // The ">" is looked for after the closing quote, so one inside the value does not end the
        // tag: in `<meta content="a > b" name="k">` the key still counts.
        const qsizetype after = value.valueEnd + 1;
        const auto keyAfter = std::lower_bound(
            keys.begin(), keys.end(), after,
            [](const KeyMatch& match, qsizetype position) { return match.start < position; });
        if (keyAfter != keys.end() && keyAfter->start < greaterThan.next(after))
            valuesBeforeKey.push_back(value);
    }

    // The last match in `matches` starting before `limit`, or end().
    const auto lastBefore = [](const auto& matches, qsizetype limit) {
        // lower_bound finds the first match at or past the limit, so its predecessor is the last
        // one that starts earlier.
        auto it = std::lower_bound(matches.begin(), matches.end(), limit,
                                   [](const auto& match, qsizetype position) { return match.start < position; });
        return it == matches.begin() ? matches.end() : std::prev(it);
    };
    const auto captured = [&](const ValueMatch& value) -> std::optional<QString> {
        const QString found = text.mid(value.valueStart, value.valueEnd - value.valueStart).trimmed();
        // A blank value ends the lookup with nothing: the loop below returns this result and does
        // not go on to later tags.
        if (found.isEmpty())
            return std::nullopt;
        return decodeHTMLEntities(found);
    };

    for (qsizetype open = 0; open < text.size(); ++open) {
        if (text.at(open) != u'<' || !literalAt(text, open, shape.opening))
            continue;
        const qsizetype from = open + shape.opening.size();
        // This bounds where an attribute may start, not where a value may end, so a value may
        // contain ">". Without any ">" ahead, the tag reaches to the end of the text.
        const qsizetype tagEnd = greaterThan.next(from);

        // Key first: the last key whose end some value start follows.
        const auto value = lastBefore(values, tagEnd);
        if (value != values.end()) {
            auto keyBefore = lastBefore(keys, tagEnd);
            // Key ends are sorted too, so this finds the first key that ends after the value's
            // start; the one before it is the last that ends in time. In the example above 14 <=
            // 15, so the key qualifies.
            const auto endsInTime = std::upper_bound(
                keys.cbegin(), keys.cend(), value->start,
                [](qsizetype position, const KeyMatch& match) { return position < match.end; });
            if (keyBefore != keys.cend() && endsInTime != keys.cbegin()) {
                // Both bounds must hold, so the earlier of the two iterators wins. The lists cover
                // the whole text, and comparing with from rejects a key that lies before this tag.
                keyBefore = std::min(keyBefore, std::prev(endsInTime));
                if (keyBefore->start >= from)
                    return captured(*value);
            }
        }
        // Value first.
        const auto first = lastBefore(valuesBeforeKey, tagEnd);
        if (first != valuesBeforeKey.end() && first->start >= from)
            return captured(*first);
    }
    return std::nullopt;
}

// `<title[^>]*>([^<]+)</title>`, leftmost match, without backtracking.
std::optional<QString> titleElementText(const QString& text)
{
    const Occurrences greaterThan(text, [](QChar c) { return c == u'>'; });
    const Occurrences lessThan(text, [](QChar c) { return c == u'<'; });
    for (qsizetype open = 0; open < text.size(); ++open) {
        if (text.at(open) != u'<' || !literalAt(text, open, u"<title"))
            continue;
        // 6 is the length of "<title". When no ">" is left, next gives the text's size, and adding
        // 1 takes contentStart past it.
        const qsizetype contentStart = greaterThan.next(open + 6) + 1;
        if (contentStart > text.size())
            return std::nullopt; // no ">" anywhere further on
        const qsizetype contentEnd = lessThan.next(contentStart);
        // The first "<" after the content must begin the closing tag. An empty title, or one with
        // another tag inside, is passed over and the scan goes on to a later opening.
        if (contentEnd == contentStart || !literalAt(text, contentEnd, u"</title>"))
            continue;
        const QString found = text.mid(contentStart, contentEnd - contentStart).trimmed();
        if (found.isEmpty())
            return std::nullopt;
        return decodeHTMLEntities(found);
    }
    return std::nullopt;
}

// Chooses the path in metaContent and linkHref. tagValue needs key matches that never overlap,
// which a quote or ">" inside the key would break.
bool isPlainKey(const QString& key)
{
    return !key.contains(u'>') && !key.contains(u'"') && !key.contains(u'\'');
}

} // namespace

// Looks at the first match only: if all its groups are unset or blank, the result is nothing, even
// when a later match has text.
std::optional<QString> firstCapture(const QString& text, const QString& pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    for (int group = 1; group <= expression.captureCount(); ++group) {
        // With alternatives in a pattern, the groups of the branch that did not match have start
        // -1. In metaContent's pattern, group 1 belongs to the key-first order and group 2 to the
        // value-first order.
        if (match.capturedStart(group) < 0)
            continue;
        const QString value = match.captured(group).trimmed();
        if (!value.isEmpty())
            return decodeHTMLEntities(value);
    }
    return std::nullopt;
}

std::optional<QString> metaContent(const QString& text, const QString& key)
{
    // An empty content attribute counts as a match here, so an empty first tag yields nothing and
    // parseLinkPage moves on to its next source.
    if (isPlainKey(key))
        return tagValue(text, TagShape{u"<meta", {u"property", u"name"}, u"content", true}, key);
    // Escaping keeps characters such as "." in the key literal instead of letting them act as
    // pattern syntax.
    const QString escaped = QRegularExpression::escape(key);
    const QString pattern = QStringLiteral(R"(<meta[^>]*(?:property|name)\s*=\s*["'])") + escaped
                            + QStringLiteral(R"(["'][^>]*content\s*=\s*["']([^"']*)["'])")
                            + QStringLiteral(
                                R"(|<meta[^>]*content\s*=\s*["']([^"']*)["'][^>]*(?:property|name)\s*=\s*["'])")
                            + escaped + QStringLiteral(R"(["'])");
    return firstCapture(text, pattern);
}

std::optional<QString> linkHref(const QString& text, const QString& rel)
{
    // Unlike metaContent, an empty href is no match, so a later link tag with the same rel can
    // still be used.
    if (isPlainKey(rel))
        return tagValue(text, TagShape{u"<link", {u"rel"}, u"href", false}, rel);
    const QString escaped = QRegularExpression::escape(rel);
    const QString pattern = QStringLiteral(R"(<link[^>]*rel\s*=\s*["'])") + escaped
                            + QStringLiteral(R"(["'][^>]*href\s*=\s*["']([^"']+)["'])")
                            + QStringLiteral(R"(|<link[^>]*href\s*=\s*["']([^"']+)["'][^>]*rel\s*=\s*["'])") + escaped
                            + QStringLiteral(R"(["'])");
    return firstCapture(text, pattern);
}

// Turns tag values into absolute addresses and keeps the order of texts, which is the caller's
// order of preference.
QList<QUrl> resolvedCandidateURLs(const QStringList& texts, const QUrl& base)
{
    QList<QUrl> result;
    QSet<QString> taken;
    for (const QString& text : texts) {
        const QUrl reference(trimmedSpacesAndTabs(text));
        // Blank text also ends here, because an empty QUrl is not valid.
        if (!reference.isValid())
            continue;
        const QUrl absolute = base.resolved(reference);
        if (!absolute.isValid())
            continue;
        // The scheme is tested after resolving, so a relative "/a.png" takes the scheme of base,
        // while a "data:" value is dropped.
        const QString scheme = absolute.scheme().toLower();
        if (scheme != u"http" && scheme != u"https")
            continue;
        // Comparing the fully encoded form lets two spellings of one address, one with raw and one
        // with percent-encoded characters, count as duplicates. The first one stays.
        const QString key = absolute.toString(QUrl::FullyEncoded);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        result.append(absolute);
    }
    return result;
}

QString decodeHTMLEntities(const QString& text)
{
    // Only a lower-case "x" is accepted, the same form that referencedScalar tests for.
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9a-fA-F]+|[0-9]+);"));

    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    auto matches = numeric.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // copied marks the end of the last reference handled. The plain text between two
        // references is appended first, so for "a&#66;c" the pieces are "a", "B" and, after the
        // loop, "c".
        decoded.append(QStringView(text).mid(copied, match.capturedStart(0) - copied));
        if (const auto scalar = referencedScalar(match.captured(1))) {
            const char32_t character = *scalar;
            // fromUcs4 writes a surrogate pair for code points above 0xFFFF, which a single QChar
            // could not hold.
            decoded.append(QString::fromUcs4(&character, 1));
        } else {
            decoded.append(match.capturedView(0));
        }
        copied = match.capturedEnd(0);
    }
    decoded.append(QStringView(text).mid(copied));

    // "&amp;" last, so "&amp;lt;" stays "&lt;" rather than becoming "<".
    static const std::array<std::pair<QStringView, QStringView>, 6> named{{
        {u"&lt;", u"<"},
        {u"&gt;", u">"},
        {u"&quot;", u"\""},
        {u"&apos;", u"'"},
        {u"&nbsp;", u" "},
        {u"&amp;", u"&"},
    }};
    for (const auto& [reference, replacement] : named)
        decoded.replace(reference.toString(), replacement.toString(), Qt::CaseSensitive);
    return decoded;
}

// Fills only the text fields of the metadata; imageData and iconData stay unset. Each lookup scans
// the text afresh, so a further source costs another pass.
LinkPage parseLinkPage(const QString& text, const QUrl& base)
{
    LinkPage page;
    // Later sources are only asked when the earlier ones gave nothing.
    auto& metadata = page.metadata;
    metadata.title = metaContent(text, QStringLiteral("og:title"));
    if (!metadata.title)
        metadata.title = metaContent(text, QStringLiteral("twitter:title"));
    if (!metadata.title)
        metadata.title = titleElementText(text);
    metadata.summary = metaContent(text, QStringLiteral("og:description"));
    if (!metadata.summary)
        metadata.summary = metaContent(text, QStringLiteral("twitter:description"));
    if (!metadata.summary)
        metadata.summary = metaContent(text, QStringLiteral("description"));
    metadata.siteName = metaContent(text, QStringLiteral("og:site_name"));
    if (!metadata.siteName)
        metadata.siteName = metaContent(text, QStringLiteral("application-name"));

    // Unlike the texts, every image source is asked, because the caller gets a list of candidates.
    // The order of the keys is the order of preference, and a page that repeats one address under
    // several keys yields it once.
    QStringList images;
    for (const char* key : {"og:image:secure_url", "og:image", "og:image:url", "twitter:image", "twitter:image:src"}) {
        if (const auto value = metaContent(text, QString::fromLatin1(key)))
            images.append(*value);
    }
    if (const auto value = linkHref(text, QStringLiteral("image_src")))
        images.append(*value);
    page.imageCandidates = resolvedCandidateURLs(images, base);

    QStringList icons;
    // linkHref compares the whole rel value, so "shortcut icon" needs its own entry beside "icon".
    for (const char* rel : {"apple-touch-icon", "apple-touch-icon-precomposed", "icon", "shortcut icon"}) {
        if (const auto value = linkHref(text, QString::fromLatin1(rel)))
            icons.append(*value);
    }
    page.iconCandidates = resolvedCandidateURLs(icons, base);
    return page;
}

} // namespace pindra::LinkPageParser
