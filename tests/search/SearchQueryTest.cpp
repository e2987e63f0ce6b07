/*
 * Pins the rules of the query model: when a query is empty, how chips are added and removed, how
 * chips are told apart and shown, and which moments a date scope contains. Most date checks build
 * a context with searchContextAt, which fixes the current moment, the locale and the time zone,
 * and then ask a scope for its label or whether it contains a moment close to its limits. No
 * history is searched here.
 */
#include "search/SearchQuery.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::localDate;
using pindra::test::searchContextAt;

namespace {

using Kind = DateScope::Kind;

TEST(SearchQuery, EmptinessIgnoresSpacesAndTabsButNotLineBreaks)
{
    EXPECT_TRUE(SearchQuery().isEmpty());
    EXPECT_TRUE((SearchQuery{"   ", {}}).isEmpty());
    EXPECT_TRUE((SearchQuery{"\t", {}}).isEmpty());
    // A chip alone makes the query count, whatever the text.
    EXPECT_FALSE((SearchQuery{"   ", {SearchToken::pinned()}}).isEmpty());
    EXPECT_FALSE((SearchQuery{"\n", {}}).isEmpty());
}

TEST(SearchQuery, AddingKeepsOneDateChipLastAndNoDuplicates)
{
    const SearchToken link = SearchToken::type(ClipboardType::link);
    const SearchToken week = SearchToken::date(DateScope::of(Kind::week));
    const SearchToken today = SearchToken::date(DateScope::of(Kind::today));

    // The new date takes the place of the old one, and other chips keep theirs.
    SearchQuery query{"", {link, week}};
    query.add(today);
    EXPECT_EQ(query.tokens, (QList<SearchToken>{link, today}));

    // Adding the same date again is not a no-op here: the chip moves from the front to the end.
    // Adding the pinned chip a second time changes nothing.
    SearchQuery again{"", {week, SearchToken::pinned()}};
    again.add(week);
    EXPECT_EQ(again.tokens, (QList<SearchToken>{SearchToken::pinned(), week}));

    again.add(SearchToken::pinned());
    EXPECT_EQ(again.tokens, (QList<SearchToken>{SearchToken::pinned(), week}));

    again.remove(SearchToken::pinned());
    EXPECT_EQ(again.tokens, (QList<SearchToken>{week}));
}

TEST(SearchToken, ChipsThatShareAnIdCanStillDiffer)
{
    // The id of a board chip is built from the board's UUID alone, while equality also looks at
    // the name. Duplicates are judged by equality, so both chips stay in the query; code that uses
    // the id as a unique key would mix them up.
    const QUuid board = QUuid::createUuid();
    const SearchToken a = SearchToken::board(board, "Work");
    const SearchToken b = SearchToken::board(board, "Job");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.id(), "board:" + uuidText(board));
    SearchQuery query;
    query.add(a);
    query.add(b);
    EXPECT_EQ(query.tokens.size(), 2);

    // An app chip takes its id from the bundle identifier when there is one, otherwise from the
    // name. The identifier counts for equality and for the hash as well.
    const SearchToken byName = SearchToken::app(std::nullopt, "Notes");
    const SearchToken byBundle = SearchToken::app(QString("com.apple.Notes"), "Notes");
    EXPECT_NE(byName, byBundle);
    EXPECT_NE(qHash(byName), qHash(byBundle));
    EXPECT_EQ(byName.id(), "app:Notes");
    EXPECT_EQ(byBundle.id(), "app:com.apple.Notes");
    EXPECT_NE(SearchToken::app(QString(), "Notes"), byName); // an empty identifier is still one
}

TEST(SearchToken, IdsLabelsAndSymbols)
{
    const auto context = searchContextAt(2025, 3, 14);
    struct Case {
        SearchToken token;
        QString id;
        QString label;
        QString symbol;
    };
    // A tag's id is in lower case while its label keeps the spelling; a site keeps its case in
    // both. Dates in the current year leave the year out, so 7 March 2025 shows its weekday and 7
    // March 2024 its year. Weekday 1 is shown as the day it stands for, Sunday 9 March, seen from
    // Friday 14 March. 30 February has no date to format and falls back to its plain numbers.
    const Case cases[] = {
        {SearchToken::tag("WorkStuff"), "tag:workstuff", "#WorkStuff", "number"},
        {SearchToken::type(ClipboardType::image), "type:image", "Images", "photo"},
        {SearchToken::type(ClipboardType::code), "type:code", "Code", "chevron.left.forwardslash.chevron.right"},
        {SearchToken::site("GitHub.com"), "site:GitHub.com", "GitHub.com", "globe"},
        {SearchToken::pinned(), "pinned", "Pinned", "pin"},
        {SearchToken::date(DateScope::of(Kind::lastHour)), "date:lastHour", "Last hour", "calendar"},
        {SearchToken::date(DateScope::of(Kind::month)), "date:month", "Last 30 days", "calendar"},
        {SearchToken::date(DateScope::onDay(2025, 3, 7)), "date:2025-3-7", "Fri, Mar 7", "calendar"},
        {SearchToken::date(DateScope::onDay(2024, 3, 7)), "date:2024-3-7", "Mar 7, 2024", "calendar"},
        {SearchToken::date(DateScope::monthOf(2024, 12)), "date:2024-12", "December 2024", "calendar"},
        {SearchToken::date(DateScope::monthOf(2025, 1)), "date:2025-1", "January", "calendar"},
        {SearchToken::date(DateScope::onWeekday(1)), "date:weekday-1", "Sunday, Mar 9", "calendar"},
        {SearchToken::date(DateScope::onDay(2024, 2, 30)), "date:2024-2-30", "2024-2-30", "calendar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(c.token.id(), c.id);
        EXPECT_EQ(c.token.label(context), c.label);
        EXPECT_EQ(c.token.systemImage(), c.symbol);
    }
}

TEST(DateScope, LabelsFollowTheLocalesOrder)
{
    const auto british = searchContextAt(2025, 3, 14, 12, 0, "en_GB");
    EXPECT_EQ(DateScope::onDay(2025, 3, 7).label(british), "Fri, 7 Mar");
    EXPECT_EQ(DateScope::onDay(2024, 3, 7).label(british), "7 Mar 2024");
}

TEST(DateScope, ValidatedDayRefusesDaysThatDoNotExist)
{
    const auto context = searchContextAt(2025, 3, 14);
    // 2024 is a leap year, so this day is real; the days below fail on the day, the month or the
    // leap year.
    EXPECT_EQ(DateScope::validatedDay(2024, 2, 29, context), QDate(2024, 2, 29));
    for (auto [y, m, d] :
         {std::tuple{2024, 2, 30}, {2025, 2, 29}, {2025, 4, 31}, {2025, 0, 1}, {2025, 13, 1}, {2025, 1, 0}})
        EXPECT_FALSE(DateScope::validatedDay(y, m, d, context)) << y << "-" << m << "-" << d;
    // Date arithmetic that carries over would turn 30 February into 1 March, so this moment would
    // match if the scope did not refuse the day.
    EXPECT_FALSE(DateScope::onDay(2024, 2, 30).contains(localDate(context, 2024, 3, 1, 12), context));
}

TEST(DateScope, RollingWindowsHaveNoUpperBound)
{
    const auto context = searchContextAt(2025, 3, 14, 15, 30);
    // A week is 7 x 86400 = 604800 seconds back from now, not seven calendar days. The limit
    // itself is inside and one second more is outside. A moment one day ahead of now still
    // matches, as only the lower limit is tested.
    const DateScope week = DateScope::of(Kind::week);
    EXPECT_TRUE(week.contains(context.now.addingSeconds(-604800), context));
    EXPECT_FALSE(week.contains(context.now.addingSeconds(-604801), context));
    EXPECT_TRUE(week.contains(context.now.addingSeconds(86400), context));
    const DateScope hour = DateScope::of(Kind::lastHour);
    EXPECT_TRUE(hour.contains(context.now.addingSeconds(-3600), context));
    EXPECT_FALSE(hour.contains(context.now.addingSeconds(-3601), context));
    // 30 x 86400 = 2592000 seconds, whatever the length of the calendar month.
    const DateScope month = DateScope::of(Kind::month);
    EXPECT_TRUE(month.contains(context.now.addingSeconds(-2592000), context));
    EXPECT_FALSE(month.contains(context.now.addingSeconds(-2592001), context));
}

TEST(DateScope, CalendarDaysAreReadInTheTimeZone)
{
    // 23:30 on 14 March in Berlin is still 14 March there, though 22:30 UTC.
    const auto context = searchContextAt(2025, 3, 14, 23, 30, "en_US", "Europe/Berlin");
    // Midnight belongs to the day it opens: 00:00 on 14 March is today and no longer yesterday. In
    // UTC that moment is 23:00 on 13 March, so reading the days in UTC would put it in the wrong
    // scope.
    const DateScope today = DateScope::of(Kind::today);
    const DateScope yesterday = DateScope::of(Kind::yesterday);
    EXPECT_TRUE(today.contains(localDate(context, 2025, 3, 14, 0, 0), context));
    EXPECT_TRUE(today.contains(localDate(context, 2025, 3, 14, 23, 59, 59), context));
    EXPECT_FALSE(today.contains(localDate(context, 2025, 3, 15, 0, 0), context));
    EXPECT_FALSE(today.contains(localDate(context, 2025, 3, 13, 23, 59, 59), context));
    EXPECT_TRUE(yesterday.contains(localDate(context, 2025, 3, 13, 0, 0), context));
    EXPECT_FALSE(yesterday.contains(localDate(context, 2025, 3, 14, 0, 0), context));
}

TEST(DateScope, WeekdayMeansTheLatestSuchDayTodayIncluded)
{
    const auto context = searchContextAt(2025, 3, 14, 10); // a Friday
    // With Sunday as 1, Friday is 6 and gives today itself. Saturday lies furthest back, six days,
    // on 8 March, and Sunday is 9 March.
    EXPECT_EQ(DateScope::mostRecentWeekday(6, context.now, context), QDate(2025, 3, 14));
    EXPECT_EQ(DateScope::mostRecentWeekday(7, context.now, context), QDate(2025, 3, 8));
    EXPECT_EQ(DateScope::mostRecentWeekday(1, context.now, context), QDate(2025, 3, 9));
    const DateScope friday = DateScope::onWeekday(6);
    // The scope is that one whole day, so 23:59 matches although it is now only 10:00, and the
    // Friday a week earlier does not.
    EXPECT_TRUE(friday.contains(localDate(context, 2025, 3, 14, 0, 0), context));
    EXPECT_TRUE(friday.contains(localDate(context, 2025, 3, 14, 23, 59), context));
    EXPECT_FALSE(friday.contains(localDate(context, 2025, 3, 7, 12), context));
}

TEST(DateScope, MonthOfCoversTheWholeMonth)
{
    const auto context = searchContextAt(2025, 3, 14);
    const DateScope january = DateScope::monthOf(2025, 1);
    // The first and the last minute of January are inside; the minute before and the midnight
    // after are not. December 2024 also shows that the year is compared.
    EXPECT_TRUE(january.contains(localDate(context, 2025, 1, 1, 0, 0), context));
    EXPECT_TRUE(january.contains(localDate(context, 2025, 1, 31, 23, 59), context));
    EXPECT_FALSE(january.contains(localDate(context, 2024, 12, 31, 23, 59), context));
    EXPECT_FALSE(january.contains(localDate(context, 2025, 2, 1, 0, 0), context));
}

TEST(DateScope, KeywordsAndRelativeScopes)
{
    const auto& scopes = DateScope::relativeScopes();
    // An ASSERT, since the lines below index into the list up to 4.
    ASSERT_EQ(scopes.size(), 5u);
    EXPECT_EQ(scopes[0].kind, Kind::lastHour);
    EXPECT_EQ(scopes[4].kind, Kind::month);
    EXPECT_EQ(scopes[0].keywords(), (QStringList{"hour", "last hour", "recent", "just now"}));
    // Only relative scopes are found by keyword; a fixed day has none.
    EXPECT_TRUE(DateScope::onDay(2025, 1, 1).keywords().isEmpty());
    // The two dates have the same numbers with month and day exchanged, so a hash that ignored
    // which field holds which number would fail here.
    EXPECT_NE(qHash(DateScope::onDay(2025, 1, 2)), qHash(DateScope::onDay(2025, 2, 1)));
}

} // namespace
