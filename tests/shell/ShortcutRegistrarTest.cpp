/*
 * Checks how stored shortcut preferences become global hot keys, and how a key press becomes a
 * posted command. The registrar works on fakes: preferences supply the combinations, the hot key
 * fake records what is held and simulates refusals, and the notification centre receives the
 * commands. registerHotKeys() must run before a press can arrive, and calling it again replaces
 * what was held along with the recorded failures. The conflict query can be asked at any time, but
 * its answer depends on what the registrar itself holds at that moment.
 */
#include "shell/ShortcutRegistrar.h"

#include "platform/NotificationCenter.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/InMemoryPreferences.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using Held = FakeHotKeys::Held;

// Key codes in the numbering used for stored shortcuts, not X keysyms or ASCII values.
constexpr quint32 kV = 9, kI = 34, kC = 8, k3 = 20;

// Member order matters: the registrar takes the keys, preferences and notifications by reference,
// so they are declared before it and destroyed after it. The log capture comes first and therefore
// also covers the registrar's construction.
class ShortcutRegistrarTest : public ::testing::Test {
protected:
    ShortcutRegistrarTest()
    {
        // Presses post nothing until onboarding is complete, so it is switched on here for the
        // tests that expect commands.
        m_preferences.setValue(u"hasCompletedOnboarding"_s, true);
        QObject::connect(&m_notifications, &NotificationCenter::posted,
                         [this](const QString& name, const QVariant& object) {
                             m_posted << std::pair{name, object};
                         });
    }

    // Leaves out the ten quick paste keys, whose identifiers start at firstQuickPasteIdentifier.
    // The action keys below that use the raw value of their action as identifier.
    QList<Held> actionHotKeys() const
    {
        QList<Held> held;
        for (const Held& h : m_keys.held()) {
            if (h.identifier < ShortcutRegistrar::firstQuickPasteIdentifier)
                held << h;
        }
        return held;
    }

    QStringList logged() const
    {
        QStringList messages;
        for (const auto& entry : m_log.entries())
            messages << entry.message;
        return messages;
    }

    test::LogCapture m_log;
    FakeHotKeys m_keys;
    InMemoryPreferences m_preferences;
    NotificationCenter m_notifications;
    ShortcutRegistrar m_registrar{m_keys, m_preferences, m_notifications};
    QList<std::pair<QString, QVariant>> m_posted;
};

TEST_F(ShortcutRegistrarTest, DefaultsRegisterThreeActionsAndQuickPaste)
{
    m_registrar.registerHotKeys();
    // Each entry is key code, modifiers and identifier. The modifiers are sums of bits: 0x300 is
    // Shift (0x200) plus Super (0x100), 0x900 is Alt (0x800) plus Super, and 0xA00 is Alt plus
    // Shift. Identifier 3 is missing because the shelf is not among the registered actions.
    EXPECT_EQ(actionHotKeys(), (QList<Held>{{kV, 0x300, 1}, {kV, 0x900, 2}, {kI, 0xA00, 4}}));
    QList<Held> quick;
    for (int i = 0; i < 10; ++i)
        quick << Held{ShortcutOption::quickPasteKeyCodes()[i], 0x1100, quint32(101 + i)};
    // Skipping three entries also checks the order: actions are registered before the quick paste
    // keys, which get identifiers 101 to 110.
    EXPECT_EQ(m_keys.held().mid(3), quick);
    EXPECT_TRUE(m_registrar.shortcutFailures().isEmpty());

    // Registering again first lets go of everything it held.
    m_registrar.registerHotKeys();
    // Three actions and ten quick paste keys make 13. An unregister count of 13 and an unchanged
    // number held show that the second call released every key before taking it again.
    EXPECT_EQ(m_keys.held().size(), 13);
    EXPECT_EQ(m_keys.unregisterCount, 13);
}

TEST_F(ShortcutRegistrarTest, SecondActionOnTheSameCombinationFails)
{
    // This is the default of the cursor popup, which is registered first and so keeps the
    // combination. The later action is reported as a failure that names the earlier one.
    m_preferences.setValue(u"incognitoShortcut"_s, u"cmd_shift_v"_s);
    m_registrar.registerHotKeys();
    EXPECT_EQ(actionHotKeys(), (QList<Held>{{kV, 0x300, 1}, {kV, 0x900, 2}}));
    EXPECT_EQ(m_registrar.shortcutFailures(),
              (QHash<ShortcutAction, QString>{{ShortcutAction::incognito, u"Already used by Cursor popup"_s}}));
}

TEST_F(ShortcutRegistrarTest, UnresolvedOrDisabledShortcutsRegisterNothing)
{
    m_preferences.setValue(u"cursorShortcut"_s, u"none"_s);
    // This identifier cannot be parsed. The action then gets no hot key: it does not fall back to
    // its default Alt+Super+V, and no failure is recorded.
    m_preferences.setValue(u"popoverShortcut"_s, u"custom_x_1"_s);
    m_preferences.setValue(u"incognitoShortcut"_s, u"disabled"_s);
    m_preferences.setValue(u"quickPasteEnabled"_s, false);
    m_registrar.registerHotKeys();
    EXPECT_TRUE(m_keys.held().isEmpty());
    EXPECT_TRUE(m_registrar.shortcutFailures().isEmpty());
}

TEST_F(ShortcutRegistrarTest, CombinationHeldElsewhereIsAFailureAndTheRestGoOn)
{
    m_keys.takenByOthers.insert({kV, 0x300});
    m_keys.takenByOthers.insert({21, 0x1100}); // quick paste 4
    // 4352 is 0x1100, so this is Ctrl+Super+F1. It shares its modifiers with quick paste but not a
    // key code, so the two do not clash.
    m_preferences.setValue(u"popoverShortcut"_s, u"custom_122_4352"_s);
    int changes = 0;
    QObject::connect(&m_registrar, &ShortcutRegistrar::shortcutFailuresChanged, [&] { ++changes; });
    m_registrar.registerHotKeys();

    EXPECT_EQ(actionHotKeys(), (QList<Held>{{122, 0x1100, 2}, {kI, 0xA00, 4}}));
    // The refused quick paste key is missing from the map, since that holds failures per action.
    // It shows up in the log alone.
    EXPECT_EQ(m_registrar.shortcutFailures(),
              (QHash<ShortcutAction, QString>{
                  {ShortcutAction::cursorHUD, u"Shift+Super+V is already taken by another app"_s}}));
    // One registration run gives one signal, sent for the new set of failures and not for every
    // key tried.
    EXPECT_EQ(changes, 1);
    // Two actions are left, and nine of the ten quick paste keys, since the digit 4 was refused.
    EXPECT_EQ(m_keys.held().size(), 2 + 9);
    EXPECT_TRUE(logged().contains(u"Hotkey registration failed for Cursor popup (OSStatus 10)"_s))
        << logged().join(u'\n').toStdString();
    EXPECT_TRUE(logged().contains(u"Quick paste Ctrl+Super+4 is taken by another app"_s))
        << logged().join(u'\n').toStdString();

    // The next registration's failures replace the whole map.
    m_keys.takenByOthers.clear();
    m_registrar.registerHotKeys();
    EXPECT_TRUE(m_registrar.shortcutFailures().isEmpty());
    EXPECT_EQ(changes, 2);
}

// A desktop that gives no global keys (Wayland) holds nothing of ours: no
// shortcut is "taken", and the log says what is really the case.
TEST_F(ShortcutRegistrarTest, NoGlobalKeysIsNoConflict)
{
    m_keys.available = false;
    m_registrar.registerHotKeys();
    EXPECT_FALSE(m_registrar.hotKeysAvailable());
    EXPECT_TRUE(m_registrar.shortcutFailures().isEmpty());
    const QStringList messages = logged();
    EXPECT_FALSE(messages.join(u'\n').contains(u"taken"_s)) << messages.join(u'\n').toStdString();
    // The message must appear once for the whole run and not once for each of the 13 keys.
    EXPECT_EQ(messages.filter(u"Global hot keys are unavailable in this session"_s).size(), 1)
        << messages.join(u'\n').toStdString();
    // With no global keys a trial registration proves nothing, so its failure must not be read as
    // another program holding the combination. The check against our own shortcuts compares
    // settings and still works, as the next expectation shows.
    EXPECT_EQ(m_registrar.shortcutConflict(u"Ctrl+Alt+I"_s, kI, 0x1800, ShortcutAction::cursorHUD), std::nullopt);
    EXPECT_EQ(m_registrar.shortcutConflict(u"Shift+Super+V"_s, kV, 0x300, ShortcutAction::incognito),
              u"Already used by Cursor popup."_s)
        << "our own shortcuts still may not share a combination";
}

TEST_F(ShortcutRegistrarTest, QuickPasteFollowsItsSetting)
{
    struct Case {
        QVariant stored;
        bool enabled;
    };
    // Just a stored boolean false switches quick paste off. An unset value, a string or the
    // integer 0 counts as on, so a value of the wrong type falls back to the default.
    const std::vector<Case> cases{{{}, true}, {true, true}, {false, false}, {u"no"_s, true}, {qint64(0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        m_preferences.setValue(u"quickPasteEnabled"_s, c.stored);
        EXPECT_EQ(m_registrar.isQuickPasteEnabled(), c.enabled);
        m_registrar.registerHotKeys();
        // The same registrar is used in every round, so the count also shows that the keys of the
        // round before were released.
        EXPECT_EQ(m_keys.held().size(), c.enabled ? 13 : 3);
    }
}

TEST_F(ShortcutRegistrarTest, PressesPostTheCommandBus)
{
    m_registrar.registerHotKeys();
    ASSERT_TRUE(m_keys.press(kV, 0x300));
    ASSERT_TRUE(m_keys.press(kV, 0x900));
    ASSERT_TRUE(m_keys.press(kI, 0xA00));
    ASSERT_TRUE(m_keys.press(18, 0x1100)); // ⌃⌘1
    ASSERT_TRUE(m_keys.press(29, 0x1100)); // ⌃⌘0
    // Identifier 3 is the shelf. It holds no global key, but its command is posted when the
    // identifier arrives. 999 belongs to nothing and must be ignored, so six notifications are
    // expected from seven calls.
    m_registrar.handleHotKeyPressed(3);
    m_registrar.handleHotKeyPressed(999);
    // The quick paste argument is the position counted from zero: digit 1 gives 0, and digit 0,
    // the tenth key, gives 9.
    EXPECT_EQ(m_posted, (QList<std::pair<QString, QVariant>>{{u"ToggleCursorPopup"_s, {}},
                                                             {u"TogglePopover"_s, {}},
                                                             {u"ToggleIncognito"_s, {}},
                                                             {u"QuickPasteRecent"_s, 0},
                                                             {u"QuickPasteRecent"_s, 9},
                                                             {u"ToggleShelf"_s, {}}}));
}

TEST_F(ShortcutRegistrarTest, NothingIsPostedBeforeOnboarding)
{
    m_registrar.registerHotKeys();
    // The keys stay held and press() still succeeds, so the setting is looked at when a press
    // arrives and not at registration. Anything but a boolean true counts as not completed,
    // including the string "yes".
    for (const QVariant& stored : {QVariant(), QVariant(false), QVariant(u"yes"_s)}) {
        m_preferences.setValue(u"hasCompletedOnboarding"_s, stored);
        EXPECT_TRUE(m_keys.press(kV, 0x300));
        EXPECT_TRUE(m_keys.press(18, 0x1100));
    }
    EXPECT_TRUE(m_posted.isEmpty());
}

TEST_F(ShortcutRegistrarTest, ConflictTexts)
{
    // The fake keeps the desktop's own shortcuts apart from keys held by other clients, because
    // the two lead to different texts.
    m_keys.systemShortcuts.insert({kI, 0x1100});
    m_keys.takenByOthers.insert({kI, 0x1800});
    struct Case {
        const char* what;
        QString name;
        quint32 keyCode, modifiers;
        ShortcutAction editing;
        std::optional<QString> text;
    };
    // Nothing is registered yet, so the answers come from the preferences, fixed rules and a trial
    // registration. The action being edited is not compared with itself, which lets the user
    // choose its present shortcut again. Alt+Space is the shelf's default but counts as free, as
    // the shelf takes no hot key. A standard key conflicts with Ctrl alone: adding Shift (0x1200)
    // or using Super (0x100) makes it free.
    const std::vector<Case> cases{
        {"another action's", u"Shift+Super+V"_s, kV, 0x300, ShortcutAction::incognito,
         u"Already used by Cursor popup."_s},
        {"the action's own", u"Shift+Super+V"_s, kV, 0x300, ShortcutAction::cursorHUD, std::nullopt},
        {"shelf and search are ignored", u"Alt+Space"_s, 49, 0x800, ShortcutAction::cursorHUD, std::nullopt},
        {"quick paste", u"Ctrl+Super+3"_s, k3, 0x1100, ShortcutAction::cursorHUD,
         u"Used by Paste recent clips by number."_s},
        {"standard", u"Ctrl+C"_s, kC, 0x1000, ShortcutAction::cursorHUD,
         u"Ctrl+C is a standard shortcut in every app."_s},
        {"standard Tab", u"Ctrl+Tab"_s, 48, 0x1000, ShortcutAction::cursorHUD,
         u"Ctrl+Tab is a standard shortcut in every app."_s},
        {"standard needs Ctrl alone", u"Ctrl+Shift+C"_s, kC, 0x1200, ShortcutAction::cursorHUD, std::nullopt},
        {"Super with a standard key is free", u"Super+C"_s, kC, 0x100, ShortcutAction::cursorHUD, std::nullopt},
        {"desktop's own", u"Ctrl+Super+I"_s, kI, 0x1100, ShortcutAction::cursorHUD,
         u"The desktop already uses Ctrl+Super+I. Change it in system settings › Keyboard › Keyboard Shortcuts, or pick another."_s},
        {"held by another client", u"Ctrl+Alt+I"_s, kI, 0x1800, ShortcutAction::cursorHUD,
         u"Another app is already using Ctrl+Alt+I."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_registrar.shortcutConflict(c.name, c.keyCode, c.modifiers, c.editing), c.text);
    }
    EXPECT_TRUE(m_keys.held().isEmpty()) << "the test registration is let go";

    m_preferences.setValue(u"quickPasteEnabled"_s, false);
    // The same question was answered with a conflict in the table. With quick paste off, its
    // digits are free for other actions.
    EXPECT_EQ(m_registrar.shortcutConflict(u"Ctrl+Super+3"_s, k3, 0x1100, ShortcutAction::cursorHUD), std::nullopt);

    // While our own hot keys are held, the test registration of one of them fails.
    m_registrar.registerHotKeys();
    // The same call gave no conflict in the table, when nothing was held. The text cannot tell our
    // own hold from a foreign one, so ask for conflicts while the registrar's hot keys are
    // released.
    EXPECT_EQ(m_registrar.shortcutConflict(u"Shift+Super+V"_s, kV, 0x300, ShortcutAction::cursorHUD),
              u"Another app is already using Shift+Super+V."_s);
}

} // namespace
} // namespace pindra
