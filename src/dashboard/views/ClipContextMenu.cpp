/*
 * Turns a list of clip menu entries into a QMenu and gives clip actions a save dialog and a
 * failure notice tied to a window. makeClipContextMenu asks the actions for the entries, and
 * addEntries builds them, calling itself for submenus, so a single run callback receives the
 * commands from any depth. The menu holds its own copy of the clip but just a reference to the
 * actions, which therefore have to outlive it. useWindowDialogs stands apart: it sets two
 * callbacks in the dependencies and touches no menu.
 */
#include "dashboard/views/ClipContextMenu.h"

#include "ui/AppearancePalette.h"
#include "ui/ConfirmationDialog.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/QtFileDialogChooser.h"

#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <utility>

namespace pindra {

namespace {

QIcon entryIcon(const ClipMenuItem& entry, const QMenu& menu)
{
    // Tinted from the menu's own text colour: the desktop draws the menu,
    // which may be light while the window is dark.
    QColor tint = menu.palette().color(QPalette::Text);
    // The alpha is for ordinary entries; a destructive one replaces the whole tint below.
    tint.setAlphaF(0.7f);
    if (entry.destructive)
        tint = Color::dsRed().resolved(
            menu.palette().color(QPalette::Window).lightnessF() < 0.5 ? darkAppearanceName : QStringLiteral("light"));
    return QIcon(IconRegistry::pixmap(entry.symbol, 16, tint, menu.devicePixelRatioF()));
}

// A title is plain text: an "&" in it is no shortcut marker.
QString menuText(const QString& title)
{
    QString text = title;
    // "Save & Close" becomes "Save && Close", which Qt shows with a single ampersand.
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
            QMenu* submenu = menu.addMenu(entryIcon(entry, menu), menuText(entry.title));
            submenu->setObjectName(QStringLiteral("submenu-%1").arg(int(entry.command)));
            submenu->setAccessibleName(entry.accessibleName);
            // A submenu's row in its parent is its menuAction, so that is what has to be disabled.
            submenu->menuAction()->setEnabled(entry.enabled);
            if (entry.command == ClipCommand::addToBoard) {
                // Without a filler the entry stays visible but greyed out, even if the entry
                // itself says it is enabled.
                if (addToBoard)
                    addToBoard(*submenu, item);
                else
                    submenu->menuAction()->setEnabled(false);
            } else {
                addEntries(*submenu, entry.submenu, item, run, addToBoard);
            }
            continue;
        }
        QAction* action = menu.addAction(entryIcon(entry, menu), menuText(entry.title));
        action->setData(int(entry.command));
        action->setEnabled(entry.enabled);
        if (entry.accessibleName != entry.title)
            action->setToolTip(entry.accessibleName);
        // Copied out because entry is a reference into the caller's list, while the lambda runs
        // later, when that list may be gone.
        const ClipCommand command = entry.command;
        QObject::connect(action, &QAction::triggered, &menu, [run, command] { run(command); });
    }
}

} // namespace

void useWindowDialogs(ClipActions::Dependencies& deps, QWidget* window, FileChooser* chooser)
{
    // The callbacks can outlive the window; the QPointer then turns null instead of dangling.
    QPointer<QWidget> owner(window);
    std::shared_ptr<FileChooser> ownChooser;
    if (!chooser) {
        ownChooser = std::make_shared<QtFileDialogChooser>(window);
        chooser = ownChooser.get();
    }
    // Capturing ownChooser keeps the default chooser alive as long as the callback. A chooser
    // passed in is not owned and has to outlive it.
    deps.chooseSaveLocation = [owner, chooser, ownChooser](const SaveRequest& request,
                                                           std::function<void(std::optional<QString>)> done) {
        // Pictures start in the pictures folder, texts in the documents.
        const bool picture = request.fileExtension == u"png" || request.fileExtension == u"gif";
        const QString folder = QStandardPaths::writableLocation(picture ? QStandardPaths::PicturesLocation
                                                                        : QStandardPaths::DocumentsLocation);
        // The folder stays empty when the standard one does not exist on disk. For the extension
        // "png" the last member becomes "*.png".
        const SaveFileRequest asked{request.title,
                                    request.proposedName,
                                    QFileInfo(folder).isDir() ? folder : QString(),
                                    {},
                                    {QStringLiteral("*.") + request.fileExtension}};
        chooser->chooseSaveFile(asked, owner ? owner->window()->windowHandle() : nullptr, std::move(done));
    };
    deps.showFailure = [owner](const QString& message) {
        ConfirmationDialog::ask(owner, ConfirmationQuestion::notice(message).inWindow(QStringLiteral("Pindra")), {});
    };
}

void fillClipContextMenu(QMenu& menu, const QList<ClipMenuItem>& items, const ClipboardItem& item,
                         const std::function<void(ClipCommand)>& run, const AddToBoardMenuFiller& addToBoard)
{
    addEntries(menu, items, item, run, addToBoard);
}

QMenu* makeClipContextMenu(const ClipboardItem& item, ClipMenuPlace place, ClipActions& actions,
                           const AddToBoardMenuFiller& addToBoard, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The caller must not use the returned pointer once the menu has closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Clip actions"));
    // Its window's appearance now, so the symbols are tinted for it.
    refreshAppearancePalette(*menu);
    // The clip as it was when the menu opened; each action reads the store's
    // current state where it matters (deleting for good).
    fillClipContextMenu(
        *menu, actions.menu(item, place), item,
        [&actions, item](ClipCommand command) { actions.perform(command, item); }, addToBoard);
    return menu;
}

} // namespace pindra
