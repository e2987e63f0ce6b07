#pragma once

#include <QString>
#include <Qt>

namespace pindra {

// A shortcut in Linux notation: modifiers in the order Ctrl, Alt, Shift,
// Super, then the key, joined with "+" ("Ctrl+Shift+V").
QString shortcutText(Qt::KeyboardModifiers modifiers, const QString& key);

// A shortcut written with the Mac modifier glyphs ("⌘⇧V", "⌃Tab") in Linux
// notation. In the application's own windows ⌘ and ⌃ are Ctrl; for global
// hot keys ⌘ is Super. The return glyph after modifiers is "Enter"
// ("Shift+Enter"); other glyphs (a lone ↩, ↑, ⌫, ...) are kept as they are.
QString linuxShortcutText(const QString& macShortcut, bool globalHotKey = false);

} // namespace pindra
