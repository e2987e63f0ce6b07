/*
 * Exercises the shelf's model on its own, with no widget built: clips and boards go into a real
 * clipboard manager, a shelf is made over it, and the tests read back the list, selection, chips,
 * overlays and menu that follow. Pastes and the requests to close or to open other windows come
 * out through callbacks, which the fixture turns into entries in its string lists. The clock is
 * set by hand, so rules on a clip's age give the same answer on every run. A shelf refers to the
 * manager, so SetUp() makes the manager first, and changes made to the manager later must show in
 * a shelf that already exists.
 */
#include "panels/shelf/PasteShelfModel.h"

#include "boards/BoardQuery.h"
#include "support/HistoryFixture.h"
#include "ui/DesignTokens.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace pindra {
namespace {

// The shelves are locals of the tests, so they are destroyed before the manager and the lists that
// their callbacks write to through the captured this pointer.
class PasteShelfModelTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        // Clip times are seconds on this same scale: setClips() starts at 900, so its clips lie a
        // little in the past of 1000.
        clock.set(Date::fromReferenceSeconds(1000));
        manager = makeManager();
    }

    // Builds a shelf over the fixture's manager whose callbacks only take notes. A test may build
    // several in a row; they share the manager, pasted and calls, so entries of an earlier shelf
    // stay in those lists.
    std::unique_ptr<PasteShelfModel> makeShelf()
    {
        PasteShelfCallbacks callbacks;
        callbacks.onPaste = [this](const ClipboardItem& item) { pasted << item.content; };
        callbacks.onOpenDashboard = [this] { calls << "dashboard"; };
        callbacks.onOpenSettings = [this] { calls << "settings"; };
        callbacks.onClose = [this] { calls << "close"; };
        return std::make_unique<PasteShelfModel>(*manager, clock, QStringLiteral("Editor"), callbacks);
    }

    // Newest first: "c" is the newest.
    void setClips(const QStringList& texts)
    {
        // The first text is given time 900, the next 899, then 898, so the texts are listed from
        // the newest to the oldest, the same order in which the tests expect the shelf to show
        // them.
        QList<ClipboardItem> items;
        double time = 900;
        for (const QString& text : texts)
            items.append(clip(text, time--));
        manager->setItems(items);
    }

    // Makes a board without rules, which is a manual one: it holds just the clips whose
    // collectionID names it. No id is set here; the tests read the one the collection starts with
    // and use it to file clips and to select the board.
    static ClipboardCollection board(const QString& name, const QString& colorHex = QStringLiteral("FF9500"))
    {
        ClipboardCollection board;
        board.name = name;
        board.icon = QStringLiteral("folder.fill");
        board.colorHex = colorHex;
        return board;
    }

    std::unique_ptr<ClipboardManager> manager;
    // The content of each pasted clip in the order of the pastes, so pasting the same clip twice
    // gives two entries.
    QStringList pasted;
    QStringList calls;
};

// Being in the trash is a flag on the clip, so the trashed clip is still handed to the manager.
// The shelf has to leave it out of both the list and the count: three clips go in, and the first
// chip says 2.
TEST_F(PasteShelfModelTest, StartsOnTheWholeClipboardWithoutTrashOrOverlays)
{
    QList<ClipboardItem> items = {clip("kept", 3), clip("trashed", 2), clip("older", 1)};
    items[1].isDeleted = true;
    manager->setItems(items);
    auto shelf = makeShelf();

    EXPECT_EQ(contents(shelf->filteredItems()), (QStringList{"kept", "older"}));
    EXPECT_EQ(shelf->selectedIndex(), 0);
    EXPECT_EQ(shelf->selectedItem()->content, "kept");
    EXPECT_FALSE(shelf->showQuickLook());
    EXPECT_FALSE(shelf->showNewCollectionDialog());
    EXPECT_EQ(shelf->boardChips().first().count, 2);
    EXPECT_TRUE(shelf->boardChips().first().isSelected);
}

TEST_F(PasteShelfModelTest, SearchMatchesContentLinkTitleAndSourceAppIgnoringCase)
{
    QList<ClipboardItem> items = {clip("hello world", 5), clip("https://example.com", 4), clip("plain", 3),
                                  clip("other", 2)};
    items[1].extras.edit().linkTitle = QStringLiteral("Example Domain");
    items[2].sourceAppName = QStringLiteral("Safari");
    manager->setItems(items);
    auto shelf = makeShelf();

    const struct {
        QString search;
        QStringList expected;
    } cases[] = {
        {"WORLD", {"hello world"}},
        {"domain", {"https://example.com"}},
        {"safari", {"plain"}},
        // Used as typed: no trimming, no token syntax.
        {" world", {"hello world"}},
        {"world ", {}},
        {"type:text", {}},
    };
    // One shelf runs through all the cases, so each search also has to replace the one before it.
    // " world" matches because "hello world" has a space in that place, while "world " fails
    // because nothing follows the word.
    for (const auto& c : cases) {
        shelf->setSearchText(c.search);
        EXPECT_EQ(contents(shelf->filteredItems()), c.expected) << c.search.toStdString();
    }
}

TEST_F(PasteShelfModelTest, TypingResetsTheSelectionAndEmptyTextFollowsTheSearch)
{
    setClips({"alpha", "beta", "gamma"});
    auto shelf = makeShelf();
    // Index 2 would still be valid after the search, since "a" occurs in all three texts. The move
    // to 0 therefore comes from typing and not from the list getting shorter.
    shelf->setSelectedIndex(2);
    // The text is chosen by whether a search is typed, not by whether the list is empty: it is
    // asked for here with three clips present.
    EXPECT_EQ(shelf->emptyStateText(), "Clipboard history is empty");

    shelf->setSearchText("a");
    EXPECT_EQ(shelf->selectedIndex(), 0);
    shelf->setSearchText("zzz");
    EXPECT_TRUE(shelf->filteredItems().isEmpty());
    EXPECT_EQ(shelf->emptyStateText(), "No matching items");
}

TEST_F(PasteShelfModelTest, ManualBoardShowsItsClipsAndItsChipCountsThem)
{
    ClipboardCollection work = board("Work");
    manager->setCollections({work});
    QList<ClipboardItem> items = {clip("one", 3), clip("two", 2), clip("three", 1)};
    items[0].collectionID = work.id;
    items[2].collectionID = work.id;
    manager->setItems(items);
    auto shelf = makeShelf();
    // Moved off the first card beforehand, so that the 0 read after the board is selected shows a
    // reset and not just the starting value.
    shelf->setSelectedIndex(1);

    shelf->selectCollection(work.id);
    EXPECT_EQ(shelf->selectedIndex(), 0);
    EXPECT_EQ(contents(shelf->filteredItems()), (QStringList{"one", "three"}));
    // The chip of the whole clipboard comes first and the boards follow in their stored order. Its
    // count stays at all 3 clips while a board is shown, because each chip counts its own clips
    // and not the list on screen.
    const QList<ShelfBoardChip> chips = shelf->boardChips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_FALSE(chips[0].isSelected);
    EXPECT_EQ(chips[0].count, 3);
    EXPECT_EQ(chips[1].name, "Work");
    EXPECT_TRUE(chips[1].isSelected);
    EXPECT_EQ(chips[1].count, 2);
    EXPECT_EQ(chips[1].color, QColor(0xFF, 0x95, 0x00));

    // No id stands for the whole clipboard.
    shelf->selectCollection(std::nullopt);
    EXPECT_EQ(shelf->filteredItems().size(), 3);
}

TEST_F(PasteShelfModelTest, SmartBoardListsAndCountsWhatTheBoardQueryGives)
{
    ClipboardCollection smart = board("Smart", "not a colour");
    BoardRules rules;
    // All five texts contain "a", so the rule lets everything through and it is the limit that
    // brings 5 clips down to 2. The order, oldest first, is the reverse of the one the clips are
    // stored in.
    rules.rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::content, BoardRule::Op::contains, "a"}};
    rules.sort = BoardRules::Sort::oldest;
    rules.limit = 2;
    smart.rules = rules;
    manager->setCollections({smart});
    setClips({"alpha", "beta", "gamma", "delta", "omega"});
    auto shelf = makeShelf();

    shelf->selectCollection(smart.id);
    const QList<ClipboardItem> expected = boardItems(smart, manager->visibleItems(), manager->collections(),
                                                     clock.now());
    EXPECT_EQ(contents(shelf->filteredItems()), contents(expected));
    // The fixed number keeps the comparison above from passing on two empty lists, and shows that
    // the limit applies to the list as well as to the chip's count.
    EXPECT_EQ(shelf->filteredItems().size(), 2);
    EXPECT_EQ(shelf->boardChips()[1].count, 2);
    // A colour that does not parse is drawn in the accent.
    EXPECT_EQ(shelf->boardChips()[1].color, Color::dsAccent().light());
}

// The shelf keeps its list and its counts between readings (the card list,
// the selection and the preview read them several times per change), yet
// after every change the list shown and each count are what the board query
// gives then, read before the counts or after them.
TEST_F(PasteShelfModelTest, ListsAndCountsFollowEveryChange)
{
    // The three boards depend on different things: Work on where a clip is filed, Deploys on its
    // content and Recent on the time. A kept list or count that misses one kind of change shows up
    // on one of them.
    ClipboardCollection work = board("Work");
    ClipboardCollection deploys = board("Deploys");
    deploys.rules = BoardRules();
    deploys.rules->rules = {
        BoardRule{QUuid::createUuid(), BoardRule::Field::content, BoardRule::Op::contains, "deploy"}};
    ClipboardCollection recent = board("Recent");
    recent.rules = BoardRules();
    recent.rules->rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::age, BoardRule::Op::within, "1h"}};
    // Declared before the lambdas, which capture it by reference; each round of the outer loop
    // puts a new shelf in it.
    std::unique_ptr<PasteShelfModel> shelf;
    // Works the counts out afresh from the manager, in the order of the chips: first the visible
    // clips that are not in the trash, then what the board query gives for each stored board.
    const auto expectedCounts = [&] {
        const QList<ClipboardItem> visible = manager->visibleItems();
        QList<qsizetype> counts{
            std::count_if(visible.cbegin(), visible.cend(), [](const ClipboardItem& item) { return !item.isDeleted; })};
        for (const ClipboardCollection& stored : manager->collections())
            counts << boardItems(stored, visible, manager->collections(), clock.now()).size();
        return counts;
    };
    // Reads the counts off the chips. It is also called with its result unused, to make the shelf
    // work its counts out before a change is made.
    const auto counts = [&] {
        QList<qsizetype> shown;
        for (const ShelfBoardChip& chip : shelf->boardChips())
            shown << chip.count;
        return shown;
    };
    // The changes are applied in this order, each on top of the ones before, so their order
    // matters: a clip looked up by its content must not have been edited by an earlier row.
    const struct {
        const char* name;
        std::function<void()> change;
        // Counts of rules on the time may be kept up to a minute.
        bool countsSettled = true;
    } changes[] = {
        {"a matching copy", [&] { manager->insertClip(clip("deploy fresh", 100001)); }},
        {"edited so it stops matching",
         [&] { manager->updateContent(QStringLiteral("lunch now"), idOfClip(*manager, QStringLiteral("deploy 1"))); }},
        {"to the trash", [&] { manager->deleteItem(idOfClip(*manager, QStringLiteral("deploy 2"))); }},
        {"put on a board", [&] { manager->setCollection(work.id, idOfClip(*manager, QStringLiteral("deploy 5"))); }},
        {"a board locked",
         [&] {
             // Starts from the stored board, so its id and with it the clips filed there stay the
             // same. The other two boards are passed along because setCollections() sets the whole
             // list.
             ClipboardCollection locked = storedBoard(*manager, work.id);
             locked.isLocked = true;
             manager->setCollections({locked, storedBoard(*manager, deploys.id), storedBoard(*manager, recent.id)});
         }},
        {"the board opened",
         [&] {
             // The answer is put in place before the unlock that asks for it.
             authenticator.nextAnswer = FakeAuthenticator::success();
             manager->unlockCollection(storedBoard(*manager, work.id));
         }},
        {"a rule edited",
         [&] {
             // Turns the board from "deploy" to "lunch" clips, among them the clip edited to
             // "lunch now" above. This also leaves the board something to find when "LUNCH" is
             // searched for in the last row.
             ClipboardCollection edited = storedBoard(*manager, deploys.id);
             edited.rules->rules.first().value = "lunch";
             manager->updateCollection(edited);
         }},
        {"half a minute later", [&] { clock.set(Date::fromReferenceSeconds(100030)); }, false},
        {"the clock moves on", [&] { clock.set(Date::fromReferenceSeconds(100200)); }},
        {"a search typed", [&] { shelf->setSearchText(QStringLiteral("LUNCH")); }},
    };
    // Runs the whole series once for the full clipboard and once for each board, since the shown
    // list is worked out differently for each of them.
    for (const std::optional<QUuid>& shown :
         {std::optional<QUuid>(), std::optional(work.id), std::optional(deploys.id), std::optional(recent.id)}) {
        // The round before left the clock at 100200, so it goes back before the clips are stored.
        clock.set(Date::fromReferenceSeconds(100000));
        manager->setCollections({work, deploys, recent});
        QList<ClipboardItem> items;
        for (int i = 0; i < 12; ++i) {
            // Clip i is 600 * i seconds old. Numbers 0, 3, 6 and 9 are "lunch", the other eight
            // "deploy", and 0, 4 and 8 go on the Work board. Clip 6 is exactly 3600 seconds old at
            // the start, so moving the clock by 30 seconds takes it past the hour of the Recent
            // board.
            items.append(clip(QStringLiteral("%1 %2").arg(i % 3 ? "deploy" : "lunch").arg(i), 100000 - 600 * i));
            if (i % 4 == 0)
                items.last().collectionID = work.id;
        }
        manager->setItems(items);
        // The round before unlocked the Work board; without this it would still be open when this
        // round comes to lock it.
        manager->relockBoards();
        shelf = makeShelf();
        shelf->selectCollection(shown);
        // The list and the counts are read once before any change, so that the shelf has something
        // kept which the changes must then replace.
        shelf->filteredItems();
        counts();
        for (const auto& c : changes) {
            c.change();
            // Read from the manager again after each change, because the local copies above do not
            // have the lock or the edited rule.
            const ClipboardCollection stored = shown ? storedBoard(*manager, *shown) : ClipboardCollection{};
            QStringList expected;
            for (const ClipboardItem& item :
                 shown ? boardItems(stored, manager->visibleItems(), manager->collections(), clock.now())
                       : manager->visibleItems()) {
                // Applies the search on top of the board. Until the last row the search text is
                // empty, and every string contains the empty string, so nothing is dropped by it
                // before then.
                if (!item.isDeleted && item.content.contains(shelf->searchText(), Qt::CaseInsensitive))
                    expected << item.content;
            }
            const std::string where = std::string(c.name) + ", " + stored.name.toStdString();
            EXPECT_EQ(contents(shelf->filteredItems()), expected) << where << ", before the counts";
            if (c.countsSettled) {
                EXPECT_EQ(counts(), expectedCounts()) << where;
            }
            EXPECT_EQ(contents(shelf->filteredItems()), expected) << where << ", after the counts";
        }
    }
}

TEST_F(PasteShelfModelTest, VanishedBoardShowsTheWholeClipboardWithNoChipSelected)
{
    // The selected board is removed under the shelf. The list falls back to all clips, yet the
    // Clipboard chip stays unlit: it is lit when the whole clipboard was chosen, not whenever all
    // clips happen to be shown.
    ClipboardCollection work = board("Work");
    manager->setCollections({work});
    setClips({"a", "b"});
    auto shelf = makeShelf();
    shelf->selectCollection(work.id);
    manager->setCollections({});

    EXPECT_EQ(shelf->filteredItems().size(), 2);
    const QList<ShelfBoardChip> chips = shelf->boardChips();
    ASSERT_EQ(chips.size(), 1);
    EXPECT_FALSE(chips[0].isSelected);
}

TEST_F(PasteShelfModelTest, ArrowKeysMoveWithoutWrappingAndOnlyTheCardListScrolls)
{
    setClips({"a", "b", "c"});
    auto shelf = makeShelf();
    // Both places move the selection, but only a key in the card list asks for a scroll. The spy
    // tells them apart, as the selected index alone would look the same.
    QSignalSpy scrolls(shelf.get(), &PasteShelfModel::scrollToCardRequested);

    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Right));
    EXPECT_EQ(shelf->selectedIndex(), 1);
    EXPECT_EQ(scrolls.size(), 0);

    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Right));
    EXPECT_EQ(shelf->selectedIndex(), 2);
    ASSERT_EQ(scrolls.size(), 1);
    // Taking the entry out empties the spy, so the later check for 0 counts only requests made
    // after this point.
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 2);

    // At the ends the keys are handled and change nothing.
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Right));
    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Right));
    EXPECT_EQ(shelf->selectedIndex(), 2);
    EXPECT_EQ(scrolls.size(), 0);

    // Three steps left from index 2 go to 1, to 0 and then nowhere.
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Left));
    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Left));
    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Left));
    EXPECT_EQ(shelf->selectedIndex(), 0);
}

// The return value says whether the shelf used the key. Arrows count as used even with no cards,
// while Return and Backspace have no clip to act on and are passed on.
TEST_F(PasteShelfModelTest, EmptyListHandlesArrowsButNotReturnOrDelete)
{
    auto shelf = makeShelf();
    for (int key : {Qt::Key_Left, Qt::Key_Right}) {
        EXPECT_TRUE(shelf->handleCardListKey(key));
        EXPECT_TRUE(shelf->handleSearchFieldKey(key));
    }
    EXPECT_EQ(shelf->selectedIndex(), 0);
    EXPECT_FALSE(shelf->handleCardListKey(Qt::Key_Return));
    EXPECT_FALSE(shelf->handleSearchFieldKey(Qt::Key_Enter));
    EXPECT_FALSE(shelf->handleCardListKey(Qt::Key_Backspace));
    EXPECT_TRUE(pasted.isEmpty());
    // Keys outside the tables go on to the widgets.
    EXPECT_FALSE(shelf->handleCardListKey(Qt::Key_A));
    EXPECT_FALSE(shelf->handleSearchFieldKey(Qt::Key_Space));
}

TEST_F(PasteShelfModelTest, ReturnPastesTheSelectedClip)
{
    setClips({"a", "b"});
    auto shelf = makeShelf();
    shelf->setSelectedIndex(1);
    // Return and Enter are both tried, one in each place. The paste leaves the selection where it
    // was, so the second key pastes "b" again.
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Return));
    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Enter));
    EXPECT_EQ(pasted, (QStringList{"b", "b"}));
}

TEST_F(PasteShelfModelTest, DeleteTrashesTheSelectedClipAndClampsTheSelection)
{
    setClips({"a", "b", "c"});
    auto shelf = makeShelf();
    // Deleting the last of three cards leaves index 2 past the end, so the selection has to fall
    // back to 1. Deleting at index 0 keeps 0, and the next clip moves into its place, until the
    // list is empty and the key is no longer handled.
    shelf->setSelectedIndex(2);

    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Delete));
    EXPECT_EQ(contents(shelf->filteredItems()), (QStringList{"a", "b"}));
    EXPECT_EQ(shelf->selectedIndex(), 1);
    EXPECT_EQ(manager->trashedItems().size(), 1);

    shelf->setSelectedIndex(0);
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Backspace));
    EXPECT_EQ(shelf->selectedIndex(), 0);
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Backspace));
    EXPECT_TRUE(shelf->filteredItems().isEmpty());
    EXPECT_EQ(shelf->selectedIndex(), 0);
    EXPECT_FALSE(shelf->handleCardListKey(Qt::Key_Backspace));
}

// In the card list Escape undoes one layer for each press: the first closes the preview and must
// not reach the close callback, the second closes the shelf.
TEST_F(PasteShelfModelTest, SpaceFlipsThePreviewAndEscapeClosesItBeforeTheShelf)
{
    setClips({"a"});
    auto shelf = makeShelf();
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Space));
    EXPECT_TRUE(shelf->isPreviewShown());
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Escape));
    EXPECT_FALSE(shelf->showQuickLook());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(shelf->handleCardListKey(Qt::Key_Escape));
    EXPECT_EQ(calls, QStringList{"close"});
}

TEST_F(PasteShelfModelTest, EscapeInTheSearchFieldClearsItThenClosesThePreviewThenTheShelf)
{
    setClips({"apple", "banana"});
    auto shelf = makeShelf();
    // "ban" leaves one clip, so the 2 read after the first Escape shows that the list is filtered
    // anew and not just that the text is gone. The preview stays open through that first press.
    shelf->setSearchText(QStringLiteral("ban"));
    shelf->setShowQuickLook(true);

    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Escape));
    EXPECT_TRUE(shelf->searchText().isEmpty());
    EXPECT_EQ(shelf->filteredItems().size(), 2);
    EXPECT_TRUE(shelf->showQuickLook());
    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Escape));
    EXPECT_FALSE(shelf->showQuickLook());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(shelf->handleSearchFieldKey(Qt::Key_Escape));
    EXPECT_EQ(calls, QStringList{"close"});
}

TEST_F(PasteShelfModelTest, PreviewNeedsASelectedClip)
{
    setClips({"a", "b"});
    auto shelf = makeShelf();
    shelf->setShowQuickLook(true);
    // An index past the two clips is kept as it is. The request for a preview stays set, but with
    // no clip selected there is nothing to show; typing then moves the selection back to 0, and
    // the preview appears with "b".
    shelf->setSelectedIndex(5);
    EXPECT_TRUE(shelf->showQuickLook());
    EXPECT_FALSE(shelf->isPreviewShown());
    // Changing the search keeps the request; the preview follows the selection.
    shelf->setSearchText("b");
    EXPECT_TRUE(shelf->isPreviewShown());
    EXPECT_EQ(shelf->selectedItem()->content, "b");
}

TEST_F(PasteShelfModelTest, CardClicksPasteAndQuickLookTogglesOnTheClickedCard)
{
    setClips({"a", "b", "c"});
    auto shelf = makeShelf();
    // Holds the list as it was shown, because a click hands over both the clip and its index, and
    // the two have to belong together.
    const QList<ClipboardItem> items = shelf->filteredItems();

    shelf->selectAndPaste(items[2], 2);
    EXPECT_EQ(shelf->selectedIndex(), 2);
    EXPECT_EQ(pasted, QStringList{"c"});

    shelf->toggleQuickLook(0);
    EXPECT_EQ(shelf->selectedIndex(), 0);
    EXPECT_TRUE(shelf->isPreviewShown());
    // Quick Look on another card while open: selects it and closes.
    shelf->toggleQuickLook(1);
    EXPECT_EQ(shelf->selectedIndex(), 1);
    EXPECT_FALSE(shelf->showQuickLook());
}

TEST_F(PasteShelfModelTest, EachChangeCarriesTheAnimationItIsShownWith)
{
    setClips({"a", "b"});
    ClipboardCollection work = board("Work");
    manager->setCollections({work});
    using T = ShelfTransition;
    // Each act ends with the change whose animation is checked. Where another animated change
    // comes first, as in typing after Space, the later one must also drop the transition left over
    // from it.
    const struct {
        const char* change;
        std::function<void(PasteShelfModel&)> act;
        ShelfTransition expected;
    } cases[] = {
        {"Space opens the preview", [](auto& s) { s.handleCardListKey(Qt::Key_Space); }, T::quickLook},
        {"Space closes it",
         [](auto& s) {
             // Opens the preview directly, so that the key press under test is the one that closes
             // it.
             s.setShowQuickLook(true);
             s.handleCardListKey(Qt::Key_Space);
         },
         T::quickLook},
        {"a card's Quick Look", [](auto& s) { s.toggleQuickLook(1); }, T::quickLook},
        {"Escape closes the preview",
         [](auto& s) {
             s.setShowQuickLook(true);
             s.handleCardListKey(Qt::Key_Escape);
         },
         T::standard},
        {"the preview's close and copy",
         [](auto& s) {
             s.setShowQuickLook(true);
             s.closePreview();
         },
         T::standard},
        {"a board chip", [&](auto& s) { s.selectCollection(work.id); }, T::boardChange},
        {"the Clipboard chip", [](auto& s) { s.selectCollection(std::nullopt); }, T::boardChange},
        {"the plus button", [](auto& s) { s.openNewCollectionDialog(); }, T::dialogOpening},
        {"Cancel or the backdrop",
         [](auto& s) {
             s.openNewCollectionDialog();
             s.closeNewCollectionDialog();
         },
         T::standard},
        {"Create",
         [](auto& s) {
             s.openNewCollectionDialog();
             s.setNewCollectionName("Trips");
             s.createCollection();
         },
         T::standard},
        {"a swatch",
         [](auto& s) {
             s.openNewCollectionDialog();
             s.setNewCollectionColor("FF9500");
         },
         T::none},
        {"typing a search",
         [](auto& s) {
             s.handleCardListKey(Qt::Key_Space);
             s.setSearchText("a");
         },
         T::none},
        {"an arrow key",
         [](auto& s) {
             s.handleCardListKey(Qt::Key_Space);
             s.handleCardListKey(Qt::Key_Right);
         },
         T::none},
        {"a store update after an animated change",
         [this](auto& s) {
             s.handleCardListKey(Qt::Key_Space);
             // A change that comes from the manager and not from the shelf's own methods has to
             // clear the quickLook transition that Space set just before.
             manager->deleteItem(manager->items()[0].id);
         },
         T::none},
    };
    for (const auto& c : cases) {
        // A new shelf for each case, so no open overlay or pending transition is carried over from
        // the case before.
        auto shelf = makeShelf();
        c.act(*shelf);
        EXPECT_EQ(shelf->transition(), c.expected) << c.change;
        // Taken once: the next refresh animates nothing unless asked again.
        EXPECT_EQ(shelf->takeTransition(), c.expected) << c.change;
        EXPECT_EQ(shelf->transition(), T::none) << c.change;
        // Puts both clips back for the next case, since one of the acts deletes a clip from the
        // shared manager.
        setClips({"a", "b"});
    }
}

TEST_F(PasteShelfModelTest, TransitionTimingsAndReduceMotionReplacingOnlyTheSpring)
{
    using T = ShelfTransition;
    using K = Animation::Kind;
    // Reduce motion changes one row only: quickLook goes from a spring to a 120 ms ease-out. The
    // standard transition is listed with it on and off to show that it keeps its 350 ms curve.
    const struct {
        ShelfTransition transition;
        bool reduceMotion;
        Animation::Kind kind;
        int durationMs; // -1: a spring's own settling time
    } cases[] = {
        {T::none, false, K::easeOut, 0},
        {T::quickLook, false, K::spring, -1},
        {T::quickLook, true, K::easeOut, 120},
        {T::standard, false, K::timingCurve, 350},
        {T::standard, true, K::timingCurve, 350},
        {T::dialogOpening, true, K::timingCurve, 150},
        {T::boardChange, true, K::timingCurve, 120},
    };
    for (const auto& c : cases) {
        const Animation animation = shelfAnimation(c.transition, c.reduceMotion);
        SCOPED_TRACE(int(c.transition));
        EXPECT_EQ(animation.kind, c.kind);
        // Rows with -1 check the kind alone.
        if (c.durationMs >= 0) {
            EXPECT_EQ(animation.durationMs, c.durationMs);
        }
    }
    const Animation spring = shelfAnimation(T::quickLook, false);
    EXPECT_DOUBLE_EQ(spring.response, 0.25);
    EXPECT_DOUBLE_EQ(spring.dampingFraction, 0.8);
    // The in-out curves are symmetric about their middle; the ease-out is not.
    EXPECT_NEAR(shelfAnimation(T::boardChange, false).valueForProgress(0.5), 0.5, 0.01);
    EXPECT_GT(Animation::dsQuick().valueForProgress(0.5), 0.6);
}

TEST_F(PasteShelfModelTest, MenuOpensTheDashboardAndSettingsAndClearsAtOnce)
{
    // Clearing the history keeps pinned clips, so one of each is needed to see that it removes the
    // loose one and nothing more.
    QList<ClipboardItem> items = {clip("pinned", 2, true), clip("loose", 1)};
    manager->setItems(items);
    auto shelf = makeShelf();
    const QList<ShelfMenuEntry> entries = shelf->optionsMenuEntries();
    QStringList titles;
    for (const ShelfMenuEntry& entry : entries)
        titles << entry.title;
    EXPECT_EQ(titles,
              (QStringList{"Open Full Dashboard", "Settings\u2026", "", "Enable Incognito Mode", "Clear All History"}));
    EXPECT_TRUE(entries.last().destructive);

    shelf->trigger(ShelfMenuEntry::Action::openDashboard);
    shelf->trigger(ShelfMenuEntry::Action::openSettings);
    EXPECT_EQ(calls, (QStringList{"dashboard", "settings"}));
    shelf->trigger(ShelfMenuEntry::Action::clearHistory);
    EXPECT_EQ(contents(shelf->filteredItems()), QStringList{"pinned"});
}

TEST_F(PasteShelfModelTest, IncognitoGoesThroughTheStoresPauseAndResume)
{
    // Incognito is a pause without an end date, so the manager's own state is checked and not a
    // flag of the shelf. Switching on and off gives one signal each, hence the 2.
    auto shelf = makeShelf();
    QSignalSpy monitoring(manager.get(), &ClipboardManager::monitoringStateChanged);

    shelf->trigger(ShelfMenuEntry::Action::toggleIncognito);
    EXPECT_TRUE(manager->isIncognitoMode());
    EXPECT_TRUE(manager->isPaused());
    EXPECT_FALSE(manager->pauseUntilDate().has_value());
    EXPECT_EQ(shelf->optionsMenuEntries()[3].title, "Disable Incognito");

    shelf->trigger(ShelfMenuEntry::Action::toggleIncognito);
    EXPECT_FALSE(manager->isIncognitoMode());
    EXPECT_FALSE(manager->isPaused());
    EXPECT_EQ(monitoring.size(), 2);

    // A timed pause from elsewhere is ended, with its end date.
    manager->pause(15);
    // The same entry that starts a pause ends any pause that is running, so on a timed one it
    // resumes capture and does not turn it into an endless one.
    shelf->trigger(ShelfMenuEntry::Action::toggleIncognito);
    EXPECT_FALSE(manager->isPaused());
    EXPECT_FALSE(manager->pauseUntilDate().has_value());
}

TEST_F(PasteShelfModelTest, NewPinboardStartsEmptyAndCreatesAManualBoardAsTyped)
{
    ClipboardCollection work = board("Work");
    manager->setCollections({work});
    auto shelf = makeShelf();
    shelf->selectCollection(work.id);

    shelf->openNewCollectionDialog();
    EXPECT_TRUE(shelf->showNewCollectionDialog());
    EXPECT_EQ(shelf->newCollectionName(), "");
    EXPECT_EQ(shelf->newCollectionColor(), "007AFF");
    EXPECT_FALSE(shelf->canCreateCollection());
    // With an empty name this does nothing at all: no board is added and the dialog stays open.
    shelf->createCollection();
    EXPECT_EQ(manager->collections().size(), 1);
    EXPECT_TRUE(shelf->showNewCollectionDialog());

    // Two spaces count as a name, because it is used as typed and not trimmed.
    shelf->setNewCollectionName("  ");
    shelf->setNewCollectionColor("34C759");
    shelf->createCollection();
    ASSERT_EQ(manager->collections().size(), 2);
    const ClipboardCollection& added = manager->collections().last();
    EXPECT_EQ(added.name, "  ");
    EXPECT_EQ(added.icon, "folder.fill");
    EXPECT_EQ(added.colorHex, "34C759");
    EXPECT_FALSE(added.rules.has_value());
    EXPECT_FALSE(shelf->showNewCollectionDialog());
    // Creating a board does not switch to it; the shelf stays on the one chosen before.
    EXPECT_EQ(shelf->selectedCollectionID(), work.id);

    // Cancelling keeps the fields; opening again resets them.
    shelf->openNewCollectionDialog();
    shelf->setNewCollectionName("Draft");
    shelf->setNewCollectionColor("FF2D55");
    shelf->closeNewCollectionDialog();
    EXPECT_EQ(manager->collections().size(), 2);
    EXPECT_EQ(shelf->newCollectionName(), "Draft");
    shelf->openNewCollectionDialog();
    EXPECT_EQ(shelf->newCollectionName(), "");
    EXPECT_EQ(shelf->newCollectionColor(), "007AFF");
}

} // namespace
} // namespace pindra
