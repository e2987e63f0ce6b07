/*
 * Checks how shortcuts become text a user can paste into a compositor's configuration. The cases
 * follow the data in order: the environment gives a desktop, a desktop with key code and modifiers
 * gives one line, and the registrar turns preferences into the full list. The last test covers the
 * service actions, whose lines carry placeholders or a title instead of keys. Fakes stand in for
 * hot keys and preferences.
 */
#include "shell/CompositorBindings.h"

#include "platform/NotificationCenter.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/InMemoryPreferences.h"
#include "shell/ShortcutRegistrar.h"

#include <gtest/gtest.h>

#include <map>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using namespace compositor_bindings;

// Serves both as the command handed to line() and as the text the registrar must build itself, so
// changing the D-Bus name, path or method breaks both tests.
const QString kPopup = u"gdbus call --session --dest com.pindra.app --object-path /com/pindra/app/Shell --method "
                       u"com.pindra.app.Shell.ToggleCursorPopup"_s;

TEST(CompositorBindingsTest, TheDesktopIsFoundFromTheSession)
{
    // Either the compositor's own variable or XDG_CURRENT_DESKTOP is enough alone. A desktop that
    // is named but is neither sway nor Hyprland gives other, as does an empty environment.
    struct Case {
        std::map<std::string, QByteArray> environment;
        Desktop desktop;
    };
    const std::vector<Case> cases{
        {{{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}}, Desktop::sway},
        {{{"XDG_CURRENT_DESKTOP", "sway"}}, Desktop::sway},
        {{{"HYPRLAND_INSTANCE_SIGNATURE", "abc"}}, Desktop::hyprland},
        {{{"XDG_CURRENT_DESKTOP", "Hyprland"}}, Desktop::hyprland},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}}, Desktop::other},
        {{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, Desktop::other},
        {{}, Desktop::other},
    };
    for (const Case& c : cases) {
        // An empty map has no first entry to read, so that case gets a fixed label.
        SCOPED_TRACE(c.environment.empty() ? std::string("nothing") : c.environment.begin()->second.toStdString());
        // The lookup is passed in, so the test never touches the real process environment. An
        // unset variable reads as an empty QByteArray.
        EXPECT_EQ(desktopFrom([&](const char* name) {
                      const auto it = c.environment.find(name);
                      return it == c.environment.end() ? QByteArray() : it->second;
                  }),
                  c.desktop);
    }
}

TEST(CompositorBindingsTest, EachDesktopsNotation)
{
    constexpr quint32 kV = 9, kSpace = 49, k1 = 18;
    // Modifiers are a bit mask. 0x300 is 0x200 (Shift) plus 0x100 (Super, Mod4 in sway); 0x1800 is
    // 0x1000 (Ctrl) plus 0x800 (Mod1). The last case has a key code with no known key, and expects
    // an empty line rather than a binding without a key.
    struct Case {
        Desktop desktop;
        quint32 keyCode, modifiers;
        QString line;
    };
    const std::vector<Case> cases{
        {Desktop::sway, kV, 0x300, u"bindsym Shift+Mod4+v exec "_s + kPopup},
        {Desktop::sway, kSpace, 0x1800, u"bindsym Ctrl+Mod1+space exec "_s + kPopup},
        {Desktop::hyprland, kV, 0x300, u"bind = SHIFT SUPER, v, exec, "_s + kPopup},
        {Desktop::hyprland, k1, 0x1100, u"bind = CTRL SUPER, 1, exec, "_s + kPopup},
        {Desktop::other, kV, 0x300, u"Shift+Super+v: "_s + kPopup},
        {Desktop::sway, 0x12345, 0x300, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.left(30).toStdString());
        EXPECT_EQ(line(c.desktop, c.keyCode, c.modifiers, kPopup), c.line);
    }
}

TEST(CompositorBindingsTest, TheRegistrarListsTheShortcutsSetAndQuickPaste)
{
    FakeHotKeys keys;
    InMemoryPreferences preferences;
    NotificationCenter notifications;
    ShortcutRegistrar registrar(keys, preferences, notifications);
    // Set after the registrar is built, so the list must reflect the current preferences. The
    // disabled shortcut must leave no line at all.
    preferences.setValue(u"incognitoShortcut"_s, u"disabled"_s);
    QStringList lines = registrar.desktopBindingLines(Desktop::sway);
    // Two shortcuts come first, then ten quick paste slots. The assertion stops the test here on a
    // wrong count, before the fixed indexes below could run past the end.
    ASSERT_EQ(lines.size(), 2 + 10) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], u"bindsym Shift+Mod4+v exec "_s + kPopup);
    EXPECT_TRUE(lines[1].endsWith(u"Shell.TogglePopover"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"bindsym Ctrl+Mod4+1 exec "_s)) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(u"Shell.QuickPasteRecent 1"_s)) << lines[2].toStdString();
    // Slot n sits at index n + 1, so index 11 is slot 10, which is bound to the 0 key.
    EXPECT_TRUE(lines[11].startsWith(u"bindsym Ctrl+Mod4+0 exec "_s)) << lines[11].toStdString();
    EXPECT_TRUE(lines[11].endsWith(u"Shell.QuickPasteRecent 10"_s)) << lines[11].toStdString();

    // Turning quick paste off removes its ten lines and leaves the other two.
    preferences.setValue(u"quickPasteEnabled"_s, false);
    EXPECT_EQ(registrar.desktopBindingLines(Desktop::sway).size(), 2);
}

// The actions on selected text have no keys: each desktop's line leaves
// them to the user, and the text-taking ones hand in no text.
TEST(CompositorBindingsTest, TheServicesLinesInEachDesktopsNotation)
{
    // Ends in a dot so that each case can append its method name and arguments.
    const QString call = u"gdbus call --session --dest com.pindra.app --object-path /com/pindra/app/Services "
                         u"--method com.pindra.app.Services."_s;
    // Sway takes one KEYS placeholder, while Hyprland's syntax needs modifiers and key as separate
    // fields.
    const std::vector<std::pair<Desktop, QStringList>> cases{
        {Desktop::sway,
         {u"bindsym KEYS exec "_s + call + u"saveToPindra ''"_s, u"bindsym KEYS exec "_s + call + u"pasteFromPindra"_s,
          u"bindsym KEYS exec "_s + call + u"removeLinkTracking ''"_s}},
        {Desktop::hyprland,
         {u"bind = MODIFIERS, KEY, exec, "_s + call + u"saveToPindra ''"_s,
          u"bind = MODIFIERS, KEY, exec, "_s + call + u"pasteFromPindra"_s,
          u"bind = MODIFIERS, KEY, exec, "_s + call + u"removeLinkTracking ''"_s}},
        {Desktop::other,
         {u"Save to Pindra: "_s + call + u"saveToPindra ''"_s, u"Paste from Pindra…: "_s + call + u"pasteFromPindra"_s,
          u"Remove Link Tracking: "_s + call + u"removeLinkTracking ''"_s}},
    };
    for (const auto& [desktop, lines] : cases) {
        SCOPED_TRACE(int(desktop));
        EXPECT_EQ(serviceLines(desktop), lines);
        EXPECT_FALSE(serviceLinesIntroduction(desktop).isEmpty());
    }
}

} // namespace
} // namespace pindra
