/*
 * Works out what the board picker and the "add to board" menu show for a clip, and carries out the
 * entry chosen. The lists and labels are computed from the clip and boards passed in, without
 * touching the store. Choices go through chooseBoardMenuEntry to the manager's setCollection or to
 * the dashboard's new-board flow.
 */
#include "dashboard/views/detail/boards/BoardPickerModel.h"

#include "content/ColorParsing.h"
#include "core/ClipboardManager.h"
#include "dashboard/MainDashboardModel.h"
#include "ui/BoardIconCatalog.h"

#include <algorithm>

namespace pindra {

using namespace Qt::StringLiterals;

Color hexColorOrSystemBlue(const QString& hex)
{
    // Text that does not parse as a colour, including an empty one, falls back to blue, so callers
    // get a usable colour either way.
    if (const std::optional<ColorValue> parsed = parseColor(hex))
        return Color(parsed->toQColor());
    return Color::blue();
}

QString boardItemText(const ClipboardCollection& board)
{
    // An icon without an emoji is left out of the text: "🎨" and "Design" give "🎨 Design", any
    // other icon gives just "Design".
    if (containsEmoji(board.icon))
        return board.icon + u' ' + board.name;
    return board.name;
}

std::optional<ClipboardCollection> boardOfClip(const ClipboardItem& clip, const QList<ClipboardCollection>& boards)
{
    if (!clip.collectionID)
        return std::nullopt;
    const auto found = std::find_if(boards.cbegin(), boards.cend(),
                                    [&](const ClipboardCollection& board) { return board.id == *clip.collectionID; });
    // The clip can name a board that is not in the list; that is treated like having no board.
    if (found == boards.cend())
        return std::nullopt;
    return *found;
}

namespace {

QList<BoardMenuEntry> menuItems(const ClipboardItem& clip, const QList<ClipboardCollection>& boards,
                                const QString& noneTitle)
{
    QList<BoardMenuEntry> entries;
    entries.append({BoardMenuEntry::Kind::none, noneTitle, !clip.collectionID, std::nullopt});
    entries.append(BoardMenuEntry{});
    // A clip without a collection id matches no board here, because an empty optional never equals
    // an id.
    for (const ClipboardCollection& board : boards)
        entries.append({BoardMenuEntry::Kind::board, boardItemText(board), clip.collectionID == board.id, board.id});
    return entries;
}

} // namespace

QList<BoardMenuEntry> boardPickerItems(const ClipboardItem& clip, const QList<ClipboardCollection>& boards)
{
    return menuItems(clip, boards, u"None (Unassigned)"_s);
}

QList<BoardMenuEntry> addToBoardMenuItems(const ClipboardItem& clip, const QList<ClipboardCollection>& boards)
{
    QList<BoardMenuEntry> entries = menuItems(clip, boards, u"None (Remove from Board)"_s);
    // Offered when there is nothing to choose: no boards give three entries, while two boards give
    // four and no "New Board…".
    if (boards.isEmpty())
        entries.append({BoardMenuEntry::Kind::newBoard, u"New Board…"_s, false, std::nullopt});
    return entries;
}

BoardPickerLabel boardPickerLabel(const ClipboardItem& clip, const QList<ClipboardCollection>& boards)
{
    BoardPickerLabel label;
    label.board = boardOfClip(clip, boards);
    if (label.board) {
        label.text = label.board->name;
        // The dot is set only together with a board; otherwise it keeps its default.
        label.dot = hexColorOrSystemBlue(label.board->colorHex);
    } else {
        label.text = u"No board"_s;
    }
    return label;
}

void assignClip(MainDashboardModel& model, const QUuid& clipID, const QUuid& boardID)
{
    // The board comes first and the clip second, the reverse of this function's parameters. Both
    // are QUuid, so a swap would still compile.
    model.manager().setCollection(boardID, clipID);
}

void removeFromBoard(MainDashboardModel& model, const QUuid& clipID)
{
    model.manager().setCollection(std::nullopt, clipID);
}

void chooseBoardMenuEntry(MainDashboardModel& model, const BoardMenuEntry& entry, const QUuid& clipID)
{
    switch (entry.kind) {
    case BoardMenuEntry::Kind::none:
        removeFromBoard(model, clipID);
        break;
    case BoardMenuEntry::Kind::board:
        if (entry.boardID)
            assignClip(model, clipID, *entry.boardID);
        break;
    case BoardMenuEntry::Kind::newBoard:
        // Starts a new board without passing clipID on, so this choice does not assign the clip
        // here.
        model.startNewBoard(false);
        break;
    case BoardMenuEntry::Kind::divider:
        break;
    }
}

} // namespace pindra
