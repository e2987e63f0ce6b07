/*
 * Drives the dashboard model through its public calls and checks the state it leaves in its own
 * fields and in the history store. Tests that post notifications, drop clips or score meanings
 * must let the event loop or the executor turn before the effect can be read. The later tests
 * compare a model that has lived through changes with a reference, either a model made fresh at
 * that moment or a direct match of the board's rules, so that a list or count kept too long shows
 * up as a difference.
 */
#include "DashboardFixture.h"

#include "boards/BoardQuery.h"

using namespace pindra;
using namespace pindra::test;

namespace {

class DashboardHandlersTest : public DashboardFixture {
protected:
    // The icon, colour and note differ from what a new board draft starts with, so a copied board
    // can be told from one filled with defaults. A smart board takes the default rules, which a
    // test then replaces or extends.
    ClipboardCollection board(const QString& name, bool smart = false, bool locked = false)
    {
        ClipboardCollection b;
        b.name = name;
        b.icon = "star";
        b.colorHex = "FF0000";
        b.note = "a note";
        b.showInPopup = true;
        b.isLocked = locked;
        if (smart)
            b.rules = defaultSmartRules();
        return b;
    }
    // `count` clips "deploy clip i", every third "lunch clip i" instead,
    // `spacing` seconds apart from now back; every `nth` is on `onBoard`,
    // and with `links` every fourth is a link.
    void seedDeploysAndLunches(int count, double spacing, const ClipboardCollection& onBoard, int nth,
                               bool links = false)
    {
        QList<ClipboardItem> items;
        for (int i = 0; i < count; ++i) {
            // A remainder of 0 gives "lunch": clips 0, 3 and 6 are lunches, 1, 2, 4 and 5 deploys.
            // Clip 0 is stamped now and higher numbers are older. The link test uses the same
            // index, so clip 4 is a deploy that is a link and clip 12 a lunch that is a link.
            ClipboardItem item = made(QStringLiteral("%1 clip %2").arg(i % 3 ? "deploy" : "lunch").arg(i), i * spacing,
                                      links && i % 4 == 0 ? ClipboardType::link : ClipboardType::text);
            // Clip 0 satisfies this for whatever `nth` is given, so the board gets at least one
            // clip when `count` is above zero. `nth` itself must not be zero, as it is the
            // divisor.
            if (i % nth == 0)
                item.collectionID = onBoard.id;
            items << item;
        }
        seed(items);
    }
    // Drops a text on a target and lets its effect run.
    void drop(const std::function<bool(const QList<QVariant>&)>& target, const QString& text)
    {
        // The target answers before it has done anything, so the answer says that the drop was
        // taken, not that a clip changed. The event loop has to turn before the store is read.
        EXPECT_TRUE(target({QVariant(text)}));
        QCoreApplication::processEvents();
    }
};

TEST_F(DashboardHandlersTest, StartsFromItsInitialState)
{
    // Stored before the new model is made, so the check below covers a value found in the
    // preferences and not the built-in one.
    preferences.setValue("isGridView", true);
    const QUuid id = QUuid::createUuid();
    auto fresh = makeModel(DashboardCategory::stats, id);
    EXPECT_EQ(fresh->selectedCategory, DashboardCategory::stats);
    EXPECT_EQ(fresh->selectedItemID, id);
    EXPECT_EQ(fresh->themeMode, "system");
    EXPECT_EQ(fresh->newTagColor, "3b82f6");
    EXPECT_EQ(fresh->sortOption, SortOption::dateAdded);
    EXPECT_TRUE(fresh->isGridView());
    EXPECT_FALSE(fresh->pendingDestruction);
    EXPECT_FALSE(fresh->isSemanticAvailable);
    // The tag colour a model starts with must be the first one on offer. The list may spell it in
    // capitals, hence the lower case before comparing.
    EXPECT_EQ(QString(MainDashboardModel::tagAvailableColors.front()).toLower(), fresh->newTagColor);

    EXPECT_EQ(dashboardCategoryFromRawValue("All Clips"), DashboardCategory::all);
    // The lookup takes the exact raw value: other capitals, the enumerator's name and an empty
    // text give no category.
    for (const char* text : {"all", "all clips", ""})
        EXPECT_FALSE(dashboardCategoryFromRawValue(QString::fromUtf8(text))) << text;
    // The raw value and the enumerator's name differ here, "Alphabetical" against
    // `alphabetically`, so passing the name must fail.
    EXPECT_EQ(sortOptionFromRawValue("Alphabetical"), SortOption::alphabetically);
    EXPECT_FALSE(sortOptionFromRawValue("alphabetically"));
}

// The rail item follows from the category unless a board is shown, in which case it is the clips
// item whatever the category: trash with a board counts as clips, trash without one as trash. The
// clips button then has nothing to do if the rail is already on clips, and otherwise moves to All
// Clips.
TEST_F(DashboardHandlersTest, RailItemAndClipsButton)
{
    const struct {
        DashboardCategory category;
        bool board;
        DashboardRailItem item;
        DashboardCategory afterClips;
    } cases[] = {
        {DashboardCategory::pinned, false, DashboardRailItem::clips, DashboardCategory::pinned},
        {DashboardCategory::code, false, DashboardRailItem::clips, DashboardCategory::code},
        {DashboardCategory::trash, true, DashboardRailItem::clips, DashboardCategory::trash},
        {DashboardCategory::snippets, true, DashboardRailItem::clips, DashboardCategory::snippets},
        {DashboardCategory::snippets, false, DashboardRailItem::snippets, DashboardCategory::all},
        {DashboardCategory::pasteRules, false, DashboardRailItem::rules, DashboardCategory::all},
        {DashboardCategory::aiTools, false, DashboardRailItem::ai, DashboardCategory::all},
        {DashboardCategory::stats, false, DashboardRailItem::stats, DashboardCategory::all},
        {DashboardCategory::trash, false, DashboardRailItem::trash, DashboardCategory::all},
        {DashboardCategory::settings, false, DashboardRailItem::settings, DashboardCategory::all},
    };
    const ClipboardCollection b = board("B");
    for (const auto& c : cases) {
        // Selecting the category also drops the board left by the row before, so it has to come
        // ahead of showBoard().
        model->selectCategory(c.category);
        if (c.board)
            model->showBoard(b);
        // Set after showBoard(), which clears the selection. Set earlier, it would be gone before
        // the clips button is tried.
        model->selectedItemID = QUuid::createUuid();
        EXPECT_EQ(model->activeRailItem(), c.item) << rawValue(c.category).toStdString();
        model->showClipsFromRail();
        EXPECT_EQ(model->selectedCategory, c.afterClips);
        // Only a move to All Clips clears the board and the selection.
        const bool moved = c.item != DashboardRailItem::clips;
        EXPECT_EQ(model->selectedBoard.has_value(), c.board && !moved);
        EXPECT_EQ(model->selectedItemID.has_value(), !moved);
    }
}

TEST_F(DashboardHandlersTest, NavigationClearsWhatItShould)
{
    const ClipboardCollection b = board("B");
    model->selectCategory(DashboardCategory::pinned);
    model->selectedItemID = QUuid::createUuid();
    model->selectedItemIDs = {QUuid::createUuid()};
    // Showing a board replaces the clip selection but leaves the category beneath it alone, so the
    // dashboard has somewhere to return to when the board goes.
    model->showBoard(b);
    EXPECT_EQ(model->selectedCategory, DashboardCategory::pinned);
    EXPECT_EQ(model->selectedBoard->id, b.id);
    EXPECT_FALSE(model->selectedItemID);
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());

    model->selectedItemIDs = {QUuid::createUuid()};
    // The category is the one already selected. Choosing it again must still leave the board and
    // empty the multiple selection, so the call may not return early on an equal value.
    model->selectCategory(DashboardCategory::pinned);
    EXPECT_FALSE(model->selectedBoard);
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());

    // The editor's end selects the board on All Clips, or no board.
    model->finishBoardEditing(b);
    EXPECT_EQ(model->selectedCategory, DashboardCategory::all);
    EXPECT_EQ(model->selectedBoard->id, b.id);
    model->finishBoardEditing(std::nullopt);
    EXPECT_FALSE(model->selectedBoard);
}

TEST_F(DashboardHandlersTest, Notifications)
{
    const ClipboardCollection b = board("B");
    const QUuid clip = QUuid::createUuid();
    model->showBoard(b);
    model->selectedItemID = clip;
    // A category that arrives by notification closes the board but keeps the selected clip, unlike
    // showBoard(), which clears it.
    notifications.post("ShowDashboardCategory", QVariant::fromValue(DashboardCategory::trash));
    EXPECT_EQ(model->selectedCategory, DashboardCategory::trash);
    EXPECT_FALSE(model->selectedBoard);
    EXPECT_EQ(model->selectedItemID, clip);

    // A title instead of a category changes nothing.
    notifications.post("ShowDashboardCategory", QVariant(QStringLiteral("All Clips")));
    EXPECT_EQ(model->selectedCategory, DashboardCategory::trash);

    model->selectCategory(DashboardCategory::settings);
    // Sent from the settings category, where there is no clip list to search, so the model has to
    // move to All Clips as well as take the focus.
    notifications.post("FocusDashboardSearch");
    EXPECT_EQ(model->selectedCategory, DashboardCategory::all);
    EXPECT_TRUE(model->isSearchFocused);

    preferences.setValue("themeMode", "dark");
    notifications.post("ThemeChanged");
    EXPECT_EQ(model->themeMode, "dark");
    // Removing the preference tests the fallback: with no stored value the theme must return to
    // "system" and not stay on the last one read.
    preferences.remove("themeMode");
    notifications.post("ThemeChanged");
    EXPECT_EQ(model->themeMode, "system");
}

TEST_F(DashboardHandlersTest, MeaningScoresBelongToTheCurrentText)
{
    seed({made("red car", 10), made("crimson automobile", 20)});
    // Texts without a vector of their own get this one. Both clips and the query then point the
    // same way, so both clips earn a score.
    embedder.setFallback(std::vector<double>{1, 0});
    semantic.update({{stored("red car").id, "red car"}, {stored("crimson automobile").id, "crimson automobile"}}, {});
    // The answer about the model comes back through the executor and the event loop, so the
    // availability flag can be relied on only after settle().
    model->loadSemanticAvailability();
    settle();
    ASSERT_TRUE(model->isSemanticAvailable);

    model->setQuery({"red car", {}});
    EXPECT_TRUE(model->semanticScores.isEmpty()) << "emptied at once";
    settle();
    EXPECT_EQ(model->semanticScores.size(), 2);

    // A slow answer for an older text is dropped.
    model->setQuery({"red ca", {}});
    model->setQuery({"red cars", {}});
    EXPECT_TRUE(model->semanticScores.isEmpty());
    // This vector is at right angles to the {1, 0} of the clips, a cosine of 0 against 1 for "red
    // cars", so scores taken from the older text would be of another kind. It can be scripted this
    // late because the executor has not run yet.
    embedder.setVector("red ca", {0, 1});
    settle();
    EXPECT_EQ(model->semanticScores.size(), 2);

    // Spaces at the ends change nothing; one word, or words joined by a
    // tab, empty the scores and start nothing.
    model->setQuery({"  red cars ", {}});
    EXPECT_EQ(model->semanticScores.size(), 2);
    for (const QString text : {"red", "red\tcar"}) {
        // The number of texts embedded so far is kept to compare with later: empty scores alone
        // would not show that no work had been started.
        const qsizetype embedded = embedder.embedded().size();
        model->setQuery({text, {}});
        EXPECT_TRUE(model->semanticScores.isEmpty()) << text.toStdString();
        settle();
        EXPECT_TRUE(model->semanticScores.isEmpty()) << text.toStdString();
        EXPECT_EQ(embedder.embedded().size(), embedded) << text.toStdString();
    }
}

TEST_F(DashboardHandlersTest, WithoutAModelNoScoresAreAsked)
{
    // Built without a model and given an executor of its own. The fixture's settle() would not run
    // that executor, so the test turns it and the event loop by hand.
    FakeSentenceEmbedder none(false);
    ManualExecutor executor;
    SemanticSearch unavailable(none, executor);
    MainDashboardModel dashboard(
        MainDashboardModel::Dependencies{*manager, preferences, clock, scheduler, &notifications, &unavailable});
    dashboard.loadSemanticAvailability();
    executor.runAll();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dashboard.isSemanticAvailable);
    dashboard.setQuery({"red car", {}});
    executor.runAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dashboard.semanticScores.isEmpty());
    EXPECT_TRUE(none.embedded().isEmpty());
}

TEST_F(DashboardHandlersTest, TypedFilterWordsBecomeChips)
{
    // The blank after the word ends it, which is what turns "type:image" into a chip. The text may
    // keep blanks, so it is trimmed before the check.
    model->setQuery({"type:image ", {}});
    EXPECT_EQ(model->query.tokens, QList<SearchToken>{SearchToken::type(ClipboardType::image)});
    EXPECT_TRUE(model->query.text.trimmed().isEmpty());
}

TEST_F(DashboardHandlersTest, NewBoardsAndBoardMenu)
{
    // Starting a second draft replaces the first, and the two kinds start differently: a manual
    // board has no rules and stays out of the popup, a smart one brings the default rules and is
    // shown there.
    model->startNewBoard(false);
    ASSERT_TRUE(model->boardDraft);
    EXPECT_TRUE(model->boardDraft->isNew);
    EXPECT_EQ(model->boardDraft->board.icon, "folder.fill");
    EXPECT_EQ(model->boardDraft->board.colorHex, "1877F2");
    EXPECT_FALSE(model->boardDraft->board.showInPopup);
    EXPECT_FALSE(model->boardDraft->board.rules);
    model->startNewBoard(true);
    EXPECT_EQ(model->boardDraft->board.icon, "sparkles");
    EXPECT_EQ(model->boardDraft->board.colorHex, "8B5CF6");
    EXPECT_TRUE(model->boardDraft->board.showInPopup);
    EXPECT_EQ(model->boardDraft->board.rules, defaultSmartRules());
    EXPECT_TRUE(defaultSmartRules().includeManual);

    // Flattens a menu to its titles with "-" for a divider, so that order, wording and grouping
    // are compared in one go.
    auto titles = [&](const ClipboardCollection& b) {
        QStringList list;
        for (const BoardMenuItem& item : model->boardMenu(b))
            list << (item.action == BoardMenuItem::Action::divider ? "-" : item.title);
        return list;
    };
    EXPECT_EQ(titles(board("M")), (QStringList{"Edit Board…", "Make Smart…", "-", "Delete Board"}));
    EXPECT_EQ(titles(board("S", true)), (QStringList{"Edit Board…", "Edit Rules…", "Duplicate", "-", "Delete Board"}));

    // "Make Smart…" only fills the draft.
    const ClipboardCollection manual = board("M");
    // The board is put into the store first so that the last check can tell the draft from the
    // stored board: the draft has rules, the stored one must still have none.
    manager->setCollections({manual});
    model->performBoardMenuItem(BoardMenuItem::Action::makeSmart, manual);
    EXPECT_EQ(model->boardDraft->board.id, manual.id);
    EXPECT_FALSE(model->boardDraft->isNew);
    EXPECT_TRUE(model->boardDraft->board.rules);
    EXPECT_FALSE(manager->collections().first().rules);
}

TEST_F(DashboardHandlersTest, DuplicateKeepsTheRulesAndIsUnlocked)
{
    ClipboardCollection smart = board("Smart", true, true);
    // Edits the rules before copying, so the comparison below covers the board's own limit as well
    // as the rules it started with.
    smart.rules->limit = 5;
    manager->setCollections({smart});
    model->duplicateBoard(smart);
    // Copying the same board twice must give two boards with separate ids. The name is not
    // numbered, so both are called "Smart Copy".
    model->duplicateBoard(smart);
    ASSERT_EQ(manager->collections().size(), 3);
    // Starts at 1 because the board that was copied keeps its place at index 0 and the copies come
    // after it.
    for (int i = 1; i < 3; ++i) {
        const ClipboardCollection& copy = manager->collections()[i];
        EXPECT_NE(copy.id, smart.id);
        EXPECT_EQ(copy.name, "Smart Copy");
        EXPECT_FALSE(copy.isLocked);
        EXPECT_EQ(copy.rules, smart.rules);
        EXPECT_EQ(copy.icon, smart.icon);
        EXPECT_EQ(copy.note, smart.note);
        EXPECT_EQ(copy.showInPopup, smart.showInPopup);
    }
}

TEST_F(DashboardHandlersTest, DeletingTheShownBoardFallsBackToTheCategory)
{
    const ClipboardCollection shown = board("Shown");
    const ClipboardCollection other = board("Other");
    manager->setCollections({shown, other});
    model->selectCategory(DashboardCategory::pinned);
    model->showBoard(shown);
    // Deleting a board that is not on show must leave the shown one selected. The model therefore
    // has to compare ids and not clear the selection after each deletion.
    model->deleteBoard(other);
    EXPECT_EQ(model->selectedBoard->id, shown.id);
    model->deleteBoard(shown);
    EXPECT_FALSE(model->selectedBoard);
    // showBoard() never changed the category, so Pinned is still there to fall back to.
    EXPECT_EQ(model->selectedCategory, DashboardCategory::pinned);
    EXPECT_TRUE(manager->collections().isEmpty());
}

TEST_F(DashboardHandlersTest, DeletingALockedBoardAsksForThePassword)
{
    const ClipboardCollection locked = board("Vault", false, true);
    ClipboardItem secret = made("secret", 10);
    secret.collectionID = locked.id;
    manager->setCollections({locked});
    seed({secret});
    model->showBoard(locked);

    // The fake's answer has to be in place before deleteBoard() asks for the password. A cancelled
    // prompt must leave the board, the selection and the hiding of its clips as they were.
    authenticator.nextAnswer = FakeAuthenticator::failure(Authenticator::cancelled);
    model->deleteBoard(locked);
    EXPECT_EQ(manager->collections().size(), 1);
    EXPECT_TRUE(shown().isEmpty()) << "its clips stay hidden";
    EXPECT_TRUE(model->selectedBoard);

    // The same call with an accepted password deletes the board, and because it was the one on
    // show, the selection goes too.
    authenticator.nextAnswer = FakeAuthenticator::success();
    model->deleteBoard(locked);
    EXPECT_TRUE(manager->collections().isEmpty());
    EXPECT_FALSE(model->selectedBoard);
}

TEST_F(DashboardHandlersTest, ALockedBoardThatStaysSaysWhyUnlessThePasswordWasCancelled)
{
    const ClipboardCollection locked = board("Vault", false, true);
    manager->setCollections({locked});
    struct Case {
        const char* what;
        bool available;
        std::optional<Status> answer;
        std::optional<QString> refusal;
    };
    // The two refusals must read differently: one says that the password could not be checked at
    // all, the other that it was wrong. Cancelling is the user's own choice, so it gives no
    // message.
    const std::vector<Case> cases{
        {"cannot be checked", false, std::nullopt, QString::fromUtf8(ClipboardManager::kDeletingUnavailableMessage)},
        {"not accepted", true, FakeAuthenticator::failure(Authenticator::failed),
         QStringLiteral("The board was not deleted: the password was not accepted.")},
        {"cancelled", true, FakeAuthenticator::failure(Authenticator::cancelled), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case, since the text of the previous refusal would otherwise still
        // be there and the cancelled case, which expects none, would fail.
        model->boardDeletionRefusal.reset();
        authenticator.available = c.available;
        authenticator.nextAnswer = c.answer;
        model->deleteBoard(locked);
        EXPECT_EQ(manager->collections().size(), 1);
        EXPECT_EQ(model->boardDeletionRefusal, c.refusal);
    }
}

TEST_F(DashboardHandlersTest, DroppedTextsNameClips)
{
    // The first text splits at its commas into A with blanks, B in lower case after a line break,
    // an empty piece, a foreign piece and A again. Trimming, ignoring case and collecting into a
    // set leave exactly {a, b}. Where no piece is an id the result is no set at all, not an empty
    // one.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QString A = uuidText(a), B = uuidText(b);
    const struct {
        const char* name;
        QVariant object;
        std::optional<QSet<QUuid>> ids;
    } cases[] = {
        {"blanks, breaks, empty and foreign pieces", QVariant(" " + A + " ,\n" + B.toLower() + ",,not-an-id," + A),
         QSet<QUuid>{a, b}},
        {"no id", QVariant(QStringLiteral("hello, world")), std::nullopt},
        {"empty text", QVariant(QString()), std::nullopt},
        {"not text", QVariant(42), std::nullopt},
        {"nothing loaded", QVariant(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(droppedClipIDs(c.object), c.ids) << c.name;
    EXPECT_EQ(dragPayload({a, b}), A + "," + B);
    // Two ids of 36 characters and one comma make 73, so the ids are written without braces and
    // without a blank after the comma.
    EXPECT_EQ(dragPayload({a, b}).size(), 73);
}

TEST_F(DashboardHandlersTest, DropTargets)
{
    // The target is a smart board on purpose: a clip can be put on it by hand although its rules
    // did not find it.
    ClipboardCollection target = board("Target", true);
    manager->setCollections({target});
    seed({made("one", 10), made("two", 20), made("three", 30)});
    const QString one = uuidText(stored("one").id), two = uuidText(stored("two").id);

    EXPECT_FALSE(model->handleTrashDrop({})) << "a drop without items is refused";
    // Accepted at once; the store changes on a later turn.
    EXPECT_TRUE(model->handlePinnedDrop({QVariant(one + "," + two), QVariant(uuidText(stored("three").id))}));
    EXPECT_FALSE(stored("one").isPinned);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored("one").isPinned);
    EXPECT_TRUE(stored("two").isPinned);
    EXPECT_FALSE(stored("three").isPinned) << "only the first item is read";

    drop([&](const QList<QVariant>& items) { return model->handleBoardRowDrop(items, target); }, one);
    EXPECT_EQ(stored("one").collectionID, target.id);

    // A text without ids is still accepted, as drop() checks, but must leave the store unchanged.
    // Acceptance is decided before the text is looked at.
    drop([&](const QList<QVariant>& items) { return model->handleTrashDrop(items); }, "no ids here");
    EXPECT_FALSE(stored("one").isDeleted);

    model->setBoardTargeted(target, true);
    EXPECT_TRUE(model->isBoardTargeted(target));
    // The end of a hover clears the highlight even when it names another board than the
    // highlighted one, so no board is left marked.
    model->setBoardTargeted(board("Other"), false);
    EXPECT_FALSE(model->targetedBoardID);
}

TEST_F(DashboardHandlersTest, DroppingTrashedClipsOnTheTrashNeverDeletesThemForGood)
{
    ClipboardItem trashed = made("trashed", 10);
    trashed.isDeleted = true;
    seed({trashed, made("live", 20)});
    // Both ids travel in one drop, so the model has to treat them one by one: the live clip goes
    // to the trash while the trashed one is left there and not removed.
    drop([&](const QList<QVariant>& items) { return model->handleTrashDrop(items); },
         uuidText(stored("trashed").id) + "," + uuidText(stored("live").id));
    EXPECT_TRUE(exists("trashed"));
    EXPECT_TRUE(stored("trashed").isDeleted);
    EXPECT_TRUE(stored("live").isDeleted);
}

TEST_F(DashboardHandlersTest, ConfirmationTexts)
{
    // These clips are never stored. The texts and ids come from the list handed to the action, so
    // the store plays no part here.
    auto clips = [&](int n) {
        QList<ClipboardItem> list;
        for (int i = 0; i < n; ++i)
            list << made(QString::number(i), i);
        return list;
    };
    const struct {
        PendingDestruction action;
        QString title;
        QString message;
        QString button;
    } cases[] = {
        {PendingDestruction::deleteForever(clips(1)), "Delete This Clip Forever?",
         "This clip will be permanently deleted. This cannot be undone.", "Delete Forever"},
        {PendingDestruction::deleteForever(clips(2)), "Delete 2 Clips Forever?",
         "These 2 clips will be permanently deleted. This cannot be undone.", "Delete Forever"},
        {PendingDestruction::emptyTrash(clips(1)), "Empty Trash?",
         "1 clip will be permanently deleted. This cannot be undone.", "Empty Trash"},
        {PendingDestruction::emptyTrash(clips(0)), "Empty Trash?",
         "0 clips will be permanently deleted. This cannot be undone.", "Empty Trash"},
        {PendingDestruction::emptyTrash(clips(1200)), "Empty Trash?",
         "1200 clips will be permanently deleted. This cannot be undone.", "Empty Trash"},
    };
    // The counts cover the wording at its edges: 1 is singular, 0 takes the plural, and 1200 is
    // written without a thousands separator.
    for (const auto& c : cases) {
        EXPECT_EQ(c.action.title(), c.title);
        EXPECT_EQ(c.action.message(), c.message);
        EXPECT_EQ(c.action.confirmTitle(), c.button);
    }
    const QList<ClipboardItem> two = clips(2);
    EXPECT_EQ(PendingDestruction::deleteForever(two).id(),
              "deleteForever-" + uuidText(two[0].id) + uuidText(two[1].id));
    // The id joins the clips' ids in the order given, so the same two clips the other way round
    // are another request. Emptying the trash has one fixed id whatever it holds.
    EXPECT_NE(PendingDestruction::deleteForever(two).id(), PendingDestruction::deleteForever({two[1], two[0]}).id());
    EXPECT_EQ(PendingDestruction::emptyTrash(two).id(), "emptyTrash");
}

TEST_F(DashboardHandlersTest, EmptyTrashRemovesOnlyWhatItAnnounced)
{
    ClipboardItem first = made("first", 10);
    first.isDeleted = true;
    ClipboardItem restored = made("restored", 20);
    restored.isDeleted = true;
    // Two clips start in the trash and one outside it, so the alert announces 2.
    seed({first, restored, made("later", 30)});
    model->selectCategory(DashboardCategory::trash);
    model->selectedItemIDs = {stored("first").id};
    model->confirmEmptyTrash();
    ASSERT_TRUE(model->isDestructionAlertPresented());
    EXPECT_EQ(model->pendingDestruction->message(), "2 clips will be permanently deleted. This cannot be undone.");

    // While the alert is open another part trashes a clip and restores one.
    manager->deleteItem(stored("later").id);
    manager->restoreItem(stored("restored").id);
    // The trash now holds "first" and "later", while the alert announced "first" and "restored".
    // Only "first" is in both, so it alone may go: a clip must have been announced and still be in
    // the trash.
    model->confirmDestructionAlert(*model->pendingDestruction);
    EXPECT_FALSE(exists("first"));
    EXPECT_TRUE(exists("restored"));
    EXPECT_TRUE(stored("later").isDeleted) << "trashed meanwhile, not announced";
    EXPECT_FALSE(model->pendingDestruction);
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());
}

TEST_F(DashboardHandlersTest, DismissingTheAlertDeletesNothing)
{
    ClipboardItem trashed = made("trashed", 10);
    trashed.isDeleted = true;
    seed({trashed});
    model->requestDeleteForeverAndClose(stored("trashed"));
    // Reporting the alert as shown must not disturb the request. Reporting it as closed withdraws
    // the request without deleting anything.
    model->setDestructionAlertPresented(true);
    EXPECT_TRUE(model->pendingDestruction);
    model->setDestructionAlertPresented(false);
    EXPECT_FALSE(model->pendingDestruction);
    model->confirmEmptyTrash();
    model->cancelPendingDestruction();
    EXPECT_FALSE(model->pendingDestruction);
    EXPECT_TRUE(exists("trashed"));

    // An empty trash confirmed still clears the selection.
    manager->removeItemsPermanently({stored("trashed").id});
    model->selectedItemID = QUuid::createUuid();
    model->confirmEmptyTrash();
    model->confirmDestructionAlert(*model->pendingDestruction);
    EXPECT_FALSE(model->selectedItemID);
}

TEST_F(DashboardHandlersTest, SheetsCloseThroughTheirFields)
{
    model->selectedItemIDs = {QUuid::createUuid(), QUuid::createUuid()};
    model->editingItem = made("x", 1);
    // Closing the edit or QR sheet leaves the two selected clips alone. Finishing a combine
    // empties the selection.
    model->closeClipEditSheet();
    model->qrRequest = QRCodeRequest{QUuid::createUuid(), "x", std::nullopt};
    model->closeQRCodeSheet();
    EXPECT_FALSE(model->editingItem);
    EXPECT_FALSE(model->qrRequest);
    EXPECT_EQ(model->selectedItemIDs.size(), 2);
    model->combineRequest = CombineRequest{};
    model->finishCombine();
    EXPECT_FALSE(model->combineRequest);
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());
    model->setNewClipDialogShown(true);
    EXPECT_TRUE(model->showNewClipDialog);
    model->setNewClipDialogShown(false);
    EXPECT_FALSE(model->showNewClipDialog);
}

TEST_F(DashboardHandlersTest, BannersAndCounts)
{
    EXPECT_EQ(bannerFor(false, false, std::nullopt), DashboardBanner::none);
    EXPECT_EQ(bannerFor(false, false, QString("2.4.1")), DashboardBanner::updateAvailable);
    // A pause wins over an available update, and either of the two flags is enough to show it.
    EXPECT_EQ(bannerFor(true, false, QString("2.4.1")), DashboardBanner::capturePaused);
    EXPECT_EQ(bannerFor(false, true, std::nullopt), DashboardBanner::capturePaused);
    EXPECT_EQ(updateBannerTitle("2.4.1"), "Pindra 2.4.1 is available");
    // The same order of precedence through the model: the update banner is held back while capture
    // is paused and returns once it resumes.
    manager->pause(15);
    EXPECT_EQ(model->banner(QString("2.4.1")), DashboardBanner::capturePaused);
    model->resumeCapture();
    EXPECT_EQ(model->banner(QString("2.4.1")), DashboardBanner::updateAvailable);

    ClipboardCollection manual = board("Manual");
    ClipboardCollection smart = board("Smart", true);
    // Replaces the default rules with a single one on the type, so the board's count depends on
    // the one link in the history.
    smart.rules->rules = {BoardRule{QUuid::createUuid(), BoardRule::Field::type, BoardRule::Op::equals, "link"}};
    manager->setCollections({manual, smart});
    ClipboardItem pinned = made("pinned", 5);
    pinned.isPinned = true;
    pinned.collectionID = manual.id;
    ClipboardItem trashed = made("trashed", 6);
    trashed.isDeleted = true;
    trashed.collectionID = manual.id;
    // Four clips, one of them trashed. All Clips counts the other 3. Text counts 1, because the
    // trashed clip is text too but is left out, and the manual board counts 1 of its 2 clips for
    // the same reason.
    seed({pinned, trashed, made("https://a.example", 7, ClipboardType::link), made("x", 8, ClipboardType::code)});
    const SidebarCounts counts = model->sidebarCounts();
    EXPECT_EQ(model->count(DashboardCategory::all, counts), 3);
    EXPECT_EQ(model->count(DashboardCategory::pinned, counts), 1);
    EXPECT_EQ(model->count(DashboardCategory::text, counts), 1);
    EXPECT_EQ(model->count(DashboardCategory::links, counts), 1);
    EXPECT_EQ(model->count(DashboardCategory::images, counts), 0);
    EXPECT_EQ(model->count(DashboardCategory::trash, counts), 1);
    // The number of snippets is not part of the history, so the caller passes it in and gets it
    // back.
    EXPECT_EQ(model->count(DashboardCategory::snippets, counts, 4), 4);
    EXPECT_EQ(model->count(DashboardCategory::settings, counts), 0);
    EXPECT_EQ(model->boardCount(manual, counts), 1);
    EXPECT_EQ(model->boardRowIcon(manual), "star");
    // A board without an icon of its own falls back to the folder, and a locked one shows the lock
    // whatever its icon. The changes are made to the local copy, which is what boardRowIcon()
    // reads.
    manual.icon.clear();
    EXPECT_EQ(model->boardRowIcon(manual), "folder.fill");
    manual.isLocked = true;
    EXPECT_EQ(model->boardRowIcon(manual), "lock.fill");
    EXPECT_EQ(model->boardCount(smart, counts), 1);
}

// The counts and the list's filters are kept between reads, yet each change
// of the history, its boards or their locks shows at the next read as a
// fresh model would show it.
TEST_F(DashboardHandlersTest, KeptCountsAndFiltersFollowEveryHistoryChange)
{
    ClipboardCollection manual = board("Manual");
    // A copy of `manual` that keeps its id, so putting it into the store later locks the same
    // board and does not add another.
    ClipboardCollection locked = manual;
    locked.isLocked = true;
    manager->setCollections({manual});
    const ClipboardItem first = made("first", 5);
    const ClipboardItem link = made("https://a.example", 6, ClipboardType::link);
    seed({first, link, made("x", 7, ClipboardType::code)});
    const auto summary = [](const MainDashboardModel& m) {
        const SidebarCounts c = m.sidebarCounts();
        QStringList parts{QString::number(c.all), QString::number(c.pinned), QString::number(c.trash)};
        for (ClipboardType type : {ClipboardType::text, ClipboardType::link, ClipboardType::code})
            parts << QString::number(c.byType.value(type));
        QList<QUuid> boards = c.byBoard.keys();
        // Sorting the ids makes the text independent of the order in which the container lists its
        // keys, so two models with equal counts give equal texts.
        std::sort(boards.begin(), boards.end());
        for (const QUuid& id : boards)
            parts << id.toString() + "=" + QString::number(c.byBoard.value(id));
        return parts.join(' ').toStdString();
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a clip added", [&] { manager->insertClip(made("added", 1)); }},
        {"pinned", [&] { manager->togglePin(first.id); }},
        {"to the trash", [&] { manager->deleteItem(link.id); }},
        {"restored", [&] { manager->restoreItem(link.id); }},
        {"onto a board", [&] { manager->setCollection(manual.id, first.id); }},
        {"its board locked", [&] { manager->setCollections({locked}); }},
    };
    for (const auto& c : changes) {
        // This read also makes the long-lived model keep its counts from before the change.
        // Without it there would be nothing out of date to catch.
        const std::string before = summary(*model);
        c.change();
        QCoreApplication::processEvents();
        model->setQuery(SearchQuery{QStringLiteral("a"), {}}); // a read with only the query changed
        const auto fresh = makeModel();
        EXPECT_EQ(summary(*model), summary(*fresh)) << c.name;
        // Proves that the change really moves a count, so the comparison with the fresh model is
        // not met by two unchanged summaries. The changes build on one another: restoring needs
        // the trashed link, and locking the board matters because the clip before it was put
        // there.
        EXPECT_NE(summary(*model), before) << c.name;
        // The fresh model needs the same query, since the lists compared below are filtered by it.
        fresh->setQuery(model->query);
        for (DashboardCategory category :
             {DashboardCategory::all, DashboardCategory::pinned, DashboardCategory::text, DashboardCategory::trash}) {
            model->selectCategory(category);
            fresh->selectCategory(category);
            EXPECT_EQ(model->filteredItems(), fresh->filteredItems()) << c.name << " " << int(category);
        }
        model->selectCategory(DashboardCategory::all);
    }
}

} // namespace

// A long history's list is made on a worker: until it is handed back the
// list before stays (never an empty window), then it is the list a short
// history's model makes at once, and the views hear of it. Covers a typed
// search, a category, a board, a new clip while the list shows, and a date
// filter, whose list moves with the clock.
TEST_F(DashboardHandlersTest, LongHistoryListIsMadeOnAWorkerAndMatchesTheListMadeAtOnce)
{
    ClipboardCollection notes = board("Notes");
    manager->setCollections({notes});
    seedDeploysAndLunches(40, 3600, notes, 5, true);
    // Both models read the same store. The fixture's model makes its lists at once and serves as
    // the reference, while a minimum of 0 sends this one to the worker even for 40 clips.
    auto onWorker = makeModel();
    onWorker->setListWorkerMinimum(0);
    int heard = 0;
    QObject::connect(onWorker.get(), &MainDashboardModel::changed, [&] { ++heard; });
    const QStringList first = contents(onWorker->filteredItems());
    EXPECT_EQ(first, shown()) << "the first list is made at once";

    const QList<std::pair<const char*, std::function<void(MainDashboardModel&)>>> steps{
        {"typed search",
         [](MainDashboardModel& m) {
             m.setQuery({QStringLiteral("deploy"), {}});
         }},
        {"category", [](MainDashboardModel& m) { m.selectCategory(DashboardCategory::links); }},
        {"board", [&](MainDashboardModel& m) { m.selectBoard(notes); }},
        {"all clips", [](MainDashboardModel& m) { m.selectBoard(std::nullopt); }},
        {"new clip", [&](MainDashboardModel&) {}},
        {"date filter",
         [](MainDashboardModel& m) {
             m.setQuery({QStringLiteral("date:today deploy"), {}});
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        // Read before the step, as this is the list that must stay on show until the worker hands
        // over the new one.
        const QStringList before = contents(onWorker->filteredItems());
        // The step function for a new clip is empty because the change is to the shared store and
        // not to one model. It is made here once, so both models see the same history.
        if (std::string(name) == "new clip") {
            QList<ClipboardItem> now = manager->items();
            now.prepend(made(QStringLiteral("deploy fresh"), 1));
            manager->setItems(now);
        }
        step(*model);
        step(*onWorker);
        EXPECT_EQ(contents(onWorker->filteredItems()), before) << "the list before stays while the worker runs";
        // Reset after the step, which may send signals of its own. What is counted from here on is
        // the news of the finished list.
        heard = 0;
        onWorker->finishBackgroundWork();
        EXPECT_GE(heard, 1);
        EXPECT_EQ(contents(onWorker->filteredItems()), shown());
        // Two empty lists would also be equal, so each step has to leave something to show.
        EXPECT_FALSE(shown().isEmpty());
    }
    EXPECT_TRUE(contents(onWorker->filteredItems()).contains(QStringLiteral("deploy fresh")));
}

// A smart board's list is the board's clips as a fresh match finds them
// after every change, at once and on a worker, whether it is read before
// the Clips column's counts bring their kept matches up to date or after.
TEST_F(DashboardHandlersTest, SmartBoardListIsTheBoardsClipsAfterEveryChange)
{
    ClipboardCollection notes = board("Notes");
    ClipboardCollection deploys = board("Deploys", true);
    deploys.rules->rules = {
        BoardRule{QUuid::createUuid(), BoardRule::Field::content, BoardRule::Op::contains, "deploy"}};
    manager->setCollections({notes, deploys});
    seedDeploysAndLunches(30, 600, notes, 4);
    auto onWorker = makeModel();
    onWorker->setListWorkerMinimum(0);
    // The reference is worked out from the store each time: the board is looked up again by its
    // id, so later edits of its rules count, and nothing kept by a model is used.
    const auto matched = [&] {
        return contents(boardItems(storedBoard(*manager, deploys.id), manager->visibleItems(), manager->collections(),
                                   SearchContext::current(clock)));
    };
    const auto read = [&](MainDashboardModel& shown, bool countsFirst) {
        // Asking for the counts first brings the board's kept matches up to date. Skipping it
        // leaves the list to cope with matches from before the change.
        if (countsFirst)
            shown.boardCount(deploys, shown.sidebarCounts());
        // For the model on the worker this read starts the job, the next line waits for it, and
        // the read after that returns the finished list. For the other model the extra steps
        // change nothing.
        shown.filteredItems();
        shown.finishBackgroundWork();
        return contents(shown.filteredItems());
    };
    model->selectBoard(deploys);
    onWorker->selectBoard(deploys);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"nothing changed", [] {}},
        {"a matching copy", [&] { manager->insertClip(made("deploy fresh", 1)); }},
        {"edited so it stops matching",
         [&] { manager->updateContent(QStringLiteral("lunch now"), stored(QStringLiteral("deploy clip 1")).id); }},
        {"to the trash", [&] { manager->deleteItem(stored(QStringLiteral("deploy clip 2")).id); }},
        {"a board locked",
         [&] {
             // Notes holds every fourth clip. Of those, 4, 8, 16, 20 and 28 contain "deploy", so
             // locking this board bears on the smart board's list as well.
             ClipboardCollection locked = storedBoard(*manager, notes.id);
             locked.isLocked = true;
             // The call sets the whole list of boards, so the smart board has to be passed again,
             // and in its stored form.
             manager->setCollections({locked, storedBoard(*manager, deploys.id)});
         }},
        {"the rule edited",
         [&] {
             ClipboardCollection edited = storedBoard(*manager, deploys.id);
             // Turns the matches round: the lunches, among them the clip edited to "lunch now",
             // take the place of the deploys. Matches kept for the old rule are of no use after
             // this.
             edited.rules->rules.first().value = "lunch";
             manager->updateCollection(edited);
         }},
        {"sorted and cut",
         [&] {
             ClipboardCollection edited = storedBoard(*manager, deploys.id);
             edited.rules->sort = BoardRules::Sort::alphabetical;
             // With a limit the sort decides which clips are on the board at all. The first three
             // by alphabet must be picked after sorting, not sorted after cutting.
             edited.rules->limit = 3;
             manager->updateCollection(edited);
         }},
    };
    for (const auto& c : changes) {
        c.change();
        QCoreApplication::processEvents();
        // The list read first, while the kept matches are of the history
        // before, then after the counts brought them up to date.
        for (const bool countsFirst : {false, true}) {
            EXPECT_EQ(read(*model, countsFirst), matched()) << c.name << countsFirst;
            EXPECT_EQ(read(*onWorker, countsFirst), matched()) << c.name << countsFirst << ", on a worker";
        }
        // Guards the comparisons above, which two empty lists would also pass.
        EXPECT_FALSE(matched().isEmpty()) << c.name;
    }
}

// A smart board's list read again after the clock moved is the list a new
// dashboard makes then: rules on ages and uses follow the clock, the others
// give the same clips.
TEST_F(DashboardHandlersTest, SmartBoardListReadLaterIsTheListMadeThen)
{
    auto rule = [](BoardRule::Field field, BoardRule::Op op, const QString& value) {
        BoardRule made;
        made.field = field;
        made.op = op;
        made.value = value;
        return made;
    };
    QList<ClipboardItem> items;
    for (int i = 0; i < 30; ++i) {
        // The clips are half an hour apart, from now back to 14.5 hours. Clip 10 is 10 x 1800 s
        // old, exactly 5 hours, which puts it on the edge of the "5h" rule.
        ClipboardItem item = made(QStringLiteral("%1 clip %2").arg(i % 3 ? "deploy" : "lunch").arg(i), i * 1800.0,
                                  i % 4 ? ClipboardType::text : ClipboardType::link);
        // Odd clips were last used i x 900 s ago and even ones have no last use. For the "2h" rule
        // clip 7, used 6300 s ago, falls inside and clip 9, used 8100 s ago, outside.
        if (i % 2)
            item.lastUsedAt = clock.now().addingSeconds(-i * 900.0);
        items << item;
    }
    seed(items);
    const struct {
        const char* name;
        QList<BoardRule> rules;
    } cases[] = {
        {"content", {rule(BoardRule::Field::content, BoardRule::Op::contains, "deploy")}},
        {"type and content",
         {rule(BoardRule::Field::type, BoardRule::Op::equals, "text"),
          rule(BoardRule::Field::content, BoardRule::Op::contains, "deploy")}},
        {"age", {rule(BoardRule::Field::age, BoardRule::Op::within, "1d")}},
        {"age, a clip at its edge", {rule(BoardRule::Field::age, BoardRule::Op::within, "5h")}},
        {"content and age",
         {rule(BoardRule::Field::content, BoardRule::Op::contains, "deploy"),
          rule(BoardRule::Field::age, BoardRule::Op::within, "6h")}},
        {"last used", {rule(BoardRule::Field::lastUsed, BoardRule::Op::within, "2h")}},
        {"typed date", {rule(BoardRule::Field::search, BoardRule::Op::matches, "date:today")}},
        {"hour", {rule(BoardRule::Field::hour, BoardRule::Op::between, "9-17")}},
    };
    for (const auto& smartCase : cases) {
        SCOPED_TRACE(smartCase.name);
        ClipboardCollection smart = board(smartCase.name, true);
        smart.rules->rules = smartCase.rules;
        manager->setCollections({smart});
        auto shownLong = makeModel();
        shownLong->selectBoard(smart);
        // Besides giving a list to compare with at the end, this read makes the model keep its
        // matches before the clock moves.
        const QStringList first = contents(shownLong->filteredItems());
        // Half a minute first: the Clips column's counts may keep a board's
        // matches that long, and a clip ages out of "5h" in it.
        for (const double hours : {0.0, 30.0 / 3600, 3.0, 20.0, 30.0}) {
            SCOPED_TRACE(hours);
            // The steps add up: half a minute, then about 3, 23 and 53 hours after the start. At
            // 23 hours most clips have passed the "1d" limit, and at 53 hours all of them have.
            clock.advance(hours * 3600);
            shownLong->boardCount(smart, shownLong->sidebarCounts());
            // Made after the clock moved, so nothing it shows can stem from an earlier moment.
            auto fresh = makeModel();
            fresh->selectBoard(smart);
            EXPECT_EQ(contents(shownLong->filteredItems()), contents(fresh->filteredItems()));
        }
        // Checked for this rule alone, whose clips have all aged out by the last step. It shows
        // that the clock does reach the rules and that the comparisons were not of a list standing
        // still.
        if (std::string(smartCase.name) == "age") {
            EXPECT_NE(contents(shownLong->filteredItems()), first) << "clips aged out of the board";
        }
        // The clips were stamped once, before the cases began, so the clock has to be set back or
        // the next case would start with clips that are already days old.
        clock.set(Date::fromReferenceSeconds(800000000.0));
    }
}
