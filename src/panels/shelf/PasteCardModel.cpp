/*
 * Works out the texts, colours and measures of a shelf card from a clip, in functions that keep no
 * state between calls and touch no widget. bodyKind() chooses the sort of body, and the function
 * for that sort supplies what goes in it. look() depends only on selection and hover, while
 * menuEntries() describes the context menu as data for the caller to build and act on. Details a
 * clip may lack, such as a page title or a language, have a fallback, so the card still has
 * something to show.
 */
#include "panels/shelf/PasteCardModel.h"

#include "content/ColorParsing.h"
#include "core/ClipClassification.h"
#include "ui/BoardIconCatalog.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace pindra::PasteCard {

QString kindLabel(ClipboardType type)
{
    return clipboardTypeSingularName(type);
}

Body bodyKind(const ClipboardItem& item)
{
    // This runs before the switch, so a clip stored as text or as a link gets the email body when
    // its content is an address.
    if (isEmailAddress(item.content))
        return Body::email;
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // that is not handled here.
    switch (item.type) {
    case ClipboardType::text:
        return Body::text;
    case ClipboardType::image:
        return Body::image;
    case ClipboardType::color:
        return Body::color;
    case ClipboardType::link:
        return Body::link;
    case ClipboardType::code:
        return Body::code;
    case ClipboardType::file:
        return Body::file;
    }
    // Reached only by a value outside the kinds above, which is then shown as text.
    return Body::text;
}

TextBody textBody(const QString& content)
{
    // Line feeds, carriage returns and the other line and paragraph breaks.
    static const QRegularExpression newlines(QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString& line : content.split(newlines)) {
        // A carriage return followed by a line feed splits twice and leaves an empty piece
        // between. all_of is true for an empty range, so that piece counts as blank and is dropped
        // along with lines of spaces.
        const bool blank = std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
        if (!blank)
            lines.append(line);
    }
    TextBody body;
    if (!lines.isEmpty())
        body.headline = lines.first();
    // "Title", an empty line, "a" and "b" give the headline "Title" and the detail "a b", up to 5
    // lines. A lone "Hello" is both headline and detail, with up to 6 lines. Blank content has no
    // headline and is kept unchanged as the detail.
    if (lines.size() >= 2) {
        body.detail = lines.mid(1).join(QLatin1Char(' '));
        body.detailMaxLines = 5;
    } else {
        body.detail = content;
        body.detailMaxLines = 6;
    }
    return body;
}

QString emailText(const QString& content)
{
    return content.trimmed();
}

std::optional<QString> urlHost(const QString& content)
{
    const QUrl url(content, QUrl::StrictMode);
    // A bare domain without a scheme parses as a valid path with an empty host, so validity alone
    // is not enough and the host is tested too.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

LinkBody linkBody(const ClipboardItem& item)
{
    const std::optional<QString> host = urlHost(item.content);
    const QString hostOrContent = host.value_or(item.content);
    // Without a page title both lines read the same: the host, or the whole content when there is
    // no host.
    return {item.extras->linkTitle.value_or(hostOrContent), hostOrContent};
}

QString codeBadge(const ClipboardItem& item)
{
    // Only a missing language gives "CODE"; one that is set but empty gives an empty badge.
    return item.language ? item.language->toUpper() : QStringLiteral("CODE");
}

QString codeText(const QString& content)
{
    return content.trimmed();
}

ColorBody colorBody(const QString& content)
{
    ColorBody body;
    body.text = content.toUpper();
    // The content is parsed as it was copied, not in the upper-cased form that is shown. The name
    // is looked up from red, green and blue alone.
    if (const std::optional<ColorValue> parsed = parseColor(content)) {
        body.swatch = Color(parsed->toQColor());
        body.name = nearestColorName(parsed->red, parsed->green, parsed->blue);
    } else {
        body.swatch = Color::gray();
    }
    return body;
}

FileBody fileBody(const ClipboardItem& item)
{
    FileBody body;
    // The split covers the whole content, so with several paths the name is what follows the very
    // last slash: "/a/one.txt" and "/b/two.txt" on two lines give "two.txt" with "2 files". Even
    // empty content splits into one piece, so last() has an element to return.
    body.name = item.extras->linkTitle.value_or(item.content.split(QLatin1Char('/')).last());
    const qsizetype pieces = item.content.split(QLatin1Char('\n')).size();
    if (pieces >= 2)
        body.countText = QString::number(pieces) + QStringLiteral(" files");
    return body;
}

QString imageSizeText(const QSizeF& size)
{
    // Sides are cut, not rounded: 1919.9 by 1080.5 reads as 1919 by 1080.
    return QStringLiteral("%1 \u00D7 %2").arg(qint64(std::trunc(size.width()))).arg(qint64(std::trunc(size.height())));
}

namespace {

// Any application name containing "notes", in any letter case, counts; a clip without one does
// not. bodyBackground() and bodyAppearance() share this test, so a cream body cannot end up with
// the light text of the dark appearance.
bool hasCreamBody(const ClipboardItem& item)
{
    return item.sourceAppName && item.sourceAppName->toLower().contains(QLatin1String("notes"));
}

} // namespace

Color bodyBackground(const ClipboardItem& item)
{
    if (hasCreamBody(item))
        return Color::dsCream();
    return Color(Color::white().light(), Color::dsGray950().dark());
}

std::optional<QString> bodyAppearance(const ClipboardItem& item)
{
    if (hasCreamBody(item))
        return lightAppearanceName;
    return std::nullopt;
}

Look look(bool isSelected, bool isHovering)
{
    Look result;
    // Returning from this branch leaves hoverStroke false, so at most one of the two stroke flags
    // is set, and a selected card looks the same with or without the pointer over it.
    if (isSelected) {
        result.gradientAccentStroke = true;
        result.strokeWidth = 2;
        result.shadowColor = Color::dsAccent().opacity(0.30);
        result.shadowRadius = 12;
        result.shadowY = 6;
        result.scale = 1.03;
        return result;
    }
    result.hoverStroke = isHovering;
    result.strokeWidth = 1;
    result.shadowColor = Color::black().opacity(isHovering ? 0.18 : 0.08);
    result.shadowRadius = isHovering ? 8 : 4;
    result.shadowY = 2;
    result.scale = isHovering ? 1.015 : 1;
    return result;
}

QList<MenuEntry> menuEntries(const ClipboardItem& item, const QString& targetAppName)
{
    using Action = MenuEntry::Action;
    QList<MenuEntry> entries;
    entries.append({Action::paste, QStringLiteral("Paste to ") + targetAppName,
                    QStringLiteral("arrow.right.doc.on.clipboard"), false});
    entries.append({Action::copy, QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), false});
    // This entry is there only when the clip has recognised text to copy, so the menu has 7 or 8
    // entries and those below shift by one. Tell entries apart by their action, not their
    // position.
    if (recognizedTextToCopy(item))
        entries.append({Action::copyRecognizedText, QStringLiteral("Copy Recognized Text (OCR)"),
                        QStringLiteral("text.viewfinder"), false});
    entries.append({Action::divider, {}, {}, false});
    entries.append({Action::quickLook, QStringLiteral("Quick Look"), QStringLiteral("eye"), false});
    entries.append({Action::addToBoard, QStringLiteral("Add to Board"), {}, false});
    entries.append({Action::divider, {}, {}, false});
    entries.append({Action::remove, QStringLiteral("Delete"), QStringLiteral("trash"), true});
    return entries;
}

QString boardMenuTitle(const ClipboardCollection& board)
{
    // An icon without an emoji is left out, since its string would appear as plain text before the
    // name.
    if (containsEmoji(board.icon))
        return board.icon + QLatin1Char(' ') + board.name;
    return board.name;
}

} // namespace pindra::PasteCard

namespace pindra {

QString quickLookTitle(const ClipboardItem& item)
{
    // The choice goes by whether a value is set, not by what it holds, so a title that is set but
    // empty still wins over the application's name.
    if (item.extras->linkTitle)
        return *item.extras->linkTitle;
    if (item.sourceAppName)
        return *item.sourceAppName;
    return PasteCard::kindLabel(item.type);
}

} // namespace pindra
