/*
 * Decides from a clip's text whether it is a colour, a link, code or none of these, and gathers
 * the text of a clip for the meaning index. detectClipType() trims the text and runs its tests in
 * a fixed order, where the first match wins and code detection comes last. The patterns are
 * compiled once, at first use, and shared by later calls.
 */
#include "core/ClipClassification.h"

#include "core/CompiledExpression.h"

#include "platform/Pasteboard.h"

#include "content/CodeLanguageDetector.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace pindra {

namespace {

// Takes 3, 6 or 8 digits after the sign, so "#fff" matches and "#ffff" does not. The $ would also
// match before a final line feed, which trimmed text does not have.
const QString kHexColor = QStringLiteral("^#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{3}|[A-Fa-f0-9]{8})$");
// ICU's \s, and its "." that stops at every line terminator, not only LF.
const QString kFunctionalColor = QStringLiteral("^(rgb|rgba|hsl|hsla)[\\t\\n\\f\\r\\p{Z}]*"
                                                "\\([^\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]*\\)$");
// Has no anchors of its own; emailAddressPattern() adds them so that the whole text must be an
// address. The last part needs at least two letters.
const QString kEmailAddress = QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}");

const QRegularExpression& hexColorPattern()
{
    static const QRegularExpression pattern = compiledExpression(kHexColor);
    return pattern;
}

const QRegularExpression& functionalColorPattern()
{
    static const QRegularExpression pattern = compiledExpression(kFunctionalColor,
                                                                 QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& emailAddressPattern()
{
    static const QRegularExpression pattern = compiledExpression(QRegularExpression::anchoredPattern(kEmailAddress));
    return pattern;
}

bool isHexColor(const QString& text)
{
    return hexColorPattern().isValid() && hexColorPattern().match(text).hasMatch();
}

bool isFunctionalColor(const QString& text)
{
    return functionalColorPattern().isValid() && functionalColorPattern().match(text).hasMatch();
}

bool isWebLink(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    // A host without a dot, such as "localhost", does not count as a web link.
    return url.isValid() && url.host().contains(u'.');
}

// Whether the lower-cased text starts with `prefix`. Full lower-casing, not
// case folding: the Kelvin sign lower-cases to "k", but "ſ" stays itself.
bool lowercasedStartsWith(const QString& text, QLatin1StringView prefix)
{
    // Cuts before lower-casing, so a long clip costs no more than a short one.
    return text.left(prefix.size()).toLower().startsWith(prefix);
}

bool startsWithMailto(const QString& text)
{
    return lowercasedStartsWith(text, QLatin1StringView("mailto:"));
}

} // namespace

DetectedClipType detectClipType(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (isHexColor(trimmed) || isFunctionalColor(trimmed))
        return {ClipboardType::color, std::nullopt};
    // Leaves before the code test, so an address is never taken for code. The second check catches
    // mailto links with a query after the address, which the pattern refuses.
    if (isEmailAddress(trimmed) || startsWithMailto(trimmed))
        return {};
    if (!trimmed.contains(u'\n') && !trimmed.contains(u' ')) {
        if (lowercasedStartsWith(trimmed, QLatin1StringView("http://"))
            || lowercasedStartsWith(trimmed, QLatin1StringView("https://"))) {
            if (isWebLink(trimmed))
                return {ClipboardType::link, std::nullopt};
        } else if (lowercasedStartsWith(trimmed, QLatin1StringView("www."))) {
            // The scheme is added for this check only: without one QUrl would read the text as a
            // path and find no host.
            if (isWebLink(QLatin1StringView("https://") + trimmed))
                return {ClipboardType::link, std::nullopt};
        }
    }
    if (std::optional<QString> language = CodeLanguageDetector::detect(trimmed))
        return {ClipboardType::code, std::move(language)};
    return {};
}

bool isEmailAddress(const QString& text)
{
    QString candidate = text.trimmed();
    // Drops the 7 characters of "mailto:" in any letter case, then trims again for a space after
    // the colon.
    if (startsWithMailto(candidate))
        candidate = candidate.sliced(7).trimmed();
    if (candidate.contains(u' ') || candidate.contains(u'\n'))
        return false;
    return emailAddressPattern().match(candidate).hasMatch();
}

bool isEmailAddress(const ClipText& text)
{
    // The length is tested first, so a long text is refused without being turned into a string.
    return !text.isLong() && isEmailAddress(text.toString());
}

QList<std::pair<QString, QRegularExpression>> clipClassificationPatterns()
{
    // The address is listed by its source without anchors, while the expression beside it has
    // them.
    return {{kHexColor, hexColorPattern()},
            {kFunctionalColor, functionalColorPattern()},
            {kEmailAddress, emailAddressPattern()}};
}

bool isGIFData(const QByteArray& data)
{
    // Both GIF signatures, GIF87a and GIF89a, begin with these four bytes; data shorter than that
    // is refused.
    return data.startsWith(QByteArrayView("GIF8"));
}

const QString& gifPasteboardType()
{
    static const QString type = PasteboardType::gif;
    return type;
}

ClipText semanticText(const ClipboardItem& item)
{
    // Most clips have their content alone: it is shared, not copied, since
    // the meaning index is handed every clip's text at each save.
    const bool alone = !item.extras->title && !item.extras->linkTitle && !item.extras->linkDescription
                       && !item.extras->extractedText && !item.extras->barcodePayload && item.tags.isEmpty();
    if (alone)
        return item.content;
    QStringList parts{item.content};
    // These must be the same fields that `alone` tests, or a clip with only the new one would lose
    // it. Content "Invoice" with the title "March" and the tags "work" and "tax" gives "Invoice
    // March work tax".
    for (const OptionalText* field : {&item.extras->title, &item.extras->linkTitle, &item.extras->linkDescription,
                                      &item.extras->extractedText, &item.extras->barcodePayload}) {
        if (*field)
            parts.append(**field);
    }
    for (const ClipTag& tag : item.tags)
        parts.append(tag.name);
    return parts.join(u' ');
}

} // namespace pindra
