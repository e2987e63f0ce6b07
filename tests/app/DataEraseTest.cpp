#include "app/DataErase.h"

#include "paste/AppRuleStore.h"
#include "snippets/SnippetStore.h"
#include "support/HistoryFixture.h"

namespace pindra::test {
namespace {

class DataEraseTest : public HistoryFixture {};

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
    ASSERT_EQ(snippets.snippets().size(), 1);
    ASSERT_EQ(rules.rules().size(), 1);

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
    SnippetStore::setShared(nullptr);
    AppRuleStore::setShared(nullptr);
    EXPECT_TRUE(snippets.snippets().isEmpty());
    EXPECT_TRUE(rules.rules().isEmpty());
}

} // namespace
} // namespace pindra::test
