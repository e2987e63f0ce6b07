#pragma once

#include "core/ClipboardItem.h"
#include "dashboard/DashboardCategory.h"
#include "paste/Separators.h"
#include "platform/Workspace.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pindra {

// What the cursor popup can ask of the shell.
struct CursorPopupCallbacks {
    std::function<void(const ClipboardItem& clip, bool plainText)> onSelect;
    std::function<void(const QList<ClipboardItem>& clips, StackSeparator separator)> onPasteStack;
    std::function<void(const QString& text, int caretOffset)> onPasteText;
    std::function<void(const ClipboardItem& clip)> onOpenSource;
    std::function<void()> onOpenDashboard;
    std::function<void()> onCancel;
};

struct ShelfCallbacks {
    std::function<void(const ClipboardItem& clip)> onPaste;
    std::function<void()> onOpenDashboard;
    std::function<void()> onOpenSettings;
    std::function<void()> onClose;
};

// Makes the contents of the shell's panels and windows. Each call returns a
// new widget without a parent; the shell takes ownership.
class ShellViews {
public:
    virtual ~ShellViews() = default;

    // The clip list of the popover and of its full-screen stand-in.
    virtual QWidget* makePopoverList(std::function<void()> onOpenDashboard) = 0;
    virtual QWidget* makeCursorPopup(const std::optional<RunningApplication>& targetApp, CursorPopupCallbacks callbacks)
        = 0;
    virtual QWidget* makeShelf(const QString& targetAppName, ShelfCallbacks callbacks) = 0;
    // The dashboard opens on `category`; later sections arrive through
    // "ShowDashboardCategory".
    virtual QWidget* makeDashboard(DashboardCategory category) = 0;
    virtual QWidget* makeOnboarding(std::function<void()> onComplete) = 0;
};

} // namespace pindra
