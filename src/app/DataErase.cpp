/*
 * Empties or resets the application's stores, one method for each. Every method fetches the shared
 * instance when it is called and does nothing if that is null, so no set-up is needed.
 */
#include "app/DataErase.h"

#include "backup/CloudBackup.h"
#include "mcp/MCPApprovalCenter.h"
#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"
#include "paste/AppRuleStore.h"
#include "snippets/SnippetStore.h"

namespace pindra {

void RegisteredEraseTargets::eraseSnippets()
{
    if (SnippetStore* store = SnippetStore::shared())
        store->eraseAll();
}

void RegisteredEraseTargets::resetAppRules()
{
    if (AppRuleStore* rules = AppRuleStore::shared())
        rules->reset();
}

void RegisteredEraseTargets::deleteBackupKey()
{
    if (CloudBackup* backup = CloudBackup::shared())
        backup->deleteBackupKey();
}

void RegisteredEraseTargets::clearAIActivityLog()
{
    if (MCPLogStore* log = MCPLogStore::shared())
        log->clear();
}

void RegisteredEraseTargets::resetAIApprovals()
{
    if (MCPApprovalCenter* approvals = MCPApprovalCenter::shared())
        approvals->resetPermissions();
}

// Only flips the setting. The log and the approvals have their own methods above, so a full erase
// has to call all three.
void RegisteredEraseTargets::disableAIAccess()
{
    if (MCPSettings* settings = MCPSettings::shared())
        settings->setEnabled(false);
}

} // namespace pindra
