#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

// The desktop's keyboard settings: a program and its arguments.
struct KeyboardSettingsCommand {
    QString program;
    QStringList arguments;
    bool operator==(const KeyboardSettingsCommand&) const = default;
};

// GNOME's, KDE's or Xfce's keyboard settings, the current desktop's first;
// none when none is installed (the button is then hidden). `findProgram`
// gives a program's path, empty when it is not installed.
std::optional<KeyboardSettingsCommand>
keyboardSettingsCommand(const QString& currentDesktop, const std::function<QString(const QString&)>& findProgram);
// Of this session ($XDG_CURRENT_DESKTOP and $PATH).
std::optional<KeyboardSettingsCommand> keyboardSettingsCommand();

} // namespace pindra
