/*
 * Checks the shortcut model: how a stored identifier becomes a key code, modifiers and a display
 * name, and how key codes translate to X keysyms. An identifier is either a preset or a custom one
 * that carries both numbers. Function keys and keys such as Space have fixed names, while letters
 * depend on the keyboard layout, which a fake supplies. The action table ties each action to its
 * preference, default shortcut and notification, and the keysym table is what lets a stored key
 * code be grabbed on X11.
 */
#include "shell/Shortcuts.h"

#include "platform/fake/FakeHotKeys.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

struct PresetRow {
    const char* id;
    QString displayName;
    quint32 keyCode;
    quint32 modifiers;
};

TEST(ShortcutOptionTest, PresetsInOrderWithLinuxNames)
{
    // Modifiers are sums of bits: Super 0x100, Shift 0x200, Alt 0x800 and Ctrl 0x1000. So
    // cmd_ctrl_v is 0x1100 and shift_opt_v is 0xA00. Identifiers keep the words cmd and opt, while
    // the display names say Super and Alt. They are stored in preferences, so changing one would
    // make the saved setting unreadable.
    const std::vector<PresetRow> expected{
        {"cmd_shift_v", u"Shift+Super+V"_s, 9, 0x300},
        {"cmd_opt_v", u"Alt+Super+V"_s, 9, 0x900},
        {"cmd_ctrl_v", u"Ctrl+Super+V"_s, 9, 0x1100},
        {"shift_opt_v", u"Alt+Shift+V"_s, 9, 0xA00},
        {"opt_space", u"Alt+Space"_s, 49, 0x800},
        {"cmd_shift_space", u"Shift+Super+Space"_s, 49, 0x300},
        {"cmd_opt_space", u"Alt+Super+Space"_s, 49, 0x900},
        {"ctrl_space", u"Ctrl+Space"_s, 49, 0x1000},
        {"shift_opt_s", u"Alt+Shift+S"_s, 1, 0xA00},
        {"cmd_shift_p", u"Shift+Super+P"_s, 35, 0x300},
        {"cmd_opt_p", u"Alt+Super+P"_s, 35, 0x900},
        {"shift_opt_i", u"Alt+Shift+I"_s, 34, 0xA00},
        {"disabled", u"Disabled"_s, 0, 0},
    };
    const QList<ShortcutOption>& presets = ShortcutOption::presets();
    // Has to be fatal, because the loop indexes the presets by the length of the expected table.
    ASSERT_EQ(presets.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(presets[i].id, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(presets[i].displayName, expected[i].displayName);
        EXPECT_EQ(presets[i].keyCode, expected[i].keyCode);
        EXPECT_EQ(presets[i].modifiers, expected[i].modifiers);
        // Every preset must be found again by its own identifier, without a keyboard layout.
        EXPECT_EQ(ShortcutOption::from(presets[i].id), presets[i]);
    }
}

TEST(ShortcutOptionTest, IdentifiersResolve)
{
    FakeHotKeys layout;
    // Key code 0 is a real key, even though the disabled preset also uses 0. Disabled is therefore
    // told by its identifier and not by its key code.
    layout.layout.insert(0, u"q"_s); // an AZERTY layout's A key
    struct Case {
        QString id;
        std::optional<QString> resolvedID;
        QString displayName;
    };
    // A custom identifier is custom_keyCode_modifiers in decimal: 4352 is 0x1100, Ctrl+Super, and
    // 768 is 0x300, Shift+Super. A key without a name still resolves and is shown by its number.
    // Identifiers fail to resolve with a piece that is no number, too few or too many pieces, a
    // negative value, or 4294967296, which is one more than 32 bits can hold. Presets are matched
    // with case, and "none" is read as "disabled".
    const std::vector<Case> cases{
        {u"none"_s, u"disabled"_s, u"Disabled"_s},
        {u"disabled"_s, u"disabled"_s, u"Disabled"_s},
        {u"custom_122_0"_s, u"custom_122_0"_s, u"F1"_s},
        {u"custom_122_4352"_s, u"custom_122_4352"_s, u"Ctrl+Super+F1"_s},
        {u"custom_49_2048"_s, u"custom_49_2048"_s, u"Alt+Space"_s},
        {u"custom_36_256"_s, u"custom_36_256"_s, u"Super+Enter"_s},
        {u"custom_0_768"_s, u"custom_0_768"_s, u"Shift+Super+Q"_s},
        // A key the layout does not have.
        {u"custom_50_2048"_s, u"custom_50_2048"_s, u"Alt+Key 50"_s},
        {u"custom_70000_256"_s, u"custom_70000_256"_s, u"Super+Key 70000"_s},
        // Empty pieces are dropped when splitting.
        {u"custom__122__0"_s, u"custom_122_0"_s, u"F1"_s},
        {u"custom_x_1"_s, std::nullopt, {}},
        {u"custom_9"_s, std::nullopt, {}},
        {u"custom_-1_0"_s, std::nullopt, {}},
        {u"custom_4294967296_0"_s, std::nullopt, {}},
        {u"custom_9_256_1"_s, std::nullopt, {}},
        {u"CMD_SHIFT_V"_s, std::nullopt, {}},
        {u""_s, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const std::optional<ShortcutOption> option = ShortcutOption::from(c.id, &layout);
        // A row without a resolved identifier expects nothing back. Being fatal, this check also
        // guards the dereference of resolvedID below.
        ASSERT_EQ(option.has_value(), c.resolvedID.has_value());
        if (option) {
            EXPECT_EQ(option->id, *c.resolvedID);
            EXPECT_EQ(option->displayName, c.displayName);
        }
    }
}

TEST(ShortcutOptionTest, StoredShortcutsReadAsTheSettingsShowThem)
{
    EXPECT_EQ(shortcutDisplayText(u"cmd_shift_v"_s), u"Shift+Super+V"_s);
    EXPECT_EQ(shortcutDisplayText(u"custom_122_4352"_s), u"Ctrl+Super+F1"_s);
    EXPECT_EQ(shortcutDisplayText(u"none"_s), u"Disabled"_s);
    // An identifier that does not resolve gives no text at all, which differs from the "Disabled"
    // shown for "none".
    EXPECT_EQ(shortcutDisplayText(u"CMD_SHIFT_V"_s), std::nullopt);
}

TEST(ShortcutOptionTest, ModifierSymbolsInFixedOrder)
{
    EXPECT_EQ(ShortcutOption::modifierSymbols(0), u""_s);
    // 0x1B00 has all four known bits set, 0x1000 + 0x800 + 0x200 + 0x100, and so shows the full
    // order: Ctrl, Alt, Shift, Super.
    EXPECT_EQ(ShortcutOption::modifierSymbols(0x1B00), u"⌃⌥⇧⌘"_s);
    // 0x1 and 0x400 stand for none of the four modifiers and are left out without an error.
    EXPECT_EQ(ShortcutOption::modifierSymbols(0x300 | 0x1 | 0x400), u"⇧⌘"_s);
}

TEST(ShortcutOptionTest, KeyNames)
{
    FakeHotKeys layout;
    // The layout's text is trimmed and turned to upper case, so " v\n" gives "V" and "ö" gives
    // "Ö". A tab is empty after trimming and counts as no name.
    layout.layout.insert(9, u" v\n"_s);
    layout.layout.insert(12, u"\t"_s);
    layout.layout.insert(41, u"ö"_s);
    struct Case {
        quint32 keyCode;
        std::optional<QString> name;
    };
    // The first eight keys are not on the fake layout, so their names come from a fixed table.
    // 65536 is the first value that does not fit in 16 bits and has no name.
    const std::vector<Case> cases{
        {122, u"F1"_s},        {90, u"F20"_s},     {64, u"F17"_s},     {49, u"Space"_s},
        {51, u"Backspace"_s},  {117, u"Delete"_s}, {126, u"↑"_s},      {121, u"Page Down"_s},
        {9, u"V"_s},           {41, u"Ö"_s},       {12, std::nullopt}, // only white space
        {13, std::nullopt}, // not on the layout
        {65536, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(ShortcutOption::keyName(c.keyCode, &layout), c.name);
    }
    // A letter key has no fixed name, so without a layout there is nothing to call it by.
    EXPECT_EQ(ShortcutOption::keyName(9), std::nullopt) << "no layout";
}

TEST(ShortcutOptionTest, MenuKeyEquivalents)
{
    FakeHotKeys layout;
    layout.layout.insert(9, u"v"_s);
    layout.layout.insert(1, u"ss"_s);
    using Equivalent = ShortcutOption::MenuKeyEquivalent;
    struct Case {
        QString id;
        std::optional<Equivalent> equivalent;
    };
    // The letter is given in lower case, unlike in keyName(), and Space becomes the character
    // itself. Super maps to Qt's Meta modifier. "F5" is accepted despite its two characters, so
    // the one-character rule does not hold for function keys. The "Key 50" text used for display
    // does not serve as an equivalent here.
    const std::vector<Case> cases{
        {u"opt_space"_s, Equivalent{u" "_s, Qt::AltModifier}},
        {u"custom_96_0"_s, Equivalent{u"F5"_s, {}}},
        {u"cmd_shift_v"_s, Equivalent{u"v"_s, Qt::MetaModifier | Qt::ShiftModifier}},
        {u"custom_9_4096"_s, Equivalent{u"v"_s, Qt::ControlModifier}},
        {u"custom_126_256"_s, Equivalent{u"↑"_s, Qt::MetaModifier}},
        {u"custom_1_256"_s, std::nullopt}, // "SS": more than one character
        {u"custom_50_256"_s, std::nullopt}, // no name
        {u"disabled"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const std::optional<ShortcutOption> option = ShortcutOption::from(c.id, &layout);
        ASSERT_TRUE(option);
        EXPECT_EQ(option->menuKeyEquivalent(&layout), c.equivalent);
    }
}

TEST(ShortcutActionTest, ActionTable)
{
    struct Row {
        ShortcutAction action;
        quint32 raw;
        QString title, key, defaultID, notification;
    };
    // The raw value doubles as the hot key identifier, and the key is the name of the stored
    // preference. Changing either breaks the link to registered keys or saved settings. Rows stand
    // in the order of allCases(), which the loop compares by position.
    const std::vector<Row> rows{
        {ShortcutAction::cursorHUD, 1, u"Cursor popup"_s, u"cursorShortcut"_s, u"cmd_shift_v"_s,
         u"ToggleCursorPopup"_s},
        {ShortcutAction::menuBarPopover, 2, u"Tray popover"_s, u"popoverShortcut"_s, u"cmd_opt_v"_s,
         u"TogglePopover"_s},
        {ShortcutAction::shelf, 3, u"Floating shelf"_s, u"shelfShortcut"_s, u"opt_space"_s, u"ToggleShelf"_s},
        {ShortcutAction::incognito, 4, u"Pause capture"_s, u"incognitoShortcut"_s, u"shift_opt_i"_s,
         u"ToggleIncognito"_s},
        {ShortcutAction::search, 5, u"Quick search"_s, u"searchShortcut"_s, u"cmd_shift_space"_s,
         u"ToggleQuickSearch"_s},
    };
    ASSERT_EQ(shortcut_action::allCases().size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(shortcut_action::allCases()[i], row.action);
        EXPECT_EQ(shortcut_action::fromRawValue(row.raw), row.action);
        EXPECT_EQ(shortcut_action::title(row.action), row.title);
        EXPECT_EQ(shortcut_action::preferenceKey(row.action), row.key);
        EXPECT_EQ(shortcut_action::defaultOptionID(row.action), row.defaultID);
        EXPECT_EQ(shortcut_action::notificationName(row.action), row.notification);
    }
    // 0 and 6 are the values just outside the range 1 to 5.
    EXPECT_EQ(shortcut_action::fromRawValue(0), std::nullopt);
    EXPECT_EQ(shortcut_action::fromRawValue(6), std::nullopt);
    // Shelf and search have a default shortcut and a notification but are left out here, so they
    // get no global hot key.
    EXPECT_EQ(shortcut_action::registeredActions(),
              (QList{ShortcutAction::cursorHUD, ShortcutAction::menuBarPopover, ShortcutAction::incognito}));
}

// Stored key codes reach the X server as these keysyms.
TEST(KeyCodeTableTest, MapsKeyCodesToKeysyms)
{
    // The codes follow no order that could be computed: 23 is the digit 5 and 22 is 6, 25 is 9 and
    // 28 is 8. The keypad's Enter and 0 have keysyms of their own, separate from the main keys.
    const std::vector<std::pair<quint32, quint32>> cases{
        {9, XK_v},       {1, XK_s},      {35, XK_p},      {34, XK_i},        {49, XK_space},     {8, XK_c},
        {18, XK_1},      {22, XK_6},     {23, XK_5},      {29, XK_0},        {25, XK_9},         {28, XK_8},
        {122, XK_F1},    {90, XK_F20},   {36, XK_Return}, {48, XK_Tab},      {51, XK_BackSpace}, {117, XK_Delete},
        {53, XK_Escape}, {123, XK_Left}, {126, XK_Up},    {116, XK_Page_Up}, {76, XK_KP_Enter},  {82, XK_KP_0},
    };
    for (const auto& [keyCode, keysym] : cases) {
        SCOPED_TRACE(keyCode);
        EXPECT_EQ(keysymForKeyCode(keyCode), keysym);
    }
    // Every key the model names has a keysym, so every named key can be grabbed.
    for (const quint32 code : ShortcutOption::quickPasteKeyCodes())
        EXPECT_TRUE(keysymForKeyCode(code)) << code;
    for (const quint32 code : ShortcutOption::functionKeyCodes())
        EXPECT_TRUE(keysymForKeyCode(code)) << code;
    // The presets include the disabled one with key code 0, so that code needs a keysym too.
    for (const ShortcutOption& option : ShortcutOption::presets())
        EXPECT_TRUE(keysymForKeyCode(option.keyCode)) << option.keyCode;
    EXPECT_EQ(keysymForKeyCode(10), std::nullopt); // ISO section key: not on ANSI
    EXPECT_EQ(keysymForKeyCode(200), std::nullopt);
}

} // namespace
} // namespace pindra
