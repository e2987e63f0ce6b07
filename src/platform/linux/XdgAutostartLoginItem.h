#pragma once

#include "platform/LoginItem.h"
#include "platform/Paths.h"

#include <QString>

namespace pindra {

// "com.pindra.app.desktop" in $XDG_CONFIG_HOME/autostart, whose Exec starts
// `executable`. An entry the user switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false) counts as not registered.
class XdgAutostartLoginItem final : public LoginItem {
public:
    XdgAutostartLoginItem(QString autostartFolder, QString executable);

    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
    static QString defaultFolder(const AppPaths& paths = AppPaths());
    // The canonical path of the running program (/proc/self/exe).
    static QString runningExecutable();
    // The Exec value that starts `executable` with no arguments: quoted, with
    // the characters the desktop entry format reserves escaped.
    static QString execValue(const QString& executable);

    QString entryPath() const;

    LoginItemStatus status() const override;
    Status registerItem() override;
    Status unregisterItem() override;

private:
    QString m_folder;
    QString m_executable;
};

} // namespace pindra
