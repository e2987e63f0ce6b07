/*
 * Stands in for the shell's actions and tray so that a test can read back what was asked of them.
 * Actions append their own name to a list in call order. The bar gives each item to its caller and
 * keeps a plain pointer to the newest, through which a test reads what the item received. Menus
 * are kept as texts, so they can be compared after the menu has changed or gone.
 */
#pragma once

#include "app/ShellActions.h"
#include "app/StatusBar.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace pindra::test {

// Records the delegate operations called, by name.
class RecordingShellActions final : public ShellActions {
public:
    QStringList calls;

    void toggleCursorPopup() override { calls << "toggleCursorPopup"; }
    void togglePopover() override { calls << "togglePopover"; }
    void toggleIncognito() override { calls << "toggleIncognito"; }
    void showDashboard() override { calls << "showDashboard"; }
    void showStats() override { calls << "showStats"; }
    void showSettings() override { calls << "showSettings"; }
    void showFeedback() override { calls << "showFeedback"; }
    void showAboutWindow() override { calls << "showAboutWindow"; }
    void checkForUpdates() override { calls << "checkForUpdates"; }
    void openHelp() override { calls << "openHelp"; }
    void quit() override { calls << "quit"; }
};

// A menu's entries as texts: "-" for a separator, the title (with a tab and
// the shortcut text when it shows one) otherwise.
inline QStringList menuEntries(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// A tray item that keeps what it was given.
class FakeStatusBarItem final : public StatusBarItem {
public:
    void setIcon(const QIcon& newIcon) override { icon = newIcon; }
    void setToolTip(const QString& text) override { toolTip = text; }
    std::optional<QRect> geometry() const override { return rect; }
    void popUpMenu(QMenu& menu) override
    {
        // Recorded before onPopUp runs, so what that callback does to the menu doesn't alter the
        // entry.
        shownMenus << menuEntries(menu);
        if (onPopUp)
            onPopUp(menu);
    }

    QIcon icon;
    QString toolTip;
    // Unset by default: geometry() reports no position until a test assigns one.
    std::optional<QRect> rect;
    QList<QStringList> shownMenus;
    std::function<void(QMenu&)> onPopUp;
};

class FakeStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusBarItem> addItem() override
    {
        auto item = std::make_unique<FakeStatusBarItem>();
        ++itemsMade;
        current = item.get();
        // The caller may delete the item at any time, and current must not dangle then. The
        // comparison matters when a second item was made before the first died: current has to
        // stay on the second. The lambda holds this, so the bar must outlive its items.
        QObject::connect(item.get(), &QObject::destroyed, [this, raw = item.get()] {
            if (current == raw)
                current = nullptr;
        });
        return item;
    }

    int itemsMade = 0;
    FakeStatusBarItem* current = nullptr;
};

} // namespace pindra::test
