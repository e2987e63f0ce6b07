/*
 * Checks which filter suggestions a typed text yields, and in which order. A test fills the
 * fixture's clips and boards, then asks for suggestions through one helper that adds a moment
 * fixed at 14 March 2025, so date results do not depend on the day of the run. Most checks compare
 * the whole list, which pins the order and also rules out extra entries. The expected orders rest
 * on the scores noted beside them, with ties resolved by the order in which candidates are
 * collected.
 */
#include "search/SearchSuggester.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::namedBoard;
using pindra::test::searchContextAt;

namespace {

using Kind = DateScope::Kind;

// Each tag gets a fresh id, so equal or similar tags on two clips can only be recognized as one by
// their text.
ClipboardItem clip(const QString& app, const QString& bundle, std::optional<QString> url = std::nullopt,
                   QStringList tags = {})
{
    ClipboardItem item;
    item.content = "x";
    item.sourceAppName = app;
    item.sourceAppBundleID = bundle;
    item.sourceURL = std::move(url);
    for (const QString& tag : tags)
        item.tags.append(ClipTag{QUuid::createUuid(), tag, "000000"});
    return item;
}

class SearchSuggesterTest : public testing::Test {
protected:
    // Reads items and boards at the time of the call, so a test must fill them first. The tokens
    // are chips the query already holds.
    QList<SearchToken> suggest(const QString& text, int limit = 6, QList<SearchToken> tokens = {})
    {
        return SearchSuggester::suggestions(SearchQuery{text, std::move(tokens)}, items, boards, limit, context);
    }

    SearchContext context = searchContextAt(2025, 3, 14);
    QList<ClipboardItem> items;
    QList<ClipboardCollection> boards;
};

TEST_F(SearchSuggesterTest, KindsBeforePinnedAndTheLimitHolds)
{
    // "Mail" does not start with "pi"; this clip takes part only through its tag "Pictures".
    items = {clip("Pixelmator", "com.pixel"), clip("Mail", "com.mail", std::nullopt, {"Pictures"})};
    boards = {namedBoard("Pix board")};
    EXPECT_EQ(suggest("pi"), (QList<SearchToken>{
                                 SearchToken::app(QString("com.pixel"), "Pixelmator"), // 38
                                 SearchToken::type(ClipboardType::image), // 36, "picture"
                                 SearchToken::pinned(), // 34
                                 SearchToken::board(boards[0].id, "Pix board"), // 33
                                 SearchToken::tag("Pictures"), // 33
                             }));
    // Five suggestions match without the cut, so a size of 2 shows the limit at work.
    EXPECT_EQ(suggest("pi", 2).size(), 2);
}

TEST_F(SearchSuggesterTest, KeysRestrictTheKind)
{
    // Safari has two clips and Mail one, so "app:" lists Safari first although Mail was added
    // earlier.
    items = {clip("Mail", "com.mail"), clip("Safari", "com.safari"), clip("Safari", "com.safari")};
    EXPECT_EQ(suggest("is:"), QList<SearchToken>{SearchToken::pinned()});
    EXPECT_EQ(suggest("is:star"), QList<SearchToken>{SearchToken::pinned()});
    EXPECT_TRUE(suggest("pin:").isEmpty());
    EXPECT_TRUE(suggest(":x").isEmpty());
    EXPECT_EQ(suggest("app:"), (QList<SearchToken>{SearchToken::app(QString("com.safari"), "Safari"),
                                                   SearchToken::app(QString("com.mail"), "Mail")}));
    EXPECT_EQ(suggest("type:im"), QList<SearchToken>{SearchToken::type(ClipboardType::image)});
    // Without a key, "screen" still reaches the image kind, though it does not begin the kind's
    // name.
    EXPECT_EQ(suggest("screen"), QList<SearchToken>{SearchToken::type(ClipboardType::image)});
}

TEST_F(SearchSuggesterTest, DatesFromKeywordsAndPhrases)
{
    EXPECT_EQ(suggest("tod"), QList<SearchToken>{SearchToken::date(DateScope::of(Kind::today))});
    EXPECT_EQ(suggest("last"), (QList<SearchToken>{SearchToken::date(DateScope::of(Kind::lastHour)),
                                                   SearchToken::date(DateScope::of(Kind::week)),
                                                   SearchToken::date(DateScope::of(Kind::month))}));
    // "mar" reads as the month, ahead of the kind its letters also start.
    items = {clip("Marker", "com.marker")};
    // Only the last word is matched; "notes" in front of it does not get in the way.
    const auto suggestions = suggest("notes mar");
    // Stops the test before the indexing below could run past the end, and leaves room for further
    // suggestions after the two that are checked.
    ASSERT_GE(suggestions.size(), 2);
    EXPECT_EQ(suggestions[0], SearchToken::date(DateScope::monthOf(2025, 3)));
    EXPECT_EQ(suggestions[1], SearchToken::app(QString("com.marker"), "Marker"));
    // Already a chip: not offered again.
    EXPECT_EQ(suggest("tod", 6, {SearchToken::date(DateScope::of(Kind::today))}), QList<SearchToken>{});
}

TEST_F(SearchSuggesterTest, NothingForShortWordsOrAFinishedWord)
{
    items = {clip("Arc", "com.arc")};
    EXPECT_TRUE(suggest("a").isEmpty());
    // The trailing space finishes the word, so there is nothing left to complete.
    EXPECT_TRUE(suggest("arc ").isEmpty());
    EXPECT_TRUE(suggest("").isEmpty());
}

TEST_F(SearchSuggesterTest, SitesNeedThreeLettersOrTheKey)
{
    // The two GitHub clips differ only in path and merge into one site with two clips, which puts
    // it first. Hosts keep their case, so "Docs.b.c" and "docs.b.c" stay separate entries.
    items = {clip("B", "b", QString("https://github.com/x")), clip("B", "b", QString("https://Docs.b.c/")),
             clip("B", "b", QString("https://docs.b.c/")), clip("B", "b", QString("https://github.com/y"))};
    EXPECT_TRUE(suggest("gi").isEmpty());
    EXPECT_EQ(suggest("git"), QList<SearchToken>{SearchToken::site("github.com")});
    EXPECT_EQ(suggest("site:"), (QList<SearchToken>{SearchToken::site("github.com"), SearchToken::site("Docs.b.c"),
                                                    SearchToken::site("docs.b.c")}));
}

TEST_F(SearchSuggesterTest, TagsAreOfferedOnceWithTheFirstSpelling)
{
    // "Work" and "work" merge regardless of case and keep the spelling met first. "worker" also
    // starts with "wo" but sits on a deleted clip, so it must not appear.
    items = {clip("A", "a", std::nullopt, {"Work"}), clip("A", "a", std::nullopt, {"work", "workshop"})};
    ClipboardItem deleted = clip("A", "a", std::nullopt, {"worker"});
    deleted.isDeleted = true;
    items.append(deleted);
    EXPECT_EQ(suggest("tag:wo"), (QList<SearchToken>{SearchToken::tag("Work"), SearchToken::tag("workshop")}));
}

TEST_F(SearchSuggesterTest, EqualScoresKeepTheOrderOfCollection)
{
    items = {clip("Web Tool", "com.web")};
    boards = {namedBoard("Web board")};
    // App at position 0 (bonus 8): 38; kind link via "website": 36; board: 33.
    EXPECT_EQ(suggest("web"), (QList<SearchToken>{SearchToken::app(QString("com.web"), "Web Tool"),
                                                  SearchToken::type(ClipboardType::link),
                                                  SearchToken::board(boards[0].id, "Web board")}));
    // Nine applications with one clip each score 38 down to 30; the kind
    // text scores 36 and comes after the application that ties with it.
    items.clear();
    // Application i scores 38 - i, so com.t2 reaches 36 and ties with the kind, which then follows
    // it.
    for (int i = 0; i < 9; ++i)
        items.append(clip(QString("Text%1").arg(i), QString("com.t%1").arg(i)));
    QStringList order;
    // The limit of 12 is above the ten expected entries, so nothing is cut off.
    for (const SearchToken& token : suggest("text", 12))
        order.append(token.id());
    EXPECT_EQ(order, (QStringList{"app:com.t0", "app:com.t1", "app:com.t2", "type:text", "app:com.t3", "app:com.t4",
                                  "app:com.t5", "app:com.t6", "app:com.t7", "app:com.t8"}));
}

} // namespace
