/*
 * Turns one clip into plain display values: its tile, its kind line, the list of sections to lay
 * out, and the texts of the preview, source and link cards. The functions keep no state about
 * clips, so each call works from its arguments alone, plus a look at the disk for file clips.
 * previewChoice comes before detailPaneSections, which takes its result to decide whether a
 * preview section exists. Tile, kind line and preview all test for an e-mail address before
 * looking at the clip's type, so the three agree on such a clip. Content that cannot be parsed
 * leads to a plainer tile, no preview or an empty optional, not to an error.
 */
#include "dashboard/detail/DetailPaneModel.h"

#include "content/Graphemes.h"
#include "core/ClipClassification.h"
#include "dashboard/ClipDisplayTexts.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace pindra {

namespace {

bool startsWithWebScheme(const QString& text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

QString withoutMailto(const QString& trimmed)
{
    return trimmed.startsWith(u"mailto:", Qt::CaseInsensitive) ? trimmed.mid(7).trimmed() : trimmed;
}

bool isImageFileName(const QString& path)
{
    static const QMimeDatabase mimes;
    // MatchExtension judges by the name alone, without opening the file. A name with no known
    // extension gets the default type, which is refused below.
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.name().startsWith(u"image/");
}

} // namespace

std::optional<QString> linkOpenAddress(const QString& content)
{
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString address = startsWithWebScheme(trimmed) ? trimmed : QStringLiteral("https://") + trimmed;
    return isWebAddress(address) ? std::optional(address) : std::nullopt;
}

QColor emailTint()
{
    return QColor(0x8B, 0x5C, 0xF6);
}

QColor linkTint()
{
    return QColor(0x18, 0x77, 0xF2);
}

QColor codeTint()
{
    return QColor(0x63, 0x66, 0xF1);
}

QColor fileTint()
{
    return QColor(0x10, 0xB9, 0x81);
}

ClipThumbnailSpec iconTileSpec(const QString& symbol, std::optional<QColor> tint)
{
    ClipThumbnailSpec spec;
    spec.kind = ClipThumbnailSpec::Kind::iconTile;
    spec.symbol = symbol;
    spec.tint = tint;
    return spec;
}

// Refusing "/" means a whole address or a path stored in the same field gives no name, and the
// tile or card is then built without that picture.
std::optional<QString> mediaFileName(const std::optional<QString>& name)
{
    if (!name || name->isEmpty() || name->contains(u'/'))
        return std::nullopt;
    return name;
}

ClipThumbnailSpec clipThumbnail(const ClipboardItem& item, bool masked)
{
    const ClipThumbnailSpec text = iconTileSpec(QStringLiteral("text.alignleft"));
    // Comes before the switch, so an address gets the envelope whatever type the clip was stored
    // with.
    if (isEmailAddress(item.content))
        return iconTileSpec(QStringLiteral("envelope"), emailTint());
    switch (item.type) {
    case ClipboardType::image: {
        // The picture when it can be had, else this tile.
        ClipThumbnailSpec spec = iconTileSpec(QStringLiteral("photo"));
        // The symbol is set either way. Masking only keeps the kind at iconTile, so the picture is
        // not asked for.
        if (!masked)
            spec.kind = ClipThumbnailSpec::Kind::image;
        return spec;
    }
    case ClipboardType::color: {
        const std::optional<ColorValue> color = parseColor(item.content);
        if (!color)
            return text;
        ClipThumbnailSpec spec;
        spec.kind = ClipThumbnailSpec::Kind::colorSwatch;
        spec.color = color->toQColor();
        return spec;
    }
    case ClipboardType::link: {
        std::optional<LinkPreview> preview = LinkPreview::fromURLString(item.content);
        if (!preview)
            return iconTileSpec(QStringLiteral("link"), linkTint());
        ClipThumbnailSpec spec;
        spec.kind = ClipThumbnailSpec::Kind::linkTile;
        spec.preview = std::move(preview);
        spec.imageName = mediaFileName(item.extras->linkMetadataImageUrl);
        spec.iconName = mediaFileName(item.extras->linkIconFileName);
        return spec;
    }
    case ClipboardType::code:
        return iconTileSpec(QStringLiteral("chevron.left.forwardslash.chevron.right"), codeTint());
    case ClipboardType::file: {
        const QStringList paths = item.filePaths();
        // Only the first path is tested. When it is gone, or the clip lists no paths, the folder
        // tile stands in, which keeps the promise that a fileIcon spec names an existing path.
        if (!paths.isEmpty() && QFileInfo::exists(paths.first())) {
            ClipThumbnailSpec spec;
            spec.kind = ClipThumbnailSpec::Kind::fileIcon;
            spec.filePath = paths.first();
            return spec;
        }
        return iconTileSpec(QStringLiteral("folder"), fileTint());
    }
    case ClipboardType::text:
        break;
    }
    return text;
}

QString detailKindLine(const ClipboardItem& item, bool masked)
{
    if (isEmailAddress(item.content)) {
        const QString domain = afterFirstAt(withoutMailto(item.content.trimmed()));
        if (domain.isEmpty() || masked)
            return QStringLiteral("Email Address");
        return QStringLiteral("Email Address \u2022 @") + domain;
    }
    if (item.type == ClipboardType::link && !masked)
        return displayHost(item.content);
    return clipboardTypeSingularName(item.type);
}

// A case that finds nothing to show leaves the kind at none, and detailPaneSections then omits the
// preview section.
PreviewChoice previewChoice(const ClipboardItem& item, bool imageLoads)
{
    PreviewChoice choice;
    if (isEmailAddress(item.content)) {
        choice.kind = PreviewChoice::Kind::email;
        choice.address = item.content.trimmed();
        choice.domain = afterFirstAt(choice.address);
        return choice;
    }
    switch (item.type) {
    case ClipboardType::image:
        if (imageLoads)
            choice.kind = PreviewChoice::Kind::image;
        break;
    case ClipboardType::color:
        if (const std::optional<ColorValue> color = parseColor(item.content)) {
            choice.kind = PreviewChoice::Kind::color;
            choice.color = *color;
        }
        break;
    case ClipboardType::code:
        choice.kind = PreviewChoice::Kind::code;
        choice.language = item.language && !item.language->isEmpty() ? *item.language : QStringLiteral("text");
        break;
    case ClipboardType::link:
        if (LinkPreview::fromURLString(item.content))
            choice.kind = PreviewChoice::Kind::link;
        break;
    case ClipboardType::file: {
        const QStringList paths = item.filePaths();
        // Exactly one path is needed; several images give no preview. The name is tested before
        // the disk is asked, and isFile turns away a missing file or a folder named like "a.png".
        if (paths.size() == 1 && isImageFileName(paths.first()) && QFileInfo(paths.first()).isFile()) {
            choice.kind = PreviewChoice::Kind::imageFile;
            choice.filePath = paths.first();
        }
        break;
    }
    case ClipboardType::text:
        break;
    }
    return choice;
}

QString emailSecondLine(const QString& domain)
{
    return domain.isEmpty() ? QStringLiteral("Email address") : QStringLiteral("Email") + kDetailsDot + domain;
}

QList<DetailSection> detailPaneSections(const ClipboardItem& item, const PreviewChoice& preview)
{
    QList<DetailSection> sections{DetailSection::header, DetailSection::actionRow};
    // Must stay the same condition as in sourceCardTexts, so that the section is listed exactly
    // when there are texts to fill it.
    if (item.sourceURL || item.sourceTitle)
        sections.append(DetailSection::sourceCard);
    if (preview.kind != PreviewChoice::Kind::none)
        sections.append(DetailSection::preview);
    sections.append({DetailSection::actions, DetailSection::board, DetailSection::tags, DetailSection::content,
                     DetailSection::information});
    return sections;
}

bool isFileSource(const ClipboardItem& item)
{
    if (!item.sourceURL)
        return false;
    const QUrl url(*item.sourceURL, QUrl::StrictMode);
    return url.isValid() && url.isLocalFile();
}

std::optional<SourceCardTexts> sourceCardTexts(const ClipboardItem& item, const std::optional<QString>& sourceLabel)
{
    if (!item.sourceURL && !item.sourceTitle)
        return std::nullopt;
    SourceCardTexts texts;
    texts.title = item.sourceTitle ? *item.sourceTitle : item.sourceDisplayName();
    QStringList values;
    for (const std::optional<QString>& value :
         std::initializer_list<std::optional<QString>>{item.sourceAppName, sourceLabel}) {
        if (!value)
            continue;
        // The label falls back to the application's name: said once.
        if ((item.sourceTitle && *value == *item.sourceTitle) || values.contains(*value))
            continue;
        values.append(*value);
    }
    texts.detail = values.join(kDetailsDot);
    return texts;
}

QString goToSourceLabel(bool isFile)
{
    return isFile ? QStringLiteral("Open") : QStringLiteral("Go to source");
}

QString goToSourceTooltip(bool isFile)
{
    return isFile ? QStringLiteral("Open the document this was copied from")
                  : QStringLiteral("Open the page and highlight what you copied");
}

std::optional<LinkCardFields> linkCardFields(const ClipboardItem& item, bool isLoading)
{
    std::optional<LinkPreview> preview = LinkPreview::fromURLString(item.content);
    if (!preview)
        return std::nullopt;
    LinkCardFields fields;
    fields.preview = *preview;
    // An empty stored title counts as missing, so the card's heading falls back to the one made
    // from the address.
    fields.title = item.extras->linkTitle && !item.extras->linkTitle->isEmpty() ? *item.extras->linkTitle
                                                                                : preview->title;
    if (item.extras->linkDescription && !item.extras->linkDescription->isEmpty())
        fields.summary = item.extras->linkDescription;
    fields.siteName = item.extras->linkSiteName;
    fields.imageName = mediaFileName(item.extras->linkMetadataImageUrl);
    fields.iconName = mediaFileName(item.extras->linkIconFileName);
    fields.isLoading = isLoading;
    fields.accessibleName = QStringLiteral("Link preview: ")
                            + (item.extras->linkTitle ? *item.extras->linkTitle : preview->title) + QStringLiteral(", ")
                            + preview->host;
    return fields;
}

BoundedPreview boundedPreview(const QString& text)
{
    BoundedPreview preview;
    const QStringView view(text);
    qsizetype start = 0;
    auto collect = [&](QStringView line) {
        // Tested before adding, so exactly 400 lines are not marked truncated; only a 401st sets
        // the flag, and false tells the caller to stop scanning the rest of a long clip.
        if (preview.lines.size() >= kMaxPreviewLines) {
            preview.truncated = true;
            return false;
        }
        const QString whole = line.toString();
        // The limit counts graphemes, so a cut never splits a combined character. The ellipsis
        // comes on top of the 1,000, and later lines are still collected.
        if (!hasMoreGraphemesThan(whole, kMaxPreviewLineLength)) {
            preview.lines.append(whole);
        } else {
            preview.lines.append(leadingGraphemes(whole, kMaxPreviewLineLength) + QStringLiteral("\u2026"));
            preview.truncated = true;
        }
        return true;
    };
    // Lines end at LF, CR, CR LF, U+0085, U+2028 and U+2029; a final break
    // starts no further line.
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t c = view[i].unicode();
        const bool isBreak = c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!isBreak)
            continue;
        if (!collect(view.mid(start, i - start)))
            return preview;
        // Steps over the LF of a CR LF pair. In "a\r\nb" the break at 1 moves i to 2 and start to
        // 3, giving "a" and "b"; otherwise an empty line would appear between them.
        if (c == u'\r' && i + 1 < view.size() && view[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Takes the text after the last break. For "a\n" start equals the size, so no empty second
    // line is added.
    if (start < view.size() && !collect(view.mid(start)))
        return preview;
    // Reached with no lines only for empty text, as a lone break already yields one empty line.
    // This keeps the list from ever being empty.
    if (preview.lines.isEmpty())
        preview.lines.append(QString());
    return preview;
}

ContentHeader contentSectionHeader(const ClipboardItem& item)
{
    ContentHeader header;
    header.title = item.type == ClipboardType::code ? QStringLiteral("Code") : QStringLiteral("Content");
    const qsizetype lines = displayLineCount(item.content);
    // size() counts UTF-16 units, a different measure from the graphemes that limit a preview
    // line: an emoji stored as a surrogate pair adds 2.
    header.counts = QString::number(lines) + (lines == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"))
                    + kDetailsDot + QString::number(item.content.size()) + QStringLiteral(" chars");
    return header;
}

QString imageSizeLine(const QSizeF& size)
{
    // The casts drop the fraction rather than round, so a width of 1200.9 reads 1200.
    return QString::number(qint64(size.width())) + QStringLiteral(" \u00D7 ") + QString::number(qint64(size.height()))
           + QStringLiteral(" px");
}

} // namespace pindra
