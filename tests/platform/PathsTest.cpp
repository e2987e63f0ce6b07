/*
 * Checks how AppPaths derives its folders from environment variables and how runtimeDir() prepares
 * the folder it returns. The variables come from a table given to pathsWith(), so the process's
 * own environment is not touched. The folder tests work on the real file system below a temporary
 * folder, where runtimeDir() has to create the folder, tighten it or refuse it.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace pindra {
namespace {

// The lookup keeps its own copy of the table, so it still works after this function has returned.
// A name not in the table gives std::nullopt and a name with an empty value gives that empty
// value, which keeps "unset" and "empty" apart.
AppPaths pathsWith(const QHash<QString, QString>& environment)
{
    return AppPaths([environment](const QString& name) -> std::optional<QString> {
        if (!environment.contains(name))
            return std::nullopt;
        return environment.value(name);
    });
}

TEST(PathsTest, FoldersFollowTheXdgVariablesOrTheirDefaults)
{
    struct Case {
        const char* name;
        QHash<QString, QString> environment;
        QString dataHome;
        QString configHome;
    };
    const QString home = QStringLiteral("/home/ana");
    // In the "set" case the trailing slash of "/data/ana/" is dropped, so the store folder is
    // "/data/ana/Pindra" with a single slash.
    const Case cases[] = {
        {"unset", {{QStringLiteral("HOME"), home}}, home + "/.local/share", home + "/.config"},
        {"set",
         {{QStringLiteral("HOME"), home},
          {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data/ana/")},
          {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/etc/ana")}},
         QStringLiteral("/data/ana"),
         QStringLiteral("/etc/ana")},
        // Relative and empty values are invalid and ignored.
        {"relative or empty",
         {{QStringLiteral("HOME"), home},
          {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("data")},
          {QStringLiteral("XDG_CONFIG_HOME"), QString()}},
         home + "/.local/share",
         home + "/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppPaths paths = pathsWith(c.environment);
        EXPECT_EQ(paths.dataHome().toStdString(), c.dataHome.toStdString());
        EXPECT_EQ(paths.configHome().toStdString(), c.configHome.toStdString());
        EXPECT_EQ(paths.storeFolder().toStdString(), (c.dataHome + "/Pindra").toStdString());
        // Joined into one string, the list is checked for its length and order as well as its
        // names.
        EXPECT_EQ(paths.legacyFolders().join(QLatin1Char(' ')).toStdString(),
                  (c.dataHome + "/Torve " + c.dataHome + "/Bramwel").toStdString());
        EXPECT_EQ(paths.preferencesFile().toStdString(), (c.configHome + "/Pindra/defaults.json").toStdString());
    }
}

class RuntimeDirTest : public ::testing::Test {
protected:
    // Builds a new AppPaths for each call, so two calls in a test share nothing but the folder on
    // disk.
    AppPaths paths() const { return pathsWith({{QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path()}}); }
    QString expected() const { return m_runtime.path() + QStringLiteral("/pindra"); }
    QByteArray expectedEncoded() const { return QFile::encodeName(expected()); }

    // lstat looks at the path itself and does not follow a link. The mask drops the file type and
    // keeps the permission bits; if lstat fails, the zeroed struct gives 0, which cannot pass for
    // 0700.
    static mode_t modeOf(const QByteArray& path)
    {
        struct stat info { };
        ::lstat(path.constData(), &info);
        return info.st_mode & 07777;
    }

    QTemporaryDir m_runtime;
};

TEST_F(RuntimeDirTest, IsCreatedPrivateAndLoosePermissionsAreTightened)
{
    const Result<QString> created = paths().runtimeDir();
    ASSERT_TRUE(created.ok()) << created.error().description.toStdString();
    EXPECT_EQ(created->toStdString(), expected().toStdString());
    EXPECT_EQ(modeOf(expectedEncoded()), mode_t(0700));

    ::chmod(expectedEncoded().constData(), 0755);
    // The folder is there already, now with 0755, so this call has to repair it and not only
    // create it.
    ASSERT_TRUE(paths().runtimeDir().ok());
    EXPECT_EQ(modeOf(expectedEncoded()), mode_t(0700));
}

TEST_F(RuntimeDirTest, WithoutXdgRuntimeDirUsesAPerUserFolderInTheTemporaryFolder)
{
    // The folder's name carries the effective user id: for user 1000 it is "pindra-1000".
    const AppPaths fallback = pathsWith({{QStringLiteral("TMPDIR"), m_runtime.path()}});
    const Result<QString> folder = fallback.runtimeDir();
    ASSERT_TRUE(folder.ok()) << folder.error().description.toStdString();
    EXPECT_EQ(folder->toStdString(), (m_runtime.path() + "/pindra-" + QString::number(::geteuid())).toStdString());
    EXPECT_EQ(modeOf(QFile::encodeName(*folder)), mode_t(0700));
}

// Puts three obstacles at the same path one after the other, each removed before the next is made.
TEST_F(RuntimeDirTest, RefusesWhatIsNotAFolderOfThisUser)
{
    QTemporaryDir elsewhere;
    const QByteArray path = expectedEncoded();

    // The target is a folder of this very user, so a check that followed the link would accept it.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), path.constData()), 0);
    EXPECT_FALSE(paths().runtimeDir().ok()) << "a symbolic link, even to our own folder";
    ::unlink(path.constData());

    QFile plain(expected());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(paths().runtimeDir().ok()) << "a regular file";
    ::unlink(path.constData());

    ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
    // Changing the owner needs privileges, and without them the test ends here with the two checks
    // above already done. The folder is a real one with mode 0700, so only its owner can be the
    // reason for the refusal.
    if (::chown(path.constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const Result<QString> foreign = paths().runtimeDir();
    ASSERT_FALSE(foreign.ok());
    EXPECT_TRUE(foreign.error().description.contains(QStringLiteral("another user")));
}

} // namespace
} // namespace pindra
