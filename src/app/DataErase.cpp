#include "app/DataErase.h"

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

} // namespace pindra
