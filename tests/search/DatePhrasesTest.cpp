/*
 * Pins how typed text becomes date scopes and how accepting a suggestion takes that text out of
 * the query again. Tables of phrases go through DateScope::parse against a fixed moment and
 * locale, so results that depend on today can be repeated. The later tests check the matching
 * helpers on their own, then the date phrase found at the end of a longer text, and last
 * SearchQuery::accept, which removes the typed tail and adds the chosen token.
 */
#include "search/SearchQuery.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pindra;
using pindra::test::searchContextAt;

namespace {

using Kind = DateScope::Kind;

// An empty list of scopes means that the phrase must not be read as a date. The lists are compared
// in order, so a phrase with two readings also pins which one comes first.
struct PhraseCase {
    QString phrase;
    QList<DateScope> scopes;
};

// The trace puts the phrase into the failure message, as all rows share one EXPECT line. A failed
// row does not stop the rows after it.
void expectPhrases(const SearchContext& context, std::initializer_list<PhraseCase> cases)
{
    for (const PhraseCase& c : cases) {
        SCOPED_TRACE(c.phrase.toStdString());
        EXPECT_EQ(DateScope::parse(c.phrase, context), c.scopes);
    }
}

TEST(DatePhrases, NumericDays)
{
    // 14 March 2025 in a locale that writes the month first.
    const auto us = searchContextAt(2025, 3, 14, 12, 0, "en_US");
    // The locale's order is tried first, and the other order serves when the first gives no real
    // day: 25/12 has no month 25, so it means 25 December. Without a year the day falls in this
    // year unless it is still ahead, hence 2024 for that one. 13/13, 0/5 and 31/4 fail in both
    // orders. A written year may have two or four digits, not three, and is taken as it stands, so
    // 29 February 2023 gives nothing.
    expectPhrases(us, {
                          {"12", {}},
                          {"1/", {}},
                          {"25/12", {DateScope::onDay(2024, 12, 25)}},
                          {"12/25", {DateScope::onDay(2024, 12, 25)}},
                          {"3/4", {DateScope::onDay(2025, 3, 4)}},
                          {"3/14", {DateScope::onDay(2025, 3, 14)}}, // today stays this year
                          {"3/13", {DateScope::onDay(2025, 3, 13)}},
                          {"3/15", {DateScope::onDay(2024, 3, 15)}}, // still to come: last year
                          {"0/5", {}},
                          {"31/4", {}},
                          {"13/13", {}},
                          {"1/1/24", {DateScope::onDay(2024, 1, 1)}},
                          {"1/1/1999", {DateScope::onDay(1999, 1, 1)}},
                          {"1-1.24", {DateScope::onDay(2024, 1, 1)}},
                          {"2.29.2023", {}},
                          {"1/1/123", {}},
                      });
    // Day first, 3/4 is 3 April, which is after 14 March 2025 and so goes back to 2024. 12/3 is
    // two days ago and keeps the year.
    const auto british = searchContextAt(2025, 3, 14, 12, 0, "en_GB");
    expectPhrases(british, {{"3/4", {DateScope::onDay(2024, 4, 3)}}, {"12/3", {DateScope::onDay(2025, 3, 12)}}});
}

TEST(DatePhrases, LeapDayWithoutAYearMeansTheLatestOne)
{
    // 2025 has no 29 February, but the year before has one.
    expectPhrases(searchContextAt(2025, 3, 14, 12, 0, "en_GB"), {{"29/2", {DateScope::onDay(2024, 2, 29)}}});
    // Neither 2026 nor 2025 has a 29 February, and the reading does not go back as far as 2024, so
    // nothing is found.
    expectPhrases(searchContextAt(2026, 3, 14, 12, 0, "en_GB"), {{"29/2", {}}});
}

TEST(DatePhrases, DaysWithMonthNames)
{
    const auto context = searchContextAt(2025, 3, 14);
    const QList<DateScope> march12{DateScope::onDay(2025, 3, 12)};
    // Case, outer spaces and the separator between day and month make no difference. The month
    // must be clear: "ju" fits June and July and gives nothing, while "jun" is enough, and "jna"
    // with two letters swapped still means January. 5 June is ahead of 14 March, so it falls in
    // 2024. "mar 2024" names no day and is refused.
    expectPhrases(context, {
                               {"12 mar", march12},
                               {"12mar", march12},
                               {"12-mar-24", {DateScope::onDay(2024, 3, 12)}},
                               {"12 march 2024", {DateScope::onDay(2024, 3, 12)}},
                               {"mar 12", march12},
                               {"march 12", march12},
                               {"  MAR 12 ", march12},
                               {"mar 2024", {}},
                               {"12 ju", {}},
                               {"3 jna", {DateScope::onDay(2025, 1, 3)}},
                               {"5 ju", {}},
                               {"5 jun", {DateScope::onDay(2024, 6, 5)}},
                               {"31 apr", {}},
                               {"4 xyz", {}},
                           });
}

TEST(DatePhrases, WeekdaysAndMonths)
{
    const auto march = searchContextAt(2025, 3, 14);
    // Weekdays count from Sunday as 1 to Saturday as 7. A month without a year is the latest one
    // that has begun: March 2025 itself on 14 March, but December 2024. Relative words such as
    // "today" give no scope from this parser.
    expectPhrases(march, {
                             {"sat", {DateScope::onWeekday(7)}},
                             {"sun", {DateScope::onWeekday(1)}},
                             {"mon", {DateScope::onWeekday(2)}},
                             {"mar", {DateScope::monthOf(2025, 3)}},
                             {"dec", {DateScope::monthOf(2024, 12)}},
                             {"jna", {DateScope::monthOf(2025, 1)}},
                             {"today", {}},
                             {"yesterday", {}},
                             {"last week", {}},
                         });
    // The current month counts from its first days on, so June on 10 June is this year's; March
    // seen from February is still ahead and means last year's.
    expectPhrases(searchContextAt(2025, 6, 10), {{"june", {DateScope::monthOf(2025, 6)}}});
    expectPhrases(searchContextAt(2025, 2, 10), {{"mar", {DateScope::monthOf(2024, 3)}}});
    // French "mardi" (Tuesday) comes before the month March.
    expectPhrases(
        searchContextAt(2025, 3, 14, 12, 0, "fr_FR"),
        {{"mar", {DateScope::onWeekday(3), DateScope::monthOf(2025, 3)}}, {"juillet", {DateScope::monthOf(2024, 7)}}});
}

TEST(DatePhrases, Helpers)
{
    // A missing year and an empty one both give nothing. Small numbers count from 2000, by value
    // and not by length: "24" is 2024 and "0099" is 2099.
    EXPECT_EQ(DateScope::parseYear(std::nullopt), std::nullopt);
    EXPECT_EQ(DateScope::parseYear(QString()), std::nullopt);
    EXPECT_EQ(DateScope::parseYear(QString("24")), 2024);
    EXPECT_EQ(DateScope::parseYear(QString("0099")), 2099);
    EXPECT_EQ(DateScope::parseYear(QString("1999")), 1999);
    EXPECT_EQ(DateScope::parseYear(QString("x1")), std::nullopt);

    // The result leaves out the whole match and keeps one entry for each group of the pattern. A
    // group that took no part, here the year, is nullopt and not an empty string, so callers can
    // tell the two apart.
    const auto groups = DateScope::captureGroups("12/3", R"(^(\d+)/(\d+)(?:/(\d+))?$)");
    // An ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(groups);
    EXPECT_EQ(*groups, (QList<std::optional<QString>>{QString("12"), QString("3"), std::nullopt}));
    // A text that does not match and a pattern that does not compile look the same to the caller:
    // no groups at all.
    EXPECT_FALSE(DateScope::captureGroups("ab", R"(^\d+$)"));
    EXPECT_FALSE(DateScope::captureGroups("ab", "(unclosed"));

    EXPECT_TRUE(DateScope::localeOrdersDayFirst(searchContextAt(2025, 3, 14, 12, 0, "en_GB")));
    EXPECT_TRUE(DateScope::localeOrdersDayFirst(searchContextAt(2025, 3, 14, 12, 0, "de_DE")));
    EXPECT_FALSE(DateScope::localeOrdersDayFirst(searchContextAt(2025, 3, 14, 12, 0, "en_US")));

    const auto context = searchContextAt(2025, 3, 14);
    // Months match by their beginning and also with two letters swapped, as "mya" for May.
    // Weekdays accept a beginning, "t" for Tuesday and Thursday, but "teu" finds none.
    EXPECT_EQ(DateScope::monthsMatching("ju", context), (QList<int>{6, 7}));
    EXPECT_EQ(DateScope::monthsMatching("mya", context), (QList<int>{5}));
    EXPECT_EQ(DateScope::weekdaysMatching("t", context), (QList<int>{3, 5}));
    EXPECT_EQ(DateScope::weekdaysMatching("teu", context), (QList<int>{}));
}

// Expressions are kept between calls: each call must still match with its
// own pattern, however the patterns come and go.
TEST(DatePhrases, CaptureGroupsFollowTheirOwnPatternAcrossCalls)
{
    using Groups = QList<std::optional<QString>>;
    // No groups means that the text must not match or that the pattern is invalid.
    struct Case {
        QString text;
        QString pattern;
        std::optional<Groups> groups;
    };
    // The same two texts meet the slash and the dash pattern crosswise, so an expression kept
    // under the wrong pattern would turn a match into a miss or the reverse.
    QList<Case> cases{
        {"12/3", R"(^(\d+)/(\d+)$)", Groups{QString("12"), QString("3")}},
        {"12/3", R"(^(\d+)-(\d+)$)", std::nullopt},
        {"12-3", R"(^(\d+)-(\d+)$)", Groups{QString("12"), QString("3")}},
        {"12-3", R"(^(\d+)/(\d+)$)", std::nullopt},
        {"ab", "(unclosed", std::nullopt},
        {"3 may", R"(^(\d+) ([a-z]+)(?: (\d+))?$)", Groups{QString("3"), QString("may"), std::nullopt}},
    };
    // More patterns than are kept at once.
    for (int n = 1; n <= 12; ++n)
        cases.append({QString("x").repeated(n), QString("^(x{%1})$").arg(n), Groups{QString("x").repeated(n)}});
    // One round could pass with every expression freshly made; the later rounds ask again for
    // patterns that are still kept and for ones that have been dropped since.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.text + " ~ " + c.pattern).toStdString());
            EXPECT_EQ(DateScope::captureGroups(c.text, c.pattern), c.groups);
            // A text the pattern before it would have matched.
            EXPECT_FALSE(DateScope::captureGroups(c.text + "!", c.pattern));
        }
        // Turning the list round makes the patterns used last come first in the next round, and
        // those used first come last.
        std::reverse(cases.begin(), cases.end());
    }
}

TEST(TypedWord, IsTheTextAfterTheLastSpace)
{
    // A space at the end means that no word is being typed. Only the space separates words: a tab
    // stays inside the word.
    EXPECT_EQ(typedWord(""), "");
    EXPECT_EQ(typedWord("hello "), "");
    EXPECT_EQ(typedWord("hello"), "hello");
    EXPECT_EQ(typedWord("a b\tc"), "b\tc");
}

TEST(DatePhraseAtEnd, OneOrTwoWords)
{
    const auto context = searchContextAt(2025, 3, 14);
    using Result = std::optional<std::pair<QString, qsizetype>>;
    // The number is how many characters at the end of the text the phrase takes up, 4 for "12/3".
    // Two words are preferred to one when they make a date together, so "12 mar" wins over "mar"
    // with 6.
    EXPECT_EQ(datePhrase("notes 12/3", context), Result(std::pair(QString("12/3"), 4)));
    EXPECT_EQ(datePhrase("meeting jun", context), Result(std::pair(QString("jun"), 3)));
    EXPECT_EQ(datePhrase("notes 12 mar", context), Result(std::pair(QString("12 mar"), 6)));
    // With two spaces between them the words are not joined, and "mar" alone is read as the month.
    EXPECT_EQ(datePhrase("notes 12  mar", context), Result(std::pair(QString("mar"), 3)));
    EXPECT_EQ(datePhrase("notes 12/3 ", context), std::nullopt);
    EXPECT_EQ(datePhrase("notes", context), std::nullopt);
}

TEST(AcceptSuggestion, ReplacesTheTypedTail)
{
    const auto context = searchContextAt(2025, 3, 14);
    struct Case {
        QString text;
        SearchToken token;
        QString result;
    };
    const SearchToken march12 = SearchToken::date(DateScope::onDay(2025, 3, 12));
    // A date token takes away the whole date phrase, both words of "12 mar"; otherwise just the
    // typed word goes, as "tod" does. The space before it stays, spaces at the start of the text
    // are dropped, and "notes " with no word begun is left as it is.
    const Case cases[] = {
        {"report 12 mar", march12, "report "},
        {"  report 12/3", march12, "report "},
        {"ima", SearchToken::type(ClipboardType::image), ""},
        {"  notes ima", SearchToken::type(ClipboardType::image), "notes "},
        {"notes ", SearchToken::pinned(), "notes "},
        {"notes tod", SearchToken::date(DateScope::of(Kind::today)), "notes "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SearchQuery query{c.text, {}};
        query.accept(c.token, context);
        EXPECT_EQ(query.text, c.result);
        EXPECT_EQ(query.tokens, QList<SearchToken>{c.token});
    }

    // A query holds one date chip, so the accepted day replaces the week that was there.
    SearchQuery dated{"x 1/1/24", {SearchToken::date(DateScope::of(Kind::week))}};
    dated.accept(SearchToken::date(DateScope::onDay(2024, 1, 1)), context);
    EXPECT_EQ(dated.tokens, QList<SearchToken>{SearchToken::date(DateScope::onDay(2024, 1, 1))});
    EXPECT_EQ(dated.text, "x ");
}

} // namespace
