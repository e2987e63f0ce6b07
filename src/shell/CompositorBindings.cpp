/*
 * Composes the text a user adds to a desktop's configuration where the application gets no global
 * keys itself: commands that call it over D-Bus with gdbus, the lines that bind them to keys, and
 * the instructions that go with them. The Desktop value found by desktopFrom() selects the
 * notation and wording, and other falls back to plain lines of a label, a colon and the command.
 */
#include "shell/CompositorBindings.h"

#include <QtGlobal>

namespace pindra::compositor_bindings {

using namespace Qt::StringLiterals;

namespace {

// Ends in a dot with no space because the method name is appended directly.
const QString kCall = u"gdbus call --session --dest com.pindra.app --object-path /com/pindra/app/Shell --method "
                      u"com.pindra.app.Shell."_s;

const QString kServiceCall = u"gdbus call --session --dest com.pindra.app --object-path /com/pindra/app/Services "
                             u"--method com.pindra.app.Services."_s;

} // namespace

// The first match wins, so sway is chosen when the variables of both are set. XDG_CURRENT_DESKTOP
// can list several names split by colons: "Sway:wlroots" gives the entries "sway" and "wlroots",
// and whole entries are compared.
Desktop desktopFrom(const std::function<QByteArray(const char* name)>& variable)
{
    const QByteArray desktop = variable("XDG_CURRENT_DESKTOP").toLower();
    if (!variable("SWAYSOCK").isEmpty() || desktop.split(':').contains("sway"))
        return Desktop::sway;
    if (!variable("HYPRLAND_INSTANCE_SIGNATURE").isEmpty() || desktop.split(':').contains("hyprland"))
        return Desktop::hyprland;
    return Desktop::other;
}

Desktop currentDesktop()
{
    return desktopFrom([](const char* name) { return qgetenv(name); });
}

// The notification name serves as the D-Bus method name, so renaming it breaks bindings users have
// already added.
QString command(ShortcutAction action)
{
    return kCall + shortcut_action::notificationName(action);
}

// Position 3 gives a command ending in "QuickPasteRecent 3".
QString quickPasteCommand(int position)
{
    return kCall + u"QuickPasteRecent "_s + QString::number(position);
}

// The modifier names stand in the same order for each notation: Control, Alt, Shift, Super. With
// Super alone and a key named v, the lines begin "bindsym Mod4+v exec", "bind = SUPER, v, exec,"
// and "Super+v:".
QString line(Desktop desktop, quint32 keyCode, quint32 modifiers, const QString& command)
{
    const QString key = keyCodeName(keyCode).value_or(QString());
    // A key code without a name yields an empty string instead of a binding without a key.
    if (key.isEmpty())
        return {};
    switch (desktop) {
    case Desktop::sway:
        return u"bindsym "_s
               + (modifierNames(modifiers, {u"Ctrl"_s, u"Mod1"_s, u"Shift"_s, u"Mod4"_s}) << key).join(u'+')
               + u" exec "_s + command;
    case Desktop::hyprland:
        return u"bind = "_s + modifierNames(modifiers, {u"CTRL"_s, u"ALT"_s, u"SHIFT"_s, u"SUPER"_s}).join(u' ')
               + u", "_s + key + u", exec, "_s + command;
    case Desktop::other:
        break;
    }
    return (modifierNames(modifiers, {u"Ctrl"_s, u"Alt"_s, u"Shift"_s, u"Super"_s}) << key).join(u'+') + u": "_s
           + command;
}

QString whereToAdd(Desktop desktop)
{
    switch (desktop) {
    case Desktop::sway:
        return u"This desktop gives applications no global keys. Add these lines to sway’s configuration "
               u"(~/.config/sway/config) and reload it:"_s;
    case Desktop::hyprland:
        return u"This desktop gives applications no global keys. Add these lines to Hyprland’s configuration "
               u"(~/.config/hypr/hyprland.conf):"_s;
    case Desktop::other:
        break;
    }
    return u"This desktop gives applications no global keys. In your desktop’s keyboard settings, add a custom "
           u"shortcut for each of these keys that runs its command:"_s;
}

const QList<ServiceAction>& serviceActions()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<ServiceAction> actions{
        {u"Save to Pindra"_s, kServiceCall + u"saveToPindra ''"_s},
        {u"Paste from Pindra…"_s, kServiceCall + u"pasteFromPindra"_s},
        {u"Remove Link Tracking"_s, kServiceCall + u"removeLinkTracking ''"_s},
    };
    return actions;
}

// KEYS, MODIFIERS and KEY are left for the user to fill in; serviceLinesIntroduction() names the
// same words, so both change together.
QStringList serviceLines(Desktop desktop)
{
    QStringList lines;
    for (const ServiceAction& action : serviceActions()) {
        switch (desktop) {
        case Desktop::sway:
            lines << u"bindsym KEYS exec "_s + action.command;
            break;
        case Desktop::hyprland:
            lines << u"bind = MODIFIERS, KEY, exec, "_s + action.command;
            break;
        case Desktop::other:
            lines << action.title + u": "_s + action.command;
            break;
        }
    }
    return lines;
}

QString serviceLinesIntroduction(Desktop desktop)
{
    switch (desktop) {
    case Desktop::sway:
        return u"The actions on selected text have no keys of their own. Add these lines to sway’s configuration "
               u"with your keys in place of KEYS (for example Mod4+Shift+s):"_s;
    case Desktop::hyprland:
        return u"The actions on selected text have no keys of their own. Add these lines to Hyprland’s "
               u"configuration with your keys in place of MODIFIERS and KEY (for example SUPER SHIFT and s):"_s;
    case Desktop::other:
        break;
    }
    return u"The actions on selected text have no keys of their own. In your desktop’s keyboard settings, add a "
           u"custom shortcut with keys of your choice for each that runs its command:"_s;
}

} // namespace pindra::compositor_bindings
