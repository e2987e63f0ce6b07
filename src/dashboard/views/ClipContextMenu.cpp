#include "dashboard/views/ClipContextMenu.h"

#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"

#include <QMenu>

namespace pindra {

namespace {

QIcon entryIcon(const ClipMenuItem& entry, const QWidget* widget)
{
    const QColor tint = entry.destructive ? Color::dsRed().resolved(widget)
                                          : Color::secondaryLabelColor().resolved(widget);
    return QIcon(IconRegistry::pixmap(entry.symbol, 16, tint, widget ? widget->devicePixelRatioF() : 1.0));
}

// A title is plain text: an "&" in it is no shortcut marker.
QString menuText(const QString& title)
{
    QString text = title;
    return text.replace(u'&', QStringLiteral("&&"));
}

void addEntries(QMenu& menu, const QList<ClipMenuItem>& items, const ClipboardItem& item,
                const std::function<void(ClipCommand)>& run, const AddToBoardMenuFiller& addToBoard)
{
    for (const ClipMenuItem& entry : items) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        if (entry.isSubmenu()) {
            QMenu* submenu = menu.addMenu(entryIcon(entry, &menu), menuText(entry.title));
            submenu->setObjectName(QStringLiteral("submenu-%1").arg(int(entry.command)));
            submenu->setAccessibleName(entry.accessibleName);
            submenu->menuAction()->setEnabled(entry.enabled);
            if (entry.command == ClipCommand::addToBoard) {
                if (addToBoard)
                    addToBoard(*submenu, item);
                else
                    submenu->menuAction()->setEnabled(false);
            } else {
                addEntries(*submenu, entry.submenu, item, run, addToBoard);
            }
            continue;
        }
        QAction* action = menu.addAction(entryIcon(entry, &menu), menuText(entry.title));
        action->setData(int(entry.command));
        action->setEnabled(entry.enabled);
        if (entry.accessibleName != entry.title)
            action->setToolTip(entry.accessibleName);
        const ClipCommand command = entry.command;
        QObject::connect(action, &QAction::triggered, &menu, [run, command] { run(command); });
    }
}

} // namespace

void fillClipContextMenu(QMenu& menu, const QList<ClipMenuItem>& items, const ClipboardItem& item,
                         const std::function<void(ClipCommand)>& run, const AddToBoardMenuFiller& addToBoard)
{
    addEntries(menu, items, item, run, addToBoard);
}

QMenu* makeClipContextMenu(const ClipboardItem& item, ClipMenuPlace place, ClipActions& actions,
                           const AddToBoardMenuFiller& addToBoard, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Clip actions"));
    // The clip as it was when the menu opened; each action reads the store's
    // current state where it matters (deleting for good).
    fillClipContextMenu(
        *menu, actions.menu(item, place), item,
        [&actions, item](ClipCommand command) { actions.perform(command, item); }, addToBoard);
    return menu;
}

} // namespace pindra
