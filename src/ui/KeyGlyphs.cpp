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
    if (!key.isEmpty())
        parts << key;
    return parts.join(QLatin1Char('+'));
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
        return macShortcut;
    // A return glyph after modifiers reads as the key's name: Shift+Enter.
    QString key = macShortcut.mid(i);
    if (key == QStringLiteral("\u21B5") || key == QStringLiteral("\u21A9"))
        key = QStringLiteral("Enter");
    return shortcutText(modifiers, key);
}

} // namespace pindra
