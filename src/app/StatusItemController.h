#pragma once

#include "app/ShellActions.h"
#include "app/StatusBar.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace pindra {

class ClipboardManager;
class KeyLayout;
class Preferences;
class UpdateController;
class Workspace;

// The tray item, the menu it opens and the application menus. Main thread.
class StatusItemController final : public QObject, public StatusItemHost {
    Q_OBJECT
public:
    struct Dependencies {
        ClipboardManager& history;
        Preferences& preferences;
        UpdateController& updates;
        ShellActions& actions;
        StatusBar& statusBar;
        // Names the keys of custom shortcuts; none: only the fixed names.
        const KeyLayout* keyLayout = nullptr;
        // The colour the tray symbol is drawn in; invalid: the palette's text.
        QColor tint;
        // Minimises other applications' windows for "Hide Others"; none, or
        // a desktop that does not let it: the item is disabled.
        Workspace* workspace = nullptr;
    };

    static constexpr auto kOnboardingDoneKey = "hasCompletedOnboarding";
    static constexpr auto kRunningSymbol = "paperclip";
    static constexpr auto kPausedSymbol = "eye.slash";
    // Side of the tray symbol, in device-independent pixels before the badge.
    static qreal symbolSide();

    explicit StatusItemController(Dependencies deps, QObject* parent = nullptr);
    ~StatusItemController() override;

    void updateMenuBarStatusItem() override;
    bool hasStatusItem() const override { return m_item != nullptr; }
    std::optional<QRect> statusItemGeometry() const override;
    void showStatusMenu() override;
    void buildMainMenu() override;
    void installMainMenu(QWidget* window) override;

    // A click on the tray item: the status menu for a right click or a click
    // with Ctrl or Alt held, the popover otherwise.
    void toggleMainUI(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    // The status menu as it would open now.
    std::unique_ptr<QMenu> makeStatusMenu();
    // The application menus in menu-bar order (Pindra, Edit, Window, Help);
    // empty until built.
    QList<QMenu*> mainMenus() const;

    // The tray symbol drawn on a transparent image, with the update dot in
    // its top-right corner when `badged`; a null icon when the symbol cannot
    // be drawn.
    static QIcon statusIcon(const QString& symbolName, bool badged, const QColor& tint, qreal devicePixelRatio = 1.0);

private:
    void addShortcutText(QAction* action, const QString& shortcutID);
    QColor tint() const;
    void hideOwnWindows();
    void showHiddenWindows();

    Dependencies m_deps;
    std::unique_ptr<StatusBarItem> m_item;
    std::unique_ptr<QMenu> m_applicationMenu;
    std::unique_ptr<QMenu> m_editMenu;
    std::unique_ptr<QMenu> m_windowMenu;
    std::unique_ptr<QMenu> m_helpMenu;
    // Windows that "Hide Pindra" hid, for "Show All".
    QList<QPointer<QWidget>> m_hiddenWindows;
};

} // namespace pindra
