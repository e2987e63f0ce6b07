#pragma once

#include "platform/Workspace.h"

#include <QRect>

#include <optional>

class QWidget;

namespace pindra {

struct ClipboardItem;

// The delegate's operations that the tray item, its menus and the main menu
// call.
class ShellActions {
public:
    virtual ~ShellActions() = default;
    virtual void toggleCursorPopup() = 0;
    virtual void togglePopover() = 0;
    virtual void toggleIncognito() = 0;
    virtual void showDashboard() = 0;
    virtual void showStats() = 0;
    virtual void showSettings() = 0;
    virtual void showFeedback() = 0;
    virtual void showAboutWindow() = 0;
    virtual void checkForUpdates() = 0;
    virtual void openHelp() = 0;
    // Runs the application's quit path.
    virtual void quit() = 0;
};

// The tray item and the application menus, as the delegate uses them.
class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;
    // Creates, updates or removes the tray item.
    virtual void updateMenuBarStatusItem() = 0;
    virtual bool hasStatusItem() const = 0;
    // Where the tray shows the item (global coordinates), when it says.
    virtual std::optional<QRect> statusItemGeometry() const = 0;
    virtual void showStatusMenu() = 0;
    // Builds the application menus once, at launch.
    virtual void buildMainMenu() = 0;
    // Gives one of the application's large windows the application menus.
    virtual void installMainMenu(QWidget* window) = 0;
};

// Where the text caret of the front application is.
class CaretLocating {
public:
    virtual ~CaretLocating() = default;
    // Global coordinates; falls back to the focused element, the focused
    // window and `mouse`, the pointer as the caller read it, so there is
    // always an answer.
    virtual QRect caretRect(const std::optional<RunningApplication>& application, QPoint mouse) = 0;
    // Called while nobody waits, with the application the next caretRect
    // will most likely be asked about, so that it can find it ahead.
    virtual void prepare(const std::optional<RunningApplication>& application) { (void)application; }
    // The caret relative to the top left of the application's focused
    // window, where the compositor keeps windows' places from their
    // clients (Wayland); none when it cannot be told.
    virtual std::optional<QRect> caretInWindow(const std::optional<RunningApplication>& application)
    {
        (void)application;
        return std::nullopt;
    }
};

// Opens a clip's recorded source again.
class ClipSourceOpening {
public:
    virtual ~ClipSourceOpening() = default;
    virtual bool canOpenClipSource(const ClipboardItem& item) const = 0;
    virtual void openClipSource(const ClipboardItem& item) = 0;
};

} // namespace pindra
