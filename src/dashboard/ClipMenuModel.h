#pragma once

#include "core/ClipboardItem.h"

#include <QList>
#include <QString>

namespace pindra {

// Everything the clip context menu can run. The one menu is shown by list
// rows, grid cards and the detail pane's "More" button.
enum class ClipCommand {
    none, // dividers and submenu headers
    copyToClipboard,
    copyAsPlainText,
    pasteToActiveApp,
    pasteAsPlainText,
    revealFilesInFinder,
    goToSource,
    saveAsSnippet,
    rename,
    edit,
    copyRecognizedText,
    togglePin,
    addToBoard, // a submenu filled by the board picker
    openInBrowser,
    copyCleanURL,
    copyMarkdownLink,
    composeInMail,
    copyEmailDomain,
    copyRGB,
    copyHSL,
    openInCodeEditor,
    copyMarkdownCodeBlock,
    openFile,
    revealInFinder,
    copyFilePath,
    saveImageAs,
    copyUppercase,
    copyLowercase,
    share, // a submenu: "Email" and "Save to File…"
    shareByEmail,
    saveToFile,
    moveToTrash,
    restoreClip,
    deleteForever,
};

// Where the menu opens. The Trash shows only restoring and deleting for
// good; every other place shows the same regular menu.
enum class ClipMenuPlace { row, card, detailMore, trash, board };

// What the menu needs to know beyond the clip.
struct ClipMenuContext {
    // The clip is sensitive and not revealed: no title carries its content.
    bool masked = false;
    // The clip's recorded source can be opened again.
    bool canOpenSource = false;
};

struct ClipMenuItem {
    ClipCommand command = ClipCommand::none;
    QString title;
    // The symbol's name in the icon registry.
    QString symbol;
    bool enabled = true;
    bool destructive = false;
    bool separator = false;
    // Entries of a submenu; the "Add to Board" submenu is filled elsewhere
    // and stays empty here.
    QList<ClipMenuItem> submenu;
    // What a screen reader says; the title unless the title is not enough.
    QString accessibleName;

    bool isSubmenu() const { return command == ClipCommand::addToBoard || !submenu.isEmpty(); }
};

// The entries for one clip, built anew each time the menu opens.
QList<ClipMenuItem> clipContextMenu(const ClipboardItem& item, ClipMenuPlace place, const ClipMenuContext& context);

// "Reveal in Finder" for exactly one file path, else "Reveal All in Finder",
// with the desktop's file manager named instead.
QString revealInFinderLabel(const ClipboardItem& item);
// "Unpin Clip" for a pinned clip, "Pin Clip" otherwise.
QString pinMenuLabel(const ClipboardItem& item);

} // namespace pindra
