/*
 * Carries settings over from an earlier preferences file into the current store.
 * migrateBundlePreferences tests a guard key, finds the old file with legacyPreferencesPath and
 * copies what legacyPreferenceKeys lists. The guard is written last, and it decides whether a
 * later call does any work.
 */
#include "app/PreferenceMigration.h"

#include "platform/Log.h"
#include "platform/linux/JsonPreferences.h"

#include <QFileInfo>

namespace pindra {

namespace {

const QString kGuardKey = QStringLiteral("migration.bundleIdentifier.v1");

} // namespace

const QStringList& legacyPreferenceKeys()
{
    static const QStringList keys = {
        QStringLiteral("hasCompletedOnboarding"),
        QStringLiteral("themeMode"),
        QStringLiteral("cursorShortcut"),
        QStringLiteral("popoverShortcut"),
        QStringLiteral("shelfShortcut"),
        QStringLiteral("searchShortcut"),
        QStringLiteral("incognitoShortcut"),
        QStringLiteral("showMenuBarIcon"),
        QStringLiteral("excludedBundleIDs"),
        QStringLiteral("autoBlacklistPasswordManagers"),
        QStringLiteral("autoPurgeMinutes"),
        QStringLiteral("historyLimit"),
        QStringLiteral("playSounds"),
        QStringLiteral("isGridView"),
        QStringLiteral("privacy.spotlightIndexingEnabled"),
        QStringLiteral("privacy.excludeSensitiveFromSpotlight"),
    };
    return keys;
}

QString legacyPreferencesPath(const AppPaths& paths)
{
    return paths.configHome() + QStringLiteral("/com.pindra.clipboard/defaults.json");
}

void migrateBundlePreferences(Preferences& preferences, const AppPaths& paths)
{
    // A guard that was never stored does not compare equal to true, so a first run goes on.
    if (preferences.boolean(kGuardKey) == true)
        return;
    const QString legacyPath = legacyPreferencesPath(paths);
    // No file means no earlier domain; only read it, never create it.
    if (QFileInfo(legacyPath).isFile()) {
        const JsonPreferences legacy(legacyPath);
        int copied = 0;
        for (const QString& key : legacyPreferenceKeys()) {
            // Asked before the old file, so a value already set here wins and a repeated run
            // overwrites nothing.
            if (preferences.contains(key))
                continue;
            const QVariant old = legacy.value(key);
            if (!old.isValid())
                continue;
            preferences.setValue(key, old);
            ++copied;
        }
        if (copied > 0)
            logInfo(QStringLiteral("Migrated %1 preferences from the previous bundle identifier").arg(copied));
    }
    // Set even when no file was found or nothing was copied, so an old file that turns up later is
    // not read.
    preferences.setValue(kGuardKey, true);
}

} // namespace pindra
