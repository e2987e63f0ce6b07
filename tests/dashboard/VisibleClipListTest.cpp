/*
 * Checks which clips the dashboard lists, and in what order, for a category, a board, a search
 * text, a sort option and scores for matches by meaning. Most tests seed the history through the
 * fixture, set these choices on the one shared model and compare the texts from shown() in order;
 * two call visibleClips() directly with a VisibleListInput they fill themselves. Ages are seconds
 * before the fixture's clock, so a smaller number is a newer clip. Ids are looked up with stored()
 * after seeding, and table-driven tests reuse the same model from row to row, so a row must set
 * whatever an earlier one changed.
 */
#include "DashboardFixture.h"

#include "boards/BoardQuery.h"

using namespace pindra;
using namespace pindra::test;

namespace {

// Adds only seedKinds() to the shared fixture. Tests about order or search seed their own clips,
// because their expected lists depend on the exact ages and texts.
class VisibleClipListTest : public DashboardFixture {
protected:
    // One clip of each kind, newest first, plus a pinned, a trashed and a
    // file clip.
    void seedKinds()
    {
        // Keeps the default type, so this clip has to turn up under Text as well as under Pinned.
        // At age 500 it is the oldest, which puts it last in both lists unless pinning lifted it.
        ClipboardItem pinned = made("pinned note", 500);
        pinned.isPinned = true;
        // With age 5 this is the newest clip of all, so if deleted clips leaked into another
        // category it would stand at the head of that list.
        ClipboardItem trashed = made("trashed note", 5);
        trashed.isDeleted = true;
        seed({made("plain text", 10), made("https://example.com", 20, ClipboardType::link),
              made("Image Content", 30, ClipboardType::image), made("#FF0000", 40, ClipboardType::color),
              made("let x = 1", 50, ClipboardType::code), made("/home/u/a.pdf", 60, ClipboardType::file), pinned,
              trashed});
    }
};

TEST_F(VisibleClipListTest, CategoriesChooseTheirClips)
{
    seedKinds();
    // Lists the seeded clips by rising age, 10 to 60 and then 500, without the trashed one. A clip
    // added to seedKinds() needs a place here and in the row of its category.
    const QStringList everything{"plain text", "https://example.com", "Image Content", "#FF0000",
                                 "let x = 1",  "/home/u/a.pdf",       "pinned note"};
    // Snippets and settings do not narrow the list: both rows expect the same clips as the row for
    // all.
    const struct {
        DashboardCategory category;
        QStringList expected;
    } cases[] = {
        {DashboardCategory::all, everything},
        {DashboardCategory::pinned, {"pinned note"}},
        {DashboardCategory::text, {"plain text", "pinned note"}},
        {DashboardCategory::links, {"https://example.com"}},
        {DashboardCategory::images, {"Image Content"}},
        {DashboardCategory::colors, {"#FF0000"}},
        {DashboardCategory::code, {"let x = 1"}},
        {DashboardCategory::snippets, everything},
        {DashboardCategory::settings, everything},
        {DashboardCategory::trash, {"trashed note"}},
    };
    // One seeding serves all rows, since choosing a category changes only the view and not the
    // clips. The category's raw value is printed on failure because the rows have no names.
    for (const auto& c : cases) {
        model->selectCategory(c.category);
        EXPECT_EQ(shown(), c.expected) << rawValue(c.category).toStdString();
    }
}

TEST_F(VisibleClipListTest, SortOrdersAreStableAndGivePinnedClipsNoPrecedence)
{
    ClipboardItem pinned = made("b pinned", 300);
    pinned.isPinned = true;
    // The twins share age 100 and differ only in case, so they tie by date and by lower-cased
    // text. Only a stable sort keeps "Apple" ahead of "apple" in every row.
    ClipboardItem twinA = made("Apple", 100);
    ClipboardItem twinB = made("apple", 100);
    seed({made("a9", 50), made("a10", 200), pinned, twinA, twinB, made("Zulu", 10)});
    // Oldest first is not simply newest first read backwards: that would put "apple" before
    // "Apple", while the expected list keeps the tied pair in history order. The pinned clip, age
    // 300, comes last by newest and first by oldest, just as its age demands. Alphabetically "a10"
    // precedes "a9" because the character 1 is less than 9.
    const struct {
        SortOption option;
        QStringList expected;
    } cases[] = {
        {SortOption::dateAdded, {"Zulu", "a9", "Apple", "apple", "a10", "b pinned"}},
        {SortOption::newest, {"Zulu", "a9", "Apple", "apple", "a10", "b pinned"}},
        {SortOption::oldest, {"b pinned", "a10", "Apple", "apple", "a9", "Zulu"}},
        // Digits compare as characters; equal texts after lower-casing keep
        // the history order.
        {SortOption::alphabetically, {"a10", "a9", "Apple", "apple", "b pinned", "Zulu"}},
    };
    for (const auto& c : cases) {
        model->sortOption = c.option;
        EXPECT_EQ(shown(), c.expected) << rawValue(c.option).toStdString();
    }
}

// Both halves of the rule need their own pair. Compared as written, the decomposed word would come
// first, since plain e (U+0065) is below U+00E9; in one common form the words first differ at l
// against o, so "éclair" leads. The emoji is stored in UTF-16 as surrogates starting with D83D,
// which is below FF5E, so comparing code units instead of code points would put it before the
// wave.
TEST_F(VisibleClipListTest, AlphabeticalOrderIsCodePointOrderOfTheCanonicalForm)
{
    // "é" written as e and a combining accent equals the precomposed one;
    // an emoji outside the basic plane sorts after U+FF5E.
    seed({made(QString::fromUtf8("\U0001F600 smile"), 10), made(QString::fromUtf8("\uFF5E wave"), 20),
          made(QString::fromUtf8("e\u0301cole"), 30), made(QString::fromUtf8("\u00E9clair"), 40)});
    // The ages make newest first the exact reverse of the expected list, so the test cannot pass
    // if this option is ignored.
    model->sortOption = SortOption::alphabetically;
    EXPECT_EQ(shown(), (QStringList{QString::fromUtf8("\u00E9clair"), QString::fromUtf8("e\u0301cole"),
                                    QString::fromUtf8("\uFF5E wave"), QString::fromUtf8("\U0001F600 smile")}));
}

TEST_F(VisibleClipListTest, SearchTiers)
{
    // Age 1 makes this the newest clip, and it contains both "deploy" and "cluster", so the first
    // row would list it first if a search outside the trash reached deleted clips.
    ClipboardItem trashedExact = made("deploy cluster in the trash", 1);
    trashedExact.isDeleted = true;
    seed({made("deploy the cluster", 30), made("cluster notes", 20), made("deploy script", 10),
          made("deploy clusters now", 40, ClipboardType::code), trashedExact});
    // Every typed word has to match, though not side by side: "deploy cluster" finds "deploy the
    // cluster" but neither "cluster notes" nor "deploy script". A word also matches inside a
    // longer one, as "cluster" does in "clusters". The typo row is one letter off in each word,
    // "deploi" for "deploy" and "clustr" for "cluster". "tha" is also one letter from "the", yet
    // three letters are too few for a typo to count.
    const struct {
        const char* name;
        DashboardCategory category;
        QString text;
        QStringList expected;
    } cases[] = {
        {"exact matches only", DashboardCategory::all, "deploy cluster", {"deploy the cluster", "deploy clusters now"}},
        {"typos when nothing matches exactly",
         DashboardCategory::all,
         "deploi clustr",
         {"deploy the cluster", "deploy clusters now"}},
        // "cluster" is a typo of "clusters" away, but one clip matches as typed.
        {"exact beats typo", DashboardCategory::all, "clusters", {"deploy clusters now"}},
        {"short words only as typed", DashboardCategory::all, "the", {"deploy the cluster"}},
        {"short mistyped words find nothing", DashboardCategory::all, "tha", {}},
        {"the trash searches deleted clips only", DashboardCategory::trash, "deploy", {"deploy cluster in the trash"}},
        {"deleted clips never show elsewhere", DashboardCategory::all, "trash", {}},
    };
    for (const auto& c : cases) {
        model->selectCategory(c.category);
        // The empty second member means no kind chips, so the category and the text alone decide
        // the result.
        model->query = SearchQuery{c.text, {}};
        EXPECT_EQ(shown(), c.expected) << c.name;
    }
}

// A search the next key replaced is stopped: it gives up its matching, and
// the scan for typos that an empty match would start, and lists nothing.
TEST_F(VisibleClipListTest, AStoppedSearchListsNothing)
{
    // Built by hand and passed straight to visibleClips(), so neither the manager nor the model
    // takes part. Ages rise with the index, which keeps the list newest first like a real history.
    QList<ClipboardItem> visible;
    for (int i = 0; i < 5000; ++i)
        visible.append(made(QStringLiteral("deploy the cluster %1").arg(i), 10 + i));
    // "cluster" is found as typed in all 5000 clips. "clustr" is in none of them as typed, so its
    // 5000 results come from the typo scan. "zzzz" fails in both steps. Together the rows take a
    // search through each way it can end.
    const struct {
        const char* text;
        qsizetype found;
    } cases[] = {{"cluster", 5000}, {"clustr", 5000}, {"zzzz", 0}};
    for (const auto& c : cases) {
        VisibleListInput input;
        input.visibleItems = visible;
        input.query = SearchQuery{c.text, {}};
        input.context = SearchContext::current(clock);
        // Both flags hold their final value before the call, so the outcome does not depend on
        // timing or a second thread. The running flag shows that merely passing one does not cut a
        // search short.
        const std::atomic<bool> running{false};
        const std::atomic<bool> stopped{true};
        EXPECT_EQ(visibleClips(input, nullptr, &running).size(), c.found) << c.text;
        EXPECT_TRUE(visibleClips(input, nullptr, &stopped).isEmpty()) << c.text;
    }
}

// Exact matches are looked for among the category's own clips, not in the whole history. Otherwise
// the link, hidden under Text, would suppress the typo match there and the list would be empty.
TEST_F(VisibleClipListTest, TheCategoryAloneDecidesWhetherTyposCount)
{
    // "deploy cluster" matches a link exactly; under Text only a typo of it
    // is there.
    seed({made("deploy cluster", 10, ClipboardType::link), made("deploy clustre", 20), made("other", 30)});
    // Set once, before the category changes: the three results below rely on the query outliving
    // selectCategory(). Without it, Text would list "other" too.
    model->query = SearchQuery{"deploy cluster", {}};
    model->selectCategory(DashboardCategory::text);
    EXPECT_EQ(shown(), QStringList{"deploy clustre"});
    model->selectCategory(DashboardCategory::links);
    EXPECT_EQ(shown(), QStringList{"deploy cluster"});
    // With both clips in reach, the link's exact match ends the search before typos are
    // considered, so "deploy clustre" disappears again.
    model->selectCategory(DashboardCategory::all);
    EXPECT_EQ(shown(), QStringList{"deploy cluster"});
}

TEST_F(VisibleClipListTest, SearchResultsFollowTheSortOption)
{
    // The ages 30, 10 and 20 give a different sequence for each sort tested, b c a by oldest and a
    // b c by text, so one order cannot pass for the other.
    seed({made("note b", 30), made("note a", 10), made("note c", 20)});
    model->query = SearchQuery{"note", {}};
    model->sortOption = SortOption::oldest;
    EXPECT_EQ(shown(), (QStringList{"note b", "note c", "note a"}));
    model->sortOption = SortOption::alphabetically;
    EXPECT_EQ(shown(), (QStringList{"note a", "note b", "note c"}));
}

TEST_F(VisibleClipListTest, MeaningMatchesFollowTheTextMatchesByScore)
{
    // Kept in a variable because its id is needed for the scores below. As the newest clip with
    // the highest score of those not found by text, it leads the meaning matches.
    ClipboardItem image = made("Image Content", 1, ClipboardType::image);
    seed({made("red car", 50), made("crimson automobile", 5), made("scarlet vehicle", 40), made("ruby truck", 30),
          made("red bicycle", 60), image});
    model->query = SearchQuery{"red", {}};
    // "red car" has a score of 0.95 but already matches by text, so it must not appear a second
    // time. "crimson automobile" and "ruby truck" tie at 0.7, and ages 5 and 30 put the crimson
    // one first. "red bicycle" has no score and is listed through its text alone.
    model->semanticScores = {{stored("crimson automobile").id, 0.7},
                             {stored("scarlet vehicle").id, 0.9},
                             {stored("ruby truck").id, 0.7},
                             {stored("red car").id, 0.95},
                             {image.id, 0.99}};
    // Text matches first although the meaning matches are newer; equal
    // scores keep history order; a clip matched by text is listed once.
    EXPECT_EQ(shown(), (QStringList{"red car", "red bicycle", "Image Content", "scarlet vehicle", "crimson automobile",
                                    "ruby truck"}));

    // A kind chip filters the meaning matches too.
    model->query = SearchQuery{"red", {SearchToken::type(ClipboardType::text)}};
    // Only the image drops out, despite its top score of 0.99. The scores were not set again, so
    // they have to survive the change of query.
    EXPECT_EQ(shown(), (QStringList{"red car", "red bicycle", "scarlet vehicle", "crimson automobile", "ruby truck"}));
}

TEST_F(VisibleClipListTest, SmartBoardsKeepTheirOwnOrderUntilASearch)
{
    // The text lengths 7, 6 and 8 and the ages 30, 10 and 20 make the longest, newest and oldest
    // orders all differ. "other" is code, so the board's type rule keeps it out although it is the
    // newest clip.
    seed({made("note bb", 30), made("note a", 10), made("note ccc", 20), made("other", 5, ClipboardType::code)});
    // A single use is enough to put "note ccc" first by most used and by recently used. The other
    // two are tied with no uses and follow newest first, "note a" before "note bb".
    manager->recordUse(stored("note ccc").id);
    ClipboardCollection smart;
    smart.name = "Texts";
    smart.rules = defaultSmartRules();
    smart.rules->rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::type, BoardRule::Op::equals, "text"}};
    const struct {
        BoardRules::Sort sort;
        QStringList expected;
    } cases[] = {
        {BoardRules::Sort::newest, {"note a", "note ccc", "note bb"}},
        {BoardRules::Sort::oldest, {"note bb", "note ccc", "note a"}},
        {BoardRules::Sort::mostUsed, {"note ccc", "note a", "note bb"}},
        {BoardRules::Sort::recentlyUsed, {"note ccc", "note a", "note bb"}},
        {BoardRules::Sort::alphabetical, {"note a", "note bb", "note ccc"}},
        {BoardRules::Sort::longest, {"note ccc", "note bb", "note a"}},
    };
    // Deliberately the opposite of most board orders in the table: if the model's option applied
    // without a search, the rows other than oldest would fail.
    model->sortOption = SortOption::oldest;
    for (const auto& c : cases) {
        smart.rules->sort = c.sort;
        // The changed sort goes to the manager as well as to the model's board, because the list
        // follows the stored collection, as BoardsListTheirClipsAsStoredNow shows with edited
        // rules.
        manager->setCollections({smart});
        model->selectedBoard = smart;
        model->query = SearchQuery{};
        EXPECT_EQ(shown(), c.expected) << rawValue(c.sort).toStdString();
        // With a search the chosen order applies on smart boards too.
        model->query = SearchQuery{"note", {}};
        // The same for every row: ages 30, 20 and 10 under the oldest option, whatever sort the
        // board has.
        EXPECT_EQ(shown(), (QStringList{"note bb", "note ccc", "note a"})) << rawValue(c.sort).toStdString();
    }
}

// A list says it is in date order only when it is, since its date groups
// are then cut without reading every clip.
TEST_F(VisibleClipListTest, ListsSayWhenTheyAreInDateOrder)
{
    // Old but pinned. The date-ordered rows would break their promise if pinning moved this clip
    // ahead of newer ones.
    ClipboardItem pinned = made("note pinned", 300);
    pinned.isPinned = true;
    // The newest clip, with no "note" in its text. When it joins a search by score it is listed
    // after older text matches, so that list is no longer in date order even though the sort
    // option is by date.
    const ClipboardItem meaning = made("crimson automobile", 1);
    seed({made("note bb", 30), made("note a", 10), pinned, made("note ccc", 20), meaning});
    ClipboardCollection smart;
    smart.name = "Texts";
    smart.rules = defaultSmartRules();
    smart.rules->sort = BoardRules::Sort::alphabetical;
    smart.rules->rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::type, BoardRule::Op::equals, "text"}};
    manager->setCollections({smart});
    const struct {
        const char* name;
        SortOption sort;
        QString text;
        bool semantic;
        std::optional<BoardRules::Sort> smartBoard; // shown on the smart board in this order
        // True means newest first, false means oldest first, and no value means the list makes no
        // promise about dates. An alphabetical list must give no value even if its dates happen to
        // fall in order.
        std::optional<bool> newestFirst;
    } cases[] = {
        {"newest", SortOption::dateAdded, {}, false, std::nullopt, true},
        {"oldest", SortOption::oldest, {}, false, std::nullopt, false},
        {"alphabetical", SortOption::alphabetically, {}, false, std::nullopt, std::nullopt},
        {"search, newest", SortOption::dateAdded, "note", false, std::nullopt, true},
        {"search, oldest", SortOption::oldest, "note", false, std::nullopt, false},
        {"search, alphabetical", SortOption::alphabetically, "note", false, std::nullopt, std::nullopt},
        {"meaning matches after the text ones", SortOption::dateAdded, "note", true, std::nullopt, std::nullopt},
        {"smart board in its own order",
         SortOption::dateAdded,
         {},
         false,
         BoardRules::Sort::alphabetical,
         std::nullopt},
        {"smart board newest first", SortOption::oldest, {}, false, BoardRules::Sort::newest, true},
        {"smart board oldest first", SortOption::dateAdded, {}, false, BoardRules::Sort::oldest, false},
        {"smart board most used", SortOption::dateAdded, {}, false, BoardRules::Sort::mostUsed, std::nullopt},
        {"smart board searched", SortOption::dateAdded, "note", false, BoardRules::Sort::alphabetical, true},
    };
    for (const auto& c : cases) {
        model->sortOption = c.sort;
        model->query = SearchQuery{c.text, {}};
        // Scores and board are reset for every row, since both stay on the model. Scores left over
        // from the meaning row would add a clip to the searched smart board and cost it its date
        // order.
        model->semanticScores.clear();
        if (c.semantic)
            model->semanticScores = {{meaning.id, 0.9}};
        model->selectedBoard.reset();
        if (c.smartBoard) {
            smart.rules->sort = *c.smartBoard;
            manager->setCollections({smart});
            model->selectedBoard = smart;
        }
        const VisibleClips list = model->visibleList();
        EXPECT_EQ(list.newestFirst, c.newestFirst) << c.name;
        // A row that promises nothing skips the loop, which also keeps the optional from being
        // read while empty. Neighbours are compared with >= or <=, so clips of equal age satisfy
        // either direction.
        for (qsizetype i = 1; c.newestFirst && i < list.size(); ++i) {
            const double before = list.at(i - 1).timestamp.referenceSeconds();
            const double after = list.at(i).timestamp.referenceSeconds();
            EXPECT_TRUE(*c.newestFirst ? before >= after : before <= after) << c.name << " " << i;
        }
    }
}

// A board's list points into the history rather than holding copies of its
// clips; it lists what the board's clips copied out and listed as a history
// of their own would, in every order and search.
TEST_F(VisibleClipListTest, BoardListsPointIntoTheHistoryAndListWhatTheBoardHolds)
{
    ClipboardCollection manual;
    manual.name = "Manual";
    ClipboardCollection smart;
    smart.name = "Notes";
    smart.rules = defaultSmartRules();
    smart.rules->rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::type, BoardRule::Op::equals, "text"}};
    QList<ClipboardItem> clips;
    // "note bb" appears twice on purpose, at indexes 0 and 5. Only the first is on the manual
    // board, while the smart board's type rule takes both, so the two can be told apart by id but
    // not by text.
    const QStringList texts{"note bb", "Note a", "other", "note ccc", "nothing", "note bb", "notes dd"};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The ages come out as 0, 11, 22, 33, 4, 15 and 26, so the clips are not handed over in
        // date order. Even indexes go on the manual board; index 6 is one of them but is deleted,
        // which leaves "note bb", "nothing" and "other" there.
        ClipboardItem item = made(texts[i], double(10 * (i % 4) + i));
        item.collectionID = i % 2 == 0 ? std::optional(manual.id) : std::nullopt;
        item.isDeleted = i == 6;
        clips << item;
    }
    clips << made("let note = 1", 3, ClipboardType::code);
    seed(clips);
    manager->recordUse(stored("note ccc").id);
    const QList<ClipboardItem> visible = manager->visibleItems();
    const struct {
        const char* name;
        bool onSmart;
        BoardRules::Sort boardSort;
        std::optional<int> limit;
        SortOption sort;
        QString text;
    } cases[] = {
        {"manual, newest", false, BoardRules::Sort::newest, {}, SortOption::dateAdded, {}},
        {"manual, oldest", false, BoardRules::Sort::newest, {}, SortOption::oldest, {}},
        {"manual, alphabetical", false, BoardRules::Sort::newest, {}, SortOption::alphabetically, {}},
        {"manual, searched", false, BoardRules::Sort::newest, {}, SortOption::dateAdded, "note"},
        {"manual, a typo", false, BoardRules::Sort::newest, {}, SortOption::oldest, "nxte"},
        {"smart, newest", true, BoardRules::Sort::newest, {}, SortOption::oldest, {}},
        {"smart, oldest, cut", true, BoardRules::Sort::oldest, 2, SortOption::dateAdded, {}},
        {"smart, most used", true, BoardRules::Sort::mostUsed, {}, SortOption::dateAdded, {}},
        {"smart, alphabetical", true, BoardRules::Sort::alphabetical, {}, SortOption::dateAdded, {}},
        {"smart, searched", true, BoardRules::Sort::longest, {}, SortOption::oldest, "note"},
        {"smart, searched alphabetically", true, BoardRules::Sort::newest, 3, SortOption::alphabetically, "note"},
        {"smart, nothing found", true, BoardRules::Sort::newest, {}, SortOption::dateAdded, "zzzz"},
    };
    for (const auto& c : cases) {
        ClipboardCollection board = c.onSmart ? smart : manual;
        if (c.onSmart) {
            board.rules->sort = c.boardSort;
            board.rules->limit = c.limit;
        }
        // Everything visibleClips() reads is set here, so the result does not depend on the model.
        // The model's own selection plays no part in this test.
        VisibleListInput input;
        input.visibleItems = visible;
        input.collections = {manual, board};
        input.board = board;
        input.query = SearchQuery{c.text, {}};
        input.sortOption = c.sort;
        input.context = SearchContext::current(clock);
        const VisibleClips list = visibleClips(input);
        // QList shares its storage until one copy is changed, so this holds only if the result
        // still refers to the very list passed in. Filtering into a new list would fail here even
        // with the right clips.
        EXPECT_TRUE(list.source.isSharedWith(visible)) << c.name;
        // The board's clips as a history of their own, where a smart board
        // without a search keeps its own order.
        VisibleListInput copied = input;
        copied.board.reset();
        // The reference result: the board's clips are copied out first and any search then runs on
        // that copy alone. What the board's rules leave out can therefore not be found by
        // searching the board.
        copied.visibleItems = boardItems(board, visible, input.collections, input.context);
        // A smart board without a search is compared with boardItems() as it stands, since passing
        // it through visibleClips() would re-sort it by the sort option. Manual boards have no
        // order of their own and always take the second path.
        const QList<ClipboardItem> expected = c.onSmart && c.text.isEmpty() ? copied.visibleItems
                                                                            : visibleClips(copied).items();
        EXPECT_EQ(contents(list.items()), contents(expected)) << c.name;
        // The ids catch what the texts cannot: the two "note bb" clips swapped, or the wrong one
        // of them listed.
        QList<QUuid> ids;
        for (const ClipboardItem& item : list.items())
            ids << item.id;
        QList<QUuid> expectedIDs;
        for (const ClipboardItem& item : expected)
            expectedIDs << item.id;
        EXPECT_EQ(ids, expectedIDs) << c.name;
        if (c.onSmart) {
            // The same read from the kept matches of the Clips column.
            input.keptMatches = KeptBoardMatches::update({}, BoardMatchInput{manager->items(), input.collections,
                                                                             manager->hiddenCollectionIDs(),
                                                                             input.context, manager->itemsRevision()});
            // Compares order, the positions in the source, and not just the texts. The kept
            // matches are built from manager->items() and not from visible, yet must lead to the
            // same positions.
            EXPECT_EQ(visibleClips(input).order, list.order) << c.name << ", from the kept matches";
        }
    }
}

TEST_F(VisibleClipListTest, BoardsListTheirClipsAsStoredNow)
{
    ClipboardCollection manual;
    manual.name = "Manual";
    ClipboardItem on = made("on board", 10);
    on.collectionID = manual.id;
    // On the board and newer than the clip that should show, so it would come first if boards
    // listed deleted clips.
    ClipboardItem trashedOn = made("trashed on board", 5);
    trashedOn.collectionID = manual.id;
    trashedOn.isDeleted = true;
    ClipboardCollection smart;
    smart.name = "Code";
    smart.rules = defaultSmartRules();
    smart.rules->rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::type, BoardRule::Op::equals, "code"}};
    manager->setCollections({manual, smart});
    seed({on, trashedOn, made("let a = 1", 20, ClipboardType::code), made("loose", 30)});

    // The category plays no part on a board.
    model->selectCategory(DashboardCategory::trash);
    // If the trash category still counted, the list would hold "trashed on board" instead of "on
    // board".
    model->showBoard(manual);
    EXPECT_EQ(shown(), QStringList{"on board"});

    // Rules edited while the board is shown apply at once.
    model->showBoard(smart);
    EXPECT_EQ(shown(), QStringList{"let a = 1"});
    // A separate copy handed only to the manager; the model still holds the board with the old
    // "code" rule. The new list can appear only if the rules are read from the stored collection.
    // "on board" is included because a type rule takes no account of the manual board a clip is
    // on.
    ClipboardCollection edited = smart;
    edited.rules->rules.first().value = "text";
    manager->updateCollection(edited);
    EXPECT_EQ(shown(), (QStringList{"on board", "loose"}));
}

TEST_F(VisibleClipListTest, SelectedClipIsFoundInTheTrashButNotOnceRemoved)
{
    seed({made("kept", 10), made("gone", 20)});
    // The selection is kept as an id and looked up on each call. Moving the clip to the trash
    // leaves it findable, while permanent removal makes the lookup come back empty without anyone
    // clearing the id.
    model->selectedItemID = stored("kept").id;
    manager->deleteItem(stored("kept").id);
    ASSERT_TRUE(model->selectedItem());
    EXPECT_EQ(model->selectedItem()->content, "kept");
    manager->removeItemsPermanently({stored("kept").id});
    EXPECT_FALSE(model->selectedItem());
}

} // namespace

// The window asks for its list many times per change and gets the one it
// had while nothing it is made from has changed; what moves with the clock
// (a smart board's ages, date filters) is made again each time.
TEST_F(VisibleClipListTest, TheListIsMadeAgainWhenItsInputsOrTheClockMatter)
{
    // The ages are 10 minutes and 3 hours, one on each side of the one-hour limit used further
    // down.
    seed({made("fresh", 600), made("older", 3 * 3600)});
    EXPECT_EQ(shown(), (QStringList{"fresh", "older"}));
    // The shown() call before this has already made a list, so the insert has to make that one out
    // of date. The category changes below check the same for the model's own state.
    manager->insertClip(made("newest", 0));
    EXPECT_EQ(shown(), (QStringList{"newest", "fresh", "older"})) << "a new clip shows";
    model->selectCategory(DashboardCategory::pinned);
    EXPECT_TRUE(shown().isEmpty());
    model->selectCategory(DashboardCategory::all);

    ClipboardCollection lastHour;
    lastHour.name = "Last hour";
    lastHour.rules = defaultSmartRules();
    BoardRule rule;
    rule.field = BoardRule::Field::age;
    rule.op = BoardRule::Op::within;
    rule.value = "1h";
    lastHour.rules->rules = {rule};
    manager->setCollections({lastHour});
    model->showBoard(lastHour);
    EXPECT_EQ(shown(), (QStringList{"newest", "fresh"}));
    // Only the clock moves; no clip, board or model setting changes. "newest" is now 3100 seconds
    // old and still within the hour's 3600, while "fresh" has reached 600 + 3100 = 3700 and drops
    // out. A list kept from the call before would still show both.
    clock.advance(3100);
    EXPECT_EQ(shown(), QStringList{"newest"}) << "the board's ages follow the clock";
}
