// The board picker of the detail pane and the context menu's "Add to
// Board" items: which boards they list, which item is checked, what the
// picker's label shows and what choosing an item does to the clip.

#include "DashboardFixture.h"

#include "dashboard/views/detail/boards/BoardPickerModel.h"
#include "dashboard/views/ClipContextMenu.h"
#include "dashboard/views/detail/boards/ClipBoardBlock.h"

#include <QMenu>

namespace pindra::test {
namespace {

using Kind = BoardMenuEntry::Kind;

// Checks the choice of a board in three layers: functions that turn a clip and the boards into
// menu entries or a label, chooseBoardMenuEntry, which applies one entry to the store, and QMenus
// whose actions are triggered. Expected menus are written as lists of strings, so order, dividers
// and checkmarks are compared together. SetUp stores one clip and four boards, and clipOn assigns
// the clip and hands back a copy. A test that changes the store afterwards has to fetch the clip
// again.
ClipboardCollection board(const QString& name, const QString& icon = QStringLiteral("folder.fill"),
                          const QString& colorHex = QStringLiteral("10B981"))
{
    ClipboardCollection made;
    made.name = name;
    made.icon = icon;
    made.colorHex = colorHex;
    return made;
}

// An item as the tests write it: its title, "---" for a divider, and a
// trailing " ✓" when it carries the checkmark.
QStringList shownEntries(const QList<BoardMenuEntry>& entries)
{
    QStringList shown;
    for (const BoardMenuEntry& entry : entries) {
        // Only dividers are told apart. A "New Board…" entry is written by its title just like a
        // board, so its kind needs a check of its own.
        if (entry.kind == Kind::divider)
            shown << QStringLiteral("---");
        else
            shown << entry.title + (entry.checked ? QStringLiteral(" ✓") : QString());
    }
    return shown;
}

// The four boards differ in what matters to the menus and the label: a plain one, one with an
// emoji icon and a colour that does not parse, one with rules and one that is locked.
class BoardPickerModelTest : public DashboardFixture {
protected:
    ClipboardCollection work = board(QStringLiteral("Work"));
    ClipboardCollection food = board(QStringLiteral("Food"), QStringLiteral("🍕"), QStringLiteral("not a colour"));
    // One rule, type equals "text", together with includeManual: the board can hold a clip by its
    // rule and by assignment, and the menus must mark only the assignment.
    ClipboardCollection smart = [] {
        ClipboardCollection made = board(QStringLiteral("Texts"), QStringLiteral("sparkles"));
        BoardRules rules;
        rules.rules << BoardRule{QUuid::createUuid(), BoardRule::Field::type, BoardRule::Op::equals,
                                 QStringLiteral("text")};
        rules.includeManual = true;
        made.rules = rules;
        return made;
    }();
    ClipboardCollection vault = [] {
        ClipboardCollection made = board(QStringLiteral("Vault"), QStringLiteral("lock.fill"));
        made.isLocked = true;
        return made;
    }();

    void SetUp() override
    {
        seed({made(QStringLiteral("clip"), 10)});
        // The menus must keep this order, so tests can reach the boards by index: "Work" is 2,
        // "Food" 3, "Texts" 4 and "Vault" 5.
        manager->setCollections({work, food, smart, vault});
    }
    QUuid clipID() const { return stored(QStringLiteral("clip")).id; }
    // Assigns through the manager, where nullopt takes the clip off its board, and returns a copy
    // made after the change. The copy does not follow later changes.
    ClipboardItem clipOn(std::optional<QUuid> boardID)
    {
        manager->setCollection(boardID, clipID());
        return stored(QStringLiteral("clip"));
    }
};

TEST_F(BoardPickerModelTest, BothMenusListEveryBoardInStoredOrderAndCheckTheClipsOwnByIdOnly)
{
    // An id that belongs to no stored board, as a clip may still carry.
    const QUuid gone = QUuid::createUuid();
    struct Case {
        const char* name;
        std::optional<QUuid> boardID;
        QStringList boardItems; // after "None" and the divider
        // Not simply the opposite of a checked board: for a board that is gone, neither "None" nor
        // any board is checked.
        bool noneChecked;
    };
    const QList<Case> cases{
        {"on no board", std::nullopt, {"Work", "🍕 Food", "Texts", "Vault"}, true},
        {"on a manual board", work.id, {"Work ✓", "🍕 Food", "Texts", "Vault"}, false},
        {"on an emoji board", food.id, {"Work", "🍕 Food ✓", "Texts", "Vault"}, false},
        // The smart board lists the clip by its rules too; the mark follows
        // the hand-made assignment alone.
        {"on a smart board", smart.id, {"Work", "🍕 Food", "Texts ✓", "Vault"}, false},
        {"on a locked board", vault.id, {"Work", "🍕 Food", "Texts", "Vault ✓"}, false},
        {"on a board that is gone", gone, {"Work", "🍕 Food", "Texts", "Vault"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one stored clip; each assignment replaces the one from the case before.
        const ClipboardItem clip = clipOn(c.boardID);
        // With no board the first entry becomes "None (Unassigned) ✓"; in the other cases the mark
        // is empty and the title stands alone.
        const QString mark = c.noneChecked ? QStringLiteral(" ✓") : QString();
        EXPECT_EQ(shownEntries(boardPickerItems(clip, manager->collections())),
                  QStringList({"None (Unassigned)" + mark, "---"}) + c.boardItems);
        // With boards present, the submenu differs from the picker only in the title of its first
        // item.
        EXPECT_EQ(shownEntries(addToBoardMenuItems(clip, manager->collections())),
                  QStringList({"None (Remove from Board)" + mark, "---"}) + c.boardItems);
    }
}

TEST_F(BoardPickerModelTest, OnlyTheSubmenuOffersANewBoardAndOnlyWhileThereIsNoBoard)
{
    manager->setCollections({});
    const ClipboardItem clip = stored(QStringLiteral("clip"));
    EXPECT_EQ(shownEntries(boardPickerItems(clip, {})), QStringList({"None (Unassigned) ✓", "---"}));
    const QList<BoardMenuEntry> submenu = addToBoardMenuItems(clip, {});
    EXPECT_EQ(shownEntries(submenu), QStringList({"None (Remove from Board) ✓", "---", "New Board…"}));
    // The title alone would not show that choosing this entry opens the editor; its kind decides
    // that.
    EXPECT_EQ(submenu.last().kind, Kind::newBoard);

    // A single board is enough to make the "New Board…" entry disappear.
    manager->setCollections({work});
    EXPECT_EQ(shownEntries(addToBoardMenuItems(clip, manager->collections())),
              QStringList({"None (Remove from Board) ✓", "---", "Work"}));
}

TEST_F(BoardPickerModelTest, TwoBoardsOfOneNameAreTwoItemsAndTheMarkFollowsTheId)
{
    // Same name, icon and colour as `work`; only the id tells them apart.
    const ClipboardCollection twin = board(QStringLiteral("Work"), QStringLiteral("folder.fill"));
    manager->setCollections({work, twin});
    const QList<BoardMenuEntry> items = boardPickerItems(clipOn(twin.id), manager->collections());
    // "None", the divider and the two boards. The assertion also guards the indexes 2 and 3 below.
    ASSERT_EQ(items.size(), 4);
    EXPECT_FALSE(items[2].checked);
    EXPECT_EQ(items[2].boardID, work.id);
    EXPECT_TRUE(items[3].checked);
    EXPECT_EQ(items[3].boardID, twin.id);
}

TEST_F(BoardPickerModelTest, TheLabelShowsTheClipsBoardInItsColourOrNoBoard)
{
    struct Case {
        const char* name;
        std::optional<QUuid> boardID;
        QString text;
        bool hasBoard;
        Color dot;
    };
    // The stored "10B981" gives the parts 0x10, 0xB9 and 0x81. "not a colour" gives none, so that
    // dot falls back to blue.
    const QList<Case> cases{
        {"no board", std::nullopt, "No board", false, {}},
        {"a board", work.id, "Work", true, Color(QColor(0x10, 0xB9, 0x81))},
        // The name alone: an emoji icon shows only in the menus.
        {"a colour that does not parse", food.id, "Food", true, Color::blue()},
        {"a board that is gone", QUuid::createUuid(), "No board", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoardPickerLabel label = boardPickerLabel(clipOn(c.boardID), manager->collections());
        EXPECT_EQ(label.text, c.text);
        EXPECT_EQ(label.board.has_value(), c.hasBoard);
        // Without a board the dot has no expected value, so the empty colour in those rows is not
        // compared.
        if (c.hasBoard) {
            EXPECT_EQ(label.dot, c.dot);
        }
    }
}

TEST_F(BoardPickerModelTest, ChoosingAnItemPutsTheClipOnTheBoardOrTakesItOffAndNeverMovesTheSelection)
{
    // Selected first, so that the check at the end can show that no choice moved the selection.
    model->selectItem(stored(QStringLiteral("clip")));
    // Builds the entries afresh from the stored clip, as a newly opened menu would, and finds one
    // by title. A failed ASSERT leaves only this lambda, so the test goes on with its next step.
    const auto choose = [&](const QString& title) {
        const QList<BoardMenuEntry> items = boardPickerItems(stored(QStringLiteral("clip")), manager->collections());
        const auto entry = std::find_if(items.cbegin(), items.cend(),
                                        [&](const BoardMenuEntry& item) { return item.title == title; });
        ASSERT_NE(entry, items.cend()) << title.toStdString();
        chooseBoardMenuEntry(*model, *entry, clipID());
    };

    choose(QStringLiteral("Work"));
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, work.id);
    EXPECT_TRUE(manager->hasPendingSave());

    // The board it is already on: it stays there, indexed and saved again.
    recorder.calls.clear();
    // Clears the save left by the first choice, as the line above clears the recorded calls; what
    // is seen next can only come from the second choice.
    manager->cancelPendingSave();
    choose(QStringLiteral("Work"));
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, work.id);
    EXPECT_TRUE(recorder.calls.contains(QStringLiteral("indexClip clip")));
    EXPECT_TRUE(manager->hasPendingSave());

    choose(QStringLiteral("None (Unassigned)"));
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, std::nullopt);
    // Taking off a clip that is on no board must be harmless and leave it without one.
    choose(QStringLiteral("None (Unassigned)"));
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, std::nullopt);

    EXPECT_EQ(model->selectedItemID, clipID());
    EXPECT_FALSE(model->boardDraft.has_value());
}

TEST_F(BoardPickerModelTest, AClipPutOnAClosedLockedBoardStaysButIsHiddenUntilTheBoardIsOpened)
{
    // The entry is written by hand: kind, title, checkmark and board id. It needs no menu to have
    // been built.
    chooseBoardMenuEntry(*model, {Kind::board, QStringLiteral("Vault"), false, vault.id}, clipID());
    EXPECT_TRUE(exists(QStringLiteral("clip")));
    // The clip is still stored, as the line above shows, but the list of visible items leaves it
    // out while the board is closed.
    EXPECT_TRUE(contents(manager->visibleItems()).isEmpty());
    EXPECT_FALSE(model->selectedItem().has_value());
}

TEST_F(BoardPickerModelTest, NewBoardOpensTheEditorOnANewManualBoardAndLeavesTheClipWhereItIs)
{
    manager->setCollections({});
    // With no boards the submenu ends in the "New Board…" entry, which last() picks below.
    const QList<BoardMenuEntry> submenu = addToBoardMenuItems(stored(QStringLiteral("clip")), {});
    chooseBoardMenuEntry(*model, submenu.last(), clipID());
    ASSERT_TRUE(model->boardDraft.has_value());
    EXPECT_TRUE(model->boardDraft->isNew);
    EXPECT_EQ(model->boardDraft->board.icon, QStringLiteral("folder.fill"));
    EXPECT_EQ(model->boardDraft->board.colorHex, QStringLiteral("1877F2"));
    EXPECT_FALSE(model->boardDraft->board.rules.has_value());
    // So far there is only a draft: no board is stored, and the clip has not been assigned to one.
    EXPECT_TRUE(manager->collections().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, std::nullopt);
}

TEST_F(BoardPickerModelTest, TheContextMenuGetsTheSubmenuItemsAndItsActionsAssign)
{
    QMenu menu;
    // The filler is a callable that takes a menu and a clip; it is called at once here, while the
    // context menu test below passes it on.
    addToBoardMenuFiller (*model)(menu, clipOn(work.id));
    QStringList shown;
    // Reads the QMenu back in the notation of shownEntries, so real actions can be compared in the
    // same way as entries.
    for (const QAction* action : menu.actions())
        shown << (action->isSeparator() ? QStringLiteral("---")
                                        : action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString()));
    EXPECT_EQ(shown, QStringList({"None (Remove from Board)", "---", "Work ✓", "🍕 Food", "Texts", "Vault"}));
    // Only the checked item is checkable: the others draw no empty box.
    EXPECT_FALSE(menu.actions()[3]->isCheckable());

    // Index 4 is "Texts", after "None", the divider, "Work" and "Food"; index 0 below takes the
    // clip off again.
    menu.actions()[4]->trigger();
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, smart.id);
    menu.actions()[0]->trigger();
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, std::nullopt);
}

TEST_F(BoardPickerModelTest, TheClipContextMenusAddToBoardSubmenuHoldsTheBoardsAndAssigns)
{
    const ClipboardItem clip = clipOn(food.id);
    QMenu menu;
    // The command callback does nothing, so the assignment checked at the end must come from the
    // submenu's own actions.
    fillClipContextMenu(
        menu, clipContextMenu(clip, ClipMenuPlace::row, {}), clip, [](ClipCommand) {}, addToBoardMenuFiller(*model));
    QMenu* submenu = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->menu() && action->text() == QStringLiteral("Add to Board"))
            submenu = action->menu();
    }
    ASSERT_NE(submenu, nullptr);
    // "None", the divider and four boards. "Food", the clip's board, is at index 3 and "Work" at
    // index 2.
    ASSERT_EQ(submenu->actions().size(), 6);
    EXPECT_TRUE(submenu->actions()[3]->isChecked());
    submenu->actions()[2]->trigger();
    EXPECT_EQ(stored(QStringLiteral("clip")).collectionID, work.id);
}

TEST_F(BoardPickerModelTest, ABoardNameWithAnAmpersandShowsItInTheMenu)
{
    manager->setCollections({board(QStringLiteral("R&D"))});
    QMenu menu;
    fillAddToBoardMenu(menu, *model, clipID());
    ASSERT_EQ(menu.actions().size(), 3);
    // In an action's text a single "&" marks a shortcut letter, and iconText drops it: an
    // unescaped "R&D" would come back as "RD". Getting "R&D" shows that the name was escaped as
    // "R&&D".
    EXPECT_EQ(menu.actions()[2]->iconText(), QStringLiteral("R&D"));
}

} // namespace
} // namespace pindra::test
