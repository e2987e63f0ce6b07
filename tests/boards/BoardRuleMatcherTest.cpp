/*
 * Checks one board rule at a time against one clip. Most tests fill a table of RuleCase rows that
 * runCases turns into matchers; others call the static helpers compareText, compareNumber,
 * parseWholeNumber and threshold, or BoundedRegex. The tables pin down what happens with absent
 * fields, unreadable values and operators a field does not offer, since these decide what a board
 * lists without any error being shown. Time cases rest on the fixed now of boardContext, noon on
 * 11 March 2026. The last test runs texts of several slices and compares the outcome with that on
 * the whole text.
 */
#include "boards/BoardRuleMatcher.h"
#include "boards/BoundedRegex.h"
#include "BoardTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using namespace pindra::test;
using Field = BoardRule::Field;
using Op = BoardRule::Op;
using Type = ClipboardType;

namespace {

// One table row, filled by position: the name shown on failure, the rule, the clip it is tried on,
// and the expected outcome.
struct RuleCase {
    const char* name;
    BoardRule rule;
    ClipboardItem item;
    bool expected;
};

// The date and time are read on the local clock of boardContext, the same context runCases uses by
// default. adjust runs after the time is set and may change it.
ClipboardItem at(int year, int month, int day, int hour, int minute, int second = 0,
                 const std::function<void(ClipboardItem&)>& adjust = {})
{
    return clipOf(QStringLiteral("x"), Type::text, [&](ClipboardItem& item) {
        item.timestamp = localDate(boardContext(), year, month, day, hour, minute, second);
        if (adjust)
            adjust(item);
    });
}

// Counts days of exactly 86400 seconds back from the fixed now, not calendar days. Fractions reach
// either side of a limit: 6.9 days lies inside 7d and 7.1 outside.
Date daysAgo(double days)
{
    return boardContext().now.addingSeconds(-days * 86400);
}

// A fixed id, so that clips, the Receipts board and the text in a rule's value can all name the
// same board.
const QUuid kBoard = QUuid::fromString(QStringLiteral("{6F1C0B7E-2D3A-4C5B-8E9F-0A1B2C3D4E5F}"));

void runCases(const std::vector<RuleCase>& cases, const SearchContext& context = boardContext(),
              const QList<ClipboardCollection>& boards = {})
{
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own matcher, and EXPECT lets the rows after a failed one still run.
        const BoardRuleMatcher matcher(c.rule, boards, context);
        EXPECT_EQ(matcher.test(c.item), c.expected);
    }
}

TEST(BoardRuleMatcher, TextFields)
{
    // The white space around the word shows which side is trimmed. For equals, startsWith and
    // endsWith the clip's text becomes "apple", while the rule's value is taken as it is, so "
    // apple" and "  ap" do not match.
    const ClipboardItem padded = clipOf(QStringLiteral("  apple\n"));
    // The content of an image is a label, not text the user copied, so content rules treat it as
    // absent. Its recognised text sits in extras and is read by the imageText field.
    const ClipboardItem image = clipOf(QStringLiteral("Image Content"), Type::image, [](ClipboardItem& item) {
        item.extras.edit().extractedText = QStringLiteral("Total: 42 EUR");
    });
    const ClipboardItem titled = clipOf(QStringLiteral("x"), Type::text, [](ClipboardItem& item) {
        item.sourceTitle = QStringLiteral("Q3 Budget.xlsx");
    });
    // An absent field fails contains, equals and regex, even with an empty value, and passes
    // notContains. A pattern that does not compile matches nothing: "(" fails on a clip that is
    // itself "(". An operator the field does not offer also fails, so content notEquals "pear" is
    // false for "apple". Case is folded but accents are kept, which is why "cafe" is not found in
    // "Café".
    runCases({
        {"contains empty holds for text", ruleOf(Field::content, Op::contains, ""), padded, true},
        {"contains empty fails for image", ruleOf(Field::content, Op::contains, ""), image, false},
        {"contains ignores case", ruleOf(Field::content, Op::contains, "APP"), padded, true},
        {"contains misses", ruleOf(Field::content, Op::contains, "pear"), padded, false},
        {"contains keeps diacritics", ruleOf(Field::content, Op::contains, "cafe"), clipOf("Café"), false},
        {"notContains holds for image", ruleOf(Field::content, Op::notContains, "apple"), image, true},
        {"notContains empty holds", ruleOf(Field::content, Op::notContains, ""), padded, true},
        {"notContains present fails", ruleOf(Field::content, Op::notContains, "PLE"), padded, false},
        {"equals trims the text", ruleOf(Field::content, Op::equals, "Apple"), padded, true},
        {"equals does not trim the value", ruleOf(Field::content, Op::equals, " apple"), padded, false},
        {"startsWith on trimmed text", ruleOf(Field::content, Op::startsWith, "AP"), padded, true},
        {"startsWith value is not trimmed", ruleOf(Field::content, Op::startsWith, "  ap"), padded, false},
        {"startsWith empty holds", ruleOf(Field::content, Op::startsWith, ""), padded, true},
        {"endsWith on trimmed text", ruleOf(Field::content, Op::endsWith, "PLE"), padded, true},
        {"endsWith misses", ruleOf(Field::content, Op::endsWith, "app"), padded, false},
        {"regex ignores case", ruleOf(Field::content, Op::regex, "^a"), clipOf("Apple"), true},
        {"regex searches anywhere", ruleOf(Field::content, Op::regex, "p{2}"), clipOf("Apple"), true},
        {"regex misses", ruleOf(Field::content, Op::regex, "z$"), clipOf("Apple"), false},
        {"regex that does not compile", ruleOf(Field::content, Op::regex, "("), clipOf("("), false},
        {"regex on image", ruleOf(Field::content, Op::regex, ".*"), image, false},
        {"operator not offered", ruleOf(Field::content, Op::notEquals, "pear"), padded, false},
        {"imageText contains", ruleOf(Field::imageText, Op::contains, "total"), image, true},
        {"imageText regex", ruleOf(Field::imageText, Op::regex, "\\d+ eur"), image, true},
        {"imageText absent passes notContains", ruleOf(Field::imageText, Op::notContains, "x"), padded, true},
        {"imageText absent fails contains empty", ruleOf(Field::imageText, Op::contains, ""), padded, false},
        {"sourceTitle startsWith", ruleOf(Field::sourceTitle, Op::startsWith, "q3"), titled, true},
        {"sourceTitle endsWith", ruleOf(Field::sourceTitle, Op::endsWith, ".XLSX"), titled, true},
        {"sourceTitle equals", ruleOf(Field::sourceTitle, Op::equals, "q3 budget.xlsx"), titled, true},
        {"sourceTitle regex", ruleOf(Field::sourceTitle, Op::regex, "budget\\.x"), titled, true},
        {"sourceTitle absent fails equals", ruleOf(Field::sourceTitle, Op::equals, ""), padded, false},
    });
}

TEST(BoardRuleMatcher, CatastrophicPatternEndsWithoutMatch)
{
    // Nested quantifiers backtrack exponentially; the work bound stops the
    // search, and from then on the pattern matches nothing, so a long
    // history costs one bounded search, not one per clip.
    const QString pattern = QStringLiteral("^(a+)+$");
    const BoardRuleMatcher matcher(ruleOf(Field::content, Op::regex, pattern), {}, boardContext());
    // Ten letters match well within the work bound. This has to run before the failing search
    // below, because afterwards the same clip no longer matches.
    EXPECT_TRUE(matcher.test(clipOf(QString(10, u'a'))));
    // The mark belongs to the pattern text and outlives a single matcher, so this check needs a
    // pattern that nothing earlier in the process has marked.
    EXPECT_FALSE(BoundedRegex::isKnownTooComplex(pattern));
    // The closing "!" rules out a match, but 40 letters can be cut into groups in 2^39 ways, and a
    // backtracking search would try them one after another.
    EXPECT_FALSE(matcher.test(clipOf(QString(40, u'a') + u'!')));
    EXPECT_TRUE(BoundedRegex::isKnownTooComplex(pattern));
    // The outcome for this clip turns from true to false once the pattern is marked. That is the
    // price of not searching again for every clip.
    EXPECT_FALSE(matcher.test(clipOf(QString(10, u'a'))));
    // Rules made later with the same pattern know it at once.
    const BoardRuleMatcher later(ruleOf(Field::content, Op::regex, pattern), {}, boardContext());
    EXPECT_FALSE(later.test(clipOf(QString(10, u'a'))));
}

TEST(BoardRuleMatcher, BacktrackingPatternOverAHistoryIsBoundedOnce)
{
    // Here the groups overlap instead of nesting. 40 letters can be written as a run of ones and
    // twos in 165,580,141 ways, so a search that fails still goes through a great many of them.
    const QString pattern = QStringLiteral("^(a|aa)+$");
    BoundedRegex expression(pattern);
    ASSERT_TRUE(expression.isValid());
    // A matching text succeeds on the first way tried and leaves the pattern unmarked. It must
    // come before the loop, after which this expression matches nothing.
    EXPECT_TRUE(expression.matches(QString(40, u'a')));
    int matched = 0;
    // Stands for a history of 500 clips. Without the mark, each round would run up to the work
    // bound again; with it, only the first has to.
    for (int i = 0; i < 500; ++i)
        matched += expression.matches(QString(40, u'a') + u'!') ? 1 : 0;
    EXPECT_EQ(matched, 0);
    EXPECT_TRUE(expression.isTooComplex());
    // A pattern that only looks alike is not affected.
    BoundedRegex other(QStringLiteral("^(a|b)+$"));
    EXPECT_TRUE(other.matches(QString(40, u'a')));
    EXPECT_FALSE(other.isTooComplex());
}

TEST(BoardRuleMatcher, SearchField)
{
    ClipboardCollection receipts;
    receipts.id = kBoard;
    receipts.name = QStringLiteral("Receipts");
    // "invoice PAID" holds because both words occur once case is folded. "unpaid" and "invoise"
    // each fail although they come close: every word is needed, and the search here forgives no
    // typing errors.
    const ClipboardItem invoice = clipOf(QStringLiteral("Invoice 42 paid"));
    // A typed filter and a word must both hold. "type:link report" accepts this clip, while
    // "type:link invoice" rejects the invoice, which has the word but is not a link.
    const ClipboardItem link = clipOf(QStringLiteral("https://example.com/report"), Type::link);
    const ClipboardItem onBoard = clipOf(QStringLiteral("lunch receipt"), Type::text,
                                         [](ClipboardItem& item) { item.collectionID = kBoard; });
    // The boards are passed along so that "board:receipts" can be turned from a name into an id.
    // The row with the contains operator shows that a search rule goes by its value alone.
    runCases(
        {
            {"empty value holds", ruleOf(Field::search, Op::matches, ""), invoice, true},
            {"words occur, case folded", ruleOf(Field::search, Op::matches, "invoice PAID"), invoice, true},
            {"a missing word fails", ruleOf(Field::search, Op::matches, "invoice unpaid"), invoice, false},
            {"no typo tolerance", ruleOf(Field::search, Op::matches, "invoise"), invoice, false},
            {"typed type filter holds", ruleOf(Field::search, Op::matches, "type:link report"), link, true},
            {"typed type filter rejects", ruleOf(Field::search, Op::matches, "type:link invoice"), invoice, false},
            {"typed board filter by name", ruleOf(Field::search, Op::matches, "board:receipts"), onBoard, true},
            {"typed board filter off the board", ruleOf(Field::search, Op::matches, "board:receipts"), invoice, false},
            {"operator is not looked at", ruleOf(Field::search, Op::contains, "invoice"), invoice, true},
        },
        boardContext(), {receipts});
}

TEST(BoardRuleMatcher, KindAppSiteLanguageFileTagBoard)
{
    const ClipboardItem text = clipOf(QStringLiteral("hello"));
    const ClipboardItem link = clipOf(QStringLiteral(" https://www.Example.com/a?b=1 "), Type::link);
    // Without a scheme no host is read, so the site counts as absent: contains fails and
    // notContains holds, although the word is there in the text.
    const ClipboardItem bareLink = clipOf(QStringLiteral("www.example.com"), Type::link);
    // A clip that is no link takes its site from the page it came from. The app rule accepts
    // either the bundle id or the name, with letter case respected. notEquals "Firefox" therefore
    // fails, as the name matches even though the bundle id differs.
    const ClipboardItem fromPage = clipOf(QStringLiteral("quote"), Type::text, [](ClipboardItem& item) {
        item.sourceURL = QStringLiteral("https://news.site.org/x");
        item.sourceAppBundleID = QStringLiteral("org.mozilla.firefox");
        item.sourceAppName = QStringLiteral("Firefox");
    });
    // With no bundle id, the name alone has to satisfy the app rule.
    const ClipboardItem nameOnly = clipOf(QStringLiteral("ls"), Type::text,
                                          [](ClipboardItem& item) { item.sourceAppName = QStringLiteral("Terminal"); });
    const ClipboardItem swift = clipOf(QStringLiteral("let x = 1"), Type::code,
                                       [](ClipboardItem& item) { item.language = QStringLiteral("swift"); });
    // Code without a language has an empty one, so equals "" holds. A clip that is not code has no
    // language at all: equals "swift" fails and notEquals "swift" passes.
    const ClipboardItem plainCode = clipOf(QStringLiteral("???"), Type::code);
    // One path stands on each line, and equals holds if any of them has the extension, so
    // notEquals "pdf" fails for the whole clip. The rule's value loses spaces, dots and case,
    // which turns " pdf. " into "pdf". The leading dot of .bashrc starts a name, not an extension.
    const ClipboardItem files = clipOf(QStringLiteral("/a/b/Report.pdf\n\n/a/Makefile\n/home/u/.bashrc"), Type::file);
    // The tag gets a new random id on each run, so a rule can only find it by its name, which is
    // compared without regard to case.
    const ClipboardItem tagged = clipOf(QStringLiteral("t"), Type::text, [](ClipboardItem& item) {
        item.tags = {ClipTag{QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("FF0000")}};
    });
    const ClipboardItem onBoard = clipOf(QStringLiteral("b"), Type::text,
                                         [](ClipboardItem& item) { item.collectionID = kBoard; });
    // The same id in lower case must also match. A value that is no id, such as "inbox" or an
    // empty one, stands for no board: equals "" holds for a clip on none, and notEquals "inbox"
    // for a clip on one.
    const QString boardText = uuidText(kBoard);
    // Type values are compared by letter case, so "Text" is not "text", and an operator other than
    // notEquals acts as equals. For the other fields an absent value fails equals, even against an
    // empty rule value, and passes notEquals; the board field is the exception, where an empty
    // value means being on no board.
    runCases({
        {"type equals raw name", ruleOf(Field::type, Op::equals, "link"), link, true},
        {"type equals other kind", ruleOf(Field::type, Op::equals, "link"), text, false},
        {"type compares letter case", ruleOf(Field::type, Op::equals, "Text"), text, false},
        {"type notEquals", ruleOf(Field::type, Op::notEquals, "text"), text, false},
        {"type notEquals other", ruleOf(Field::type, Op::notEquals, "link"), text, true},
        {"type other operator acts as equals", ruleOf(Field::type, Op::contains, "text"), text, true},

        {"app by bundle id", ruleOf(Field::app, Op::equals, "org.mozilla.firefox"), fromPage, true},
        {"app by name", ruleOf(Field::app, Op::equals, "Firefox"), fromPage, true},
        {"app by name only", ruleOf(Field::app, Op::equals, "Terminal"), nameOnly, true},
        {"app is exact", ruleOf(Field::app, Op::equals, "firefox"), fromPage, false},
        {"app notEquals", ruleOf(Field::app, Op::notEquals, "Firefox"), fromPage, false},
        {"app absent fails equals", ruleOf(Field::app, Op::equals, ""), text, false},
        {"app absent passes notEquals", ruleOf(Field::app, Op::notEquals, "Firefox"), text, true},

        {"site drops www", ruleOf(Field::site, Op::equals, "EXAMPLE.com"), link, true},
        {"site equals with www fails", ruleOf(Field::site, Op::equals, "www.example.com"), link, false},
        {"site contains", ruleOf(Field::site, Op::contains, "example"), link, true},
        {"site notContains", ruleOf(Field::site, Op::notContains, "example"), link, false},
        {"site from source page", ruleOf(Field::site, Op::contains, "site.org"), fromPage, true},
        {"site of link without scheme: contains", ruleOf(Field::site, Op::contains, "example"), bareLink, false},
        {"site of link without scheme: notContains", ruleOf(Field::site, Op::notContains, "example"), bareLink, true},
        {"site absent fails contains empty", ruleOf(Field::site, Op::contains, ""), text, false},
        {"site absent passes notContains", ruleOf(Field::site, Op::notContains, "x"), text, true},

        {"language ignores case", ruleOf(Field::language, Op::equals, "Swift"), swift, true},
        {"language differs", ruleOf(Field::language, Op::equals, "python"), swift, false},
        {"language notEquals", ruleOf(Field::language, Op::notEquals, "python"), swift, true},
        {"language of non-code fails equals", ruleOf(Field::language, Op::equals, "swift"), text, false},
        {"language of non-code passes notEquals", ruleOf(Field::language, Op::notEquals, "swift"), text, true},
        {"code without language equals empty", ruleOf(Field::language, Op::equals, ""), plainCode, true},

        {"extension with dot and case", ruleOf(Field::fileExtension, Op::equals, ".PDF"), files, true},
        {"extension trimmed of spaces", ruleOf(Field::fileExtension, Op::equals, " pdf. "), files, true},
        {"extension absent", ruleOf(Field::fileExtension, Op::equals, "doc"), files, false},
        {"path without extension", ruleOf(Field::fileExtension, Op::equals, ""), files, true},
        {"hidden file has no extension", ruleOf(Field::fileExtension, Op::equals, "bashrc"), files, false},
        {"extension notEquals", ruleOf(Field::fileExtension, Op::notEquals, "pdf"), files, false},
        {"extension of non-file fails equals", ruleOf(Field::fileExtension, Op::equals, "pdf"), clipOf("Report.pdf"),
         false},
        {"extension of non-file passes notEquals", ruleOf(Field::fileExtension, Op::notEquals, "pdf"), text, true},

        {"tag ignores case", ruleOf(Field::tag, Op::equals, "work"), tagged, true},
        {"tag differs", ruleOf(Field::tag, Op::equals, "home"), tagged, false},
        {"tag notEquals", ruleOf(Field::tag, Op::notEquals, "WORK"), tagged, false},
        {"no tags fails equals", ruleOf(Field::tag, Op::equals, ""), text, false},
        {"no tags passes notEquals", ruleOf(Field::tag, Op::notEquals, "work"), text, true},

        {"board equals", ruleOf(Field::board, Op::equals, boardText), onBoard, true},
        {"board equals, lower-case id", ruleOf(Field::board, Op::equals, boardText.toLower()), onBoard, true},
        {"board equals, clip on none", ruleOf(Field::board, Op::equals, boardText), text, false},
        {"board notEquals", ruleOf(Field::board, Op::notEquals, boardText), text, true},
        {"empty board value: clip on none", ruleOf(Field::board, Op::equals, ""), text, true},
        {"empty board value: clip on a board", ruleOf(Field::board, Op::equals, ""), onBoard, false},
        {"no uuid notEquals: clip on a board", ruleOf(Field::board, Op::notEquals, "inbox"), onBoard, true},
    });
}

// Day and hour rules read the clip's local time. An hour range includes its start and leaves out
// its end: 9-17 holds at 16:59 but not at 17:00. When the start is the larger number the range
// runs over midnight, so 22-6 holds at 23:10 and 05:59. A single 17 runs until midnight, and "9 -
// 17" with spaces does not read and covers the whole day. Day values other than the exact
// "weekend" act as "weekday".
TEST(BoardRuleMatcher, TimeFields)
{
    // The capture time is set 30 days back on purpose. If a clip that was never used fell back on
    // it, olderThan 7d would hold; it has to fail, as does within.
    const auto usedAt = [](std::optional<Date> when) {
        return clipOf(QStringLiteral("u"), Type::text, [when](ClipboardItem& item) {
            item.timestamp = daysAgo(30);
            item.lastUsedAt = when;
        });
    };
    const auto copiedAt = [](Date when) {
        return clipOf(QStringLiteral("c"), Type::text, [when](ClipboardItem& item) { item.timestamp = when; });
    };
    // "today" begins at local midnight, so one second either side of it decides. "Today" is no
    // keyword and falls back to 7 days: 5 March 13:00 is just under 6 days before now and is
    // inside. With "-1d" the limit lies a day ahead of now, so even a clip captured this moment is
    // too early.
    runCases({
        {"today: just after midnight", ruleOf(Field::age, Op::within, "today"), at(2026, 3, 11, 0, 0, 1), true},
        {"today: just before midnight", ruleOf(Field::age, Op::within, "today"), at(2026, 3, 10, 23, 59, 59), false},
        {"Today is no keyword", ruleOf(Field::age, Op::within, "Today"), at(2026, 3, 5, 13, 0), true},
        {"7d inside", ruleOf(Field::age, Op::within, "7d"), copiedAt(daysAgo(6.9)), true},
        {"7d outside", ruleOf(Field::age, Op::within, "7d"), copiedAt(daysAgo(7.1)), false},
        {"5 means 7 days", ruleOf(Field::age, Op::within, "5"), copiedAt(daysAgo(6.9)), true},
        {"empty means 7 days", ruleOf(Field::age, Op::olderThan, ""), copiedAt(daysAgo(7.1)), true},
        {"12h", ruleOf(Field::age, Op::within, "12h"), copiedAt(daysAgo(13.0 / 24)), false},
        {"1.5d", ruleOf(Field::age, Op::within, "1.5d"), copiedAt(daysAgo(35.0 / 24)), true},
        {"2w", ruleOf(Field::age, Op::olderThan, "2w"), copiedAt(daysAgo(15)), true},
        {"3m", ruleOf(Field::age, Op::within, "3m"), copiedAt(daysAgo(89)), true},
        {"-1d lies ahead", ruleOf(Field::age, Op::within, "-1d"), copiedAt(daysAgo(0)), false},
        {"unreadable amount: 7", ruleOf(Field::age, Op::within, "xd"), copiedAt(daysAgo(6.5)), true},
        {"olderThan", ruleOf(Field::age, Op::olderThan, "7d"), copiedAt(daysAgo(6)), false},

        {"never used: olderThan", ruleOf(Field::lastUsed, Op::olderThan, "7d"), usedAt(std::nullopt), false},
        {"never used: within", ruleOf(Field::lastUsed, Op::within, "7d"), usedAt(std::nullopt), false},
        {"used yesterday", ruleOf(Field::lastUsed, Op::within, "7d"), usedAt(daysAgo(1)), true},
        {"used long ago", ruleOf(Field::lastUsed, Op::olderThan, "7d"), usedAt(daysAgo(8)), true},

        {"wednesday is a weekday", ruleOf(Field::day, Op::equals, "weekday"), at(2026, 3, 11, 9, 0), true},
        {"saturday is no weekday", ruleOf(Field::day, Op::equals, "weekday"), at(2026, 3, 14, 9, 0), false},
        {"sunday is weekend", ruleOf(Field::day, Op::equals, "weekend"), at(2026, 3, 15, 9, 0), true},
        {"friday is no weekend", ruleOf(Field::day, Op::equals, "weekend"), at(2026, 3, 13, 9, 0), false},
        {"Weekend acts as weekday", ruleOf(Field::day, Op::equals, "Weekend"), at(2026, 3, 11, 9, 0), true},
        {"notEquals weekend", ruleOf(Field::day, Op::notEquals, "weekend"), at(2026, 3, 15, 9, 0), false},

        {"22-6 at 23:10", ruleOf(Field::hour, Op::between, "22-6"), at(2026, 3, 10, 23, 10), true},
        {"22-6 at 05:59", ruleOf(Field::hour, Op::between, "22-6"), at(2026, 3, 11, 5, 59), true},
        {"22-6 at 06:00", ruleOf(Field::hour, Op::between, "22-6"), at(2026, 3, 11, 6, 0), false},
        {"9-17 at 16:59", ruleOf(Field::hour, Op::between, "9-17"), at(2026, 3, 11, 16, 59), true},
        {"9-17 at 17:00", ruleOf(Field::hour, Op::between, "9-17"), at(2026, 3, 11, 17, 0), false},
        {"9-17 at 08:59", ruleOf(Field::hour, Op::between, "9-17"), at(2026, 3, 11, 8, 59), false},
        {"spaces: whole day", ruleOf(Field::hour, Op::between, "9 - 17"), at(2026, 3, 11, 3, 0), true},
        {"one number: until midnight", ruleOf(Field::hour, Op::between, "17"), at(2026, 3, 11, 23, 0), true},
        {"one number: before it", ruleOf(Field::hour, Op::between, "17"), at(2026, 3, 11, 16, 59), false},
        {"unreadable piece dropped", ruleOf(Field::hour, Op::between, "x-9-12"), at(2026, 3, 11, 10, 0), true},
        {"operator is not looked at", ruleOf(Field::hour, Op::equals, "9-17"), at(2026, 3, 11, 8, 0), false},
    });
}

TEST(BoardRuleMatcher, DayAndHourUseTheContextZoneAndWeekend)
{
    // 23:30 UTC on Friday is Saturday 08:30 in Tokyo.
    const SearchContext tokyo = searchContextAt(2026, 3, 14, 12, 0, "ja_JP", "Asia/Tokyo");
    ClipboardItem item = clipOf(QStringLiteral("x"));
    item.timestamp = Date::fromDateTime(QDateTime(QDate(2026, 3, 13), QTime(23, 30), QTimeZone::utc()));
    EXPECT_TRUE(BoardRuleMatcher(ruleOf(Field::day, Op::equals, "weekend"), {}, tokyo).test(item));
    EXPECT_TRUE(BoardRuleMatcher(ruleOf(Field::hour, Op::between, "8-9"), {}, tokyo).test(item));

    // Where the week ends on Friday and Saturday, Sunday is a weekday.
    const SearchContext riyadh = searchContextAt(2026, 3, 14, 12, 0, "ar_SA", "Asia/Riyadh");
    // The two checks below depend on the locale data giving Saudi Arabia a working Sunday. If it
    // did not, stopping here names the cause.
    ASSERT_TRUE(riyadh.locale.weekdays().contains(Qt::Sunday));
    // 15 March 2026 is a Sunday and 13 March a Friday, the two days on which this weekend differs
    // from one of Saturday and Sunday.
    item.timestamp = localDate(riyadh, 2026, 3, 15, 10, 0);
    EXPECT_TRUE(BoardRuleMatcher(ruleOf(Field::day, Op::equals, "weekday"), {}, riyadh).test(item));
    item.timestamp = localDate(riyadh, 2026, 3, 13, 10, 0);
    EXPECT_TRUE(BoardRuleMatcher(ruleOf(Field::day, Op::equals, "weekend"), {}, riyadh).test(item));
}

// The same operators mean different things by field. For uses, greaterThan and lessThan include
// the number itself, so 2 uses pass both with "2". For length and lines they are strict, so "abcd"
// is neither longer nor shorter than 4.
TEST(BoardRuleMatcher, NumberFields)
{
    const auto used = [](qint64 count) {
        return clipOf(QStringLiteral("u"), Type::text, [count](ClipboardItem& item) { item.useCount = count; });
    };
    // Length and lines are absent for an image, so its rules fail even where the number does not
    // read and a text clip would pass.
    const ClipboardItem image = clipOf(QStringLiteral("Image Content"), Type::image);
    // A value that is not a plain whole number within 64 bits makes the rule hold instead of fail:
    // 9 uses pass equals "2.0", "1,000" and " 2". Length counts characters as a reader sees them,
    // so "a\r\nb" has 3 and not 4. Lines are the breaks plus one, with CR LF as a single break: an
    // empty text has 1 and "a\n\n" has 3.
    runCases({
        {"uses at least", ruleOf(Field::uses, Op::greaterThan, "2"), used(2), true},
        {"uses at least, below", ruleOf(Field::uses, Op::greaterThan, "2"), used(1), false},
        {"uses at most", ruleOf(Field::uses, Op::lessThan, "2"), used(2), true},
        {"uses at most, above", ruleOf(Field::uses, Op::lessThan, "2"), used(3), false},
        {"uses exactly", ruleOf(Field::uses, Op::equals, "2"), used(3), false},
        {"uses with plus sign", ruleOf(Field::uses, Op::equals, "+3"), used(3), true},
        {"uses negative value", ruleOf(Field::uses, Op::greaterThan, "-1"), used(0), true},
        {"uses empty value", ruleOf(Field::uses, Op::equals, ""), used(9), true},
        {"uses decimal does not read", ruleOf(Field::uses, Op::equals, "2.0"), used(9), true},
        {"uses separator does not read", ruleOf(Field::uses, Op::equals, "1,000"), used(9), true},
        {"uses space does not read", ruleOf(Field::uses, Op::equals, " 2"), used(9), true},
        {"uses beyond 64 bits does not read", ruleOf(Field::uses, Op::equals, "9223372036854775808"), used(9), true},

        {"length strict more than", ruleOf(Field::length, Op::greaterThan, "4"), clipOf("abcd"), false},
        {"length more than", ruleOf(Field::length, Op::greaterThan, "3"), clipOf("abcd"), true},
        {"length strict less than", ruleOf(Field::length, Op::lessThan, "4"), clipOf("abcd"), false},
        {"length exactly", ruleOf(Field::length, Op::equals, "4"), clipOf("abcd"), true},
        {"length of image", ruleOf(Field::length, Op::greaterThan, "3"), image, false},
        {"length unreadable holds", ruleOf(Field::length, Op::greaterThan, "x"), clipOf(""), true},
        {"length unreadable, image", ruleOf(Field::length, Op::greaterThan, "x"), image, false},
        {"length counts characters", ruleOf(Field::length, Op::equals, "1"),
         clipOf(QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7")), true},
        {"length: CR LF is one character", ruleOf(Field::length, Op::equals, "3"), clipOf("a\r\nb"), true},

        {"two lines are not more than 2", ruleOf(Field::lines, Op::greaterThan, "2"), clipOf("a\nb"), false},
        {"three lines", ruleOf(Field::lines, Op::greaterThan, "2"), clipOf("a\nb\nc"), true},
        {"empty text is one line", ruleOf(Field::lines, Op::equals, "1"), clipOf(""), true},
        {"empty lines count", ruleOf(Field::lines, Op::equals, "3"), clipOf("a\n\n"), true},
        {"CR LF breaks count as lines", ruleOf(Field::lines, Op::equals, "3"), clipOf("a\r\nb\r\nc"), true},
        {"lines less than", ruleOf(Field::lines, Op::lessThan, "2"), clipOf("one"), true},
        {"lines of image", ruleOf(Field::lines, Op::lessThan, "100"), image, false},
    });
}

TEST(BoardRuleMatcher, Flags)
{
    // Sets all three flags at once, so that one pair of clips serves each field in the loop.
    const ClipboardItem flagged = clipOf(QStringLiteral("f"), Type::text, [](ClipboardItem& item) {
        item.isPinned = true;
        item.isSensitive = true;
        item.hasRichText = true;
    });
    const ClipboardItem plain = clipOf(QStringLiteral("p"));
    // An operator other than isTrue acts as isFalse and the value is not read, so equals "yes"
    // holds for the clip whose flag is clear. The trace names the field, as the row names repeat
    // in each round.
    for (Field field : {Field::pinned, Field::sensitive, Field::richText}) {
        SCOPED_TRACE(rawValue(field).toStdString());
        runCases({
            {"isTrue on set", ruleOf(field, Op::isTrue, ""), flagged, true},
            {"isTrue on clear", ruleOf(field, Op::isTrue, ""), plain, false},
            {"isFalse on set", ruleOf(field, Op::isFalse, ""), flagged, false},
            {"isFalse on clear", ruleOf(field, Op::isFalse, ""), plain, true},
            {"other operator acts as isFalse", ruleOf(field, Op::equals, "yes"), plain, true},
        });
    }
}

TEST(BoardRuleMatcher, ContentKinds)
{
    const ClipboardItem image = clipOf(QStringLiteral("Image Content"), Type::image);
    // The path contains what would be an e-mail address in a text clip. It must not count, because
    // files and images have no content kind.
    const ClipboardItem files = clipOf(QStringLiteral("/tmp/a@b.io"), Type::file);
    // The text holds no hex digits after a "#"; the clip passes as hexColor through its type
    // alone.
    const ClipboardItem color = clipOf(QStringLiteral("rgb(1, 2, 3)"), Type::color);
    // The json kind goes by the clip's type and language. The same characters in a plain text clip
    // do not pass.
    const ClipboardItem json = clipOf(QStringLiteral("{\"a\": 1}"), Type::code,
                                      [](ClipboardItem& item) { item.language = QStringLiteral("json"); });
    // The 5000 letters push the address past the part of the text that is searched. Without that
    // cut-off, this clip would count as an e-mail.
    const ClipboardItem lateEmail = clipOf(QString(5000, u'x') + QStringLiteral(" a@b.io"));
    // Filled with spaces, so that the number stands alone and only its position can make the rule
    // fail.
    const ClipboardItem latePhone = clipOf(QString(5000, u' ') + QStringLiteral("+1 650-253-0000"));
    // A kind that is not known, such as "Email" with a capital, acts as "email". notEquals turns
    // the outcome round, which lets an image pass it. A phone number without a country code is
    // read in the region of the context's locale. "address" matches nothing, not even a full
    // postal address. Digits inside a word are no number, and a colour needs 3 or 6 hex digits
    // here, so "#ffff" fails.
    runCases({
        {"email", ruleOf(Field::contentKind, Op::equals, "email"), clipOf("write to Ann.Lee@Mail.example.org"), true},
        {"no email", ruleOf(Field::contentKind, Op::equals, "email"), clipOf("at sign @ alone"), false},
        {"unknown kind is email", ruleOf(Field::contentKind, Op::equals, "Email"), clipOf("a@b.io"), true},
        {"email after 5000 characters", ruleOf(Field::contentKind, Op::equals, "email"), lateEmail, false},
        {"image never has a kind", ruleOf(Field::contentKind, Op::equals, "email"), image, false},
        {"file never has a kind", ruleOf(Field::contentKind, Op::equals, "email"), files, false},
        {"image passes notEquals", ruleOf(Field::contentKind, Op::notEquals, "number"), image, true},
        {"notEquals inverts", ruleOf(Field::contentKind, Op::notEquals, "email"), clipOf("a@b.io"), false},
        {"url", ruleOf(Field::contentKind, Op::equals, "url"), clipOf("see https://example.org/x"), true},
        {"url: www address", ruleOf(Field::contentKind, Op::equals, "url"), clipOf("visit www.example.org"), true},
        {"url: e-mail is not a link", ruleOf(Field::contentKind, Op::equals, "url"), clipOf("mail a@b.com"), false},
        {"url: mailto is not a link", ruleOf(Field::contentKind, Op::equals, "url"), clipOf("mailto:a@b.com"), false},
        {"phone", ruleOf(Field::contentKind, Op::equals, "phone"), clipOf("call +1 650-253-0000 today"), true},
        {"phone in the locale's region", ruleOf(Field::contentKind, Op::equals, "phone"), clipOf("call (650) 253-0000"),
         true},
        {"no phone", ruleOf(Field::contentKind, Op::equals, "phone"), clipOf("order 12 apples"), false},
        {"phone after 5000 characters", ruleOf(Field::contentKind, Op::equals, "phone"), latePhone, false},
        {"address is never detected", ruleOf(Field::contentKind, Op::equals, "address"),
         clipOf("1600 Amphitheatre Parkway, Mountain View, CA 94043"), false},
        {"date", ruleOf(Field::contentKind, Op::equals, "date"), clipOf("due March 12, 2026"), true},
        {"no date", ruleOf(Field::contentKind, Op::equals, "date"), clipOf("plain words"), false},
        {"number", ruleOf(Field::contentKind, Op::equals, "number"), clipOf("costs 1,200.50 now"), true},
        {"number inside a word is none", ruleOf(Field::contentKind, Op::equals, "number"), clipOf("v2 abc3"), false},
        {"negative number", ruleOf(Field::contentKind, Op::equals, "number"), clipOf("-5"), true},
        {"hex colour in text", ruleOf(Field::contentKind, Op::equals, "hexColor"), clipOf("color: #1a2B3c;"), true},
        {"short hex colour", ruleOf(Field::contentKind, Op::equals, "hexColor"), clipOf("#fff"), true},
        {"four digits are no colour", ruleOf(Field::contentKind, Op::equals, "hexColor"), clipOf("#ffff"), false},
        {"colour clip is a hex colour", ruleOf(Field::contentKind, Op::equals, "hexColor"), color, true},
        {"json code", ruleOf(Field::contentKind, Op::equals, "json"), json, true},
        {"json-looking text", ruleOf(Field::contentKind, Op::equals, "json"), clipOf("{\"a\": 1}"), false},
    });
}

// Calls the helpers without a clip or matcher, to reach inputs the tables do not: a null text, a
// foreign operator and the ends of the 64-bit range.
TEST(BoardRuleMatcher, CompareTextAndNumberDirectly)
{
    EXPECT_TRUE(BoardRuleMatcher::compareText(std::nullopt, Op::notContains, QStringLiteral("x")));
    EXPECT_FALSE(BoardRuleMatcher::compareText(std::nullopt, Op::contains, QString()));
    // matches belongs to the search field. For text it fails even when both sides are equal.
    EXPECT_FALSE(BoardRuleMatcher::compareText(QStringLiteral("a"), Op::matches, QStringLiteral("a")));
    // The number, operator and value are the same in this call and the next; only the field
    // decides whether greaterThan includes 5 itself.
    EXPECT_TRUE(BoardRuleMatcher::compareNumber(5, Op::greaterThan, QStringLiteral("5"), Field::uses));
    EXPECT_FALSE(BoardRuleMatcher::compareNumber(5, Op::greaterThan, QStringLiteral("5"), Field::length));
    // The digits without the sign are one more than the largest qint64. Reading them as a positive
    // number and negating it afterwards would overflow, so the lowest value needs its own check.
    EXPECT_EQ(BoardRuleMatcher::parseWholeNumber(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(BoardRuleMatcher::parseWholeNumber(u"9223372036854775807"), std::numeric_limits<qint64>::max());
    // A sign without digits is no number.
    EXPECT_EQ(BoardRuleMatcher::parseWholeNumber(u"-"), std::nullopt);
    EXPECT_EQ(BoardRuleMatcher::parseWholeNumber(u"\u0663"), std::nullopt); // Arabic-Indic three
}

// threshold turns a rule's value into a point in time, measured here as seconds before now. A
// month is a flat 90 / 3 = 30 days, and 1.5d gives 36 hours. An unknown unit counts as days, so
// "10x" is 10 days, while an amount that does not read, as in "1 d" or "infd", gives 7 days. A
// bare "5" also gives 7 days and not 5.
TEST(BoardRuleMatcher, Thresholds)
{
    const SearchContext context = boardContext();
    const struct {
        const char* value;
        // Positive means before now. "-1d" is the one negative entry, as its threshold lies a day
        // ahead; "today" gives 12 hours because now is noon.
        double secondsBack;
    } cases[] = {
        {"7d", 7 * 86400.0},   {"12h", 12 * 3600.0}, {"2w", 14 * 86400.0},  {"3m", 90 * 86400.0},
        {"1.5d", 36 * 3600.0}, {"5", 7 * 86400.0},   {"", 7 * 86400.0},     {"-1d", -86400.0},
        {"10x", 10 * 86400.0}, {"1 d", 7 * 86400.0}, {"infd", 7 * 86400.0}, {"today", 12 * 3600.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Compares as doubles with a small tolerance, which leaves room for rounding when the two
        // times are subtracted.
        EXPECT_DOUBLE_EQ(context.now.secondsSince(BoardRuleMatcher::threshold(QString::fromUtf8(c.value), context)),
                         c.secondsBack);
    }
}

} // namespace

namespace {

// `filler` repeated to a stored form (UTF-8 bytes, or UTF-16 units) of
// `stored`, then `tail`.
QString longBoardText(const QString& filler, qsizetype stored, bool utf16, const QString& tail = {})
{
    // Counts the filler in the form the text will be stored in. "café naïve Ärger " is 17 UTF-16
    // units but 20 UTF-8 bytes, so counting the wrong one would move every cut. The filler must
    // not be empty, as its size is a divisor below.
    const qsizetype fillerSize = utf16 ? filler.size() : filler.toUtf8().size();
    // Fills up with x, which takes one unit in either form, so that tail starts exactly at
    // `stored`. For 65533 bytes of an 18-byte filler this gives 3640 repeats, or 65520 bytes, and
    // 13 x.
    return filler.repeated(stored / fillerSize) + QString(stored % fillerSize, u'x') + tail;
}

} // namespace

// A content rule reads a clip of megabytes a slice at a time with the
// outcome it has on the whole text: a value at the start, across a cut
// between slices, at the very end, or nowhere; accented and UTF-16 texts;
// white space of more than a slice around the trimmed text.
TEST(BoardRuleMatcher, LongContentIsReadInSlicesAsItIsWhole)
{
    // Has to agree with the slice size the matcher reads by. With another size the cases would
    // still run, but the needle would no longer lie across a cut.
    constexpr qsizetype kSliceUnits = qsizetype(1) << 16;
    const QString ascii = QStringLiteral("lorem ipsum dolor ");
    const QString accented = QStringLiteral("café naïve Ärger ");
    // These characters take three bytes each in UTF-8 and two in UTF-16, which is why a long text
    // of them is expected to be stored as UTF-16.
    const QString wide = QStringLiteral("日本語のテキスト ");
    const QString needle = QStringLiteral("Wombat Quökka");
    // The needle with its case swapped, including the accented letter, so each match also depends
    // on folding beyond ASCII.
    const QString value = QStringLiteral("wOMBAT QUÖKKA");
    // At 65546 characters this is longer than a slice, so trimming has to go on into the next one
    // before any text is found.
    const QString spaces(kSliceUnits + 10, u' ');
    // The cut falls on the needle's fourth stored unit.
    const auto acrossCut = [&](const QString& filler, bool utf16) {
        // 65533 units come first, so "Wom" ends one slice and the rest begins the next. At least
        // two more slices of filler follow, which keeps the needle away from the end of the text.
        return longBoardText(filler, kSliceUnits - 3, utf16, needle) + longBoardText(filler, 2 * kSliceUnits, utf16);
    };
    // The value "wombat jazz" begins like the needle, so a partial match running over the cut must
    // be given up again. In the white-space cases more than a whole slice has to be skipped at the
    // start, the end or both, and a text of nothing but spaces must equal an empty value.
    const struct {
        const char* name;
        QString text;
        bool utf16;
        Op op;
        QString value;
        bool expected;
    } cases[] = {
        {"contains, at the start", needle + longBoardText(ascii, 3 * kSliceUnits, false), false, Op::contains, value,
         true},
        {"contains, across a cut", acrossCut(ascii, false), false, Op::contains, value, true},
        {"contains, across a cut, accented", acrossCut(accented, false), false, Op::contains, value, true},
        {"contains, across a cut, UTF-16", acrossCut(wide, true), true, Op::contains, value, true},
        {"contains, at the end", longBoardText(wide, 3 * kSliceUnits, true, needle), true, Op::contains, value, true},
        {"contains, nowhere", acrossCut(ascii, false), false, Op::contains, QStringLiteral("wombat jazz"), false},
        {"does not contain, across a cut", acrossCut(accented, false), false, Op::notContains, value, false},
        {"does not contain, nowhere", acrossCut(wide, true), true, Op::notContains, QStringLiteral("jazz"), true},
        {"starts with, after white space", spaces + acrossCut(ascii, false), false, Op::startsWith,
         QStringLiteral("LOREM ip"), true},
        {"starts with, not", spaces + acrossCut(ascii, false), false, Op::startsWith, value, false},
        {"ends with, before white space", longBoardText(accented, 3 * kSliceUnits, false, needle) + spaces, false,
         Op::endsWith, value, true},
        {"ends with, not", acrossCut(wide, true) + spaces, true, Op::endsWith, value, false},
        {"equals, trimmed", spaces + needle + spaces, false, Op::equals, value, true},
        {"equals, longer", spaces + needle + u'!' + spaces, false, Op::equals, value, false},
        {"equals nothing, only white space", spaces + spaces, false, Op::equals, QString(), true},
        {"matches a pattern, across a cut", acrossCut(ascii, false), false, Op::regex, QStringLiteral("bat Qu"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardItem item = clipOf(c.text);
        // A text stored as short would not be read in slices, and the case would pass without
        // testing anything. The next check does the same for the stored form, on which the
        // position of the cut depends.
        ASSERT_TRUE(item.content.isLong());
        ASSERT_EQ(item.content.isUtf16(), c.utf16);
        const BoardRuleMatcher matcher(ruleOf(Field::content, c.op, c.value), {}, boardContext());
        EXPECT_EQ(matcher.test(item), c.expected);
        if (c.op != Op::regex) {
            // compareText gets the whole text at once and serves as the reference: reading in
            // slices must not change the outcome. The pattern case is checked against the table
            // only.
            EXPECT_EQ(matcher.test(item), BoardRuleMatcher::compareText(c.text, c.op, c.value));
        }
    }
}
