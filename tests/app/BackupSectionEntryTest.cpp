/*
 * Builds the dashboard twice through PanelShellViews, once for the all category and once for the
 * settings, and looks for a CloudBackupSection in each. Where the build has the feature, it then
 * clicks the section's switch and follows the backup to its final status. The CloudBackup under
 * test hands work to a ManualExecutor, so the flow moves on only when the test drains the queues.
 */
#include "app/PanelShellViews.h"

#include "backup/BackupPrompts.h"
#include "backup/CloudBackup.h"
#include "backup/views/CloudBackupSection.h"
#include "core/PrivacySettings.h"
#include "paste/AppRuleStore.h"
#include "snippets/SnippetStore.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace pindra::test {
namespace {

// Answers at once with a fixed password, so the flow never waits for a dialog; a request to delete
// the backup is declined.
class OnePassword final : public BackupPrompts {
public:
    std::optional<QString> askBackupPassword(const QString&, const QString&, bool) override
    {
        return QStringLiteral("a long enough password");
    }
    bool confirmBackupDeletion(const QString&, const QString&) override { return false; }
};

// Two PBKDF2 rounds keep the test fast, while the key still has the length BackupFiles uses.
Result<QByteArray> quickKey(const QString& password, const QByteArray& salt)
{
    return BackupFiles::pbkdf2Sha256(password.toUtf8(), salt, 2, BackupFiles::kKeySize);
}

class BackupSectionEntryTest : public HistoryFixture {};

// The settings show the backup section only in builds configured with
// PINDRA_CLOUD_BACKUP=ON, and there the section runs the flows.
TEST_F(BackupSectionEntryTest, TheSettingsOfferTheBackupOnlyWhenTheBuildSwitchesItOn)
{
    auto manager = makeManager();
    SnippetStore snippets({preferences, secureStore, scheduler, executor, clock, storeFolder()});
    AppRuleStore rules(preferences, *manager);
    PrivacySettings privacySettings(preferences);
    QTemporaryDir cloud;
    OnePassword prompts;
    ManualExecutor worker;
    CloudBackup backup({.preferences = preferences,
                        .secrets = secrets,
                        .prompts = prompts,
                        .clock = clock,
                        .worker = worker,
                        .stores = {manager.get(), &snippets, &rules},
                        .secureStore = &secureStore,
                        .cloudFolder = cloud.path(),
                        .deriveKey = &quickKey});
    PanelShellViews views({*manager, snippets, rules, preferences, scheduler, notifications, privacySettings, clock,
                           pasteboard, nullptr, nullptr, {}, &backup});

    // The pointers own the dashboards and are declared after the views and the backup, so the
    // widgets are destroyed before the objects they were built from.
    std::unique_ptr<QWidget> all(views.makeDashboard(DashboardCategory::all));
    EXPECT_EQ(all->findChild<CloudBackupSection*>(), nullptr);
    std::unique_ptr<QWidget> settings(views.makeDashboard(DashboardCategory::settings));
    auto* section = settings->findChild<CloudBackupSection*>();
    if (!CloudBackup::isFeatureEnabled) {
        EXPECT_EQ(section, nullptr);
        return;
    }
    ASSERT_NE(section, nullptr);
    section->backupSwitch()->click();
    // Work passes between the worker, the Qt event loop and the fixture's executor, and one may
    // queue more for another, so a single pass over the three need not finish the flow.
    for (int round = 0; round < 5; ++round) {
        worker.runAll();
        QCoreApplication::processEvents();
        executor.runAll();
    }
    EXPECT_TRUE(backup.isEnabled());
    EXPECT_EQ(backup.status(), "Backed up 0 clips.");
    EXPECT_TRUE(section->hasBackup());
}

} // namespace
} // namespace pindra::test
