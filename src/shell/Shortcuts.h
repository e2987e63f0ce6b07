#pragma once

#include "platform/HotKeys.h"

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

namespace pindra {

// The five actions that can have a shortcut; the value is the action's
// hot-key identifier.
enum class ShortcutAction : quint32 {
    cursorHUD = 1,
    menuBarPopover = 2,
    shelf = 3,
    incognito = 4,
    search = 5,
};

namespace shortcut_action {
QList<ShortcutAction> allCases();
// The actions that get a global hot key, in registration order.
QList<ShortcutAction> registeredActions();
std::optional<ShortcutAction> fromRawValue(quint32 raw);
QString title(ShortcutAction action);
QString preferenceKey(ShortcutAction action);
QString defaultOptionID(ShortcutAction action);
QString notificationName(ShortcutAction action);
} // namespace shortcut_action

// A key with modifiers, as stored ("cmd_shift_v", "custom_122_4352",
// "disabled") and as shown ("Shift+Super+V").
struct ShortcutOption {
    QString id;
    QString displayName;
    quint32 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const ShortcutOption&) const = default;

    static const QList<ShortcutOption>& presets();
    static ShortcutOption disabled();

    // Custom shortcuts name their key from `layout`; without one, keys
    // outside the fixed tables have no name.
    static std::optional<ShortcutOption> from(const QString& id, const KeyLayout* layout = nullptr);
    static ShortcutOption custom(quint32 keyCode, quint32 modifiers, const KeyLayout* layout = nullptr);
    // The mask as glyphs: "⌃", "⌥", "⇧", "⌘" in this order.
    static QString modifierSymbols(quint32 modifiers);
    static std::optional<QString> keyName(quint32 keyCode, const KeyLayout* layout = nullptr);

    // A key and modifiers for a menu item to show the shortcut with.
    struct MenuKeyEquivalent {
        QString key; // one character, lower case; " " for Space; "F1" to "F20"
        Qt::KeyboardModifiers modifiers;
        bool operator==(const MenuKeyEquivalent&) const = default;
    };
    std::optional<MenuKeyEquivalent> menuKeyEquivalent(const KeyLayout* layout = nullptr) const;

    static const QList<quint32>& quickPasteKeyCodes();
    static const QList<quint32>& functionKeyCodes();
    static const QList<quint32>& standardShortcutKeyCodes();
};

// Glyph text of a shortcut ("⌃⌘1") in the Linux notation of global hot
// keys ("Ctrl+Super+1").
QString hotKeyText(const QString& glyphs);
// The name of the stored shortcut `id` as the settings show it
// ("Shift+Super+V", "Disabled"); none for an id that names no shortcut.
std::optional<QString> shortcutDisplayText(const QString& id, const KeyLayout* layout = nullptr);

} // namespace pindra
