#pragma once

#include <QString>
#include <Qt>

namespace pindra {

// A shortcut in Linux notation: modifiers in the order Ctrl, Alt, Shift,
// Super, then the key, joined with "+" ("Ctrl+Shift+V").
QString shortcutText(Qt::KeyboardModifiers modifiers, const QString& key);

// A key written as a glyph by its name on Linux desktops: "Enter", "Tab",
// "Backspace", "Delete", "Esc", "Home", "End", "Page Up", "Page Down". The
// arrows and any other key are kept as they are.
QString linuxKeyName(const QString& key);

// A shortcut written with the Mac modifier glyphs ("⌘⇧V", "⌃⇥") in Linux
// notation. In the application's own windows ⌘ and ⌃ are Ctrl; for global
// hot keys ⌘ is Super. The key is named as linuxKeyName() names it
// ("Shift+Enter", "Ctrl+Tab", a lone "Backspace").
QString linuxShortcutText(const QString& macShortcut, bool globalHotKey = false);

} // namespace pindra
