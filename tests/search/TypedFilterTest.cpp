/*
 * Checks how typed words such as "type:image" become filter tokens. One group converts single
 * words, with clips and boards supplied where a name has to be looked up; another checks the list
 * of applications counted from clips. The last group runs the conversion over a whole query, where
 * finished filter words leave the text and become chips. Dates are read against 14 March 2025 in
 * the en_US locale where a context is passed.
 */
#include "search/SearchQuery.h"
#include "search/SearchSuggester.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::namedBoard;
using pindra::test::searchContextAt;

namespace {

using Kind = DateScope::Kind;

// An absent bundle id is a valid case: such a clip can only be told apart by its application name.
ClipboardItem clipFrom(const QString& name, std::optional<QString> bundleID)
{
    ClipboardItem item;
    item.content = "x";
    item.sourceAppName = name;
    item.sourceAppBundleID = std::move(bundleID);
    return item;
}

QList<ClipboardItem> clipsFrom(const QString& name, std::optional<QString> bundleID, int count)
{
    QList<ClipboardItem> items;
    for (int i = 0; i < count; ++i)
        items.append(clipFrom(name, bundleID));
    return items;
}

TEST(TypedFilter, WordsWithoutClipsOrBoards)
{
    const auto context = searchContextAt(2025, 3, 14); // en_US
    // An empty token means that the word is no filter and stays ordinary text.
    struct Case {
        QString word;
        std::optional<SearchToken> token;
    };
    // Prefixes settle on the first fitting choice: "type:c" and "type:co" give color, and only
    // "type:cod" reaches code. "date:mon" is Monday, weekday 2 when Sunday is 1, while
    // "date:month" is the month. "date:12/3" is read month first, and since 3 December 2025 would
    // lie after the fixed day, it becomes 2024. With no clips to look in, "app:Safari" keeps just
    // the lowercased name and no bundle id.
    const Case cases[] = {
        {"is:pinned", SearchToken::pinned()},
        {"IS:PINNED", SearchToken::pinned()},
        {"is:pin", std::nullopt},
        {"pin:yes", std::nullopt},
        {"pinned", std::nullopt},
        {"pin:true", SearchToken::pinned()},
        {"type:", std::nullopt},
        {"type:im", SearchToken::type(ClipboardType::image)},
        {"type:p", SearchToken::type(ClipboardType::text)},
        {"type:c", SearchToken::type(ClipboardType::color)},
        {"type:co", SearchToken::type(ClipboardType::color)},
        {"type:cod", SearchToken::type(ClipboardType::code)},
        {"type:s", SearchToken::type(ClipboardType::image)},
        {"type:w", SearchToken::type(ClipboardType::text)},
        {"type:pdf", SearchToken::type(ClipboardType::file)},
        {"type:x", std::nullopt},
        {"date:today", SearchToken::date(DateScope::of(Kind::today))},
        {"when:today", SearchToken::date(DateScope::of(Kind::today))},
        {"date:recent", SearchToken::date(DateScope::of(Kind::lastHour))},
        {"date:hour", SearchToken::date(DateScope::of(Kind::lastHour))},
        {"date:lasthour", SearchToken::date(DateScope::of(Kind::lastHour))},
        {"date:lastHour", SearchToken::date(DateScope::of(Kind::lastHour))},
        {"date:month", SearchToken::date(DateScope::of(Kind::month))},
        {"date:mon", SearchToken::date(DateScope::onWeekday(2))},
        {"date:12/3", SearchToken::date(DateScope::onDay(2024, 12, 3))},
        {"date:foo", std::nullopt},
        {"date:", std::nullopt},
        {"app:", std::nullopt},
        {"app:Safari", SearchToken::app(std::nullopt, "safari")},
        {"tag:Work", SearchToken::tag("work")},
        {"tag:", std::nullopt},
        {"site:GitHub.com", SearchToken::site("github.com")},
        {"from:a.b", SearchToken::site("a.b")},
        {"site:", std::nullopt},
        {"site:a:b", SearchToken::site("a:b")},
        {"board:", std::nullopt},
        {"foo:bar", std::nullopt},
        {"notes", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        EXPECT_EQ(SearchToken::fromTyped(c.word, {}, {}, context), c.token);
    }
}

TEST(TypedFilter, BoardsMatchByLowercasedPrefixInGivenOrder)
{
    const ClipboardCollection personal = namedBoard("Personal");
    const ClipboardCollection work = namedBoard("Work");
    const QList<ClipboardCollection> boards{personal, work};
    EXPECT_EQ(SearchToken::fromTyped("board:wo", {}, boards), SearchToken::board(work.id, "Work"));
    EXPECT_EQ(SearchToken::fromTyped("BOARD:P", {}, boards), SearchToken::board(personal.id, "Personal"));
    // An empty value is a prefix of every name, so the first board given wins. The keys for kinds,
    // dates and tags yield nothing when left empty.
    EXPECT_EQ(SearchToken::fromTyped("board:", {}, boards), SearchToken::board(personal.id, "Personal"));
    EXPECT_EQ(SearchToken::fromTyped("board:x", {}, boards), std::nullopt);
}

TEST(TypedFilter, ApplicationsPreferEqualNamesThenASinglePrefix)
{
    // "notes" begins both names but equals one, which decides it. "no" fits both, and the higher
    // clip count does not break the tie, so the typed text is kept without a bundle id. "saf" fits
    // one application and takes on its name and id.
    QList<ClipboardItem> items = clipsFrom("Notes", QString("com.example.notes"), 10);
    items += clipsFrom("Notes Plus", QString("com.example.notesplus"), 2);
    items += clipsFrom("Safari", QString("com.example.safari"), 1);
    EXPECT_EQ(SearchToken::fromTyped("app:notes", items, {}), SearchToken::app(QString("com.example.notes"), "Notes"));
    EXPECT_EQ(SearchToken::fromTyped("app:no", items, {}), SearchToken::app(std::nullopt, "no"));
    EXPECT_EQ(SearchToken::fromTyped("app:saf", items, {}), SearchToken::app(QString("com.example.safari"), "Safari"));
    EXPECT_EQ(SearchToken::fromTyped("app:saf", {}, {}), SearchToken::app(std::nullopt, "saf"));
}

TEST(SearchSuggesterApps, CountsSkipOwnDeletedAndNamelessClipsAndGroupByName)
{
    // Six of the clips test the grouping rules and one the empty name. The deleted Mail clip comes
    // before the Terminal clips but must neither count nor give Mail an earlier place.
    QList<ClipboardItem> items;
    items.append(clipFrom("Pindra", QString("com.pindra.app")));
    ClipboardItem deleted = clipFrom("Mail", QString("com.example.mail"));
    deleted.isDeleted = true;
    items.append(deleted);
    items.append(clipFrom("", QString("com.example.blank")));
    items.append(clipFrom("Terminal", std::nullopt));
    items.append(clipFrom("Terminal", std::nullopt));
    items.append(clipFrom("Mail", QString("com.example.mail")));
    // The application name is never set here, unlike the clip above whose name is set but empty.
    ClipboardItem nameless;
    nameless.sourceAppBundleID = "com.example.nameless";
    items.append(nameless);

    // Terminal has no bundle id, so its two clips are joined by name.
    const QList<SearchSuggester::AppEntry> expected{
        {std::nullopt, "Terminal", 2},
        {QString("com.example.mail"), "Mail", 1},
    };
    EXPECT_EQ(SearchSuggester::apps(items), expected);
}

TEST(SearchSuggesterApps, EqualCountsKeepTheOrderOfFirstAppearance)
{
    // Enough applications that a hash order would show through.
    QList<ClipboardItem> items;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        // Names run from "App 39" down to "App 0", so the order of appearance differs from a
        // sorted one.
        names.append(QString("App %1").arg(39 - i));
        items.append(clipFrom(names.back(), QString("org.app%1").arg(39 - i)));
    }
    items.append(clipFrom("App 7", QString("org.app7"))); // the only one with two clips
    const auto entries = SearchSuggester::apps(items);
    // There are 41 clips but 40 entries, because the second "App 7" clip joins the first.
    ASSERT_EQ(entries.size(), 40);
    EXPECT_EQ(entries[0].name, "App 7");
    // With "App 7" moved to the front of the entries, removing it here lines up entry i with name
    // i - 1 for the rest.
    names.removeAll("App 7");
    for (qsizetype i = 1; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].name, names[i - 1]) << i;
}

TEST(AbsorbTypedFilters, MovesFilterWordsIntoChipsOnceTheWordIsComplete)
{
    const auto context = searchContextAt(2025, 3, 14);
    struct Case {
        QString text;
        QString remaining;
        QList<SearchToken> tokens;
    };
    // A word counts as complete once a space follows it, so "type:image" at the very end stays in
    // the text. A second date replaces the first, leaving just the week. Unknown keys remain as
    // text, but runs of spaces around them shrink to one and leading spaces go.
    const Case cases[] = {
        {"notes type:image ", "notes ", {SearchToken::type(ClipboardType::image)}},
        {"notes type:image", "notes type:image", {}},
        {"date:today date:week ", "", {SearchToken::date(DateScope::of(Kind::week))}},
        {"  foo:bar   baz ", "foo:bar baz ", {}},
        {"plain words ", "plain words ", {}},
        {"is:pinned tag:Work x ", "x ", {SearchToken::pinned(), SearchToken::tag("work")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SearchQuery query{c.text, {}};
        // Changes the query in place, so both the remaining text and the chips are checked
        // afterwards.
        query.absorbTypedFilters({}, {}, context);
        EXPECT_EQ(query.text, c.remaining);
        EXPECT_EQ(query.tokens, c.tokens);
    }
}

TEST(AbsorbTypedFilters, AnEqualChipIsNotAddedTwice)
{
    // The word is still taken out of the text even though its chip already exists.
    SearchQuery query{"is:pinned ", {SearchToken::pinned()}};
    query.absorbTypedFilters({}, {});
    EXPECT_EQ(query.tokens, QList<SearchToken>{SearchToken::pinned()});
    EXPECT_EQ(query.text, "");
}

} // namespace
