/*
 * Translates between the shortcut ids kept in the settings and what the program needs of them: key
 * code, modifier mask and readable text. ShortcutOption::from() is the way in; it knows the
 * presets and the "custom_key_mask" form that custom() writes, and keyName() supplies the names of
 * custom keys. A separate table gives each action its title, preference key, default id and
 * notification name.
 */
#include "shell/Shortcuts.h"

#include "ui/KeyGlyphs.h"

#include <QStringList>

namespace pindra {

using namespace Qt::StringLiterals;

namespace shortcut_action {

namespace {

// The texts are pointers to literals so that the table can be constexpr; QString::fromUtf16()
// reads each up to its terminating zero.
struct ActionRow {
    ShortcutAction action;
    const char16_t* title;
    const char16_t* preferenceKey;
    const char16_t* defaultOptionID;
    const char16_t* notificationName;
};

// Each default must be the id of a preset, or ShortcutOption::from() finds nothing and the action
// has no shortcut. The preference key is where the user's choice is read from, so renaming one
// loses that choice.
constexpr ActionRow actionRows[] = {
    {ShortcutAction::cursorHUD, u"Cursor popup", u"cursorShortcut", u"cmd_shift_v", u"ToggleCursorPopup"},
    {ShortcutAction::menuBarPopover, u"Tray popover", u"popoverShortcut", u"cmd_opt_v", u"TogglePopover"},
    {ShortcutAction::shelf, u"Floating shelf", u"shelfShortcut", u"opt_space", u"ToggleShelf"},
    {ShortcutAction::incognito, u"Pause capture", u"incognitoShortcut", u"shift_opt_i", u"ToggleIncognito"},
    {ShortcutAction::search, u"Quick search", u"searchShortcut", u"cmd_shift_space", u"ToggleQuickSearch"},
};

const ActionRow& row(ShortcutAction action)
{
    for (const ActionRow& r : actionRows) {
        if (r.action == action)
            return r;
    }
    // Keeps the returned reference valid, but an action without a row would take on the texts of
    // the first one.
    return actionRows[0];
}

} // namespace

QList<ShortcutAction> allCases()
{
    QList<ShortcutAction> list;
    for (const ActionRow& r : actionRows)
        list << r.action;
    return list;
}

// The shelf and search have rows in the table but get no global hot key. The order counts: when
// two actions share a combination, the earlier one keeps it.
QList<ShortcutAction> registeredActions()
{
    return {ShortcutAction::cursorHUD, ShortcutAction::menuBarPopover, ShortcutAction::incognito};
}

std::optional<ShortcutAction> fromRawValue(quint32 raw)
{
    // The bounds must follow the enum's values. Zero and the quick paste identifiers from 101 on
    // fall outside and give none.
    if (raw >= 1 && raw <= 5)
        return static_cast<ShortcutAction>(raw);
    return std::nullopt;
}

QString title(ShortcutAction action)
{
    return QString::fromUtf16(row(action).title);
}
QString preferenceKey(ShortcutAction action)
{
    return QString::fromUtf16(row(action).preferenceKey);
}
QString defaultOptionID(ShortcutAction action)
{
    return QString::fromUtf16(row(action).defaultOptionID);
}
QString notificationName(ShortcutAction action)
{
    return QString::fromUtf16(row(action).notificationName);
}

} // namespace shortcut_action

namespace {

constexpr quint32 kV = 9, kSpace = 49, kS = 1, kP = 35, kI = 34;

struct SpecialKey {
    quint32 keyCode;
    const char16_t* name;
};

// Named as Linux desktops name them; the arrows as arrows.
constexpr SpecialKey specialKeyNames[] = {
    {49, u"Space"}, {36, u"Enter"}, {48, u"Tab"},      {51, u"Backspace"},  {117, u"Delete"},
    {53, u"Esc"},   {123, u"←"},    {124, u"→"},       {125, u"↓"},         {126, u"↑"},
    {115, u"Home"}, {119, u"End"},  {116, u"Page Up"}, {121, u"Page Down"},
};

// The glyphs are converted here, so displayName already holds the text for Linux.
ShortcutOption preset(const char* id, const QString& glyphs, quint32 keyCode, quint32 modifiers)
{
    return {QString::fromLatin1(id), hotKeyText(glyphs), keyCode, modifiers};
}

// Accepts ASCII digits only, where toULongLong() alone would also take a sign or surrounding
// spaces. `value` is untouched on failure.
bool isDecimalUInt32(const QString& text, quint32& value)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    // Parsed in 64 bits so that 4294967296 is seen as too large instead of wrapping to 0; a number
    // beyond 64 bits clears `ok`.
    const qulonglong parsed = text.toULongLong(&ok);
    if (!ok || parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<quint32>(parsed);
    return true;
}

} // namespace

QString hotKeyText(const QString& glyphs)
{
    return linuxShortcutText(glyphs, /*globalHotKey=*/true);
}

std::optional<QString> shortcutDisplayText(const QString& id, const KeyLayout* layout)
{
    const std::optional<ShortcutOption> option = ShortcutOption::from(id, layout);
    if (!option)
        return std::nullopt;
    return hotKeyText(option->displayName);
}

const QList<ShortcutOption>& ShortcutOption::presets()
{
    // The masks are sums of 0x100 for ⌘, 0x200 for ⇧, 0x800 for ⌥ and 0x1000 for ⌃, so ⇧⌘ is 0x300
    // and ⌥⌘ is 0x900. The ids are stored in settings and serve as defaults, so they must stay as
    // they are.
    static const QList<ShortcutOption> list{
        preset("cmd_shift_v", u"⇧⌘V"_s, kV, 0x300),
        preset("cmd_opt_v", u"⌥⌘V"_s, kV, 0x900),
        preset("cmd_ctrl_v", u"⌃⌘V"_s, kV, 0x1100),
        preset("shift_opt_v", u"⌥⇧V"_s, kV, 0xA00),
        preset("opt_space", u"⌥Space"_s, kSpace, 0x800),
        preset("cmd_shift_space", u"⇧⌘Space"_s, kSpace, 0x300),
        preset("cmd_opt_space", u"⌥⌘Space"_s, kSpace, 0x900),
        preset("ctrl_space", u"⌃Space"_s, kSpace, 0x1000),
        preset("shift_opt_s", u"⌥⇧S"_s, kS, 0xA00),
        preset("cmd_shift_p", u"⇧⌘P"_s, kP, 0x300),
        preset("cmd_opt_p", u"⌥⌘P"_s, kP, 0x900),
        preset("shift_opt_i", u"⌥⇧I"_s, kI, 0xA00),
        disabled(),
    };
    return list;
}

ShortcutOption ShortcutOption::disabled()
{
    return {u"disabled"_s, u"Disabled"_s, 0, 0};
}

std::optional<ShortcutOption> ShortcutOption::from(const QString& id, const KeyLayout* layout)
{
    // A second spelling of the disabled shortcut; the option returned has the id "disabled", which
    // is what callers compare with.
    if (id == u"none")
        return disabled();
    for (const ShortcutOption& option : presets()) {
        if (option.id == id)
            return option;
    }
    const QStringList pieces = id.split(u'_', Qt::SkipEmptyParts);
    quint32 keyCode = 0, modifiers = 0;
    // A preset-like id such as "cmd_shift_v" has three pieces too, so the first must be "custom".
    // "custom_9_768" gives key code 9 and mask 768.
    if (pieces.size() == 3 && pieces[0] == u"custom" && isDecimalUInt32(pieces[1], keyCode)
        && isDecimalUInt32(pieces[2], modifiers))
        return custom(keyCode, modifiers, layout);
    return std::nullopt;
}

ShortcutOption ShortcutOption::custom(quint32 keyCode, quint32 modifiers, const KeyLayout* layout)
{
    // A key that has no name is still shown, as "Key 200" for code 200.
    const QString key = keyName(keyCode, layout).value_or(u"Key "_s + QString::number(keyCode));
    return {u"custom_%1_%2"_s.arg(keyCode).arg(modifiers), hotKeyText(modifierSymbols(modifiers) + key), keyCode,
            modifiers};
}

// The order is fixed as ⌃⌥⇧⌘, the one the presets are written in: mask 0x900 gives "⌥⌘".
QString ShortcutOption::modifierSymbols(quint32 modifiers)
{
    QString symbols;
    if (modifiers & CarbonModifier::control)
        symbols += u"⌃"_s;
    if (modifiers & CarbonModifier::option)
        symbols += u"⌥"_s;
    if (modifiers & CarbonModifier::shift)
        symbols += u"⇧"_s;
    if (modifiers & CarbonModifier::command)
        symbols += u"⌘"_s;
    return symbols;
}

std::optional<QString> ShortcutOption::keyName(quint32 keyCode, const KeyLayout* layout)
{
    // The place in the list is the number of the key: code 122 stands first and gives F1.
    if (const qsizetype i = functionKeyCodes().indexOf(keyCode); i >= 0)
        return u"F"_s + QString::number(i + 1);
    // Looked up before the layout, whose text for a key such as Space is blank and would be
    // trimmed to nothing below.
    for (const SpecialKey& special : specialKeyNames) {
        if (special.keyCode == keyCode)
            return QString::fromUtf16(special.name);
    }
    // A key outside the code table: the layout's text, else X's name.
    const bool keysymCode = keyCode & kKeysymKeyCodeFlag;
    // A plain code can only be named by the layout, and only within 16 bits; a flagged code can go
    // on without a layout.
    if (!keysymCode && (keyCode > 65535 || !layout))
        return std::nullopt;
    std::optional<QString> text = layout ? layout->keyText(keyCode) : std::nullopt;
    if ((!text || text->trimmed().isEmpty()) && keysymCode) {
        if (const std::optional<quint32> keysym = keysymForKeyCode(keyCode))
            text = keysymName(*keysym);
    }
    if (!text)
        return std::nullopt;
    // A typed character shows upper case; a named key ("Print") as named.
    const QString trimmed = text->trimmed();
    // Counts code points, not UTF-16 units, so that one character stored as a surrogate pair is
    // still treated as a single character.
    const QString name = trimmed.toUcs4().size() == 1 ? trimmed.toUpper() : trimmed;
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<ShortcutOption::MenuKeyEquivalent> ShortcutOption::menuKeyEquivalent(const KeyLayout* layout) const
{
    if (id == u"disabled")
        return std::nullopt;
    QString key;
    // Needs its own case: keyName() gives "Space", which the one-character test below would
    // refuse, as it does "Enter".
    if (keyCode == kSpace) {
        key = u" "_s;
    } else if (const qsizetype i = functionKeyCodes().indexOf(keyCode); i >= 0) {
        // Qt names function keys rather than giving them private characters.
        key = u"F"_s + QString::number(i + 1);
    } else {
        const std::optional<QString> name = keyName(keyCode, layout);
        // One character: a single code point, which may take two UTF-16 units.
        if (!name || name->toUcs4().size() != 1)
            return std::nullopt;
        // keyName() returned the character in upper case; Shift belongs in the flags, not in the
        // key.
        key = name->toLower();
    }
    // Global hot keys: ⌘ is Super.
    Qt::KeyboardModifiers flags;
    if (modifiers & CarbonModifier::command)
        flags |= Qt::MetaModifier;
    if (modifiers & CarbonModifier::option)
        flags |= Qt::AltModifier;
    if (modifiers & CarbonModifier::shift)
        flags |= Qt::ShiftModifier;
    if (modifiers & CarbonModifier::control)
        flags |= Qt::ControlModifier;
    return MenuKeyEquivalent{key, flags};
}

const QList<quint32>& ShortcutOption::quickPasteKeyCodes()
{
    // The order carries the meaning and must not be sorted: the index is the clip's position, from
    // the key 1 to the key 0 at index 9.
    static const QList<quint32> codes{18, 19, 20, 21, 23, 22, 26, 28, 25, 29};
    return codes;
}

const QList<quint32>& ShortcutOption::functionKeyCodes()
{
    // Ordered from F1 to F20; keyName() and menuKeyEquivalent() take the index plus one as the
    // key's number.
    static const QList<quint32> codes{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                      103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    return codes;
}

const QList<quint32>& ShortcutOption::standardShortcutKeyCodes()
{
    // Only membership counts here, not order. shortcutConflict() asks for it when Ctrl is the sole
    // modifier, so code 9 (V) is refused with Ctrl but not with Ctrl and Shift.
    static const QList<quint32> codes{0, 1, 3, 4, 6, 7, 8, 9, 12, 13, 17, 31, 35, 45, 46, 48};
    return codes;
}

} // namespace pindra
