/*
 * Finds a program that opens the desktop's keyboard settings. The candidates of the current
 * desktop are tried first and the others after them, and the first one that findProgram locates
 * wins. The overload without parameters supplies the session's desktop and a search of the path.
 */
#include "settings/KeyboardSettings.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace pindra {

std::optional<KeyboardSettingsCommand>
keyboardSettingsCommand(const QString& currentDesktop, const std::function<QString(const QString&)>& findProgram)
{
    struct Candidate {
        const char16_t* desktop;
        KeyboardSettingsCommand command;
    };
    const QList<Candidate> candidates{
        {u"GNOME", {u"gnome-control-center"_s, {u"keyboard"_s}}},
        {u"KDE", {u"systemsettings"_s, {u"kcm_keys"_s}}},
        {u"KDE", {u"systemsettings5"_s, {u"kcm_keys"_s}}},
        {u"XFCE", {u"xfce4-keyboard-settings"_s, {}}},
    };
    // The variable can hold several names: ubuntu:GNOME becomes UBUNTU and GNOME, which matches
    // the upper-case names above.
    const QStringList desktops = currentDesktop.toUpper().split(u':', Qt::SkipEmptyParts);
    QList<Candidate> ordered;
    for (const Candidate& candidate : candidates) {
        if (desktops.contains(QString::fromUtf16(candidate.desktop)))
            ordered.append(candidate);
    }
    // The rest stay as fallbacks in table order, so for KDE the GNOME and Xfce programs come after
    // both KDE ones.
    for (const Candidate& candidate : candidates) {
        if (!desktops.contains(QString::fromUtf16(candidate.desktop)))
            ordered.append(candidate);
    }
    for (const Candidate& candidate : ordered) {
        const QString path = findProgram(candidate.command.program);
        if (!path.isEmpty())
            return KeyboardSettingsCommand{path, candidate.command.arguments};
    }
    return std::nullopt;
}

std::optional<KeyboardSettingsCommand> keyboardSettingsCommand()
{
    return keyboardSettingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                   [](const QString& program) { return QStandardPaths::findExecutable(program); });
}

} // namespace pindra
