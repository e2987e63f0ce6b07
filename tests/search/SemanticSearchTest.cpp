/*
 * Checks search by meaning: clip texts are turned into vectors, and a query returns the clips
 * whose vectors lie close enough to its own. Most tests queue work on a manual executor, run it
 * with runAll, and then process events so that the answer can arrive on the main thread; leaving
 * out either step leaves the query unanswered. Vectors are set by hand in a fake embedder, which
 * also records the texts it was asked for. One test uses a real serial executor to check the
 * threads themselves.
 */
#include "search/SemanticSearch.h"

#include "platform/fake/FakeSentenceEmbedder.h"
#include "platform/SerialExecutor.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/linux/UnavailableSentenceEmbedder.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace pindra;

namespace {

// Compared for equality with logged messages, so it must match the logged text exactly.
const QString kUnavailableLine = QStringLiteral("Sentence embeddings unavailable; semantic search disabled");

class SemanticSearchTest : public testing::Test {
protected:
    // Takes one query from request to answer. The result must still be empty after runAll, because
    // the answer waits for the main event loop. If it never arrives, an empty set is returned, so
    // the failed expectation does not turn into an exception.
    SemanticSearch::Scores scores(const QString& query)
    {
        std::optional<SemanticSearch::Scores> result;
        search.scores(query, [&](SemanticSearch::Scores scores) { result = std::move(scores); });
        executor.runAll();
        EXPECT_FALSE(result) << "answered before the main thread's turn";
        QCoreApplication::processEvents();
        EXPECT_TRUE(result);
        return result.value_or(SemanticSearch::Scores());
    }

    // Hands over the whole set of texts: ids handed before and missing now are removed.
    void index(const QList<SemanticIndexEntry>& entries)
    {
        // The update call takes removals explicitly, so they are worked out here: after a and b
        // were handed over, a call with only a yields b as removed.
        QList<QUuid> removed;
        for (const QUuid& id : std::as_const(handed)) {
            if (std::none_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.id == id; }))
                removed.append(id);
        }
        handed.clear();
        for (const SemanticIndexEntry& entry : entries)
            handed.append(entry.id);
        search.update(entries, removed);
        executor.runAll();
    }
    // Ids from the latest index call, the base for finding removals in the next one.
    QList<QUuid> handed;

    FakeSentenceEmbedder embedder;
    ManualExecutor executor;
    // Declared after the embedder and executor it is given, so it is constructed after them and
    // destroyed before them.
    SemanticSearch search{embedder, executor};
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
};

TEST_F(SemanticSearchTest, ScoresAtOrAboveTheThreshold)
{
    // Unit vectors at chosen angles to the query (1, 0).
    const double justBelow = 0.5499;
    // Each two-part vector below has length 1, so its first component is its cosine with the
    // query: 0.55 for "at threshold" and 0.5499 for "below".
    embedder.setVector("query", {1, 0});
    embedder.setVector("at threshold", {0.55, std::sqrt(1 - 0.55 * 0.55)});
    embedder.setVector("below", {justBelow, std::sqrt(1 - justBelow * justBelow)});
    embedder.setVector("other length", {1, 0, 0});
    embedder.setVector("zero", {0, 0});
    const QUuid c = QUuid::createUuid();
    const QUuid d = QUuid::createUuid();
    // "other length" has three components against the query's two, and "zero" has no direction;
    // neither may produce a score.
    index({{a, "At threshold"}, {b, "below"}, {c, "other length"}, {d, "zero"}});

    // Spaces and case are dropped before embedding, so this finds the vector stored for "query".
    const auto result = scores("  QUERY ");
    EXPECT_EQ(result.keys(), QList<QUuid>{a});
    EXPECT_NEAR(result.value(a), 0.55, 1e-12);
    EXPECT_FALSE(search.isUnavailable());
}

TEST_F(SemanticSearchTest, AQueryLikeAClipsTextScoresOne)
{
    // The length of this vector is about 0.707, so a score of 1 also shows that length does not
    // affect the result.
    embedder.setVector("the same words", {0.3, 0.4, 0.5});
    index({{a, "The same words\n"}});
    EXPECT_NEAR(scores("the same WORDS").value(a), 1.0, 1e-12);
}

TEST_F(SemanticSearchTest, ShortTextsAreNeitherIndexedNorQueried)
{
    embedder.setFallback(std::vector<double>{1, 1});
    index({{a, "ab"}, {b, "   \n "}});
    // The embedder lists even texts it has no vector for, so an empty list proves that it was not
    // asked at all.
    EXPECT_TRUE(embedder.embedded().isEmpty());
    EXPECT_TRUE(scores("ab").isEmpty());
    EXPECT_TRUE(scores("   ").isEmpty());
    EXPECT_TRUE(embedder.embedded().isEmpty());
    EXPECT_TRUE(scores("abc").isEmpty()); // nothing indexed
    // Three characters are enough for a query, and it is embedded even while nothing is indexed.
    EXPECT_EQ(embedder.embedded(), QStringList{"abc"});
}

TEST_F(SemanticSearchTest, TextsAreCutToTheirFirst400Characters)
{
    embedder.setFallback(std::vector<double>{1, 0});
    const QString head = QString(400, u'x');
    // The second text loses its leading spaces before the cut, so both give the same 400
    // characters.
    index({{a, head + QString(600, u'y')}, {b, "  " + head + "z"}});
    EXPECT_EQ(embedder.embedded(), (QStringList{head, head}));

    embedder.clearEmbedded();
    // The thumb with its skin tone takes four UTF-16 units but counts as one character, the 400th.
    // Cutting by units would split it.
    const QString emoji = QString(399, u'e') + "👍🏽" + "tail";
    index({{a, emoji}});
    EXPECT_EQ(embedder.embedded(), QStringList{QString(399, u'e') + "👍🏽"});
}

TEST_F(SemanticSearchTest, IndexingEmbedsOnlyNewOrEditedTextsAndDropsGoneIds)
{
    embedder.setVector("meeting notes", {1, 0});
    embedder.setVector("grocery list", {0, 1});
    index({{a, "meeting notes"}, {b, "grocery list"}});
    embedder.clearEmbedded();

    index({{a, "meeting notes"}, {b, "grocery list"}});
    EXPECT_TRUE(embedder.embedded().isEmpty());

    // Leaves out b, which the helper then reports as removed. Had b stayed, "grocery list" would
    // match it with a score of 1.
    index({{a, "meeting notes"}});
    EXPECT_TRUE(embedder.embedded().isEmpty());
    EXPECT_EQ(scores("grocery list").keys(), QList<QUuid>{});
    EXPECT_EQ(scores("meeting notes").keys(), QList<QUuid>{a});
}

TEST_F(SemanticSearchTest, AnEditedClipIsEmbeddedAgain)
{
    embedder.setVector("meeting notes", {1, 0});
    embedder.setVector("grocery list", {0, 1});
    index({{a, "meeting notes"}});
    index({{a, "Grocery list"}});
    EXPECT_EQ(scores("meeting notes").keys(), QList<QUuid>{});
    EXPECT_EQ(scores("grocery list").keys(), QList<QUuid>{a});

    // Edited down to nothing it can be embedded from: the old vector goes.
    index({{a, "no"}});
    EXPECT_TRUE(scores("grocery list").isEmpty());
}

TEST_F(SemanticSearchTest, ATextWithoutAVectorIsTriedAgain)
{
    index({{a, "unknown words"}});
    EXPECT_EQ(embedder.embedded(), QStringList{"unknown words"});
    embedder.setVector("unknown words", {1, 0});
    // The same text is handed over again. Only texts that got a vector count as done, so this one
    // goes to the embedder a second time.
    index({{a, "unknown words"}});
    EXPECT_EQ(embedder.embedded(), (QStringList{"unknown words", "unknown words"}));
    EXPECT_EQ(scores("unknown words").keys(), QList<QUuid>{a});
}

TEST(SemanticSearchUnavailable, LogsOnceAndScoresNothing)
{
    pindra::test::LogCapture log;
    UnavailableSentenceEmbedder embedder;
    ManualExecutor executor;
    SemanticSearch search(embedder, executor);

    std::optional<bool> available;
    search.loadIfNeeded([&](bool value) { available = value; });
    search.update({{QUuid::createUuid(), "some text"}}, {});
    std::optional<SemanticSearch::Scores> result;
    search.scores("some text", [&](SemanticSearch::Scores scores) { result = scores; });
    // A second request is queued before the first has run; together with the update and the query
    // it must still log a single line.
    search.loadIfNeeded();
    executor.runAll();
    QCoreApplication::processEvents();

    // An optional tells "answered with false" apart from "never answered".
    EXPECT_EQ(available, false);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
    int lines = 0;
    for (const auto& entry : log.entries("com.pindra.app"))
        lines += entry.message == kUnavailableLine ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST(SemanticSearchUnavailable, TheModelIsAskedForOnce)
{
    FakeSentenceEmbedder embedder(false);
    ManualExecutor executor;
    SemanticSearch search(embedder, executor);
    search.loadIfNeeded();
    search.update({{QUuid::createUuid(), "some text"}}, {});
    // An empty callback is accepted: the query runs with nobody to answer.
    search.scores("some text", {});
    EXPECT_FALSE(search.isUnavailable()) << "not known before the model was asked for";
    executor.runAll();
    EXPECT_EQ(embedder.loads(), 1);
    EXPECT_TRUE(embedder.embedded().isEmpty());
    EXPECT_TRUE(search.isUnavailable());
}

TEST(SemanticSearchThreads, WorkRunsOnTheExecutorAndAnswersOnTheMainThread)
{
    FakeSentenceEmbedder embedder;
    embedder.setVector("release notes", {1, 2});
    SerialExecutor executor(QStringLiteral("com.pindra.test.semantic"));
    SemanticSearch search(embedder, executor);
    const QUuid id = QUuid::createUuid();
    search.update({{id, "Release notes"}}, {});

    std::optional<SemanticSearch::Scores> result;
    QThread* answeredOn = nullptr;
    search.scores("release notes", [&](SemanticSearch::Scores scores) {
        result = std::move(scores);
        answeredOn = QThread::currentThread();
    });
    QElapsedTimer timer;
    timer.start();
    // The answer needs the main event loop, so events are processed in short turns while the
    // executor works. The five-second bound keeps a lost answer from hanging the run.
    while (!result && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(result);
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(result->keys(), QList<QUuid>{id});
}

TEST(SemanticSearchShared, RegisteredInstanceIsClearedOnDestruction)
{
    FakeSentenceEmbedder embedder;
    ManualExecutor executor;
    {
        SemanticSearch search(embedder, executor);
        SemanticSearch::setShared(&search);
        EXPECT_EQ(SemanticSearch::shared(), &search);
        // Queues work that is not run before the scope ends. None of it may remain on the executor
        // once the search is destroyed.
        search.loadIfNeeded();
    }
    EXPECT_EQ(SemanticSearch::shared(), nullptr);
    EXPECT_EQ(executor.pendingCount(), 0);
}

} // namespace
