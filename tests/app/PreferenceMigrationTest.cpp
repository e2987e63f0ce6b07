/*
 * Checks the one-time copy of preferences from an earlier domain's JSON file into the current
 * store, and the switch for sounds. Each migration test works in a temporary home: writeLegacy()
 * prepares the old file, migrateBundlePreferences() copies listed keys that the current store
 * lacks, and the log shows how many were copied. A guard key is set after every first run, even
 * one that finds nothing, and stops later runs.
 */
#include "app/PreferenceMigration.h"
#include "platform/Sounds.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/linux/JsonPreferences.h"

#include "AppTestSupport.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

class PreferenceMigrationTest : public ::testing::Test {
protected:
    // Has to be declared before paths, whose initializer reads the folder's name.
    QTemporaryDir dir;
    AppPaths paths{test::environmentOf({{u"HOME"_s, dir.path()}, {u"XDG_CONFIG_HOME"_s, dir.path() + u"/config"_s}})};

    // The earlier domain's file, written the way it kept its values.
    void writeLegacy(const QVariantMap& values)
    {
        JsonPreferences legacy(legacyPreferencesPath(paths));
        for (auto it = values.begin(); it != values.end(); ++it)
            legacy.setValue(it.key(), it.value());
    }

    // Keeps only the messages of the app's own category, so logging from elsewhere cannot upset
    // the exact comparisons.
    QStringList appLog(const test::LogCapture& log) const
    {
        QStringList messages;
        for (const auto& entry : log.entries(u"com.pindra.app"_s))
            messages << entry.message;
        return messages;
    }
};

TEST_F(PreferenceMigrationTest, TheEarlierDomainLivesBesideOurs)
{
    EXPECT_EQ(legacyPreferencesPath(paths), dir.path() + u"/config/com.pindra.clipboard/defaults.json"_s);
    EXPECT_EQ(legacyPreferenceKeys().size(), 16);
}

TEST_F(PreferenceMigrationTest, CopiesMissingKeysOfAnyTypeAndKeepsCurrentValues)
{
    // Five keys, of which three are copied: historyLimit already has a value in the current store,
    // and notMigrated is not among the legacy keys. The three cover a string, a list and a
    // boolean.
    writeLegacy({{u"historyLimit"_s, qint64(500)},
                 {u"themeMode"_s, u"dark"_s},
                 {u"excludedBundleIDs"_s, QVariantList{u"org.keepassxc.KeePassXC"_s}},
                 {u"playSounds"_s, false},
                 {u"notMigrated"_s, u"x"_s}});
    InMemoryPreferences current({{u"historyLimit"_s, qint64(200)}});

    test::LogCapture log;
    migrateBundlePreferences(current, paths);

    // The value is still 200, not the old 500: a current setting wins over the earlier one.
    EXPECT_EQ(current.value(u"historyLimit"_s), QVariant(qint64(200)));
    EXPECT_EQ(current.value(u"themeMode"_s), QVariant(u"dark"_s));
    EXPECT_EQ(current.value(u"excludedBundleIDs"_s), QVariant(QVariantList{u"org.keepassxc.KeePassXC"_s}));
    // A stored false is copied like other values and is not mistaken for a missing one.
    EXPECT_EQ(current.value(u"playSounds"_s), QVariant(false));
    EXPECT_FALSE(current.contains(u"notMigrated"_s));
    EXPECT_EQ(current.value(u"migration.bundleIdentifier.v1"_s), QVariant(true));
    EXPECT_EQ(appLog(log), QStringList{u"Migrated 3 preferences from the previous bundle identifier"_s});
    // The old domain is left as it was.
    EXPECT_EQ(JsonPreferences(legacyPreferencesPath(paths)).value(u"historyLimit"_s), QVariant(qint64(500)));
}

TEST_F(PreferenceMigrationTest, OneKeyCopiedLogsACountOfOne)
{
    writeLegacy({{u"historyLimit"_s, qint64(500)}});
    InMemoryPreferences current;
    test::LogCapture log;
    migrateBundlePreferences(current, paths);
    EXPECT_EQ(current.integer(u"historyLimit"_s), 500);
    // The wording stays plural for a count of one.
    EXPECT_EQ(appLog(log), QStringList{u"Migrated 1 preferences from the previous bundle identifier"_s});
}

TEST_F(PreferenceMigrationTest, NothingToCopySetsTheGuardSilently)
{
    // The pass without a file has to come first, since writeLegacy() leaves one behind. It also
    // proves that migrating does not create the file; the second pass has a file, but with no key
    // from the list.
    for (const bool legacyExists : {false, true}) {
        if (legacyExists)
            writeLegacy({{u"unrelated"_s, 1.5}});
        InMemoryPreferences current;
        test::LogCapture log;
        migrateBundlePreferences(current, paths);
        // Comparing the whole map shows that the guard is the only thing written.
        EXPECT_EQ(current.values(), (QVariantMap{{u"migration.bundleIdentifier.v1"_s, true}})) << legacyExists;
        EXPECT_TRUE(appLog(log).isEmpty());
        // Looking for the earlier domain never creates it.
        EXPECT_EQ(QFile::exists(legacyPreferencesPath(paths)), legacyExists);
    }
}

TEST_F(PreferenceMigrationTest, RunsOnlyOnce)
{
    InMemoryPreferences current;
    migrateBundlePreferences(current, paths);
    // The old file appears only after the guard is set, so a second run that ignored the guard
    // would copy historyLimit.
    writeLegacy({{u"historyLimit"_s, qint64(500)}});
    const int writes = current.writeCount();

    migrateBundlePreferences(current, paths);
    // An unchanged count shows that the second run does not even write the guard again.
    EXPECT_EQ(current.writeCount(), writes);
    EXPECT_FALSE(current.contains(u"historyLimit"_s));
}

TEST_F(PreferenceMigrationTest, UnreadableOldFileCopiesNothing)
{
    QDir().mkpath(dir.path() + u"/config/com.pindra.clipboard"_s);
    // Written as raw text, because writeLegacy() would produce valid JSON.
    test::writePlain(legacyPreferencesPath(paths), "{not json");
    InMemoryPreferences current;
    migrateBundlePreferences(current, paths);
    // The guard is set here too, so an unreadable file is not tried again at the next start.
    EXPECT_EQ(current.values(), (QVariantMap{{u"migration.bundleIdentifier.v1"_s, true}}));
    EXPECT_EQ(test::contentsOf(legacyPreferencesPath(paths)), "{not json");
}

TEST(SoundManagerTest, OnUntilTheUserSwitchesSoundsOff)
{
    InMemoryPreferences preferences;
    // A missing key counts as on; only a stored false turns sounds off.
    EXPECT_TRUE(SoundManager::isEnabled(preferences));
    preferences.setValue(u"playSounds"_s, false);
    EXPECT_FALSE(SoundManager::isEnabled(preferences));
    preferences.setValue(u"playSounds"_s, true);
    EXPECT_TRUE(SoundManager::isEnabled(preferences));
}

} // namespace
} // namespace pindra
