/*
 * Works out the application's folders from environment variables and prepares private ones. Each
 * lookup goes through the injected reader and absolutePath(), so an unusable variable falls back
 * to a default. The folder getters only build paths; runtimeDir() also touches the disk, through
 * ensurePrivateFolder().
 */
#include "platform/Paths.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pindra {

AppPaths::AppPaths(EnvironmentReader environment)
    : m_environment(std::move(environment))
{
}

AppPaths::EnvironmentReader AppPaths::processEnvironment()
{
    return [](const QString& name) -> std::optional<QString> {
        const QByteArray encoded = name.toLocal8Bit();
        // A variable set to nothing still counts as set and yields an empty string; absolutePath()
        // then drops it, as an empty path is not absolute.
        if (!qEnvironmentVariableIsSet(encoded.constData()))
            return std::nullopt;
        return qEnvironmentVariable(encoded.constData());
    };
}

std::optional<QString> AppPaths::absolutePath(const QString& name) const
{
    const std::optional<QString> value = m_environment(name);
    if (!value || !QDir::isAbsolutePath(*value))
        return std::nullopt;
    // Cleaning removes a trailing slash and resolves dots by text alone: "/home/a/../b/" becomes
    // "/home/b". The callers can then append "/..." directly.
    return QDir::cleanPath(*value);
}

QString AppPaths::homeFolder() const
{
    return absolutePath(QStringLiteral("HOME")).value_or(QDir::homePath());
}

QString AppPaths::dataHome() const
{
    return absolutePath(QStringLiteral("XDG_DATA_HOME")).value_or(homeFolder() + QStringLiteral("/.local/share"));
}

QString AppPaths::configHome() const
{
    return absolutePath(QStringLiteral("XDG_CONFIG_HOME")).value_or(homeFolder() + QStringLiteral("/.config"));
}

QString AppPaths::storeFolder() const
{
    return dataHome() + QStringLiteral("/Pindra");
}

QStringList AppPaths::legacyFolders() const
{
    return {dataHome() + QStringLiteral("/Torve"), dataHome() + QStringLiteral("/Bramwel")};
}

QString AppPaths::preferencesFile() const
{
    return configHome() + QStringLiteral("/Pindra/defaults.json");
}

Status ensurePrivateFolder(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    const auto failure = [&](int errorNumber, const QString& reason) {
        return Error{QString::fromLatin1(kFileErrorDomain), errorNumber,
                     QStringLiteral("Cannot use \"%1\" as a private folder: %2").arg(folder, reason)};
    };

    // An existing entry is no error yet, since the checks below decide whether it can be used.
    // Only the last level is made: a missing parent fails here.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return failure(errno, qt_error_string(errno));

    // lstat: a symbolic link is refused rather than followed.
    struct stat info;
    if (::lstat(encoded.constData(), &info) != 0)
        return failure(errno, qt_error_string(errno));
    if (!S_ISDIR(info.st_mode))
        return failure(ENOTDIR, QStringLiteral("it is not a folder"));
    if (info.st_uid != ::geteuid())
        return failure(EPERM, QStringLiteral("it belongs to another user"));
    // The mask keeps the permission bits along with setuid, setgid and sticky. A folder of this
    // user found with 0755 is narrowed to 0700, not refused.
    if ((info.st_mode & 07777) != 0700 && ::chmod(encoded.constData(), 0700) != 0)
        return failure(errno, qt_error_string(errno));
    return {};
}

Result<QString> AppPaths::runtimeDir() const
{
    QString folder;
    // With neither variable usable, user id 1000 gets "/tmp/pindra-1000"; the id keeps users of a
    // shared temporary folder apart.
    if (const auto runtime = absolutePath(QStringLiteral("XDG_RUNTIME_DIR")))
        folder = *runtime + QStringLiteral("/pindra");
    else
        folder = absolutePath(QStringLiteral("TMPDIR")).value_or(QStringLiteral("/tmp")) + QStringLiteral("/pindra-")
                 + QString::number(::geteuid());
    // The path is handed out only after this check has passed, and it runs again on each call.
    if (Status made = ensurePrivateFolder(folder); !made)
        return made.error();
    return folder;
}

} // namespace pindra
