#include "search/DeferredSemanticIndex.h"

#include "platform/fake/FakeSentenceEmbedder.h"
#include "search/SemanticSearch.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>

namespace pindra {
namespace {

class DeferredSemanticIndexTest : public test::HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> makeManager(SemanticIndexing& index)
    {
        HistoryServices services = recorder.services();
        services.semanticIndex = &index;
        return std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services, &pasteboard,
            &sounds, &authenticator, &sessionEvents, privacy, &desktop});
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            embedderExecutor.runAll();
            QCoreApplication::processEvents();
        }
    }
    ManualExecutor embedderExecutor;
};

TEST_F(DeferredSemanticIndexTest, TheHistoryHandsItsTextsOverOnlyOnceTheModelHasLoaded)
{
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "with a model" : "without a model");
        FakeSentenceEmbedder embedder(available);
        embedder.setFallback(std::vector<double>{1, 0});
        SemanticSearch search(embedder, embedderExecutor);
        DeferredSemanticIndex index(search);
        std::unique_ptr<ClipboardManager> manager = makeManager(index);
        manager->setItems({clip("alpha text", 2), clip("beta text", 1)});
        // What loading and saving do: nothing is read out, no model loaded.
        manager->refreshSemanticIndex();
        settle();
        EXPECT_TRUE(index.isUnavailable());
        EXPECT_EQ(embedder.loads(), 0);
        EXPECT_TRUE(embedder.embedded().isEmpty());

        index.start([&] { manager->refreshSemanticIndex(); });
        settle();
        EXPECT_EQ(embedder.loads(), 1);
        EXPECT_EQ(index.isUnavailable(), !available);
        EXPECT_EQ(embedder.embedded(), available ? QStringList({"alpha text", "beta text"}) : QStringList());

        // Later changes reach the index as usual.
        manager->updateContent(QStringLiteral("gamma text"), manager->items().first().id);
        manager->refreshSemanticIndex();
        settle();
        EXPECT_EQ(embedder.embedded().contains("gamma text"), available);
    }
}

} // namespace
} // namespace pindra
