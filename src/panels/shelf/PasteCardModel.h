#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "panels/RecognizedText.h"
#include "ui/DesignTokens.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace pindra {

// Everything a shelf card shows that can be decided without a display.
namespace PasteCard {

inline constexpr int kSide = 190;
inline constexpr int kHeaderHeight = 38;
inline constexpr int kBodyHeight = 152;
inline constexpr int kLinkBannerHeight = 75;
inline constexpr qreal kCornerRadius = 16;

// "Text", "Image", "Color", "Link", "Code" or "File".
QString kindLabel(ClipboardType type);

enum class Body { email, text, image, color, link, code, file };
// An e-mail address wins over the clip's kind.
Body bodyKind(const ClipboardItem& item);

// The text body: the first non-blank line in bold, then the other
// non-blank lines joined with blanks, or the whole content when there are
// fewer than two.
struct TextBody {
    std::optional<QString> headline;
    QString detail;
    int detailMaxLines = 6;

    bool operator==(const TextBody&) const = default;
};
TextBody textBody(const QString& content);
// The address as shown: trimmed, a "mailto:" kept.
QString emailText(const QString& content);

// Host of the content read as an address; none when it has none.
std::optional<QString> urlHost(const QString& content);
struct LinkBody {
    QString title;
    QString subtitle;

    bool operator==(const LinkBody&) const = default;
};
LinkBody linkBody(const ClipboardItem& item);

// The language upper-cased, or "CODE".
QString codeBadge(const ClipboardItem& item);
QString codeText(const QString& content);

struct ColorBody {
    Color swatch; // the parsed colour, or the system grey
    std::optional<QString> name; // only for a colour that parsed
    QString text; // the content upper-cased

    bool operator==(const ColorBody&) const = default;
};
ColorBody colorBody(const QString& content);

struct FileBody {
    QString name;
    std::optional<QString> countText; // "2 files"; none for one file

    bool operator==(const FileBody&) const = default;
};
FileBody fileBody(const ClipboardItem& item);

// "1920 × 1080", each side truncated to a whole number.
QString imageSizeText(const QSizeF& size);

// Cream under a clip from a notes application, else white / charcoal.
Color bodyBackground(const ClipboardItem& item);
// The appearance a body's contents are drawn in. The cream is light in
// either appearance, so what lies on it takes the light colours; other
// bodies follow the card's (nullopt).
std::optional<QString> bodyAppearance(const ClipboardItem& item);

// The outline, shadow and scale of a card; selection wins over hover.
struct Look {
    bool gradientAccentStroke = false; // accent to deep accent
    bool hoverStroke = false; // else the resting card stroke
    qreal strokeWidth = 1;
    Color shadowColor;
    qreal shadowRadius = 4;
    qreal shadowY = 2;
    qreal scale = 1;

    bool operator==(const Look&) const = default;
};
Look look(bool isSelected, bool isHovering);

// The context menu, top to bottom.
struct MenuEntry {
    enum class Action { paste, copy, copyRecognizedText, divider, quickLook, addToBoard, remove };
    Action action = Action::divider;
    QString title;
    QString symbol;
    bool destructive = false;

    bool operator==(const MenuEntry&) const = default;
};
QList<MenuEntry> menuEntries(const ClipboardItem& item, const QString& targetAppName);
// A board in the "Add to Board" submenu: an emoji icon before the name.
QString boardMenuTitle(const ClipboardCollection& board);

} // namespace PasteCard

// The title of a clip's preview: its page title, else its application,
// else its kind.
QString quickLookTitle(const ClipboardItem& item);

} // namespace pindra
