/*
 * Rewrites shortcuts written in Mac glyphs as Linux text. Leading modifier glyphs are gathered
 * into Qt flags, the rest is looked up as a key name, and the parts are joined with plus signs in
 * one fixed order, whatever order the glyphs came in.
 */
#include "ui/KeyGlyphs.h"

#include <QStringList>

namespace pindra {

QString shortcutText(Qt::KeyboardModifiers modifiers, const QString& key)
{
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Super");
    // An empty key leaves the modifiers alone, as in "Ctrl+Shift", with no trailing plus.
    if (!key.isEmpty())
        parts << key;
    return parts.join(QLatin1Char('+'));
}

QString linuxKeyName(const QString& key)
{
    static const struct {
        char16_t glyph;
        const char16_t* name;
    } names[] = {
        {0x21A9, u"Enter"}, {0x21B5, u"Enter"},     {0x23CE, u"Enter"},   {0x2324, u"Enter"},
        {0x21E5, u"Tab"},   {0x232B, u"Backspace"}, {0x2326, u"Delete"},  {0x238B, u"Esc"},
        {0x2196, u"Home"},  {0x2198, u"End"},       {0x21DE, u"Page Up"}, {0x21DF, u"Page Down"},
    };
    // The table holds single glyphs, so a longer name such as "F5" comes back unchanged.
    if (key.size() != 1)
        return key;
    for (const auto& entry : names) {
        if (key.at(0) == QChar(entry.glyph))
            return QString::fromUtf16(entry.name);
    }
    return key;
}

QString linuxShortcutText(const QString& macShortcut, bool globalHotKey)
{
    Qt::KeyboardModifiers modifiers;
    int i = 0;
    for (; i < macShortcut.size(); ++i) {
        const QChar c = macShortcut.at(i);
        if (c == QChar(0x2318)) // ⌘
            modifiers |= globalHotKey ? Qt::MetaModifier : Qt::ControlModifier;
        else if (c == QChar(0x2325)) // ⌥
            modifiers |= Qt::AltModifier;
        else if (c == QChar(0x2303)) // ⌃
            modifiers |= Qt::ControlModifier;
        else if (c == QChar(0x21E7)) // ⇧
            modifiers |= Qt::ShiftModifier;
        else
            break;
    }
    if (modifiers == Qt::NoModifier)
        return linuxKeyName(macShortcut);
    // For "⇧⌘C" the loop stops at i = 2, leaving "C": the result is "Ctrl+Shift+C", or
    // "Shift+Super+C" for a global hot key.
    return shortcutText(modifiers, linuxKeyName(macShortcut.mid(i)));
}

} // namespace pindra
