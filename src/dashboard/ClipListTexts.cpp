/*
 * Decides the texts, symbols and colours that rows and cards of the clip list show, and what they
 * give to screen readers and to a drop. The functions keep no state and work from the clip, its
 * masking and the current time passed in. Card texts all start from cardExcerpt, and the source
 * label feeds both the visible and the spoken subtitle.
 */
#include "dashboard/ClipListTexts.h"

#include "content/CodeLanguageDetector.h"
#include "content/Graphemes.h"
#include "core/ClipClassification.h"
#include "dashboard/ClipDisplayTexts.h"

#include <QFileInfo>
#include <QUrl>

namespace pindra {

namespace {

} // namespace

// The address test comes before the kind, so a link or code clip holding just an e-mail address
// gets the envelope as well. Plain text leaves the switch for the last return.
KindTileStyle kindTileStyle(const ClipboardItem& item)
{
    if (isEmailAddress(item.content))
        return {QStringLiteral("envelope.fill"), QColor(0x8B, 0x5C, 0xF6), QStringLiteral("Email")};
    switch (item.type) {
    case ClipboardType::text:
        break;
    case ClipboardType::image:
        return {QStringLiteral("photo"), QColor(0x38, 0xBD, 0xF8), QStringLiteral("Image")};
    case ClipboardType::color:
        return {QStringLiteral("drop.fill"), QColor(0xF5, 0x9E, 0x0B), QStringLiteral("Color")};
    case ClipboardType::link:
        return {QStringLiteral("link"), QColor(0x10, 0xB9, 0x81), QStringLiteral("Link")};
    case ClipboardType::code:
        return {QStringLiteral("chevron.left.forwardslash.chevron.right"), QColor(0x63, 0x66, 0xF1),
                languageDisplayName(item.language)};
    case ClipboardType::file:
        return {QStringLiteral("folder.fill"), QColor(0x10, 0xB9, 0x81), QStringLiteral("File")};
    }
    return {QStringLiteral("doc.text"), QColor(0x18, 0x77, 0xF2), QStringLiteral("Text")};
}

std::optional<QString> clipSourceLabel(const ClipboardItem& item)
{
    if (item.sourceURL && !item.sourceURL->isEmpty()) {
        // Strict parsing turns a malformed address into an invalid URL. That case, and a valid URL
        // that has no host, fall through to the application's name.
        const QUrl url(*item.sourceURL, QUrl::StrictMode);
        if (url.isValid()) {
            if (url.isLocalFile())
                return QFileInfo(url.path()).fileName();
            const QString host = url.host();
            if (!host.isEmpty())
                return host.startsWith(u"www.") ? host.mid(4) : host;
        }
    }
    return item.sourceAppName;
}

QString listRowSubtitle(const ClipboardItem& item, bool masked)
{
    return rowSubtitle(item, clipSourceLabel(item), masked);
}

QString dateCellText(const ClipboardItem& item, Date now)
{
    const QString age = relativeTimeText(item, now);
    return item.isOneTimeCode ? QStringLiteral("Code") + kDetailsDot + age : age;
}

QString cardExcerpt(const QString& content)
{
    // Cut first, trimmed second: blanks at the start use up part of the 800 characters. Counting
    // graphemes keeps a combined character whole.
    return leadingGraphemes(content, 800).trimmed();
}

TextCardPreview textCardPreview(const QString& content)
{
    const QString excerpt = cardExcerpt(content);
    // The first line and everything after it, blank lines at the start
    // skipped: the rest stays whole.
    qsizetype start = 0;
    while (start < excerpt.size() && excerpt[start] == u'\n')
        ++start;
    const qsizetype breakAt = excerpt.indexOf(u'\n', start);
    TextCardPreview preview;
    preview.headline = breakAt < 0 ? excerpt.mid(start) : excerpt.mid(start, breakAt - start);
    QString rest = breakAt < 0 ? QString() : excerpt.mid(breakAt + 1);
    while (rest.startsWith(u'\n'))
        rest.remove(0, 1);
    // The body is everything left, inner line breaks included: "Title", an empty line, "Next" and
    // "More" give the headline "Title" and a body of two lines. A lone line of up to 70 characters
    // leaves the body empty.
    if (!rest.isEmpty())
        preview.body = rest.trimmed();
    else if (hasMoreGraphemesThan(preview.headline, 70))
        preview.body = preview.headline;
    return preview;
}

QString codeCardExcerpt(const QString& content)
{
    // The second cut counts from the trimmed text: after 400 leading blanks, up to 400 characters
    // of code remain.
    return leadingGraphemes(cardExcerpt(content), 500);
}

QString cardExcerpt(const ClipText& content)
{
    return leadingGraphemes(content, 800).trimmed();
}

// An excerpt is its own excerpt.
TextCardPreview textCardPreview(const ClipText& content)
{
    return textCardPreview(cardExcerpt(content));
}

QString codeCardExcerpt(const ClipText& content)
{
    return codeCardExcerpt(cardExcerpt(content));
}

QString fileCardDetail(const ClipboardItem& item)
{
    const QStringList paths = item.filePaths();
    if (paths.size() == 1) {
        QString path = paths.first();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        // "/docs/work/" gives "/docs", "/notes.txt" gives "/", and a bare name without a slash
        // gives an empty text.
        const qsizetype slash = path.lastIndexOf(u'/');
        return slash <= 0 ? (slash == 0 ? QStringLiteral("/") : QString()) : path.left(slash);
    }
    return QString::number(paths.size()) + QStringLiteral(" files");
}

ClipAccessibleTexts clipAccessibleTexts(const ClipboardItem& item, bool masked, Date now)
{
    // Returns before the content is read, so neither the pin nor the age of a masked clip is
    // spoken.
    if (masked)
        return {QString::fromUtf8(kMaskedText), QString::fromUtf8(kMaskedText)};
    // simplified() turns line breaks and runs of blanks into single spaces, so the name is one
    // line.
    QString title = displayTitle(item).simplified();
    if (item.isPinned)
        title += QStringLiteral(", Pinned");
    return {title, rowSubtitle(item, clipSourceLabel(item), false, /*spoken=*/true) + QStringLiteral(", ")
                       + dateCellText(item, now)};
}

std::optional<QString> dragText(const ClipboardItem& item, bool masked)
{
    // Masking is tested before the kind, so it holds back file paths as well as content.
    if (masked)
        return std::nullopt;
    switch (item.type) {
    case ClipboardType::image:
        return std::nullopt;
    case ClipboardType::file:
        return item.filePaths().join(u'\n');
    default:
        return item.content;
    }
}

} // namespace pindra
