#include "content/LinkPreview.h"

#include "content/Graphemes.h"
#include "content/TrackingParameters.h"

#include <QUrl>

#include <cstdint>

namespace pindra {

namespace {

// Works on graphemes, so a first letter made of several code units, such as a letter with a
// combining accent, is raised as a whole. The rest of the word is lower-cased.
QString capitalised(const QString& word)
{
    const QStringList characters = graphemes(word);
    if (characters.isEmpty())
        return word;
    return characters.front().toUpper() + word.mid(characters.front().size()).toLower();
}

// Accepts the 8-4-4-4-12 form only: 36 characters with hyphens at 8, 13, 18 and 23 and hex digits
// of either case elsewhere.
bool isUuid(const QString& text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

// From the last "." of the last component on, as for a file name; a
// leading dot names a hidden file, not an extension.
QString deletingPathExtension(const QString& segment)
{
    // For "page.html" the slash is at -1 and the dot at 4, so "page" remains. For ".env" the dot
    // is at 0, which is not past slash + 1 = 0, so the name stays whole; the same test covers a
    // segment without a dot.
    const qsizetype slash = segment.lastIndexOf(u'/');
    const qsizetype dot = segment.lastIndexOf(u'.');
    if (dot <= slash + 1)
        return segment;
    return segment.left(dot);
}

// queryItems tells "no query" from "empty query": it is unset without a "?" and an empty list when
// nothing follows the "?".
struct URLParts {
    QString host;
    QString path;
    std::optional<QList<URLQueryItem>> queryItems;
};

// Text that percentDecoded cannot decode is kept as written, so a stray "%" does not cost the link
// its preview.
QString decodedOrRaw(QStringView text)
{
    return percentDecoded(text).value_or(text.toString());
}

// QUrl validates but lower-cases the host, and the host is shown as written,
// so the parts are cut from the text itself.
std::optional<URLParts> splitURL(const QString& text)
{
    // QUrl serves only as the judge of validity here; none of its parts are used in the result.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const qsizetype authorityStart = text.indexOf(QLatin1String("://"));
    if (authorityStart < 0)
        return std::nullopt;
    // The authority ends at the first "/", "?" or "#", since an address may have a query or
    // fragment without a path.
    qsizetype authorityEnd = authorityStart + 3;
    while (authorityEnd < text.size() && text[authorityEnd] != u'/' && text[authorityEnd] != u'?'
           && text[authorityEnd] != u'#')
        ++authorityEnd;
    QString authority = text.mid(authorityStart + 3, authorityEnd - authorityStart - 3);
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    QString host;
    // A bracketed IPv6 host has colons of its own, so it is cut at "]" rather than at the last
    // colon.
    if (authority.startsWith(u'[')) {
        host = authority.left(authority.indexOf(u']') + 1);
    } else {
        const qsizetype colon = authority.lastIndexOf(u':');
        host = colon < 0 ? authority : authority.left(colon);
    }

    URLParts parts;
    parts.host = decodedOrRaw(host);
    qsizetype pathEnd = authorityEnd;
    // Stopping at "#" as well keeps a "?" inside the fragment from being read as a query.
    while (pathEnd < text.size() && text[pathEnd] != u'?' && text[pathEnd] != u'#')
        ++pathEnd;
    parts.path = decodedOrRaw(QStringView(text).sliced(authorityEnd, pathEnd - authorityEnd));
    if (pathEnd < text.size() && text[pathEnd] == u'?') {
        qsizetype queryEnd = text.indexOf(u'#', pathEnd);
        if (queryEnd < 0)
            queryEnd = text.size();
        const QString query = text.mid(pathEnd + 1, queryEnd - pathEnd - 1);
        QList<URLQueryItem> items;
        if (!query.isEmpty()) {
            for (const QString& piece : query.split(u'&')) {
                // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
                // A bare "a" has no value, while "a=" has an empty one. Splitting comes before
                // decoding, so an encoded "&" or "=" stays part of its name or value.
                const qsizetype equals = piece.indexOf(u'=');
                if (equals < 0)
                    items.append({decodedOrRaw(piece), std::nullopt});
                else
                    items.append({decodedOrRaw(QStringView(piece).first(equals)),
                                  decodedOrRaw(QStringView(piece).sliced(equals + 1))});
            }
        }
        parts.queryItems = items;
    }
    return parts;
}

} // namespace

std::optional<LinkPreview> LinkPreview::fromURLString(const QString& urlString)
{
    QString text = urlString.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString lower = text.toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        text.prepend(QLatin1String("https://"));
    const auto parts = splitURL(text);
    // The dot requirement turns away single words such as "localhost" or a search term.
    if (!parts || parts->host.isEmpty() || !parts->host.contains(u'.'))
        return std::nullopt;

    LinkPreview preview;
    preview.host = parts->host;
    if (preview.host.toLower().startsWith(QLatin1String("www.")))
        preview.host.remove(0, 4);
    const QStringList segments = parts->path.split(u'/', Qt::SkipEmptyParts);
    preview.title = derivedTitle(segments, preview.host, parts->queryItems);
    // A link to the root has no segments, so the host stands in for the path.
    preview.pathSummary = segments.isEmpty() ? preview.host : segments.join(QStringLiteral(" \u203A "));
    const QStringList label = graphemes(siteLabel(preview.host));
    preview.monogram = label.isEmpty() ? QString() : label.front().toUpper();
    preview.hue = linkHue(preview.host);
    return preview;
}

QString derivedTitle(const QStringList& pathSegments, const QString& host,
                     const std::optional<QList<URLQueryItem>>& queryItems)
{
    if (queryItems) {
        for (const URLQueryItem& item : *queryItems) {
            // Only the first item named "v" is looked at; if it is unusable, the path decides.
            if (item.name != QLatin1String("v"))
                continue;
            if (item.value && !item.value->isEmpty() && host.contains(QLatin1String("youtube")))
                return QStringLiteral("YouTube video ") + *item.value;
            break;
        }
    }

    // The last segment is usually the most specific, so the walk runs backwards. Segments under
    // three graphemes and those that look like ids are skipped in favour of the one before.
    for (auto it = pathSegments.crbegin(); it != pathSegments.crend(); ++it) {
        const QString segment = deletingPathExtension(decodedOrRaw(*it));
        if (graphemes(segment).size() < 3 || looksLikeIdentifier(segment))
            continue;
        QString spaced = segment;
        spaced.replace(u'_', u' ').replace(u'-', u' ');
        QStringList words = spaced.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            break;
        for (QString& word : words) {
            const QStringList characters = graphemes(word);
            // Words that carry their own capitals keep them: "my-iPhone_guide.html" becomes "My
            // iPhone Guide". Digits equal their upper-case form, so "2024" passes as an acronym
            // and is left alone too.
            const bool acronym = word == word.toUpper() && characters.size() <= 5;
            bool innerCapital = false;
            for (qsizetype i = 1; i < characters.size(); ++i)
                innerCapital = innerCapital || isUppercaseLetter(characters[i]);
            if (!acronym && !innerCapital)
                word = capitalised(word);
        }
        const QString title = words.join(u' ');
        const QStringList characters = graphemes(title);
        if (characters.size() <= 90)
            return title;
        // Cutting by graphemes keeps a combined character in one piece. With the ellipsis a title
        // has at most 91 graphemes.
        return characters.mid(0, 90).join(QString()) + QStringLiteral("\u2026");
    }

    const QString label = siteLabel(host);
    const QStringList characters = graphemes(label);
    if (characters.isEmpty())
        return label;
    return characters.front().toUpper() + label.mid(characters.front().size());
}

// Tells ids from readable words by shape alone. An empty segment counts as an identifier, because
// the digit loop finds nothing to object to; derivedTitle has already skipped it by length.
bool looksLikeIdentifier(const QString& segment)
{
    if (isUuid(segment))
        return true;
    const QStringList characters = graphemes(segment);
    bool allNumeric = true;
    for (const QString& c : characters)
        allNumeric = allNumeric && QChar::isNumber(firstCodePoint(c));
    if (allNumeric)
        return true;
    const qsizetype count = characters.size();
    // The minimum of 12 protects short words that happen to use only hex letters, such as
    // "facade".
    if (count >= 12) {
        static const QString alphabet = QStringLiteral("0123456789abcdefABCDEF-");
        bool allHex = true;
        for (const QString& c : characters)
            allHex = allHex && c.size() == 1 && alphabet.contains(c);
        if (allHex)
            return true;
    }
    // Long runs without separators are judged by their share of the vowels a, e, i, o and u. With
    // 16 characters, 2 vowels give 0.125 and mark an identifier, while 3 give 0.1875 and pass.
    if (count >= 16 && !segment.contains(u'-') && !segment.contains(u'_')) {
        qsizetype vowels = 0;
        for (const QString& c : graphemes(segment.toLower())) {
            if (c.size() == 1 && QStringLiteral("aeiou").contains(c))
                ++vowels;
        }
        if (double(vowels) / double(count) < 0.15)
            return true;
    }
    return false;
}

// Picks the label that names the site: "example" from "example.com", from "blog.example.com" and
// from "shop.example.co.uk". In the last case "co" is generic and "uk" has two letters, so the
// label before them is taken.
QString siteLabel(const QString& host)
{
    static const QStringList genericSecondLevelLabels{
        QStringLiteral("co"),  QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("org"),
        QStringLiteral("gov"), QStringLiteral("ac"),  QStringLiteral("edu"),
    };
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    if (labels.size() <= 1)
        return host;
    if (labels.size() == 2)
        return labels[0];
    const QString& secondLevel = labels[labels.size() - 2];
    if (genericSecondLevelLabels.contains(secondLevel) && labels.back().size() == 2)
        return labels[labels.size() - 3];
    return secondLevel;
}

// Gives the same hue for the same label on every run and machine, because this 64-bit FNV-1a hash
// has no seed, unlike qHash. Subdomains share the hue of their site.
double linkHue(const QString& host)
{
    const QString label = siteLabel(host);
    if (label.isEmpty())
        return 0.037;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : label.toUtf8()) {
        // The cast stops a signed char from being sign-extended, which would change the upper bits
        // of the hash for non-ASCII labels. The multiplication wraps modulo 2^64, as unsigned
        // arithmetic does.
        hash ^= std::uint8_t(byte);
        hash *= 0x100000001b3ULL;
    }
    // The remainder is 0 to 999, so the hue lies between 0 and 0.999; a remainder of 250 gives
    // 0.25.
    return double(hash % 1000) / 1000.0;
}

QString LinkPreview::linkKindSymbol() const
{
    struct Kind {
        const char* keywords[3];
        const char* symbol;
    };
    // The first row with a keyword anywhere in the host wins, so order matters: a host with both
    // "github" and "mail" gets the first symbol. Unused keyword slots are null and skipped by the
    // loop.
    static const Kind kinds[] = {
        {{"github", "gitlab", "bitbucket"}, "chevron.left.forwardslash.chevron.right"},
        {{"youtube", "youtu.be", "vimeo"}, "play.rectangle.fill"},
        {{"figma", "dribbble", "behance"}, "paintbrush.fill"},
        {{"notion", "docs.google", "linear"}, "doc.text.fill"},
        {{"maps.", "openstreetmap", nullptr}, "map.fill"},
        {{"mail", nullptr, nullptr}, "envelope.fill"},
    };
    const QString lower = host.toLower();
    for (const Kind& kind : kinds) {
        for (const char* keyword : kind.keywords) {
            if (keyword && lower.contains(QLatin1String(keyword)))
                return QLatin1String(kind.symbol);
        }
    }
    return QStringLiteral("link");
}

} // namespace pindra
