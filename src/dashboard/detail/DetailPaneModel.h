#pragma once

#include "content/ColorParsing.h"
#include "content/LinkPreview.h"
#include "core/ClipboardItem.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

// What the detail pane of the dashboard shows for one clip, as plain values:
// the widgets under dashboard/views/detail only lay these out. Main thread;
// none of it fails.

// The address a click on a link card opens: the trimmed content, with
// "https://" in front when it starts with neither "http://" nor "https://";
// none unless that is a browsable web address with a host.
std::optional<QString> linkOpenAddress(const QString& content);

// The small square tile that stands for a clip.
struct ClipThumbnailSpec {
    enum class Kind { iconTile, image, colorSwatch, linkTile, fileIcon };
    Kind kind = Kind::iconTile;
    // iconTile (and the image's stand-in when its picture cannot be had).
    QString symbol;
    std::optional<QColor> tint;
    // colorSwatch
    QColor color;
    // linkTile: the offline preview and the Media images by file name.
    std::optional<LinkPreview> preview;
    std::optional<QString> imageName;
    std::optional<QString> iconName;
    // fileIcon: the first path, which exists.
    QString filePath;

    bool operator==(const ClipThumbnailSpec&) const = default;
};
// A masked image clip shows its kind's tile, not its picture (which may be
// a readable code).
ClipThumbnailSpec clipThumbnail(const ClipboardItem& item, bool masked = false);
// The icon tile an image clip falls back to when its picture is missing.
ClipThumbnailSpec iconTileSpec(const QString& symbol, std::optional<QColor> tint = std::nullopt);
// A Media file name that may be looked up: set and without a "/".
std::optional<QString> mediaFileName(const std::optional<QString>& name);

// The tints of the thumbnail and the kind tiles.
QColor emailTint(); // violet
QColor linkTint(); // blue
QColor codeTint(); // indigo
QColor fileTint(); // emerald

// The header's second line: "Email Address • @domain", a link's host, or
// the kind's name. A masked clip keeps its kind but shows nothing of its
// content.
QString detailKindLine(const ClipboardItem& item, bool masked);

// The sections of the pane, top to bottom.
enum class DetailSection { header, actionRow, sourceCard, preview, actions, board, tags, content, information };

// What the preview section shows for a clip.
struct PreviewChoice {
    enum class Kind { none, email, image, color, code, link, imageFile };
    Kind kind = Kind::none;
    QString address; // email: the trimmed content
    QString domain; // email: after its first "@"
    ColorValue color; // color
    QString language; // code: the clip's language, "text" without one
    QString filePath; // imageFile
};
// `imageLoads`: whether the full picture of an image clip can be had.
PreviewChoice previewChoice(const ClipboardItem& item, bool imageLoads);
// The e-mail card's second line: "Email address", or "Email · " and the domain.
QString emailSecondLine(const QString& domain);

// The sections shown for a clip: the source card only with a source page
// or window title, the preview only when its kind has one.
QList<DetailSection> detailPaneSections(const ClipboardItem& item, const PreviewChoice& preview);

// The source card.
bool isFileSource(const ClipboardItem& item);
struct SourceCardTexts {
    QString title;
    QString detail;

    bool operator==(const SourceCardTexts&) const = default;
};
// None when the clip has neither a source address nor a window title.
// `sourceLabel`: the short name of the source (file name, host, title).
std::optional<SourceCardTexts> sourceCardTexts(const ClipboardItem& item, const std::optional<QString>& sourceLabel);
// "Open" for a document, "Go to source" for a page or window.
QString goToSourceLabel(bool isFile);
QString goToSourceTooltip(bool isFile);
inline const QString kGoToSourceSymbol = QStringLiteral("arrow.up.forward.app");

// The link card of a link clip; none when no preview can be made.
struct LinkCardFields {
    LinkPreview preview;
    QString title;
    std::optional<QString> summary;
    std::optional<QString> siteName;
    std::optional<QString> imageName;
    std::optional<QString> iconName;
    bool isLoading = false;
    // "Link preview: <title>, <host>".
    QString accessibleName;
};
std::optional<LinkCardFields> linkCardFields(const ClipboardItem& item, bool isLoading);

// The content section: at most 400 lines of at most 1,000 characters.
inline constexpr qsizetype kMaxPreviewLines = 400;
inline constexpr qsizetype kMaxPreviewLineLength = 1000;
struct BoundedPreview {
    QStringList lines; // never empty
    bool truncated = false;

    bool operator==(const BoundedPreview&) const = default;
};
BoundedPreview boundedPreview(const QString& text);
inline const QString kTruncatedPreviewNote = QStringLiteral(
    "Showing the start of this clip. Copy it to get all of it.");
// "Code" or "Content", and "<n> line(s) · <m> chars".
struct ContentHeader {
    QString title;
    QString counts;

    bool operator==(const ContentHeader&) const = default;
};
ContentHeader contentSectionHeader(const ClipboardItem& item);
// "1200 × 800 px": the picture's size in whole points.
QString imageSizeLine(const QSizeF& size);

} // namespace pindra
