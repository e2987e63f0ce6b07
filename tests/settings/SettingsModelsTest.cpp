/*
 * Checks the models behind the settings without building a widget: pane and theme state, shortcut
 * recording and picking, history limit steps, choice lists, update texts, the erase flow and the
 * choice of a keyboard settings program. Plain tests call functions or put a SettingsState over
 * in-memory preferences. The two fixtures make a ClipboardManager in SetUp, and the shortcut one
 * also registers hot keys with a fake that records what is held. Results are read back from the
 * preferences, the manager, the fake or callback counters, so a model that changes itself but
 * stores nothing is caught.
 */
#include "settings/EraseAllData.h"
#include "settings/KeyboardSettings.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsPane.h"
#include "settings/ShortcutEditing.h"

#include "shell/InstalledApps.h"
#include "shell/ShortcutRegistrar.h"
#include "platform/fake/FakeHotKeys.h"
#include "support/HistoryFixture.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

TEST(SettingsStateTest, PaneIsStoredAndAnUnknownOneReadsAsGeneral)
{
    InMemoryPreferences preferences;
    NotificationCenter notifications;
    SettingsState state(preferences, notifications);
    EXPECT_EQ(state.pane(), SettingsPane::general);
    EXPECT_EQ(state.themeMode(), u"system"_s);

    QList<SettingsPane> reported;
    QObject::connect(&state, &SettingsState::paneChanged, [&](SettingsPane pane) { reported << pane; });
    state.setPane(SettingsPane::history);
    EXPECT_EQ(preferences.text(u"settings.tab"_s), u"history"_s);
    EXPECT_EQ(SettingsState(preferences, notifications).pane(), SettingsPane::history);

    // The shell writes "feedback" before showing the settings.
    preferences.setValue(u"settings.tab"_s, u"feedback"_s);
    // reload() reads the key again after a write that did not go through setPane(). An unknown
    // word such as "bogus" then gives general, not the pane that was showing before.
    state.reload();
    EXPECT_EQ(state.pane(), SettingsPane::feedback);
    preferences.setValue(u"settings.tab"_s, u"bogus"_s);
    state.reload();
    EXPECT_EQ(state.pane(), SettingsPane::general);
    // One signal per change, in order. The general pane read by the constructor is not in the
    // list, because the connection is made after it.
    EXPECT_EQ(reported, (QList<SettingsPane>{SettingsPane::history, SettingsPane::feedback, SettingsPane::general}));
}

// The stored value is the same after one call or two, so the count of posts is what shows that
// applying does not stop early on an equal value.
TEST(SettingsStateTest, ApplyingAThemeStoresAndPostsEvenWhenUnchanged)
{
    InMemoryPreferences preferences;
    NotificationCenter notifications;
    int posted = 0;
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](const QString& name) { posted += name == u"ThemeChanged"_s; });
    SettingsState state(preferences, notifications);
    // Reading the default must not store it: building the state leaves the key absent, so an unset
    // theme can still be told from a chosen "system".
    EXPECT_FALSE(preferences.contains(u"themeMode"_s));
    state.applyThemeMode(u"dark"_s);
    state.applyThemeMode(u"dark"_s);
    EXPECT_EQ(preferences.text(u"themeMode"_s), u"dark"_s);
    EXPECT_EQ(state.themeMode(), u"dark"_s);
    EXPECT_EQ(posted, 2);
}

TEST(SettingsStateTest, OnlyUpdatesShowsABadgeAndOnlyWithAFoundVersion)
{
    for (const SettingsPane pane : settings_pane::allCases()) {
        EXPECT_EQ(SettingsState::badge(pane, std::nullopt), std::nullopt);
        // The badge is the text "1" and not the version found, and it stays off the other panes
        // even when a version is passed.
        EXPECT_EQ(SettingsState::badge(pane, u"2.0"_s),
                  pane == SettingsPane::about ? std::optional(u"1"_s) : std::nullopt);
    }
    EXPECT_EQ(settings_pane::title(SettingsPane::about), u"Updates & About"_s);
}

// Gives the tests a manager whose shortcuts are registered with fake hot keys. Members are built
// in declaration order, so keys must stay above registrar, which is constructed from it. beeps and
// done count the recorder's two callbacks.
class ShortcutEditingTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        preferences.setValue(u"hasCompletedOnboarding"_s, true);
        manager = makeManager();
        registrar.setStore(manager.get());
        registrar.registerHotKeys();
    }

    // The callbacks capture this fixture, so a recorder must not outlive the test. It is returned
    // idle: a test that needs the hot keys released calls startRecording() itself.
    ShortcutRecorder recorder(ShortcutAction action = ShortcutAction::cursorHUD)
    {
        return ShortcutRecorder(action, {*manager, registrar, [this] { ++beeps; }, &keys}, [this] { ++done; });
    }

    FakeHotKeys keys;
    ShortcutRegistrar registrar{keys, preferences, notifications};
    std::unique_ptr<ClipboardManager> manager;
    int beeps = 0;
    int done = 0;
};

TEST_F(ShortcutEditingTest, RecorderTableOfPresses)
{
    // Maps key codes to the characters they type. The recorder goes from an X keysym back to a
    // code, so XK_k finds 40 through this table. F5 and Tab get their codes, 96 and 48, without an
    // entry here.
    keys.layout = {{9, u"v"_s}, {40, u"k"_s}, {18, u"1"_s}, {8, u"c"_s}, {6, u"z"_s}};
    // A captured identifier is "custom", the key code and the sum of the modifiers: Super 256,
    // Shift 512, Alt 2048, Ctrl 4096. Ctrl+Alt+K is 40 with 4096 + 2048 = 6144, and Ctrl+Super+1
    // is 18 with 4096 + 256 = 4352. A combination that equals a preset takes the preset's name
    // instead, such as cmd_opt_v.
    struct Case {
        const char* name;
        quint32 keysym;
        quint32 state;
        std::optional<QString> captured;
        QString message;
        bool problem;
    };
    const QString typing = u"Add Super, Alt or Ctrl, so normal typing isn’t taken over."_s;
    // A letter needs more than Shift, while F5 passes bare. Ctrl+C is refused as standard but
    // Super+C and Ctrl+Shift+C are free, so that check compares the exact modifiers. The extra
    // state bit in the Print row must drop out and leave Super's 256.
    const Case cases[] = {
        {"V alone", XK_v, 0, std::nullopt, typing, true},
        {"Shift+V", XK_V, ShiftMask, std::nullopt, typing, true},
        {"F5", XK_F5, 0, u"custom_96_0"_s, u"F5 is free."_s, false},
        {"Shift+F5", XK_F5, ShiftMask, u"custom_96_512"_s, u"Shift+F5 is free."_s, false},
        {"Ctrl+Alt+K", XK_k, ControlMask | Mod1Mask, u"custom_40_6144"_s, u"Ctrl+Alt+K is free."_s, false},
        {"Super+Alt+V is a preset", XK_v, Mod4Mask | Mod1Mask, u"cmd_opt_v"_s, u"Already used by Tray popover."_s,
         true},
        {"Ctrl+Super+1", XK_1, ControlMask | Mod4Mask, u"custom_18_4352"_s, u"Used by Paste recent clips by number."_s,
         true},
        {"own shortcut", XK_v, Mod4Mask | ShiftMask, u"cmd_shift_v"_s,
         u"This is already the shortcut for Cursor popup."_s, false},
        {"Ctrl+C", XK_c, ControlMask, u"custom_8_4096"_s, u"Ctrl+C is a standard shortcut in every app."_s, true},
        {"Ctrl+Z", XK_z, ControlMask, u"custom_6_4096"_s, u"Ctrl+Z is a standard shortcut in every app."_s, true},
        {"Ctrl+Tab", XK_Tab, ControlMask, u"custom_48_4096"_s, u"Ctrl+Tab is a standard shortcut in every app."_s,
         true},
        {"Super+C", XK_c, Mod4Mask, u"custom_8_256"_s, u"Super+C is free."_s, false},
        {"Ctrl+Shift+C", XK_c, ControlMask | ShiftMask, u"custom_8_4608"_s, u"Ctrl+Shift+C is free."_s, false},
        {"Print", XK_Print, 0x2000 /* AltGr's group bit */ | Mod4Mask, u"custom_536936289_256"_s,
         u"Super+Print is free."_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutRecorder r = recorder();
        r.startRecording();
        r.handleKeyEvent(recorderKeyPress(c.keysym, c.state));
        EXPECT_EQ(r.captured() ? std::optional(r.captured()->id) : std::nullopt, c.captured);
        ASSERT_TRUE(r.message());
        EXPECT_EQ(r.message()->text, c.message);
        EXPECT_EQ(r.message()->isProblem, c.problem);
        // Saving needs a capture and no problem. A combination taken by another action is captured
        // and shown but cannot be saved, while the action's own present shortcut can.
        EXPECT_EQ(r.canSave(), c.captured && !c.problem);
    }
    // Counted over the whole table: the two presses refused for lack of a modifier beep, and the
    // taken and standard ones stay silent.
    EXPECT_EQ(beeps, 2);
}

// A bare V after F5 leaves F5 in the box, so canSave() has to depend on the last press and not
// just on there being a capture. clear() drops both the capture and the message.
TEST_F(ShortcutEditingTest, ARejectedPressKeepsTheCaptureButDisablesSave)
{
    ShortcutRecorder r = recorder();
    r.handleKeyEvent(recorderKeyPress(XK_F5, 0));
    ASSERT_TRUE(r.canSave());
    r.handleKeyEvent(recorderKeyPress(XK_v, 0));
    EXPECT_EQ(r.keyBoxText(), u"F5"_s);
    EXPECT_FALSE(r.canSave());
    r.clear();
    EXPECT_EQ(r.keyBoxText(), u"Waiting for keys…"_s);
    EXPECT_FALSE(r.message());
    // A modifier key is no capture by itself. The box shows the modifiers held so far, read from
    // the state: Ctrl and Alt, though the key pressed is Ctrl.
    r.handleKeyEvent(recorderKeyPress(XK_Control_L, ControlMask | Mod1Mask));
    EXPECT_EQ(r.keyBoxText(), u"Ctrl+Alt"_s);
}

// Plain Escape runs the done callback and captures nothing. With Super it is an ordinary key, code
// 53 with 256, and done staying at 1 shows that the recorder did not close again.
TEST_F(ShortcutEditingTest, EscapeClosesWithoutStoringAndSuperEscapeIsCaptured)
{
    ShortcutRecorder r = recorder();
    r.handleKeyEvent(recorderKeyPress(XK_Escape, 0));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(r.captured());
    r.handleKeyEvent(recorderKeyPress(XK_Escape, Mod4Mask));
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(r.captured());
    EXPECT_EQ(r.captured()->id, u"custom_53_256"_s);
}

// Follows a key without a layout entry from the press to the registered hot key. Its code is made
// from its keysym, 0x20000000 + 0xff61 = 536936289, so keysymForKeyCode() can get XK_Print back
// from the stored identifier alone.
TEST_F(ShortcutEditingTest, RecordingUnregistersAndAKeyOutsideTheTableRoundTrips)
{
    ShortcutRecorder r = recorder();
    r.startRecording();
    EXPECT_TRUE(keys.held().isEmpty());
    r.handleKeyEvent(recorderKeyPress(XK_Print, ControlMask));
    ASSERT_TRUE(r.canSave());
    r.save();
    r.stopRecording();
    // save() followed by stopRecording() must run the done callback once, not twice.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(shortcut(*manager, ShortcutAction::cursorHUD), u"custom_536936289_4096"_s);
    EXPECT_EQ(preferences.text(u"cursorShortcut"_s), u"custom_536936289_4096"_s);
    const std::optional<ShortcutOption> stored = ShortcutOption::from(u"custom_536936289_4096"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->displayName, u"Ctrl+Print"_s);
    EXPECT_EQ(keysymForKeyCode(stored->keyCode), quint32(XK_Print));
    bool registered = false;
    // One entry has to match in all three parts: the code, 0x1000 for Ctrl (the 4096 of the
    // identifier) and 1, the cursor popup's hot key identifier.
    for (const FakeHotKeys::Held& held : keys.held())
        registered |= held.keyCode == 536936289 && held.modifiers == 0x1000 && held.identifier == 1;
    EXPECT_TRUE(registered);
}

TEST_F(ShortcutEditingTest, PickerMenu)
{
    using Row = ShortcutMenuRow;
    const Row separator{QString(), QString(), true};
    EXPECT_EQ(ShortcutPickerModel::rows(ShortcutAction::cursorHUD, u"cmd_shift_v"_s),
              (QList<Row>{{u"Shift+Super+V (Default)"_s, u"cmd_shift_v"_s},
                          {u"Alt+Super+V"_s, u"cmd_opt_v"_s},
                          {u"Ctrl+Super+V"_s, u"cmd_ctrl_v"_s},
                          {u"Alt+Space"_s, u"opt_space"_s},
                          {u"None"_s, u"disabled"_s},
                          separator,
                          {u"Custom…"_s, u"__custom"_s}}));
    // Another action's preset is listed as an extra row and offers the restore.
    const QList<Row> other = ShortcutPickerModel::rows(ShortcutAction::cursorHUD, u"ctrl_space"_s);
    // The extra row goes in after the four presets and pushes the rest down by one: it takes index
    // 4, "None" moves to 5, the separator to 6, and the restore follows at 7.
    EXPECT_EQ(other[4], (Row{u"Ctrl+Space"_s, u"ctrl_space"_s}));
    EXPECT_EQ(other[7], (Row{u"Restore Default (Shift+Super+V)"_s, u"__restore"_s}));
    // An identifier that does not parse selects "None".
    EXPECT_EQ(ShortcutPickerModel::currentIdentifier(u"garbage"_s), u"disabled"_s);
    EXPECT_EQ(ShortcutPickerModel::rows(ShortcutAction::incognito, u"garbage"_s).size(), 7);

    // Two row identifiers are commands and not shortcuts. "__restore" turns into the action's
    // default, while "__custom" gives nothing to store, since the shortcut is still to be
    // recorded.
    EXPECT_EQ(ShortcutPickerModel::identifierToStore(ShortcutAction::incognito, u"__restore"_s), u"shift_opt_i"_s);
    EXPECT_EQ(ShortcutPickerModel::identifierToStore(ShortcutAction::incognito, u"__custom"_s), std::nullopt);
    EXPECT_EQ(ShortcutPickerModel::identifierToStore(ShortcutAction::incognito, u"disabled"_s), u"disabled"_s);
}

// The steps are 100, 250, 500, 1000, 2000, 5000 and 0, at indices 0 to 6, where 0 means unlimited.
// The slider works on these indices, not on limits.
TEST(HistoryLimitTest, StepsTicksAndChips)
{
    const QList<qint64> steps = history_limit::defaultSteps();
    struct Case {
        qint64 limit;
        int index;
    };
    // A limit between steps goes to the nearest: 300 is 50 from 250 and 200 from 500, so index 1.
    // 375 is 125 from both and takes the lower. 20000 stays at 5000 and does not become unlimited,
    // while zero and negative limits do.
    for (const Case c : {Case{0, 6}, Case{-5, 6}, Case{1000, 3}, Case{250, 1}, Case{300, 1}, Case{375, 1},
                         Case{20000, 5}, Case{1, 0}}) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(history_limit::sliderIndex(c.limit, steps), c.index);
    }
    // Slider values are rounded before the lookup: 2.5 goes up to 3, which is 1000, and 6.4 down
    // to 6, which is 0. 6.6 gives 7 and -0.6 gives -1, both outside the list, so there is no step
    // instead of the nearest end.
    EXPECT_EQ(history_limit::stepForSliderValue(2.5, steps), 1000);
    EXPECT_EQ(history_limit::stepForSliderValue(6.4, steps), 0);
    EXPECT_EQ(history_limit::stepForSliderValue(6.6, steps), std::nullopt);
    EXPECT_EQ(history_limit::stepForSliderValue(-0.6, steps), std::nullopt);

    QStringList ticks;
    for (const qint64 step : steps)
        ticks << history_limit::tickLabel(step);
    EXPECT_EQ(ticks, (QStringList{u"100"_s, u"250"_s, u"500"_s, u"1k"_s, u"2k"_s, u"5k"_s, u"∞"_s}));
    EXPECT_EQ(history_limit::presetLimits(), (QList<qint64>{100, 500, 1000, 5000, 0}));
    EXPECT_EQ(history_limit::accessibleValue(0), u"Unlimited"_s);
    EXPECT_EQ(history_limit::accessibleValue(300), u"300 clips"_s);
    EXPECT_DOUBLE_EQ(history_limit::tickCentre(0, 7, 320), 10);
    EXPECT_DOUBLE_EQ(history_limit::tickCentre(6, 7, 320), 310);
}

TEST(HistoryChoicesTest, PickersOfferTheirValuesAndShowNoneForOthers)
{
    EXPECT_EQ(history_choices::keepHistory().last(), (SettingsChoice{0, u"Unlimited"_s}));
    EXPECT_EQ(history_choices::indexOf(history_choices::eraseOneTimeCodes(), 5), 2);
    EXPECT_EQ(history_choices::indexOf(history_choices::eraseSensitiveClips(), 1440), 5);
    EXPECT_EQ(history_choices::indexOf(history_choices::eraseSensitiveClips(), 7), std::nullopt);
}

// Filtering ignores case and looks in both name and identifier: "safari" finds Files through
// org.gnome.SafariLike. The text is not trimmed, so a leading space finds nothing, and empty text
// keeps the whole list.
TEST(PrivacyListsTest, IgnoredAreSortedByIdentifierAndAppsFilterByNameOrIdentifier)
{
    EXPECT_EQ(privacy_lists::sortedIgnored({u"org.alpha.Zed"_s, u"com.zulu.Able"_s}),
              (QStringList{u"com.zulu.Able"_s, u"org.alpha.Zed"_s}));
    const QList<AppInfo> apps{{u"a"_s, u"Safari"_s, u"org.web.browser"_s, {}, {}, {}},
                              {u"b"_s, u"Files"_s, u"org.gnome.SafariLike"_s, {}, {}, {}},
                              {u"c"_s, u"Terminal"_s, u"org.gnome.Terminal"_s, {}, {}, {}}};
    const auto names = [](const QList<AppInfo>& list) {
        QStringList result;
        for (const AppInfo& app : list)
            result << app.name;
        return result;
    };
    EXPECT_EQ(names(privacy_lists::filteredApps(apps, u"safari"_s)), (QStringList{u"Safari"_s, u"Files"_s}));
    EXPECT_EQ(names(privacy_lists::filteredApps(apps, u""_s)).size(), 3);
    EXPECT_TRUE(privacy_lists::filteredApps(apps, u" safari"_s).isEmpty());
}

// A found version decides the text whatever the other arguments are. Without one, "Up to date"
// needs both the flag and a date: a date with the flag false, or the flag without a date, reads as
// "Not checked yet".
TEST(UpdateTextsTest, StatusLines)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    EXPECT_EQ(updateStatusText(u"2.1"_s, u"2.0 (7)"_s, false, std::nullopt, now),
              (UpdateStatusText{u"Pindra 2.1 is available"_s,
                                u"You have 2.0 (7). Updates are free and keep your history."_s}));
    EXPECT_EQ(updateStatusText(std::nullopt, u"? (?)"_s, false, now, now),
              (UpdateStatusText{u"Pindra ? (?)"_s, u"Not checked yet"_s}));
    EXPECT_EQ(updateStatusText(std::nullopt, u"2.0 (7)"_s, true, std::nullopt, now).second, u"Not checked yet"_s);
    EXPECT_EQ(updateStatusText(std::nullopt, u"2.0 (7)"_s, true, now.addDays(-1), now).second,
              u"Up to date · checked yesterday"_s);
    EXPECT_EQ(relativeDateText(now.addSecs(-3 * 3600), now), u"3 hours ago"_s);
    EXPECT_EQ(relativeDateText(now.addDays(-3), now), u"3 days ago"_s);
}

// Uses the stored history limit as a marker: SetUp writes 250, and erased() takes the absence of
// the key for a completed erase.
class EraseAllDataTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        manager = makeManager();
        manager->setHistoryLimit(250);
    }
    bool erased() const { return !preferences.contains(u"historyLimit"_s); }
    std::unique_ptr<ClipboardManager> manager;
};

TEST_F(EraseAllDataTest, OnlyARightPasswordErases)
{
    struct Case {
        const char* name;
        bool available;
        std::optional<Status> answer;
        bool erases;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"success", true, FakeAuthenticator::success(), true, std::nullopt},
        {"cancel", true, FakeAuthenticator::failure(Authenticator::cancelled), false, u"not authenticated"_s},
        {"failure", true, FakeAuthenticator::failure(Authenticator::failed), false, u"not authenticated"_s},
        {"unavailable", false, std::nullopt, false, EraseAllDataFlow::unavailableMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The success row has removed the limit by the time the next row starts. Without writing
        // it again, a refused row would look like an erase.
        manager->setHistoryLimit(250);
        authenticator.available = c.available;
        authenticator.nextAnswer = c.answer;
        EraseAllDataFlow flow(*manager, &authenticator);
        flow.requestConfirmation();
        EXPECT_TRUE(flow.isConfirming());
        flow.confirmEraseAllData();
        // The flow's work waits on an executor that runs when told to, so the outcome is checked
        // after this call.
        executor.runAll();
        EXPECT_FALSE(flow.isConfirming());
        EXPECT_EQ(erased(), c.erases);
        EXPECT_EQ(flow.resetAuthError(), c.error);
        flow.dismissError();
        EXPECT_FALSE(flow.resetAuthError());
    }
}

TEST_F(EraseAllDataTest, CancellingTheConfirmationAsksForNothing)
{
    EraseAllDataFlow flow(*manager, &authenticator);
    flow.requestConfirmation();
    flow.cancelConfirmation();
    // reasons records what the authenticator was asked for, so an empty list shows that no
    // password prompt came up.
    EXPECT_TRUE(authenticator.reasons.isEmpty());
    EXPECT_FALSE(erased());
}

// The running desktop's own program is preferred, and another one serves when it is missing: XFCE
// with just GNOME's program installed gets that one. "ubuntu:GNOME" is a colon-separated list in
// which one part has to match.
TEST(KeyboardSettingsTest, TheCurrentDesktopsSettingsComeFirstAndNoneHidesTheButton)
{
    // Fakes the program lookup: a path if the name is in the list and an empty string if not, so
    // the result does not depend on what the machine has installed.
    const auto installed = [](QStringList programs) {
        return [programs](const QString& program) {
            return programs.contains(program) ? u"/usr/bin/"_s + program : QString();
        };
    };
    const QStringList all{u"gnome-control-center"_s, u"systemsettings"_s, u"xfce4-keyboard-settings"_s};
    EXPECT_EQ(keyboardSettingsCommand(u"KDE"_s, installed(all)),
              (KeyboardSettingsCommand{u"/usr/bin/systemsettings"_s, {u"kcm_keys"_s}}));
    EXPECT_EQ(keyboardSettingsCommand(u"ubuntu:GNOME"_s, installed(all)),
              (KeyboardSettingsCommand{u"/usr/bin/gnome-control-center"_s, {u"keyboard"_s}}));
    EXPECT_EQ(keyboardSettingsCommand(u"XFCE"_s, installed({u"gnome-control-center"_s})),
              (KeyboardSettingsCommand{u"/usr/bin/gnome-control-center"_s, {u"keyboard"_s}}));
    EXPECT_EQ(keyboardSettingsCommand(u"openbox"_s, installed({})), std::nullopt);
}

} // namespace
} // namespace pindra
