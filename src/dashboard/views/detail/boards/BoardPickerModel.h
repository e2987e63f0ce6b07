#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "ui/DesignTokens.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pindra {

class ClipboardManager;
class MainDashboardModel;

// One item of the detail pane's board picker or of the context menu's
// "Add to Board" submenu.
struct BoardMenuEntry {
    enum class Kind { none, divider, board, newBoard };
    Kind kind = Kind::divider;
    QString title;
    // Whether the item carries the checkmark.
    bool checked = false;
    // The board of a board item.
    std::optional<QUuid> boardID;

    bool operator==(const BoardMenuEntry&) const = default;
};

// What the picker's label shows: the clip's board with its colour, or the
// folder symbol and "No board".
struct BoardPickerLabel {
    std::optional<ClipboardCollection> board;
    QString text;
    Color dot;
};

// Board and tag colours: the hex text through parseColor, the system blue
// when it is no colour.
Color hexColorOrSystemBlue(const QString& hex);

// A board item's text: an emoji icon, a blank and the name; the name alone
// for a symbol icon.
QString boardItemText(const ClipboardCollection& board);
// The clip's board: the first board whose id is the clip's `collectionID`.
// Manual, smart and locked boards alike.
std::optional<ClipboardCollection> boardOfClip(const ClipboardItem& clip, const QList<ClipboardCollection>& boards);

// "None (Unassigned)", a divider, then one item per board in stored order.
// The checkmark follows the clip's `collectionID`: on "None" when it has
// none, on no item when its board is gone.
QList<BoardMenuEntry> boardPickerItems(const ClipboardItem& clip, const QList<ClipboardCollection>& boards);
// "None (Remove from Board)", a divider, one item per board, and
// "New Board…" only while there is no board at all.
QList<BoardMenuEntry> addToBoardMenuItems(const ClipboardItem& clip, const QList<ClipboardCollection>& boards);
BoardPickerLabel boardPickerLabel(const ClipboardItem& clip, const QList<ClipboardCollection>& boards);

// The actions of both menus; none animates, shows the toast or changes the
// dashboard's selection.
void assignClip(MainDashboardModel& model, const QUuid& clipID, const QUuid& boardID);
void removeFromBoard(MainDashboardModel& model, const QUuid& clipID);
// What choosing an item does: put the clip on the board, take it off its
// board, or open the board editor on a new manual board (the clip stays
// where it is).
void chooseBoardMenuEntry(MainDashboardModel& model, const BoardMenuEntry& entry, const QUuid& clipID);

} // namespace pindra
