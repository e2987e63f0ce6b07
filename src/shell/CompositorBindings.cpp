#include "shell/CompositorBindings.h"

#include <QtGlobal>

namespace pindra::compositor_bindings {

using namespace Qt::StringLiterals;

namespace {

const QString kCall = u"gdbus call --session --dest com.pindra.app --object-path /com/pindra/app/Shell --method "
                      u"com.pindra.app.Shell."_s;

QString keyName(quint32 keyCode)
{
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    return keysym ? keysymName(*keysym).value_or(QString()) : QString();
}

} // namespace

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

QString command(ShortcutAction action)
{
    return kCall + shortcut_action::notificationName(action);
}

QString quickPasteCommand(int position)
{
    return kCall + u"QuickPasteRecent "_s + QString::number(position);
}

QString line(Desktop desktop, quint32 keyCode, quint32 modifiers, const QString& command)
{
    const QString key = keyName(keyCode);
    if (key.isEmpty())
        return {};
    QStringList parts;
    switch (desktop) {
    case Desktop::sway:
        if (modifiers & CarbonModifier::command)
            parts << u"Mod4"_s;
        if (modifiers & CarbonModifier::control)
            parts << u"Ctrl"_s;
        if (modifiers & CarbonModifier::option)
            parts << u"Mod1"_s;
        if (modifiers & CarbonModifier::shift)
            parts << u"Shift"_s;
        return u"bindsym "_s + (parts << key).join(u'+') + u" exec "_s + command;
    case Desktop::hyprland:
        if (modifiers & CarbonModifier::command)
            parts << u"SUPER"_s;
        if (modifiers & CarbonModifier::control)
            parts << u"CTRL"_s;
        if (modifiers & CarbonModifier::option)
            parts << u"ALT"_s;
        if (modifiers & CarbonModifier::shift)
            parts << u"SHIFT"_s;
        return u"bind = "_s + parts.join(u' ') + u", "_s + key + u", exec, "_s + command;
    case Desktop::other:
        if (modifiers & CarbonModifier::control)
            parts << u"Ctrl"_s;
        if (modifiers & CarbonModifier::option)
            parts << u"Alt"_s;
        if (modifiers & CarbonModifier::shift)
            parts << u"Shift"_s;
        if (modifiers & CarbonModifier::command)
            parts << u"Super"_s;
        return (parts << key).join(u'+') + u": "_s + command;
    }
    return {};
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

} // namespace pindra::compositor_bindings
