/*
 * Checks that the erase calls on RegisteredEraseTargets reach the stores currently published
 * through their setShared functions. The tests build real stores on the fixture's preferences,
 * secrets, clock and executor, and fill them with data. They then publish the stores, call the
 * erase methods and read the same local objects to see the effect. Publishing has to come before
 * the erase call, and the shared pointers are reset to null before the local stores are destroyed.
 */
#include "app/DataErase.h"

#include "backup/BackupPrompts.h"
#include "backup/CloudBackup.h"
#include "mcp/MCPApprovalCenter.h"
#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"
#include "paste/AppRuleStore.h"
#include "snippets/SnippetStore.h"
#include "support/HistoryFixture.h"

namespace pindra::test {
namespace {

class DataEraseTest : public HistoryFixture { };

TEST_F(DataEraseTest, ErasesTheRegisteredSnippetsAndRules)
{
    auto manager = makeManager();
    SnippetStore snippets({preferences, secureStore, scheduler, executor, clock, storeFolder()});
    Snippet snippet;
    snippet.name = "Sign-off";
    snippet.abbreviation = ";sig";
    snippet.content = "Best regards";
    snippets.setSnippets({snippet});
    AppRuleStore rules(preferences, *manager);
    rules.updateRule("org.gnome.TextEditor", "Text Editor", [](AppRule& rule) { rule.autoPin = true; });
    // Without these preconditions, the empty checks at the end would pass even if nothing had been
    // stored.
    ASSERT_EQ(snippets.snippets().size(), 1);
    ASSERT_EQ(rules.rules().size(), 1);

    // Built before any store is registered and reused afterwards, so the second round passes only
    // if the stores are looked up at call time.
    RegisteredEraseTargets targets;
    // Nothing registered: nothing to erase, and nothing breaks.
    targets.eraseSnippets();
    targets.resetAppRules();
    EXPECT_EQ(snippets.snippets().size(), 1);
    EXPECT_EQ(rules.rules().size(), 1);

    SnippetStore::setShared(&snippets);
    AppRuleStore::setShared(&rules);
    targets.eraseSnippets();
    targets.resetAppRules();
    // The shared pointers refer to locals of this test, so leaving them set would let a later test
    // reach destroyed objects.
    SnippetStore::setShared(nullptr);
    AppRuleStore::setShared(nullptr);
    EXPECT_TRUE(snippets.snippets().isEmpty());
    EXPECT_TRUE(rules.rules().isEmpty());
}

TEST_F(DataEraseTest, ClearsTheActivityLogForgetsApprovalsAndSwitchesAIAccessOff)
{
    auto manager = makeManager();
    // Seeds the approval through preferences; the assert on alwaysAllowed below confirms that the
    // approval center picks it up.
    preferences.setValue(QStringLiteral("mcpAlwaysAllowed"), QStringList{QStringLiteral("Claude")});
    MCPSettings settings(preferences);
    settings.setEnabled(true);
    MCPLogStore log({secureStore, executor, clock, storeFolder()});
    MCPLogEntry entry;
    entry.client = QStringLiteral("Claude");
    entry.request = QStringLiteral("Search clips");
    log.append(entry);
    MCPApprovalCenter approvals({preferences, clock, scheduler});
    ASSERT_TRUE(approvals.alwaysAllowed().contains(QStringLiteral("Claude")));
    ASSERT_EQ(log.entries().size(), 1);

    MCPSettings::setShared(&settings);
    MCPLogStore::setShared(&log);
    MCPApprovalCenter::setShared(&approvals);
    RegisteredEraseTargets targets;
    targets.clearAIActivityLog();
    targets.resetAIApprovals();
    targets.disableAIAccess();
    MCPSettings::setShared(nullptr);
    MCPLogStore::setShared(nullptr);
    MCPApprovalCenter::setShared(nullptr);
    // Runs work still queued on the executor the log was given, so the checks see the state after
    // it.
    executor.runAll();

    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_TRUE(approvals.alwaysAllowed().isEmpty());
    EXPECT_TRUE(approvals.permissions().isEmpty());
    EXPECT_FALSE(settings.isEnabled());
}

TEST_F(DataEraseTest, DeletesTheBackupKey)
{
    // Declines both prompts, so the key can only disappear if deletion doesn't depend on the
    // user's consent here.
    class NoPrompts final : public BackupPrompts {
        std::optional<QString> askBackupPassword(const QString&, const QString&, bool) override { return {}; }
        bool confirmBackupDeletion(const QString&, const QString&) override { return false; }
    } prompts;
    CloudBackup backup(
        {.preferences = preferences, .secrets = secrets, .prompts = prompts, .clock = clock, .worker = executor});
    secrets.put(CloudBackup::kKeyService, CloudBackup::kKeyAccount, QByteArray(32, 'k'));
    // A second secret under a different service and account, which must survive to show that only
    // the backup key is removed.
    secrets.put(SecureStore::kService, SecureStore::kAccount, QByteArray(32, 'h'));

    CloudBackup::setShared(&backup);
    RegisteredEraseTargets().deleteBackupKey();
    CloudBackup::setShared(nullptr);

    EXPECT_FALSE(secrets.secret(CloudBackup::kKeyService, CloudBackup::kKeyAccount));
    EXPECT_TRUE(secrets.secret(SecureStore::kService, SecureStore::kAccount));
}

} // namespace
} // namespace pindra::test
