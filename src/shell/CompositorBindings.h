#pragma once

#include "shell/Shortcuts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pindra {

// Where the desktop gives an application no global keys, each hot key is
// bound in the desktop to a D-Bus call of the running Pindra. These are the
// lines to add, in the notation of the desktop found.
namespace compositor_bindings {

enum class Desktop { sway, hyprland, other };

// From the session's environment (`variable` gives a variable's value,
// empty when unset).
Desktop desktopFrom(const std::function<QByteArray(const char* name)>& variable);
Desktop currentDesktop();

// The command that does what the action's hot key does.
QString command(ShortcutAction action);
// The command that pastes the `position`th newest clip (1 to 10).
QString quickPasteCommand(int position);

// The line that binds the key with the modifiers (stored codes and mask) to
// `command`: sway's `bindsym`, Hyprland's `bind`, and elsewhere the keys and
// the command for the desktop's keyboard settings. Empty for a key without
// a name.
QString line(Desktop desktop, quint32 keyCode, quint32 modifiers, const QString& command);

// Where the lines go, for the text above them.
QString whereToAdd(Desktop desktop);

// The D-Bus actions on the selected text (the services), in their order:
// the title, and the command that runs the action. The actions that take a
// text are handed none, so that they read the selection.
struct ServiceAction {
    QString title;
    QString command;
};
const QList<ServiceAction>& serviceActions();
// The lines that bind them, in the desktop's notation. They have no keys
// of their own: sway's lines hold KEYS where the user's keys go, Hyprland's
// MODIFIERS and KEY, and elsewhere the action's title stands before its
// command.
QStringList serviceLines(Desktop desktop);
// What the lines are and where they go, for the text above them.
QString serviceLinesIntroduction(Desktop desktop);

} // namespace compositor_bindings

} // namespace pindra
