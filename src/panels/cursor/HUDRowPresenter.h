#pragma once

#include "core/ClipboardItem.h"
#include "paste/AppRules.h"
#include "paste/Separators.h"
#include "platform/Workspace.h"
#include "snippets/Snippet.h"
#include "ui/DesignTokens.h"

#include <QString>

#include <optional>

namespace pindra {

// What fills a clip row's 30-point tile.
enum class HUDBadgeKind { generic, thumbnail, swatch, linkTile, fileIcon };

// Picks the tile from the clip and what could be found for it: a thumbnail
// of an image clip, and whether its one file still exists.
HUDBadgeKind hudBadgeKind(const ClipboardItem& item, bool hasThumbnail, bool singleFileExists);

// The symbol tile used when nothing better can be drawn.
struct HUDGenericBadge {
    QString symbol;
    std::optional<Color> tint; // none: no tint, secondary label colour
    bool operator==(const HUDGenericBadge&) const = default;
};
// `fileTint`: a file clip that shows no file icon.
HUDGenericBadge hudGenericBadge(const ClipboardItem& item, bool fileTint);

// The row's one-line title; never shortened here.
QString hudPreviewText(const ClipboardItem& item);
// Where the clip came from: a site, a file, a title or the application.
QString hudSourceLabel(const ClipboardItem& item);
// The application's icon in the meta line.
bool hudShowsAppIcon(const ClipboardItem& item);
// The key cap of the first nine rows ("Ctrl+1" ... "Ctrl+9").
std::optional<QString> hudShortcutLabel(int index);
// A snippet's stored content on one line, placeholders left as typed.
QString hudSnippetContentLine(const Snippet& snippet);

// The pill beside the paste target when its rule changes the format.
struct CursorTargetHint {
    QString title;
    QString symbol;
    QString tooltip;
    bool operator==(const CursorTargetHint&) const = default;
};
std::optional<CursorTargetHint> cursorTargetHint(const std::optional<AppRule>& rule);
// The paste target's name, "App" when it has none.
QString pasteTargetName(const RunningApplication& app);

// What the stack bar's separator menu says of each separator.
QString stackSeparatorDescription(StackSeparator separator);
// "Paste 3".
QString pasteStackTitle(qsizetype count);

// The scope chips: a dark pill with white text in a light appearance, a white
// pill with dark text in a dark one.
Color scopeChipFill(bool selected);
Color scopeChipText(bool selected);

} // namespace pindra
