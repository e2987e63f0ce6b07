/*
 * Checks that filtering a long history on several threads selects the same clips in the same order
 * as a plain pass over the list. manyClips makes a history that can be repeated, onePass works out
 * the expected indices clip by clip, and filteredIndices must agree with them, with and without a
 * SearchTextCache. The tests change the thread count of the shared worker pool, which the fixture
 * puts back.
 */
#include "platform/WorkerPool.h"
#include "search/ClipMatching.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <random>

using namespace pindra;
using pindra::test::localDate;
using pindra::test::searchContextAt;

namespace {

// Enough clips for many chunks, with matches spread over all of them:
// main-text and secondary matches, typo-only matches, long texts.
QList<ClipboardItem> manyClips(const SearchContext& context, int count)
{
    // A fixed seed gives the same clips on each run. Each draw moves the sequence on, so adding or
    // dropping one changes all clips after it.
    std::mt19937 random(7);
    const QString words[] = {"alpha", "deploy", "invoice", "Café", "cluster", "naïve", "release", "token", "日本語"};
    QList<ClipboardItem> clips;
    for (int i = 0; i < count; ++i) {
        ClipboardItem item;
        // About one clip in 25 is 400 words long, the others have 1 to 8.
        const int length = random() % 25 == 0 ? 400 : 1 + int(random() % 8);
        QString content;
        for (int w = 0; w < length; ++w)
            content += (w ? " " : "") + words[random() % std::size(words)];
        item.content = content;
        item.type = random() % 3 == 0 ? ClipboardType::code : ClipboardType::text;
        // Days stop at 28 so that the date exists in February too.
        item.timestamp = localDate(context, 2025, 1 + int(random() % 3), 1 + int(random() % 28));
        if (random() % 7 == 0)
            item.sourceTitle = QStringLiteral("Deploy notes");
        clips.append(std::move(item));
    }
    return clips;
}

// The selection read off one clip at a time in list order.
QList<qsizetype> onePass(const SearchMatcher& matcher, const QList<ClipboardItem>& items)
{
    QList<qsizetype> mainText, secondary, typos;
    for (qsizetype i = 0; i < items.size(); ++i) {
        switch (matcher.evaluate(items[i], true)) {
        case SearchMatcher::Outcome::mainText:
            mainText.append(i);
            break;
        case SearchMatcher::Outcome::secondary:
            secondary.append(i);
            break;
        case SearchMatcher::Outcome::typoTolerant:
            typos.append(i);
            break;
        case SearchMatcher::Outcome::rejected:
            break;
        }
    }
    // Main-text matches come before secondary ones, each group in list order, and typo matches
    // count only when both groups are empty. If clip 0 is secondary, clip 1 main text and clip 2 a
    // typo match, the result is 1, 0; with clip 2 alone it is 2.
    return mainText.isEmpty() && secondary.isEmpty() ? typos : mainText + secondary;
}

// The count is read when the fixture is built, before the test body changes it, and is restored
// after a failed test as well.
class ParallelMatching : public ::testing::Test {
protected:
    void TearDown() override { workerPool().setMaxThreadCount(m_threads); }

    const int m_threads = workerPool().maxThreadCount();
};

TEST_F(ParallelMatching, ALongListGivesTheSelectionOfOnePassInOrder)
{
    const auto context = searchContextAt(2025, 3, 14);
    QList<ClipboardItem> items = manyClips(context, 20000);
    const QList<SearchQuery> queries{
        {"deploy", {}}, // main text and source titles
        {"deploy clustr", {}}, // typos only
        {"CAFE token", {SearchToken::type(ClipboardType::code)}},
        {"relase", {SearchToken::date(DateScope::of(DateScope::Kind::month))}},
        {"", {SearchToken::type(ClipboardType::text)}},
        {"nowhere", {}},
    };
    // One cache serves all queries and both thread counts, so later searches read texts that
    // earlier ones stored.
    SearchTextCache cache;
    for (const SearchQuery& query : queries) {
        const QList<qsizetype> expected = onePass(query.matcher({}, true, context), items);
        for (const int threads : {1, 4}) {
            workerPool().setMaxThreadCount(threads);
            EXPECT_EQ(query.filteredIndices(items, {}, context), expected) << query.text.toStdString() << threads;
            EXPECT_EQ(query.filteredIndices(items, {}, context, &cache), expected)
                << query.text.toStdString() << threads;
        }
    }
    // If nothing matched, the comparisons above would hold for empty lists and prove little.
    EXPECT_FALSE(onePass(queries[0].matcher({}, true, context), items).isEmpty());
    EXPECT_FALSE(onePass(queries[1].matcher({}, true, context), items).isEmpty());
}

TEST_F(ParallelMatching, EditedAndNewClipsAmongCachedOnesAreFoldedAgain)
{
    workerPool().setMaxThreadCount(4);
    const auto context = searchContextAt(2025, 3, 14);
    QList<ClipboardItem> items = manyClips(context, 12000);
    SearchTextCache cache;
    const SearchQuery query{"deploy clustr", {}};
    // Run only to fill the cache with the texts as they are before the edits.
    query.filteredIndices(items, {}, context, &cache);

    // Scattered over the chunks: the cache must not hand out old texts.
    for (qsizetype i = 0; i < items.size(); i += 997)
        items[i].content = (i % 2 ? "deploy cluster " : "nothing here ") + items[i].content.left(20);
    // The insertion moves every later clip up by one, so texts kept by position alone would now
    // belong to the wrong clips.
    items.insert(5000, ClipboardItem{});
    items[5000].content = "deploy clusters";
    const QList<qsizetype> expected = onePass(query.matcher({}, true, context), items);
    EXPECT_EQ(query.filteredIndices(items, {}, context, &cache), expected);
    EXPECT_TRUE(expected.contains(5000));
    // Now one clip holds both words as typed: the typo matches drop out.
    items[7000].content = "deploy clustr";
    // A stale text for clip 7000 would leave the typo matches in the result.
    EXPECT_EQ(query.filteredIndices(items, {}, context, &cache), QList<qsizetype>{7000});
}

} // namespace
