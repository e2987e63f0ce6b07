/*
 * Checks that board counts and lists carried from one update to the next equal a fresh match over
 * the whole history. The fixture puts one manual and five smart boards over five clips, and
 * changes() is a script of edits run in order against the same manager. The matches are driven
 * directly through KeptBoardMatches::update(), then through BoardCountKeeper and BoardEditorModel,
 * which can hand the work to a worker. Time comes from the fixture's now, which tests move by
 * hand, so clips and rules are read against that one value.
 */
#include "boards/BoardEditorModel.h"
#include "boards/BoardQuery.h"
#include "boards/BoardTestSupport.h"
#include "boards/KeptBoardMatches.h"
#include "support/HistoryFixture.h"

#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

using Field = BoardRule::Field;
using Op = BoardRule::Op;

// The boards here are the copies given to the manager at the start. Their ids stay good through a
// test, but after a change their names, rules and locks may be out of date; stored() fetches the
// manager's present copy by the same id.
class KeptBoardMatchesTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    SearchContext now = boardContext();
    ClipboardCollection work = manualBoard();
    ClipboardCollection deploys = smartBoard("Deploys", {ruleOf(Field::content, Op::contains, "deploy")});
    ClipboardCollection links = smartBoard("Links", {ruleOf(Field::type, Op::equals, "link")});
    ClipboardCollection limited = smartBoard("Two with an a", {ruleOf(Field::content, Op::contains, "a")});
    // Of the starting clips, those 5, 10 and 20 minutes old fall within the hour and those 90 and
    // 200 minutes old do not, so this board starts with three.
    ClipboardCollection recent = smartBoard("Last hour", {ruleOf(Field::age, Op::within, "1h")});
    // This rule reads another board's name, so renaming Work can change what it matches although
    // its own rules stay the same. At the start only "deploy on friday" is both on Work and about
    // a deploy.
    ClipboardCollection searched = smartBoard("Work deploys",
                                              {ruleOf(Field::search, Op::matches, "board:work deploy")});

    KeptBoardMatchesTest()
    {
        manager->setHistoryLimit(0);
        links.rules->exclusions = {ruleOf(Field::content, Op::contains, "skip")};
        links.rules->includeManual = true;
        // Four starting clips contain an "a": both links, the lunch and "deploy on friday". With
        // this limit the board counts two of them, so the limit shows in the count and the sort
        // decides which two are listed.
        limited.rules->limit = 2;
        limited.rules->sort = BoardRules::Sort::alphabetical;
        manager->setCollections({work, deploys, links, limited, recent, searched});
        manager->setItems({
            at("deploy the cluster", 5),
            at("https://a.example", 10, ClipboardType::link),
            at("https://skip.example", 20, ClipboardType::link),
            at("lunch at noon", 90),
            at("deploy on friday", 200, ClipboardType::text,
               [this](ClipboardItem& item) { item.collectionID = work.id; }),
        });
    }

    static ClipboardCollection manualBoard()
    {
        ClipboardCollection board;
        board.name = QStringLiteral("Work");
        return board;
    }
    static ClipboardCollection smartBoard(const QString& name, QList<BoardRule> rules)
    {
        ClipboardCollection board;
        board.name = name;
        // A board is smart when rules holds a value, which is how expectSameAsAFullMatch() tells
        // the two kinds apart. The defaults go in first, and then only their list of rules is
        // replaced.
        board.rules = defaultBoardRules();
        board.rules->rules = std::move(rules);
        return board;
    }
    ClipboardItem at(const QString& content, double minutesAgo, ClipboardType type = ClipboardType::text,
                     const std::function<void(ClipboardItem&)>& adjust = {}) const
    {
        ClipboardItem item = clipOf(content, type, adjust);
        // Set after adjust has run, so adjust cannot change the time. It counts back from the
        // movable now and not from boardContext(): once a test has moved the clock, 0 minutes ago
        // means the moved moment, and 90 means 5400 seconds before it.
        item.timestamp = now.now.addingSeconds(-minutesAgo * 60);
        return item;
    }
    QUuid idOf(const QString& content) const { return idOfClip(*manager, content); }
    ClipboardCollection stored(const QUuid& id) const { return storedBoard(*manager, id); }
    // Gathers the manager's state together with the revision that belongs to it. Call it after a
    // change and not before, as the update takes the history, the boards and the time from here.
    BoardMatchInput input() const
    {
        return {manager->items(), manager->collections(), manager->hiddenCollectionIDs(), now,
                manager->itemsRevision()};
    }
    // Each smart board's count and list as a fresh match over the history
    // gives them, beside what the kept matches say.
    void expectSameAsAFullMatch(const KeptBoardMatches& kept, const char* change) const
    {
        // Kept positions are indexes into the visible clips, so both sides must use this one list,
        // read after the change and after the update that followed it.
        const QList<ClipboardItem> visible = manager->visibleItems();
        for (const ClipboardCollection& board : manager->collections()) {
            if (!board.rules) {
                // A manual board has no kept count at all, which is not the same as a count of
                // zero.
                EXPECT_FALSE(kept.count(board.id)) << change;
                continue;
            }
            const QList<qsizetype> fresh = boardItemPositions(board, visible, manager->collections(), now);
            EXPECT_EQ(kept.count(board.id), fresh.size()) << change << ", " << board.name.toStdString();
            QStringList listed;
            // The count alone would miss a wrong clip or a wrong order, so the texts are compared
            // as well, in the order the board lists them.
            for (qsizetype position : kept.positions(board.id, visible))
                listed.append(visible[position].content);
            EXPECT_EQ(listed, contentsOf(boardItems(board, visible, manager->collections(), now)))
                << change << ", " << board.name.toStdString();
        }
    }

    struct Change {
        const char* name;
        std::function<void()> apply;
        // The clips matched again, all boards together (five smart boards,
        // four once one is deleted); -1: not looked at.
        qsizetype matched;
    };
    // The steps build on each other and must run in this order: "restored" needs the clip trashed
    // before it, "pinned" needs the copy "quiet", and the later counts of four boards need Links
    // deleted. The lambdas look up ids and read now only when applied, since many of the clips do
    // not exist when the list is built. They use the fixture through this, so the list must not
    // outlive it.
    QList<Change> changes()
    {
        return {
            {"a matching copy", [&] { manager->insertClip(at("deploy again", 0)); }, 5},
            {"a copy that matches nothing", [&] { manager->insertClip(at("quiet", 0)); }, 5},
            {"a link put by hand on a board whose exception takes it out",
             [&] {
                 manager->insertClip(at("https://skip.me", 1, ClipboardType::link,
                                        [&](ClipboardItem& item) { item.collectionID = links.id; }));
             },
             5},
            {"to the trash", [&] { manager->deleteItem(idOf("deploy the cluster")); }, 5},
            {"restored", [&] { manager->restoreItem(idOf("deploy the cluster")); }, 5},
            {"edited so it stops matching", [&] { manager->updateContent("the cluster", idOf("deploy again")); }, 5},
            {"put on a board by hand", [&] { manager->setCollection(links.id, idOf("lunch at noon")); }, 5},
            {"pinned", [&] { manager->togglePin(idOf("quiet")); }, -1},
            {"removed for good", [&] { manager->removeItemsPermanently({idOf("https://a.example")}); }, 0},
            {"a rule edited",
             [&] {
                 // Starts from the manager's copy, so the id and the other settings stay as they
                 // are. From this step on Deploys looks for "lunch", while the fixture's own
                 // deploys still holds the old rule.
                 ClipboardCollection edited = stored(deploys.id);
                 edited.rules->rules = {ruleOf(Field::content, Op::contains, "lunch")};
                 manager->updateCollection(edited);
             },
             -1},
            {"a board deleted", [&] { manager->deleteCollection(links.id); }, -1},
            {"a board renamed, read by a search rule",
             [&] {
                 ClipboardCollection renamed = stored(work.id);
                 renamed.name = QStringLiteral("Job");
                 manager->updateCollection(renamed);
             },
             -1},
            {"a board locked",
             [&] {
                 QList<ClipboardCollection> boards = manager->collections();
                 // Locks Work and leaves the locks of the other boards as they were. The loop
                 // changes a copy of the list, which reaches the manager only through
                 // setCollections().
                 for (ClipboardCollection& board : boards)
                     board.isLocked = board.isLocked || board.id == work.id;
                 manager->setCollections(boards);
             },
             -1},
            {"forty clips at once, more than a walk looks ahead",
             [&] {
                 QList<ClipboardItem> items;
                 // All forty are new and go in front of the old clips. Matching them alone for the
                 // four smart boards left gives 160; had the older clips been matched again, the
                 // number would be higher.
                 for (int i = 0; i < 40; ++i)
                     items.append(at(QStringLiteral("deploy batch %1").arg(i), 0));
                 manager->setItems(items + manager->items());
             },
             4 * 40},
            {"three clips in a row to the trash",
             [&] {
                 for (int i = 3; i < 6; ++i)
                     manager->deleteItem(idOf(QStringLiteral("deploy batch %1").arg(i)));
             },
             4 * 3},
            {"the oldest clip edited", [&] { manager->updateContent("lunch at one", idOf("lunch at noon")); }, 4},
            {"more clips removed than a walk looks ahead",
             [&] {
                 QSet<QUuid> ids;
                 // Clips 3 to 5 are already in the trash, so this takes out the 34 clips from 6 to
                 // 39 and leaves 0 to 2. A removal brings nothing new to match, hence the expected
                 // 0.
                 for (int i = 6; i < 40; ++i)
                     ids.insert(idOf(QStringLiteral("deploy batch %1").arg(i)));
                 manager->removeItemsPermanently(ids);
             },
             0},
            {"the order reversed",
             [&] {
                 QList<ClipboardItem> items = manager->items();
                 // The clips and their times stay the same and only their positions change, so
                 // kept positions that were not worked out anew would point at other clips.
                 std::reverse(items.begin(), items.end());
                 manager->setItems(items);
             },
             -1},
            {"two hours passed", [&] { now.now = now.now.addingSeconds(7200); }, -1},
            // A clock set back: the hour's board reads the time again.
            {"the clock put back three hours", [&] { now.now = now.now.addingSeconds(-3 * 3600); }, -1},
        };
    }
};

TEST_F(KeptBoardMatchesTest, KeptCountsEqualAFullMatchAfterEveryChange)
{
    // With nothing kept before, the first update has to match the whole history. Each later one
    // starts from the result of the one before, so a mistake carried along shows up in a following
    // step.
    KeptBoardMatches kept = KeptBoardMatches::update({}, input());
    expectSameAsAFullMatch(kept, "the start");
    ASSERT_EQ(kept.count(limited.id), 2);
    for (const Change& change : changes()) {
        change.apply();
        kept = KeptBoardMatches::update(kept, input());
        expectSameAsAFullMatch(kept, change.name);
        // A copy, an edit or a move is matched alone, not with the history.
        if (change.matched >= 0) {
            EXPECT_EQ(kept.clipsMatched(), change.matched) << change.name;
        }
        // Right after an update, with the same state and time, the matches must count as current;
        // otherwise a reader that asks first would work them out again on each read.
        EXPECT_TRUE(
            kept.isUpToDate(manager->itemsRevision(), manager->collections(), manager->hiddenCollectionIDs(), now.now))
            << change.name;
    }
}

// A list is read from the kept matches only where they give what a fresh
// match would: a smart board they hold, with the same rules, while the
// history, the boards and their locks are the ones matched, and never for
// rules that read the time.
TEST_F(KeptBoardMatchesTest, AListIsReadFromTheMatchesOnlyWhereTheyAreCurrent)
{
    const KeptBoardMatches kept = KeptBoardMatches::update({}, input());
    // Captures by reference and reads the manager at each call, so after a change it holds the old
    // matches against the new state.
    const auto lists = [&](const ClipboardCollection& board) {
        return kept.listsBoard(board, manager->itemsRevision(), manager->collections(), manager->hiddenCollectionIDs(),
                               now.now);
    };
    // Has the same id as the board that was matched and differs only in a rule's value, so finding
    // the id among the matches is not enough to list it.
    ClipboardCollection editedRules = deploys;
    editedRules.rules->rules.first().value = QStringLiteral("lunch");
    const struct {
        const char* name;
        ClipboardCollection board;
        bool lists;
    } boards[] = {
        {"a smart board", deploys, true},
        {"one with an exception and clips put by hand", links, true},
        {"a manual board", work, false},
        {"rules on the time", recent, false},
        {"a typed search, which may hold dates", searched, false},
        {"other rules than those matched", editedRules, false},
        {"a board not matched", smartBoard("New", {ruleOf(Field::content, Op::contains, "x")}), false},
    };
    for (const auto& c : boards)
        EXPECT_EQ(lists(c.board), c.lists) << c.name;

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a copy", [&] { manager->insertClip(at("deploy later", 0)); }},
        {"a board locked",
         [&] {
             ClipboardCollection locked = stored(work.id);
             locked.isLocked = true;
             manager->updateCollection(locked);
         }},
        {"another board's rules edited",
         [&] {
             ClipboardCollection edited = stored(links.id);
             edited.rules->includeManual = false;
             manager->updateCollection(edited);
         }},
    };
    for (const auto& c : changes) {
        c.change();
        // kept is still the one from the start, and each change leaves it out of date for Deploys,
        // even where only another board was touched.
        EXPECT_FALSE(lists(stored(deploys.id))) << c.name;
        // The updated matches are used once and not stored, so the next change is again tested
        // against the first ones.
        EXPECT_TRUE(KeptBoardMatches::update(kept, input())
                        .listsBoard(stored(deploys.id), manager->itemsRevision(), manager->collections(),
                                    manager->hiddenCollectionIDs(), now.now))
            << c.name << ", matched again";
    }
}

TEST_F(KeptBoardMatchesTest, TimeRulesAreMatchedWholeOnceTheirMomentIsAMinuteOld)
{
    KeptBoardMatches kept = KeptBoardMatches::update({}, input());
    // Half a minute is within the time that rules on the time are kept for, so nothing needs
    // matching although the clock has moved.
    now.now = now.now.addingSeconds(30);
    EXPECT_TRUE(
        kept.isUpToDate(manager->itemsRevision(), manager->collections(), manager->hiddenCollectionIDs(), now.now));
    manager->insertClip(at("new", 0));
    kept = KeptBoardMatches::update(kept, input());
    // One new clip for five smart boards makes 5. Had the hour's board been matched whole, its
    // other five clips would have been added.
    EXPECT_EQ(kept.clipsMatched(), 5);
    // Within the minute the hour's clips are still those of its start.
    EXPECT_EQ(kept.count(recent.id), 4);
    // The clock now stands 30 seconds plus the kept time after the start, with no change to the
    // history, so only the age of the matches can make them out of date.
    now.now = now.now.addingSeconds(KeptBoardMatches::kTimeRulesKeptFor);
    EXPECT_FALSE(
        kept.isUpToDate(manager->itemsRevision(), manager->collections(), manager->hiddenCollectionIDs(), now.now));
    // The history holds six clips by now, so two boards matched whole make 12 matches. Matching
    // all five smart boards again would make 30.
    kept = KeptBoardMatches::update(kept, input());
    // The hour's board and the search rule, which may read dates; no other.
    EXPECT_EQ(kept.clipsMatched(), 2 * manager->items().size());
    expectSameAsAFullMatch(kept, "a minute and a half later");
}

// Over a long history the counts are worked out on a worker: the count read
// meanwhile is the one before, and what comes back is what the direct path
// gives.
TEST_F(KeptBoardMatchesTest, TheWorkerGivesWhatTheDirectPathGives)
{
    // Both keepers watch the same manager and ask the lambda for the time, so they see the clock
    // steps in changes() as well. This one keeps its normal worker minimum, while the other is
    // made to use the worker even for five clips.
    BoardCountKeeper direct(*manager, [this] { return now; });
    BoardCountKeeper onWorker(*manager, [this] { return now; });
    onWorker.setWorkerMinimum(0);
    QSignalSpy delivered(&onWorker, &BoardCountKeeper::countsChanged);
    // No earlier result exists yet, so the first read has no count to give instead of a misleading
    // zero.
    EXPECT_FALSE(onWorker.count(deploys.id));
    onWorker.finish();
    EXPECT_EQ(delivered.size(), 1);
    for (const Change& change : changes()) {
        const std::optional<qsizetype> before = onWorker.count(deploys.id);
        change.apply();
        // The change is in place but its result is not delivered, so the read still gives the old
        // count, even where the change moves it. finish() must come before the comparison below.
        EXPECT_EQ(onWorker.count(deploys.id), before) << change.name;
        onWorker.finish();
        for (const ClipboardCollection& board : manager->collections())
            EXPECT_EQ(onWorker.count(board.id), direct.count(board.id)) << change.name;
        expectSameAsAFullMatch(onWorker.kept(), change.name);
    }
}

// Nothing of the history is held between updates: a share kept would make
// the store copy every clip on its next write.
TEST_F(KeptBoardMatchesTest, TheKeeperHoldsNoShareOfTheHistoryAfterAnUpdate)
{
    // A minimum of 0 sends the work to the worker and the normal one keeps this short history on
    // the direct path, so both are checked for a share left behind.
    for (const qsizetype workerMinimum : {qsizetype(0), BoardCountKeeper::kOnAWorkerFrom}) {
        BoardCountKeeper keeper(*manager, [this] { return now; });
        keeper.setWorkerMinimum(workerMinimum);
        // The first copy is followed by the keeper's first update, which matches everything, and
        // the second by one that starts from kept matches.
        for (const char* copy : {"deploy one", "deploy two"}) {
            manager->insertClip(at(copy, 0));
            keeper.count(deploys.id);
            keeper.finish();
            // A Qt list is detached when nobody else shares its data. A copy of the list held by
            // the keeper or by its worker would make this false.
            EXPECT_TRUE(manager->items().isDetached()) << copy << " with the worker from " << workerMinimum;
        }
        expectSameAsAFullMatch(keeper.kept(), "after the copies");
    }
}

// Edits that leave a clip's size and most of its fields alone still reach
// the counts.
TEST_F(KeptBoardMatchesTest, AnEditOfOneSmallFieldIsNoticed)
{
    const ClipboardCollection urgent = smartBoard("Urgent", {ruleOf(Field::tag, Op::equals, "urgent")});
    const ClipboardCollection invoices = smartBoard("Invoices", {ruleOf(Field::imageText, Op::contains, "invoice")});
    // Seven smart boards from here on, the fixture's five and these two. One edited clip is
    // therefore matched seven times, and the manual board adds nothing.
    manager->setCollections(manager->collections() + QList<ClipboardCollection>{urgent, invoices});
    struct Edit {
        const char* name;
        std::function<void(ClipboardItem&)> apply;
    };
    // Applied in turn to the same clip, each on top of the last: the tag must be added before it
    // can be renamed. Each moves one count by one. "deplox" takes Deploys from 2 to 1, the tag
    // takes Urgent from 0 to 1 and "urgenx" takes it back, and Invoices rises and falls the same
    // way. The one-letter edits keep the length, so comparing sizes would miss them.
    const QList<Edit> edits = {
        {"one letter of the text", [](ClipboardItem& item) { item.content = QStringLiteral("deplox the cluster"); }},
        {"a tag added",
         [](ClipboardItem& item) {
             item.tags.append({QUuid::createUuid(), QStringLiteral("urgent"), QStringLiteral("ff0000")});
         }},
        {"a tag's name", [](ClipboardItem& item) { item.tags[0].name = QStringLiteral("urgenx"); }},
        {"recognised text in the shared extras",
         [](ClipboardItem& item) { item.extras.edit().extractedText = QStringLiteral("invoice 12"); }},
        {"one letter of the recognised text",
         [](ClipboardItem& item) { item.extras.edit().extractedText = QStringLiteral("invoize 12"); }},
    };
    KeptBoardMatches kept = KeptBoardMatches::update({}, input());
    const auto counts = [&] {
        QList<std::optional<qsizetype>> all;
        for (const ClipboardCollection& board : manager->collections())
            all.append(kept.count(board.id));
        return all;
    };
    for (const Edit& edit : edits) {
        const QList<std::optional<qsizetype>> before = counts();
        // A copy of the list: writing to items[0] detaches it, so the manager sees the edit only
        // through setItems().
        QList<ClipboardItem> items = manager->items();
        edit.apply(items[0]);
        manager->setItems(items);
        kept = KeptBoardMatches::update(kept, input());
        // Only the edited clip is matched again, and it moves a count.
        EXPECT_EQ(kept.clipsMatched(), 7) << edit.name;
        EXPECT_NE(counts(), before) << edit.name;
        expectSameAsAFullMatch(kept, edit.name);
    }
}

TEST_F(KeptBoardMatchesTest, ABacktrackingBoardOverAFewHundredClipsMatchesNothingAndEnds)
{
    QList<ClipboardItem> items;
    // Forty letters and a "!" can't match the pattern below, yet a backtracking matcher may try
    // each way to split the letters into ones and twos, over 165 million for one clip.
    for (int i = 0; i < 300; ++i)
        items.append(at(QString(40, u'a') + u'!', i));
    manager->setItems(items);
    ClipboardCollection hostile = smartBoard("Hostile", {ruleOf(Field::content, Op::regex, "^(a|aa)+$(?#kept)")});
    // Replaces the fixture's boards, so one smart board is left and the new clip further down is
    // matched exactly once.
    manager->setCollections({hostile});
    BoardCountKeeper onWorker(*manager, [this] { return now; });
    onWorker.setWorkerMinimum(0);
    onWorker.count(hostile.id);
    onWorker.finish();
    EXPECT_EQ(onWorker.count(hostile.id), 0);
    manager->insertClip(at(QString(40, u'a') + u'!', 0));
    onWorker.count(hostile.id);
    onWorker.finish();
    EXPECT_EQ(onWorker.count(hostile.id), 0);
    // Only the clip just added went through the pattern; the 300 before it were not tried again.
    EXPECT_EQ(onWorker.kept().clipsMatched(), 1);
}

// The editor's live count over a long history comes from a worker: none
// while the first is worked out, the one before while a change is.
TEST_F(KeptBoardMatchesTest, TheEditorsLiveCountComesFromAWorkerOverALongHistory)
{
    BoardEditorModel editor(*manager, BoardDraft{deploys, false}, {}, {}, [this] { return now; });
    editor.setWorkerMinimum(0);
    QSignalSpy changed(&editor, &BoardEditorModel::matchesChanged);
    EXPECT_FALSE(editor.matchesKnown());
    // An empty title and matchesKnown() tell "not known yet" apart from a real zero, since
    // matchCount() gives 0 for both.
    EXPECT_EQ(editor.liveCountTitle(), QString());
    EXPECT_EQ(editor.matchCount(), 0);
    editor.finishMatching();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(editor.liveCountTitle(), "2 clips on this board right now");
    EXPECT_EQ(contentsOf(editor.previewClips()), (QStringList{"deploy the cluster", "deploy on friday"}));

    editor.setValue(BoardEditorModel::RuleList::rules, deploys.rules->rules[0].id, "https");
    // Two clips contain "https" as well, so the number can't show which rule it belongs to. The
    // texts compared after finishMatching() do.
    EXPECT_EQ(editor.matchCount(), 2);
    editor.finishMatching();
    EXPECT_EQ(contentsOf(editor.matchingClips()), (QStringList{"https://a.example", "https://skip.example"}));

    // A change arriving while one is worked out drops the older result.
    manager->insertClip(at("https://b.example", 0, ClipboardType::link));
    EXPECT_EQ(editor.matchCount(), 2);
    // The rule changes again before the result for the new link was fetched. The read still gives
    // the 2 from the last finished match, and then "example" finds all three links.
    editor.setValue(BoardEditorModel::RuleList::rules, deploys.rules->rules[0].id, "example");
    EXPECT_EQ(editor.matchCount(), 2);
    editor.finishMatching();
    EXPECT_EQ(editor.matchCount(), 3);
    // Built from the edited board with the normal worker minimum, so its list comes from the
    // direct path and checks the worker's.
    BoardEditorModel direct(*manager, BoardDraft{editor.board(), false}, {}, {}, [this] { return now; });
    EXPECT_EQ(contentsOf(direct.matchingClips()), contentsOf(editor.matchingClips()));
}

// Held, nothing is worked out however often the count is read, and changes
// meanwhile are not lost: letting go tells the views, and the count then
// follows the board as it is by then.
TEST_F(KeptBoardMatchesTest, AHeldLiveCountStartsOnlyWhenLetGo)
{
    BoardEditorModel editor(*manager, BoardDraft{deploys, false}, {}, {}, [this] { return now; });
    editor.setWorkerMinimum(0);
    // Held before anything is read, so not even the first match can start.
    editor.holdMatching(true);
    QSignalSpy changed(&editor, &BoardEditorModel::matchesChanged);
    EXPECT_EQ(editor.matchCount(), 0);
    EXPECT_TRUE(editor.previewClips().isEmpty());
    // Finishing does not get round the hold: with no match started there is nothing to deliver.
    editor.finishMatching();
    EXPECT_FALSE(editor.matchesKnown());
    EXPECT_EQ(editor.liveCountTitle(), QString());

    editor.setValue(BoardEditorModel::RuleList::rules, deploys.rules->rules[0].id, "https");
    editor.finishMatching();
    EXPECT_FALSE(editor.matchesKnown());
    // Taken just before letting go, so signals sent by the edit above do not count.
    const qsizetype before = changed.size();

    editor.holdMatching(false);
    // Letting go gives one signal before any result exists, which is why the matches are still
    // unknown on the next line. The result then follows the "https" rule set during the hold.
    EXPECT_EQ(changed.size(), before + 1);
    EXPECT_FALSE(editor.matchesKnown());
    editor.finishMatching();
    EXPECT_EQ(contentsOf(editor.matchingClips()), (QStringList{"https://a.example", "https://skip.example"}));
}

} // namespace
