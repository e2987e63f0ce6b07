#pragma once

#include "dashboard/ClipActions.h"
#include "dashboard/ClipMenuModel.h"

#include <functional>

class QMenu;
class QWidget;

namespace pindra {

class FileChooser;
class MainDashboardModel;

// Fills the "Add to Board" submenu for a clip; the board picker supplies it.
using AddToBoardMenuFiller = std::function<void(QMenu& menu, const ClipboardItem& item)>;

// What a dashboard window gives its clip actions beside its own model.
struct ClipActionServices {
    Pasteboard* pasteboard = nullptr;
    Opener* opener = nullptr;
    Sounds* sounds = nullptr;
    SnippetStore* snippets = nullptr;
    // The desktop's save dialog; Qt's own when none.
    FileChooser* fileChooser = nullptr;
    std::function<std::optional<QString>(const QByteArray& data, const QString& fileExtension)> writePreviewFile = {};
    std::function<bool(const ClipboardItem&)> canOpenClipSource = {};
    std::function<void(const ClipboardItem&)> openClipSource = {};
    // The board picker's "Add to Board" entries over the window's model.
    std::function<AddToBoardMenuFiller(MainDashboardModel&)> addToBoardMenu = {};
};

// Asks where to save through `chooser` (Qt's own dialog when none) over
// `window` without blocking, and shows failures in a warning box over it.
void useWindowDialogs(ClipActions::Dependencies& deps, QWidget* window, FileChooser* chooser = nullptr);

// Puts the entries into `menu`: titles with their symbols, separators,
// submenus and the destructive style; choosing an entry calls `run` with
// its command. Shared by list rows, grid cards and the detail's "More".
void fillClipContextMenu(QMenu& menu, const QList<ClipMenuItem>& items, const ClipboardItem& item,
                         const std::function<void(ClipCommand)>& run, const AddToBoardMenuFiller& addToBoard = {});

// A menu for the clip at a place whose entries run through `actions`;
// deleted when it closes.
QMenu* makeClipContextMenu(const ClipboardItem& item, ClipMenuPlace place, ClipActions& actions,
                           const AddToBoardMenuFiller& addToBoard = {}, QWidget* parent = nullptr);

} // namespace pindra
