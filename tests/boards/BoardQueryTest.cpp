/*
 * Checks which clips a board lists and in what order, by running boardItems over small hand-made
 * lists. The fixture holds one board and one search context; a test shapes the board, mostly
 * through smart(), builds clips whose capture times count back from context.now, and compares the
 * resulting contents with a written-out list. Clips take their time when they are built, so a test
 * that moves context.now must do so afterwards. Without rules a board goes by collectionID; with
 * rules, matching, hand-added clips, exceptions, sort and limit work together.
 */
#include "boards/BoardQuery.h"
#include "BoardTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using namespace pindra::test;
using Field = BoardRule::Field;
using Op = BoardRule::Op;
using Sort = BoardRules::Sort;

namespace {

// GoogleTest builds a new fixture for each test, so changes to board and context in one test do
// not reach the next.
class BoardQueryTest : public ::testing::Test {
protected:
    ClipboardCollection board;
    SearchContext context = boardContext();

    BoardQueryTest() { board.name = QStringLiteral("Board"); }

    // Captured `hoursAgo` before now; later clips of a list are older.
    ClipboardItem clip(const QString& content, double hoursAgo, const std::function<void(ClipboardItem&)>& adjust = {})
    {
        // The time is set before adjust runs, so adjust may replace it. An hoursAgo of 0.5 puts
        // the clip 1800 seconds before now.
        return clipOf(content, ClipboardType::text, [&](ClipboardItem& item) {
            item.timestamp = context.now.addingSeconds(-hoursAgo * 3600);
            if (adjust)
                adjust(item);
        });
    }
    std::function<void(ClipboardItem&)> onBoard()
    {
        // The id is copied into the closure, so the returned function does not depend on the board
        // afterwards. A clip counts as added by hand when it carries the board's id.
        return [id = board.id](ClipboardItem& item) { item.collectionID = id; };
    }
    BoardRules& smart(QList<BoardRule> rules = {}, bool matchAll = true)
    {
        // Each call starts from default rules, which drops the sort, limit, includeManual and
        // exclusions of an earlier call. The returned reference leads into board itself, so a
        // change made through it shows in the next listed().
        BoardRules set;
        set.matchAll = matchAll;
        set.rules = std::move(rules);
        board.rules = set;
        return *board.rules;
    }
    // Passes an empty list of boards. A test whose rule names a board calls boardItems itself with
    // the boards to look in.
    QStringList listed(const QList<ClipboardItem>& items) { return contentsOf(boardItems(board, items, {}, context)); }
};

TEST_F(BoardQueryTest, ManualBoardKeepsGivenOrderWithoutTrash)
{
    // The clip from 5 hours ago stands before the one from half an hour ago and has to stay there:
    // a board without rules does no sorting by time.
    const QList<ClipboardItem> items{
        clip("old on board", 5, onBoard()),
        clip("elsewhere", 1),
        clip("trashed on board", 2,
             [&](ClipboardItem& item) {
                 item.collectionID = board.id;
                 item.isDeleted = true;
             }),
        clip("new on board", 0.5, onBoard()),
    };
    EXPECT_EQ(listed(items), (QStringList{"old on board", "new on board"}));
}

TEST_F(BoardQueryTest, SmartBoardLeavesOutTrashEvenWhenAddedByHand)
{
    // The trashed clip could get in two ways, by the empty contains rule and by hand, and must
    // still be left out.
    smart({ruleOf(Field::content, Op::contains, "")}).includeManual = true;
    const QList<ClipboardItem> items{
        clip("kept", 1),
        clip("trashed", 2,
             [&](ClipboardItem& item) {
                 item.collectionID = board.id;
                 item.isDeleted = true;
             }),
    };
    EXPECT_EQ(listed(items), QStringList{"kept"});
}

TEST_F(BoardQueryTest, NoRulesListsOnlyHandAddedClipsWhenAsked)
{
    // With includeManual on, the three clips on the board sort to c, b, a and the limit of 2
    // leaves c and b. With it off the list is empty: a board with no rules matches nothing, even
    // though matchAll is true.
    BoardRules& rules = smart();
    rules.sort = Sort::oldest;
    rules.limit = 2;
    const QList<ClipboardItem> items{clip("a", 1, onBoard()), clip("b", 2, onBoard()), clip("c", 3, onBoard()),
                                     clip("other", 4)};
    rules.includeManual = true;
    EXPECT_EQ(listed(items), (QStringList{"c", "b"}));
    board.rules->includeManual = false;
    EXPECT_TRUE(listed(items).isEmpty());
}

TEST_F(BoardQueryTest, ExceptionsRemoveHandAddedClipsToo)
{
    BoardRules& rules = smart({ruleOf(Field::content, Op::contains, "note")});
    rules.includeManual = true;
    // One matching exception is enough to remove a clip. "draft note" satisfies the content rule
    // and the secret clip was added by hand, yet both go; "by hand, no rule" stays because no
    // exception touches it.
    rules.exclusions = {ruleOf(Field::sensitive, Op::isTrue, ""), ruleOf(Field::content, Op::contains, "draft")};
    const QList<ClipboardItem> items{
        clip("note", 1),
        clip("secret note by hand", 2,
             [&](ClipboardItem& item) {
                 item.collectionID = board.id;
                 item.isSensitive = true;
             }),
        clip("draft note", 3),
        clip("by hand, no rule", 4, onBoard()),
    };
    EXPECT_EQ(listed(items), (QStringList{"note", "by hand, no rule"}));
}

TEST_F(BoardQueryTest, MatchAllOrAny)
{
    const QList<ClipboardItem> items{clip("apple pie", 1), clip("apple", 2), clip("pie", 3), clip("bread", 4),
                                     clipOf("Image Content", ClipboardType::image)};
    smart({ruleOf(Field::content, Op::contains, "apple"), ruleOf(Field::content, Op::contains, "pie")}, true);
    EXPECT_EQ(listed(items), QStringList{"apple pie"});
    board.rules->matchAll = false;
    EXPECT_EQ(listed(items), (QStringList{"apple pie", "apple", "pie"}));
    // One rule that holds for every text lists every clip that is not an image.
    smart({ruleOf(Field::content, Op::contains, "")}, false);
    EXPECT_EQ(listed(items), (QStringList{"apple pie", "apple", "pie", "bread"}));
}

TEST_F(BoardQueryTest, LimitCutsAfterSorting)
{
    // Sorting first gives a, b, c, d, so a limit of 3 leaves a, b, c. Cutting first would keep b,
    // a, d. A limit of zero, a negative one and none at all leave the list whole.
    const QList<ClipboardItem> items{clip("b", 2), clip("a", 1), clip("d", 4), clip("c", 3)};
    BoardRules& rules = smart({ruleOf(Field::content, Op::contains, "")});
    const struct {
        std::optional<qint64> limit;
        QStringList expected;
    } cases[] = {
        {3, {"a", "b", "c"}},       {1, {"a"}},
        {10, {"a", "b", "c", "d"}}, {0, {"a", "b", "c", "d"}},
        {-2, {"a", "b", "c", "d"}}, {std::nullopt, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        // The -99 only labels the case without a limit in a failure message.
        SCOPED_TRACE(c.limit.value_or(-99));
        rules.limit = c.limit;
        EXPECT_EQ(listed(items), c.expected);
    }
}

TEST_F(BoardQueryTest, SortOrders)
{
    const auto used = [&](qint64 count, std::optional<double> hoursAgo) {
        return [this, count, hoursAgo](ClipboardItem& item) {
            item.useCount = count;
            if (hoursAgo)
                item.lastUsedAt = context.now.addingSeconds(-*hoursAgo * 3600);
        };
    };
    // The banana captured 3 hours ago stands before the one from 2 hours ago, so a tie settled by
    // input order can be told from one settled by time.
    const QList<ClipboardItem> items{
        clip("banana", 3, used(5, 10)), clip("Cherry pie", 1, used(0, std::nullopt)),
        clip("apple", 4, used(5, 1)),   clip("banana", 2, used(1, std::nullopt)),
        clip("date", 5, used(9, 10)),
    };
    const struct {
        Sort sort;
        QStringList expected;
    } cases[] = {
        {Sort::newest, {"Cherry pie", "banana", "banana", "apple", "date"}},
        {Sort::oldest, {"date", "apple", "banana", "banana", "Cherry pie"}},
        // Equal counts: later capture first.
        {Sort::mostUsed, {"date", "banana", "apple", "banana", "Cherry pie"}},
        // Never used come last, later captured first; equal use times too.
        {Sort::recentlyUsed, {"apple", "banana", "date", "Cherry pie", "banana"}},
        {Sort::alphabetical, {"apple", "banana", "banana", "Cherry pie", "date"}},
        {Sort::longest, {"Cherry pie", "banana", "banana", "apple", "date"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.sort).toStdString());
        smart({ruleOf(Field::content, Op::contains, "")}).sort = c.sort;
        // Keeps the clips rather than their contents, since the two bananas can only be told apart
        // as items.
        const QList<ClipboardItem> result = boardItems(board, items, {}, context);
        EXPECT_EQ(contentsOf(result), c.expected);
        // Equal keys keep the order given: the two bananas never swap.
        if (c.sort == Sort::alphabetical || c.sort == Sort::longest) {
            const qsizetype first = result.indexOf(items[0]);
            EXPECT_LT(first, result.indexOf(items[3]));
        }
    }
}

TEST_F(BoardQueryTest, AlphabeticalIgnoresCaseAndKeepsTies)
{
    smart({ruleOf(Field::content, Op::contains, "")}).sort = Sort::alphabetical;
    // A comparison by letter case would split the three apples; here they tie and keep the order
    // given.
    const QList<ClipboardItem> items{clip("Banana", 1), clip("apple", 2), clip("APPLE", 3), clip("Apple", 4)};
    EXPECT_EQ(listed(items), (QStringList{"apple", "APPLE", "Apple", "Banana"}));
}

TEST_F(BoardQueryTest, TimeRulesReadTheGivenNow)
{
    smart({ruleOf(Field::age, Op::within, "today")});
    // The context's now is noon, so 6 hours back is 06:00 today and 13 hours back is 23:00 the day
    // before. Moving now on by a day puts both before the new midnight.
    const QList<ClipboardItem> items{clip("this morning", 6), clip("last night", 13)};
    EXPECT_EQ(listed(items), QStringList{"this morning"});
    context.now = context.now.addingSeconds(86400);
    EXPECT_TRUE(listed(items).isEmpty());
}

TEST_F(BoardQueryTest, SearchRuleResolvesBoardNamesAgainstTheGivenBoards)
{
    ClipboardCollection other;
    other.name = QStringLiteral("Travel");
    smart({ruleOf(Field::search, Op::matches, "board:travel")});
    const QList<ClipboardItem> items{clip("ticket", 1, [&](ClipboardItem& item) { item.collectionID = other.id; }),
                                     clip("loose", 2)};
    // The rule's lower-case "travel" has to find the board named "Travel" in the list passed here,
    // and then the clip carrying that board's id.
    EXPECT_EQ(contentsOf(boardItems(board, items, {board, other}, context)), QStringList{"ticket"});
}

} // namespace
