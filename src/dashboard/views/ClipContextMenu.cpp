#include "dashboard/views/ClipContextMenu.h"

#include <QMenu>

namespace pindra {

void fillClipContextMenu(QMenu& menu, const QList<ClipMenuItem>& items, const ClipboardItem& item,
                         const std::function<void(ClipCommand)>& run, const AddToBoardMenuFiller& addToBoard)
{
    (void)menu;
    (void)items;
    (void)item;
    (void)run;
    (void)addToBoard;
}

QMenu* makeClipContextMenu(const ClipboardItem& item, ClipMenuPlace place, ClipActions& actions,
                           const AddToBoardMenuFiller& addToBoard, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillClipContextMenu(
        *menu, actions.menu(item, place), item,
        [&actions, item](ClipCommand command) { actions.perform(command, item); }, addToBoard);
    return menu;
}

} // namespace pindra
