/*
 * Checks that a history hands its texts to the semantic index only after the index has been
 * started, and that the index then follows each kind of change. A ClipboardManager refreshes a
 * DeferredSemanticIndex, which passes the work on to a SemanticSearch, and a fake embedder records
 * model loads and embedded texts. The work waits in embedderExecutor until settle() runs it, so a
 * check is meaningful only after settle().
 */
#include "search/DeferredSemanticIndex.h"

#include "platform/fake/FakeSentenceEmbedder.h"
#include "search/SemanticSearch.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>

namespace pindra {
namespace {

class DeferredSemanticIndexTest : public test::HistoryFixture {
protected:
    // The manager's services get just the address of the index, so the index must outlive the
    // manager. The tests declare the index first, and the manager is therefore destroyed before
    // it.
    std::unique_ptr<ClipboardManager> makeManager(SemanticIndexing& index)
    {
        HistoryServices services = recorder.services();
        services.semanticIndex = &index;
        return std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services, &pasteboard,
            &sounds, &authenticator, &sessionEvents, privacy, &desktop});
    }
    // Work run on the executor may post results to the event loop, and handling these may queue
    // new work, so the two take turns. Three rounds are the limit: a longer chain of steps would
    // need more.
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

        // The callback is what brings in the texts held back so far. It captures the manager by
        // reference, so the manager must still be alive when settle() lets it run.
        index.start([&] { manager->refreshSemanticIndex(); });
        settle();
        // The load is tried once even when there is no model; only then is it known that the index
        // stays unavailable and that nothing gets embedded.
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

TEST_F(DeferredSemanticIndexTest, TheIndexFollowsAddsEditsAndDeletesAndEmbedsOnlyWhatChanged)
{
    FakeSentenceEmbedder embedder;
    embedder.setFallback(std::vector<double>{1, 0}); // every text close to every query
    SemanticSearch search(embedder, embedderExecutor);
    DeferredSemanticIndex index(search);
    std::unique_ptr<ClipboardManager> manager = makeManager(index);
    // The image has text as its content too, so only its type keeps it out of the index.
    ClipboardItem image = clip("Image", 5);
    image.type = ClipboardType::image;
    manager->setItems({clip("alpha text", 4), clip("beta text", 3), image});
    index.start([&] { manager->refreshSemanticIndex(); });
    settle();
    // The ids are taken now because a later step puts a clip in front, which shifts the positions.
    const QUuid alpha = manager->items()[0].id;
    const QUuid beta = manager->items()[1].id;

    // The ids the index answers for: all it holds, given the fixed vectors.
    auto indexed = [&] {
        QSet<QUuid> ids;
        search.scores(QStringLiteral("any query"), [&](const SemanticSearch::Scores& scores) {
            for (auto score = scores.cbegin(); score != scores.cend(); ++score)
                ids.insert(score.key());
        });
        // The scores arrive through a callback that writes into the local set, so it has to run
        // before the set is returned.
        settle();
        return ids;
    };
    // What the index should hold, worked out from the history itself.
    auto searchable = [&] {
        QSet<QUuid> ids;
        for (const ClipboardItem& item : manager->items()) {
            if (!item.isDeleted && item.type != ClipboardType::image)
                ids.insert(item.id);
        }
        return ids;
    };
    EXPECT_EQ(embedder.embedded(), (QStringList{"alpha text", "beta text"}));

    // The embedded texts are compared as an exact list, so a clip embedded again without need
    // fails the step.
    struct Step {
        const char* name;
        std::function<void()> change;
        QStringList embedded;
    };
    // The steps build on each other and their order matters. A clip's text is folded to lower case
    // and joined with its title and tags, so beta grows from "beta text" to "beta text notes" and
    // then "beta text notes work". Removing clips embeds nothing.
    const Step steps[] = {
        {"a new clip",
         [&] {
             QList<ClipboardItem> items = manager->items();
             items.prepend(clip("Gamma Text", 6));
             manager->setItems(items);
         },
         {"gamma text"}},
        {"an edited text", [&] { manager->updateContent(QStringLiteral("delta text"), alpha); }, {"delta text"}},
        {"a title", [&] { manager->updateTitle(QStringLiteral("Notes"), beta); }, {"beta text notes"}},
        {"a tag",
         [&] { manager->addTag(QStringLiteral("work"), QStringLiteral("000000"), beta); },
         {"beta text notes work"}},
        {"a clip moved to the trash", [&] { manager->deleteItem(alpha); }, {}},
        {"a clip deleted for good", [&] { manager->removeItemsPermanently({beta}); }, {}},
        {"no change", [] {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        embedder.clearEmbedded();
        step.change();
        manager->refreshSemanticIndex();
        settle();
        EXPECT_EQ(embedder.embedded(), step.embedded);
        embedder.clearEmbedded();
        EXPECT_EQ(indexed(), searchable());
    }
    // Only gamma is left, as alpha is in the trash, beta is gone and the image does not count.
    // This also shows that the last comparisons were not between two empty sets.
    EXPECT_EQ(searchable().size(), 1);
}

} // namespace
} // namespace pindra
