/*
 * Turns clips, snippets and app rules into the plain values a popup row draws: a tile kind, a
 * symbol with a tint, lines of text and colours. The functions are free and keep no state, so the
 * same input can be asked again at each repaint or reuse of a row. What needs the disk or an image
 * store, such as whether a file exists, comes in as a flag from the caller.
 */
#include "panels/cursor/HUDRowPresenter.h"

#include "panels/RowLine.h"

#include "content/ColorParsing.h"
#include "content/LinkPreview.h"
#include "core/ClipClassification.h"
#include "ui/ColorHelpers.h"
#include "ui/KeyGlyphs.h"

#include <QFileInfo>
#include <QUrl>

namespace pindra {

// A richer tile is chosen only when its data can be had, and all else falls back to generic. The
// painter relies on this: swatch means the content parsed as a colour, linkTile that it parsed as
// a link preview. A file clip with two paths is generic even if both exist.
HUDBadgeKind hudBadgeKind(const ClipboardItem& item, bool hasThumbnail, bool singleFileExists)
{
    switch (item.type) {
    case ClipboardType::image:
        return hasThumbnail ? HUDBadgeKind::thumbnail : HUDBadgeKind::generic;
    case ClipboardType::color:
        return parseColor(item.content) ? HUDBadgeKind::swatch : HUDBadgeKind::generic;
    case ClipboardType::link:
        return LinkPreview::fromURLString(item.content) ? HUDBadgeKind::linkTile : HUDBadgeKind::generic;
    case ClipboardType::file:
        return item.filePaths().size() == 1 && singleFileExists ? HUDBadgeKind::fileIcon : HUDBadgeKind::generic;
    case ClipboardType::text:
    case ClipboardType::code:
        return HUDBadgeKind::generic;
    }
    return HUDBadgeKind::generic;
}

HUDGenericBadge hudGenericBadge(const ClipboardItem& item, bool fileTint)
{
    HUDGenericBadge badge;
    badge.symbol = clipTypeBadge(item).symbol;
    // The order ranks the tints: an email address is violet even in a code clip, and the file tint
    // comes last.
    if (isEmailAddress(item.content))
        badge.tint = Color::dsViolet();
    else if (item.type == ClipboardType::code)
        badge.tint = Color::dsIndigo();
    else if (fileTint)
        badge.tint = Color::dsGreen();
    return badge;
}

QString hudPreviewText(const ClipboardItem& item)
{
    // A title set on the clip wins over whatever its type would give.
    if (item.extras->title)
        return *item.extras->title;
    switch (item.type) {
    case ClipboardType::link:
        if (item.extras->linkTitle && !item.extras->linkTitle->isEmpty())
            return *item.extras->linkTitle;
        if (const auto preview = LinkPreview::fromURLString(item.content))
            return preview->title;
        return item.content;
    case ClipboardType::file: {
        const QStringList paths = item.filePaths();
        if (paths.size() == 1)
            return QFileInfo(paths.first()).fileName();
        // Any count but one lands here, so three paths give "3 files" and an empty list "0 files".
        return QStringLiteral("%1 files").arg(paths.size());
    }
    case ClipboardType::image: {
        const QString text = item.extras->extractedText.value_or(QString()).trimmed();
        return text.isEmpty() ? QStringLiteral("Image") : oneLine(text);
    }
    case ClipboardType::color:
        return colorLabel(item.content);
    case ClipboardType::text:
    case ClipboardType::code:
        return oneLine(item.content);
    }
    return item.content;
}

QString hudSourceLabel(const ClipboardItem& item)
{
    // A link copied without a source page is labelled with the host of the link itself, ahead of
    // any title or application name.
    if (item.type == ClipboardType::link && !item.sourceURL) {
        if (const auto preview = LinkPreview::fromURLString(item.content))
            return preview->host;
    }
    if (item.sourceURL) {
        const QUrl url(*item.sourceURL, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            if (url.isLocalFile()) {
                const QString name = QFileInfo(url.toLocalFile()).fileName();
                // A path ending in a slash has no file name, so it falls through to the title or
                // application, as does a URL without a host.
                if (!name.isEmpty())
                    return name;
            } else if (!url.host().isEmpty()) {
                QString host = url.host();
                if (host.startsWith(QLatin1String("www.")))
                    host.remove(0, 4);
                return host;
            }
        }
    }
    if (item.sourceTitle)
        return *item.sourceTitle;
    return item.sourceDisplayName();
}

bool hudShowsAppIcon(const ClipboardItem& item)
{
    // A link without a source URL is labelled by its own host, so the application's icon would not
    // match the text beside it.
    return item.sourceAppName.has_value() && (item.type != ClipboardType::link || item.sourceURL.has_value());
}

std::optional<QString> hudShortcutLabel(int index)
{
    // Index 0 gives the cap for 1 and index 8 the cap for 9; index 9 and negative ones give none.
    if (index < 0 || index > 8)
        return std::nullopt;
    return linuxShortcutText(QStringLiteral("\u2318%1").arg(index + 1));
}

QString hudSnippetContentLine(const Snippet& snippet)
{
    QString line = snippet.content;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

std::optional<CursorTargetHint> cursorTargetHint(const std::optional<AppRule>& rule)
{
    if (!rule || !rule->format)
        return std::nullopt;
    CursorTargetHint hint;
    switch (*rule->format) {
    case PasteFormat::keepFormatting:
        return std::nullopt;
    case PasteFormat::plainText:
        hint.title = QStringLiteral("Plain text");
        hint.symbol = QStringLiteral("text.alignleft");
        break;
    case PasteFormat::markdown:
        hint.title = QStringLiteral("Markdown");
        hint.symbol = QStringLiteral("number");
        break;
    }
    // Built after the switch because it reuses the title chosen there. Both arguments go into one
    // call, so a percent sign in a name is not taken for a placeholder.
    hint.tooltip = QStringLiteral("App rule: paste as %1 in %2").arg(hint.title, rule->appName);
    return hint;
}

QString pasteTargetName(const RunningApplication& app)
{
    return app.localizedName.value_or(QStringLiteral("App"));
}

QString stackSeparatorDescription(StackSeparator separator)
{
    switch (separator) {
    case StackSeparator::newLine:
        return QStringLiteral("Each clip on its own line");
    case StackSeparator::tab:
        return QStringLiteral("Moves to the next field: fills forms and spreadsheets");
    case StackSeparator::space:
        return QStringLiteral("Clips run together on one line");
    case StackSeparator::nothing:
        return QStringLiteral("Clips pasted back to back");
    }
    return {};
}

QString pasteStackTitle(qsizetype count)
{
    return QStringLiteral("Paste %1").arg(count);
}

Color scopeChipFill(bool selected)
{
    // Each side of the pair is pinned to one variant of a colour. scopeChipText takes the other
    // variant of the same two colours, so change both together to keep the text readable.
    return selected ? Color(Color::dsGray975().light(), Color::white().dark()) : Color::clear();
}

Color scopeChipText(bool selected)
{
    return selected ? Color(Color::white().light(), Color::dsGray975().dark()) : Color::secondaryLabelColor();
}

} // namespace pindra
