#include "search/HistorySummaryKeeper.h"

#include "support/HistoryFixture.h"
#include "support/SummaryHistories.h"

namespace pindra {
namespace {

using namespace pindra::test;

class HistorySummaryKeeperTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
};

// While a search field has the focus, a long history is read on the worker
// right after each change, so the next key finds its summary made; a short
// one, or one nobody follows, is read only when asked for. Whoever made it,
// the summary is the one read afresh from the visible history.
TEST_F(HistorySummaryKeeperTest, AFollowedLongHistoryIsReadOnTheWorkerAfterEachChange)
{
    struct Case {
        const char* name;
        bool following;
        qsizetype workerMinimum;
        bool madeOnTheWorker;
    };
    const Case cases[] = {
        {"followed, long", true, 1, true},
        {"followed, short", true, 100, false},
        {"not followed", false, 1, false},
    };
    const QList<QList<ClipboardItem>> histories = SummaryHistories::histories();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setItems(histories.first());
        HistorySummaryKeeper keeper(*manager);
        keeper.setWorkerMinimum(c.workerMinimum);
        keeper.setFollowing(c.following);
        for (qsizetype stage = 1; stage < histories.size(); ++stage) {
            SCOPED_TRACE(stage);
            // Two changes in a row: the reading of the first is overtaken.
            manager->setItems(histories[stage - 1]);
            manager->setItems(histories[stage]);
            keeper.finish();
            const auto fresh = SearchSuggester::summarize(manager->visibleItems());
            if (c.madeOnTheWorker) {
                ASSERT_TRUE(keeper.kept().has_value());
                EXPECT_EQ(*keeper.kept(), fresh);
            } else {
                EXPECT_FALSE(keeper.kept().has_value());
            }
            EXPECT_EQ(keeper.summary(), fresh);
            EXPECT_EQ(keeper.apps()(), fresh.apps);
        }
    }
}

// A summary made by a search on the worker is kept only when the history
// has not changed since the search started.
TEST_F(HistorySummaryKeeperTest, ASummaryFromAnOlderHistoryIsNotKept)
{
    const QList<QList<ClipboardItem>> histories = SummaryHistories::histories();
    manager->setItems(histories[0]);
    HistorySummaryKeeper keeper(*manager);
    const quint64 started = keeper.generation();
    std::optional<HistorySummaryKeeper::Summary> made;
    HistorySummaryKeeper::read(keeper.kept(), manager->items(), made);
    ASSERT_TRUE(made.has_value());

    manager->setItems(histories[1]);
    keeper.keep(started, made);
    EXPECT_FALSE(keeper.kept().has_value());
    EXPECT_EQ(keeper.summary(), SearchSuggester::summarize(manager->visibleItems()));

    // From the history as it is now, it is kept and read from then on.
    const std::optional<HistorySummaryKeeper::Summary> kept = keeper.kept();
    std::optional<HistorySummaryKeeper::Summary> unused;
    EXPECT_EQ(&HistorySummaryKeeper::read(kept, manager->items(), unused), &*kept);
    EXPECT_FALSE(unused.has_value());
}

} // namespace
} // namespace pindra
