#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

// Where Pindra keeps its files, after the XDG base directory rules.
// Makes the folder with mode 0700 when missing; an error when it is a
// symbolic link, not a folder, or a folder of another user.
Status ensurePrivateFolder(const QString& folder);

class AppPaths {
public:
    // Reads an environment variable; nullopt when unset.
    using EnvironmentReader = std::function<std::optional<QString>(const QString& name)>;

    explicit AppPaths(EnvironmentReader environment = processEnvironment());

    static EnvironmentReader processEnvironment();

    QString homeFolder() const;
    // $XDG_DATA_HOME, else ~/.local/share.
    QString dataHome() const;
    // $XDG_CONFIG_HOME, else ~/.config.
    QString configHome() const;

    QString storeFolder() const;
    // Store folders of the earlier names, in the order they are tried.
    QStringList legacyFolders() const;
    QString preferencesFile() const;

    // A private folder for scratch files: $XDG_RUNTIME_DIR/pindra, else
    // "pindra-<uid>" in the temporary folder. Created with mode 0700 when
    // missing; an error when it is not a folder of this user (a symbolic
    // link or another user's folder planted in a shared /tmp).
    Result<QString> runtimeDir() const;

private:
    // The variable when set to an absolute path; relative ones are ignored,
    // as the XDG rules ask.
    std::optional<QString> absolutePath(const QString& name) const;

    EnvironmentReader m_environment;
};

} // namespace pindra
