/*
 * Opens the board editor model on a draft, performs the actions a user could take in the sheet,
 * and compares the draft, the clipboard manager's store and the completion callback with the
 * expected result. The fixture builds boards and clips with ages counted back from a fixed clock,
 * and both the models and the expected lists use that clock. Edits live in the model's own copy of
 * the board until save, so several tests check the store separately from the draft. The
 * free-standing tests near the middle and at the end cover the text helpers for previews, time
 * amounts and hour ranges, which need no manager.
 */
#include "boards/BoardEditorModel.h"
#include "boards/BoardQuery.h"
#include "boards/BoardRuleVocabulary.h"
#include "boards/BoardTestSupport.h"
#include "support/HistoryFixture.h"

#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

using Field = BoardRule::Field;
using Op = BoardRule::Op;
using RuleList = BoardEditorModel::RuleList;

// Holds one manager per test and the last result the model reported. Models made by editor() refer
// to both, so a model has to be destroyed before the fixture; the tests keep them in local
// variables.
class BoardEditorModelTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    // The outer optional tells whether the completion callback ran, the inner one whether it
    // carried a board. Empty means it has not run, set but holding nothing means the board was
    // deleted, and set with a board means it was saved.
    std::optional<std::optional<ClipboardCollection>> done;

    // The folder icon matters to the tests: it is the value that a new board swaps for sparkles
    // when it turns smart, while another icon is kept.
    static ClipboardCollection manualBoard(const QString& name = QStringLiteral("Work"))
    {
        ClipboardCollection board;
        board.name = name;
        board.icon = QStringLiteral("folder.fill");
        board.colorHex = QStringLiteral("1877F2");
        return board;
    }
    // A board counts as smart because its rules are set, even when the rule set holds no rule.
    // Name and colour come from manualBoard, so the two kinds differ in icon and rules, plus the
    // default name.
    static ClipboardCollection smartBoard(BoardRules rules, const QString& name = QStringLiteral("Links"))
    {
        ClipboardCollection board = manualBoard(name);
        board.icon = QStringLiteral("sparkles");
        board.rules = std::move(rules);
        return board;
    }
    // Starts from the defaults so that matchAll, sort, limit and includeManual keep their default
    // values unless a test changes them afterwards.
    static BoardRules rulesOf(QList<BoardRule> rules, QList<BoardRule> exclusions = {})
    {
        BoardRules set = defaultBoardRules();
        set.rules = std::move(rules);
        set.exclusions = std::move(exclusions);
        return set;
    }
    // Dates a clip back from the fixed clock: 3 minutes gives a timestamp 180 seconds before now.
    // The adjust callback runs last, so it sees the finished clip and may override anything, the
    // timestamp included.
    static ClipboardItem at(const QString& content, double minutesAgo,
                            const std::function<void(ClipboardItem&)>& adjust = {})
    {
        ClipboardItem item = clipOf(content);
        item.timestamp = boardContext().now.addingSeconds(-minutesAgo * 60);
        if (adjust)
            adjust(item);
        return item;
    }

    // Wires a model to the fixture's manager, to done and to the fixed clock. Assigning b to done
    // fills the outer optional even when b is empty, which is how a deletion can be told from a
    // callback that never ran.
    std::unique_ptr<BoardEditorModel> editor(const ClipboardCollection& board, bool isNew,
                                             BoardEditorModel::ShortcutNamer namer = {})
    {
        return std::make_unique<BoardEditorModel>(
            *manager, BoardDraft{board, isNew}, [this](const std::optional<ClipboardCollection>& b) { done = b; },
            std::move(namer), [] { return boardContext(); });
    }
    // Reads the board back from the manager rather than from the model, so a test can see whether
    // an edit reached the store. No value means no board with that id is stored.
    std::optional<ClipboardCollection> stored(const QUuid& id) const
    {
        for (const auto& b : manager->collections()) {
            if (b.id == id)
                return b;
        }
        return std::nullopt;
    }
    // Finds a clip by its exact content, so contents must be unique within a test. A miss returns
    // a shared default clip instead of failing; callers have to name a clip that they really put
    // into the manager.
    const ClipboardItem& item(const QString& content) const
    {
        for (const auto& i : manager->items()) {
            if (i.content == content)
                return i;
        }
        static ClipboardItem none;
        return none;
    }
};

// None of these boards is put into the manager first, so every expected value has to follow from
// the draft and its isNew flag.
TEST_F(BoardEditorModelTest, OpeningStateFollowsTheDraft)
{
    const BoardRule sensitive = ruleOf(Field::sensitive, Op::isTrue, {});
    struct Case {
        const char* name;
        ClipboardCollection board;
        bool isNew;
        bool showAppearance;
        bool originallySmart;
        bool showExceptions;
        const char* placeholder;
        bool templates;
    };
    // Appearance opens for new boards, and originallySmart needs a stored draft that has rules.
    // The template picker needs both a new board and a smart one. The last row looks like a stored
    // smart board to the model, because it judges by the draft it is given.
    const Case cases[] = {
        {"new manual", manualBoard(), true, true, false, false, "Board name", false},
        {"new smart", smartBoard(defaultBoardRules()), true, true, false, false, "Smart board name", true},
        {"stored smart, no exceptions", smartBoard(rulesOf({ruleOf(Field::type, Op::equals, "link")})), false, false,
         true, false, "Smart board name", false},
        {"stored smart with an exception", smartBoard(rulesOf({}, {sensitive})), false, false, true, true,
         "Smart board name", false},
        {"stored manual made smart", smartBoard(defaultBoardRules()), false, false, true, false, "Smart board name",
         false},
    };
    for (const Case& c : cases) {
        auto model = editor(c.board, c.isNew);
        EXPECT_EQ(model->showAppearance(), c.showAppearance) << c.name;
        EXPECT_EQ(model->originallySmart(), c.originallySmart) << c.name;
        EXPECT_EQ(model->showExceptions(), c.showExceptions) << c.name;
        EXPECT_EQ(model->namePlaceholder(), QString::fromLatin1(c.placeholder)) << c.name;
        EXPECT_EQ(model->showsTemplatePicker(), c.templates) << c.name;
        EXPECT_FALSE(model->showsKeepNote()) << c.name;
        EXPECT_FALSE(model->confirmingDelete()) << c.name;
        EXPECT_EQ(model->saveTitle(), c.isNew ? QStringLiteral("Create Board") : QStringLiteral("Save")) << c.name;
    }
}

// Reading ruleSet() on a manual board gives the defaults without storing them; isSmart() is still
// false after two reads. The first setter call writes a full rule set into the draft, which is
// what turns the board smart.
TEST_F(BoardEditorModelTest, RuleSetOfAManualBoardIsTheDefaultAndWritingItMakesTheBoardSmart)
{
    auto model = editor(manualBoard(), false);
    EXPECT_EQ(model->ruleSet(), defaultBoardRules());
    EXPECT_TRUE(model->ruleSet().includeManual);
    EXPECT_FALSE(model->isSmart());
    model->setMatchAll(false);
    // Stops the test here if no rules were written, since the next line dereferences them.
    ASSERT_TRUE(model->isSmart());
    EXPECT_FALSE(model->board().rules->matchAll);
}

// Turning a smart board manual moves its rules to a stash, and turning it back restores them from
// there. The rule set differs from the defaults in its rules, exceptions, sort and limit, so
// losing any one of these would break the comparison.
TEST_F(BoardEditorModelTest, SwitchingKindKeepsTheRulesAsideAndBringsThemBack)
{
    BoardRules rules = rulesOf({ruleOf(Field::age, Op::within, "7d")}, {ruleOf(Field::pinned, Op::isTrue, {})});
    rules.sort = BoardRules::Sort::longest;
    rules.limit = 4;
    auto model = editor(smartBoard(rules), false);
    model->setSmart(false);
    EXPECT_FALSE(model->isSmart());
    EXPECT_TRUE(model->showsKeepNote());
    // Keeping the matching clips is the preset choice; tests that save without calling
    // setKeepMatches depend on it.
    EXPECT_TRUE(model->keepMatches());
    EXPECT_EQ(model->namePlaceholder(), QStringLiteral("Board name"));
    model->setSmart(false); // pressing the selected card changes nothing
    // If the second press were handled as a real switch, it would replace the stash with the now
    // absent rules, and the user's rules would be gone.
    EXPECT_EQ(model->stashedRules(), rules);
    model->setSmart(true);
    EXPECT_EQ(model->board().rules, rules);
    // The same holds in the other direction: a repeated switch to smart must not overwrite the
    // live rules with a stash or with the defaults.
    model->setSmart(true);
    EXPECT_EQ(model->board().rules, rules);
}

// The icon changes only when the board is new and still has the folder icon. The popup tab is
// switched on for any new board, whatever its icon. A stored board gets the default rules and
// keeps its look.
TEST_F(BoardEditorModelTest, NewBoardTurnedSmartGetsSparklesAndThePopupTabOnce)
{
    struct Case {
        const char* name;
        bool isNew;
        QString icon;
        bool showInPopup;
        QString iconAfter;
        bool popupAfter;
    };
    const Case cases[] = {
        {"new, default icon", true, "folder.fill", false, "sparkles", true},
        {"new, chosen icon", true, "star.fill", false, "star.fill", true},
        {"stored manual", false, "folder.fill", false, "folder.fill", false},
    };
    for (const Case& c : cases) {
        ClipboardCollection board = manualBoard();
        board.icon = c.icon;
        board.showInPopup = c.showInPopup;
        auto model = editor(board, c.isNew);
        model->setSmart(true);
        EXPECT_EQ(model->board().rules, defaultBoardRules()) << c.name;
        EXPECT_EQ(model->board().icon, c.iconAfter) << c.name;
        EXPECT_EQ(model->board().colorHex, QStringLiteral("1877F2")) << c.name;
        EXPECT_EQ(model->board().showInPopup, c.popupAfter) << c.name;
        // Going back to manual does not undo the icon or the popup tab: a new board that received
        // sparkles keeps them.
        model->setSmart(false);
        EXPECT_EQ(model->board().icon, c.iconAfter) << c.name;
        EXPECT_EQ(model->board().showInPopup, c.popupAfter) << c.name;
        // Only a stored board that opened with rules offers to keep its clips.
        EXPECT_FALSE(model->showsKeepNote()) << c.name;
    }
}

// A template replaces the name only if nothing remains after trimming spaces and tabs. A line
// break is not trimmed here, so it counts as a typed name and stays.
TEST_F(BoardEditorModelTest, TemplatesFillAnEmptyNameAndAlwaysTheLook)
{
    // Templates are picked by position, and the checks below depend on it: the one at 0 must have
    // no exceptions and the one at 4 must have some. Reordering the template list means changing
    // these indexes.
    const BoardTemplate& links = boardTemplates().at(0);
    const BoardTemplate& workHours = boardTemplates().at(4);
    struct Case {
        const char* name;
        QString typed;
        QString nameAfter;
    };
    const Case cases[] = {
        {"empty", "", links.name},
        {"spaces only", "  \t", links.name},
        {"line break", "\n", "\n"},
        {"typed", "Mine", "Mine"},
    };
    for (const Case& c : cases) {
        ClipboardCollection board = smartBoard(defaultBoardRules(), c.typed);
        // Neither the icon nor the note has its default value, so the checks can show that a
        // template overwrites the first and leaves the second alone.
        board.icon = QStringLiteral("star.fill");
        board.note = QStringLiteral("note");
        auto model = editor(board, true);
        model->applyTemplate(links);
        EXPECT_EQ(model->board().name, c.nameAfter) << c.name;
        EXPECT_EQ(model->board().icon, links.icon) << c.name;
        EXPECT_EQ(model->board().colorHex, links.colorHex) << c.name;
        EXPECT_EQ(model->board().note, QStringLiteral("note")) << c.name;
        EXPECT_EQ(model->board().rules, links.rules) << c.name;
        // The picker disappears because the draft now has rules, not because a template was
        // chosen; the part below shows that exceptions alone do not hide it.
        EXPECT_FALSE(model->showsTemplatePicker()) << c.name;
    }

    // Exceptions alone still offer templates; a template's exceptions open their card.
    auto model = editor(smartBoard(defaultBoardRules()), true);
    // Adds one sensitive exception and leaves the list of ordinary rules empty, which is the state
    // the template picker looks at.
    model->addExceptionFromLink();
    EXPECT_TRUE(model->showsTemplatePicker());
    EXPECT_TRUE(model->showExceptions());
    model->applyTemplate(workHours);
    EXPECT_TRUE(model->showExceptions());
    EXPECT_EQ(model->board().rules->exclusions, workHours.rules.exclusions);
    // Applying a template replaces the whole rule set. Moving from a template with exceptions to
    // one without therefore empties the list and closes the card.
    model->applyTemplate(links);
    EXPECT_FALSE(model->showExceptions());
    EXPECT_TRUE(model->board().rules->exclusions.isEmpty());
}

// Rows are addressed by rule id, not by index. Changing a value or an operator keeps the id, while
// changing the field makes a new rule with a new id, so callers must read the id again after
// changeField.
TEST_F(BoardEditorModelTest, RuleListsAddChangeAndRemove)
{
    auto model = editor(smartBoard(defaultBoardRules()), true);
    model->addRule();
    ASSERT_EQ(model->ruleSet().rules.size(), 1);
    // Taken as a copy, because the list in the model changes with the calls that follow.
    const BoardRule added = model->ruleSet().rules.at(0);
    EXPECT_EQ(added.field, Field::search);
    EXPECT_EQ(added.op, Op::matches);
    EXPECT_EQ(added.value, QString());

    model->addRule();
    model->setValue(RuleList::rules, added.id, QStringLiteral("invoice"));
    // Choosing the operator the rule already has must leave the typed value alone.
    model->setOp(RuleList::rules, added.id, Op::matches);
    EXPECT_EQ(model->rule(RuleList::rules, added.id)->value, QStringLiteral("invoice"));

    // Choosing a field, even the same one, makes a fresh rule.
    struct Case {
        Field field;
        Op op;
        const char* value;
    };
    QUuid id = added.id;
    // Each step changes the rule left by the step before, so id has to be carried forward. The
    // first step picks the field the rule already has and still loses the value invoice, since a
    // fresh rule starts with its field's own default.
    for (const Case& c : {Case{Field::search, Op::matches, ""}, Case{Field::age, Op::within, "7d"},
                          Case{Field::hour, Op::between, "9-17"}, Case{Field::uses, Op::greaterThan, "2"}}) {
        model->changeField(RuleList::rules, id, c.field);
        EXPECT_FALSE(model->rule(RuleList::rules, id));
        // The fresh rule takes the place of the old one at the top of the list instead of moving
        // to the end.
        const BoardRule fresh = model->ruleSet().rules.at(0);
        EXPECT_NE(fresh.id, id);
        EXPECT_EQ(fresh.field, c.field);
        EXPECT_EQ(fresh.op, c.op);
        EXPECT_EQ(fresh.value, QString::fromLatin1(c.value));
        id = fresh.id;
    }
    // Two equal rules are two rows; removing one leaves the other.
    const QUuid second = model->ruleSet().rules.at(1).id;
    // After the loop, id names the uses rule in the first row; the row added second has not been
    // touched since.
    model->removeRule(RuleList::rules, id);
    ASSERT_EQ(model->ruleSet().rules.size(), 1);
    EXPECT_EQ(model->ruleSet().rules.at(0).id, second);

    // Exceptions: the link opens the card with a sensitive rule; removing the last closes it.
    EXPECT_FALSE(model->showExceptions());
    model->addExceptionFromLink();
    EXPECT_TRUE(model->showExceptions());
    const BoardRule exception = model->ruleSet().exclusions.at(0);
    EXPECT_EQ(exception.field, Field::sensitive);
    EXPECT_EQ(exception.op, Op::isTrue);
    EXPECT_EQ(exception.value, QString());
    // With a second exception present, removing the first must leave the card open. It closes when
    // the list becomes empty, not on every removal.
    model->addException();
    model->removeRule(RuleList::exceptions, exception.id);
    EXPECT_TRUE(model->showExceptions());
    model->removeRule(RuleList::exceptions, model->ruleSet().exclusions.at(0).id);
    EXPECT_FALSE(model->showExceptions());

    model->setMatchAll(false);
    EXPECT_FALSE(model->ruleSet().matchAll);
    EXPECT_EQ(model->ruleSet().rules.size(), 1);
}

// The limit is optional: no value means the switch is off, while a stored 0 still counts as on.
// Typed numbers are raised to at least 1, so 0 and -3 both become 1 and 40 stays 40.
TEST_F(BoardEditorModelTest, LimitSwitchesOnAtTwentyFiveAndStoresAtLeastOne)
{
    BoardRules zero = defaultBoardRules();
    zero.limit = 0;
    auto model = editor(smartBoard(zero), false);
    EXPECT_EQ(model->ruleSet().limit, 0); // a stored 0 opens with the switch on
    for (qint64 typed : {0LL, -3LL, 1LL, 40LL}) {
        model->commitLimit(typed);
        EXPECT_EQ(model->ruleSet().limit, std::max<qint64>(typed, 1));
    }
    model->setLimitEnabled(false);
    EXPECT_FALSE(model->ruleSet().limit);
    // Switching the limit back on starts at 25 again; the 40 committed before it was switched off
    // is not remembered.
    model->setLimitEnabled(true);
    EXPECT_EQ(model->ruleSet().limit, 25);
}

// Changes rules in the draft and watches the count, then makes sure that the stored board is still
// the one that was set up.
TEST_F(BoardEditorModelTest, LiveCountFollowsTheUnsavedRules)
{
    ClipboardCollection other = manualBoard(QStringLiteral("Other"));
    other.isLocked = true;
    const ClipboardCollection board = smartBoard(defaultBoardRules());
    QList<ClipboardItem> items;
    // Ten links aged 0 to 9 minutes, so link 0 is the newest. Two more links follow that fit the
    // same rule but must be left out, which makes 10 the right count and not 12.
    for (int i = 0; i < 10; ++i)
        items.append(at(QStringLiteral("link %1").arg(i), i, [](ClipboardItem& c) { c.type = ClipboardType::link; }));
    items.append(at("on the locked board", 1, [&](ClipboardItem& c) {
        c.type = ClipboardType::link;
        c.collectionID = other.id;
    }));
    items.append(at("trashed", 1, [&](ClipboardItem& c) {
        c.type = ClipboardType::link;
        c.isDeleted = true;
    }));
    manager->setCollections({other, board});
    manager->setItems(items);

    auto model = editor(board, false);
    // A smart board with no rules matches nothing, rather than the whole history.
    EXPECT_EQ(model->liveCountTitle(), QStringLiteral("0 clips on this board right now"));
    // Created after the model but before the first edit, so it records what the edits emit. Just a
    // lower bound is checked below, which leaves the number of signals per edit open.
    QSignalSpy matches(model.get(), &BoardEditorModel::matchesChanged);
    model->addRule();
    const QUuid id = model->ruleSet().rules.at(0).id;
    model->changeField(RuleList::rules, id, Field::type);
    // The id is read again from the list, because changeField has replaced the rule that id
    // pointed to.
    model->setValue(RuleList::rules, model->ruleSet().rules.at(0).id, QStringLiteral("link"));
    EXPECT_GE(matches.size(), 1);
    // The clip of the closed locked board and the trashed one never count.
    EXPECT_EQ(model->liveCountTitle(), QStringLiteral("10 clips on this board right now"));
    EXPECT_EQ(model->matchCount(), 10);
    EXPECT_EQ(model->previewClips(), model->matchingClips().mid(0, 5));
    // Switching on gives the limit 25, which would still let all ten links through; committing 3
    // then cuts the list to the three newest.
    model->setLimitEnabled(true);
    model->commitLimit(3);
    EXPECT_EQ(model->matchingClips().size(), 3);
    EXPECT_EQ(contentsOf(model->matchingClips()), (QStringList{"link 0", "link 1", "link 2"}));
    // Nothing reached the store.
    EXPECT_EQ(stored(board.id)->rules, defaultBoardRules());

    // Cancelling does not run the completion callback and leaves the stored board equal to the one
    // the test put in.
    model->cancel();
    EXPECT_FALSE(done);
    EXPECT_EQ(stored(board.id), board);
}

// Without rules, a clip belongs to the board when its collectionID names it. The trashed clip has
// the right id and is still left out, and the loose one has no board.
TEST_F(BoardEditorModelTest, ManualBoardCountsItsHandAddedClipsOnly)
{
    const ClipboardCollection board = manualBoard();
    manager->setCollections({board});
    manager->setItems({at("mine", 1, [&](ClipboardItem& c) { c.collectionID = board.id; }),
                       at("mine, trashed", 2,
                          [&](ClipboardItem& c) {
                              c.collectionID = board.id;
                              c.isDeleted = true;
                          }),
                       at("loose", 3)});
    auto model = editor(board, false);
    EXPECT_EQ(contentsOf(model->matchingClips()), QStringList{"mine"});
    EXPECT_EQ(model->liveCountTitle(), QStringLiteral("1 clip on this board"));
    // The count follows the history.
    manager->setCollection(board.id, item("loose").id);
    // The model was not touched in between: the new assignment in the manager is enough to raise
    // the count from 1 to 2, with the trashed clip still left out.
    EXPECT_EQ(model->liveCountTitle(), QStringLiteral("2 clips on this board"));
}

// Smart boards add the words right now, because their content moves with the history. The singular
// is used for 1 alone, so 0 reads as a plural.
TEST(LiveCountTexts, TitlesAndEmptyLines)
{
    EXPECT_EQ(live_count::title(true, 1), QStringLiteral("1 clip on this board right now"));
    EXPECT_EQ(live_count::title(true, 12), QStringLiteral("12 clips on this board right now"));
    EXPECT_EQ(live_count::title(false, 0), QStringLiteral("0 clips on this board"));
    EXPECT_EQ(live_count::title(false, 1), QStringLiteral("1 clip on this board"));
    EXPECT_EQ(live_count::emptyLine(true),
              QStringLiteral("Nothing matches yet. New clips that match will appear as you copy."));
    EXPECT_EQ(live_count::emptyLine(false), QStringLiteral("Empty for now."));
}

// The sensitive check comes before the one for the type, so an image's extracted text is masked
// too. The mask is eight bullets whatever the content, and so does not give away its length. Image
// text is cut at 80 characters and plain text at 120.
TEST(LiveCountTexts, PreviewTextMasksSecretsAndKeepsOneLine)
{
    const QString bullets = QString(8, QChar(0x2022));
    const QString long130 = QString(130, u'a');
    // Three emoji joined by two zero-width joiners show as one character but take 8 UTF-16 code
    // units. Cutting by code units would keep 15 of them; cutting by characters keeps 120, which
    // is 960 units.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case {
        const char* name;
        ClipboardItem item;
        QString text;
    };
    // In the row with three lines, the pair of carriage return and line feed becomes one space,
    // not two.
    const Case cases[] = {
        {"sensitive link",
         clipOf("https://example.com/secret", ClipboardType::link, [](ClipboardItem& c) { c.isSensitive = true; }),
         bullets},
        {"sensitive image",
         clipOf("Image Content", ClipboardType::image,
                [](ClipboardItem& c) {
                    c.isSensitive = true;
                    c.extras.edit().extractedText = QStringLiteral("password 1234");
                }),
         bullets},
        {"image without text", clipOf("Image Content", ClipboardType::image), "Image"},
        {"image text cut at 80",
         clipOf("Image Content", ClipboardType::image,
                [&](ClipboardItem& c) { c.extras.edit().extractedText = long130; }),
         QString(80, u'a')},
        {"three lines", clipOf("one\ntwo\r\nthree"), "one two three"},
        {"cut at 120 characters", clipOf(long130), QString(120, u'a')},
        {"characters, not code units", clipOf(family.repeated(130)), family.repeated(120)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(live_count::previewText(c.item), c.text) << c.name;
}

// The hint looks up the shortcut when it is called, so a change in the manager shows up in a model
// that is already open. When the namer has no name for the shortcut, the hint says Disabled.
TEST_F(BoardEditorModelTest, PopupHintNamesTheCursorShortcut)
{
    auto named = editor(manualBoard(), false, [](const QString& id) -> std::optional<QString> {
        if (id == QStringLiteral("cmd_shift_v"))
            return QStringLiteral("Shift+Super+V");
        return std::nullopt;
    });
    EXPECT_EQ(named->cursorPopupHint(), QStringLiteral("A tab in the Shift+Super+V popup. Switch tabs with Ctrl+Tab."));
    manager->setCursorShortcut(QStringLiteral("nonsense"));
    EXPECT_EQ(named->cursorPopupHint(), QStringLiteral("A tab in the Disabled popup. Switch tabs with Ctrl+Tab."));
}

// The name loses spaces and tabs at its ends but keeps line breaks, so a lone line break is a
// valid name. The note is trimmed of line breaks as well.
TEST_F(BoardEditorModelTest, SaveTrimsAndNeedsAName)
{
    struct Case {
        const char* name;
        QString typed;
        bool canSave;
        QString stored;
    };
    const Case cases[] = {
        {"spaces around", "  Work  ", true, "Work"},
        {"spaces and tabs only", " \t ", false, ""},
        {"line break only", "\n", true, "\n"},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases) {
        // done belongs to the fixture and outlives one pass of the loop; a result left from the
        // row before would make a refused save look like a successful one.
        done.reset();
        ClipboardCollection board = manualBoard(c.typed);
        board.note = QStringLiteral("\n note \n");
        auto model = editor(board, true);
        QSignalSpy dismissed(model.get(), &BoardEditorModel::dismissRequested);
        EXPECT_EQ(model->canSave(), c.canSave) << c.name;
        // Called even when canSave() is false: save itself has to refuse, without relying on a
        // disabled button. A refusal stores nothing, reports nothing and leaves the sheet open.
        model->save();
        if (!c.canSave) {
            EXPECT_FALSE(done) << c.name;
            EXPECT_FALSE(stored(board.id)) << c.name;
            EXPECT_EQ(dismissed.size(), 0) << c.name;
            continue;
        }
        // Both levels are tested before the double dereference below: the callback must have run,
        // and it must have carried a board.
        ASSERT_TRUE(done && *done) << c.name;
        EXPECT_EQ((*done)->name, c.stored) << c.name;
        EXPECT_EQ((*done)->note, QStringLiteral("note")) << c.name;
        // A new board goes to the end of the list.
        EXPECT_EQ(manager->collections().last(), **done) << c.name;
        EXPECT_EQ(dismissed.size(), 1) << c.name;
    }
}

// The draft is copied before the board gets locked, so its own lock state is out of date by the
// time of saving. Save has to take the lock from the stored board, or it would silently unlock it,
// while the edited keepsClips still has to be written.
TEST_F(BoardEditorModelTest, SavingAnUnchangedBoardStillWritesItAndKeepsItsLock)
{
    ClipboardCollection board = manualBoard();
    manager->setCollections({board});
    auto model = editor(board, false);
    // Locked elsewhere (with the password) while the sheet was open.
    authenticator.available = true;
    ASSERT_TRUE(manager->setCollectionLocked(board.id, true).ok());
    // Runs the work queued by the locking and then clears the recorded calls, so what follows
    // starts from a settled state.
    executor.runAll();
    recorder.calls.clear();
    model->setKeepsClips(false);
    model->save();
    ASSERT_TRUE(done && *done);
    EXPECT_TRUE(stored(board.id)->isLocked);
    EXPECT_FALSE(stored(board.id)->keepsClips);
    // Queued work has to run before the test looks for the file on disk.
    executor.runAll();
    EXPECT_TRUE(exists("collections.json"));
}

// Turning a smart board manual would empty it of everything its rules brought in. With keep on,
// save assigns those clips to the board; with keep off, just the clips added by hand remain.
TEST_F(BoardEditorModelTest, FormerSmartBoardKeepsTheClipsItShowed)
{
    const ClipboardCollection other = manualBoard(QStringLiteral("Other"));
    struct Case {
        const char* name;
        bool keep;
        QStringList members;
    };
    for (const Case& c : {Case{"keep on", true, {"loose", "mine"}}, Case{"keep off", false, {"mine"}}}) {
        const ClipboardCollection board = smartBoard(rulesOf({ruleOf(Field::type, Op::equals, "link")}));
        manager->setCollections({other, board});
        auto link = [](ClipboardItem& c) { c.type = ClipboardType::link; };
        // Three clips are links and fit the rule. loose has no board and can be taken over, mine
        // is already on the board, and elsewhere belongs to another board and must stay there.
        // text does not match at all.
        manager->setItems({at("loose", 1, link),
                           at("mine", 2,
                              [&](ClipboardItem& c) {
                                  link(c);
                                  c.collectionID = board.id;
                              }),
                           at("elsewhere", 3,
                              [&](ClipboardItem& c) {
                                  link(c);
                                  c.collectionID = other.id;
                              }),
                           at("text", 4)});
        auto model = editor(board, false);
        model->setSmart(false);
        model->setKeepMatches(c.keep);
        model->save();
        EXPECT_EQ(item("elsewhere").collectionID, other.id) << c.name;
        EXPECT_FALSE(item("text").collectionID) << c.name;
        EXPECT_FALSE(stored(board.id)->rules) << c.name;
        // Computed from the stored board after its rules are gone, so loose can appear here only
        // if save really assigned it.
        EXPECT_EQ(contentsOf(boardItems(*stored(board.id), manager->items(), manager->collections(), boardContext())),
                  c.members)
            << c.name;
    }
}

// Saving keeps what the board showed, not everything its rules could match. With oldest first and
// a limit of 2, clips aged 1 to 5 minutes leave e and d, and the other three stay without a board.
TEST_F(BoardEditorModelTest, KeptClipsFollowTheStoredBoardsSortAndLimit)
{
    BoardRules rules = rulesOf({ruleOf(Field::content, Op::contains, "")});
    rules.limit = 2;
    rules.sort = BoardRules::Sort::oldest;
    const ClipboardCollection board = smartBoard(rules);
    manager->setCollections({board});
    manager->setItems({at("a", 1), at("b", 2), at("c", 3), at("d", 4), at("e", 5)});
    auto model = editor(board, false);
    model->setSmart(false);
    model->save();
    QStringList onBoard;
    // Walks the manager's own list, so the result is in history order, d before e, and not in the
    // board's oldest-first order.
    for (const auto& i : manager->items()) {
        if (i.collectionID == board.id)
            onBoard << i.content;
    }
    EXPECT_EQ(onBoard, (QStringList{"d", "e"}));
}

// The draft already has rules while the store still holds a manual board. The model calls it
// originally smart and shows the keep note, yet saving after switching back must not pull loose
// onto the board.
TEST_F(BoardEditorModelTest, ManualBoardOpenedToBeMadeSmartAssignsNothingWhenSwitchedBack)
{
    const ClipboardCollection storedManual = manualBoard();
    manager->setCollections({storedManual});
    manager->setItems({at("loose", 1), at("mine", 2, [&](ClipboardItem& c) { c.collectionID = storedManual.id; })});
    ClipboardCollection draft = storedManual;
    draft.rules = defaultBoardRules();
    auto model = editor(draft, false);
    EXPECT_TRUE(model->originallySmart());
    model->setSmart(false);
    EXPECT_TRUE(model->showsKeepNote());
    model->save();
    EXPECT_FALSE(item("loose").collectionID);
}

// Deleting takes two steps: a request opens the question, and a confirmation carries it out. A
// locked board also needs the password, and a refusal leaves the board, its clip and the sheet as
// they were.
TEST_F(BoardEditorModelTest, DeletingAskedForConfirmedAndRefused)
{
    ClipboardCollection plain = manualBoard(QStringLiteral("Plain"));
    ClipboardCollection locked = manualBoard(QStringLiteral("Diary"));
    locked.isLocked = true;
    struct Case {
        const char* name;
        ClipboardCollection board;
        bool available;
        std::optional<Status> answer;
        bool deleted;
        QString refusal;
    };
    // A wrong password and a password that cannot be checked each give a message. Cancelling gives
    // none, since the user chose to stop. The plain board has no answer prepared because deleting
    // it does not depend on one.
    const Case cases[] = {
        {"plain board", plain, true, std::nullopt, true, {}},
        {"locked, right password", locked, true, FakeAuthenticator::success(), true, {}},
        {"locked, wrong password", locked, true, FakeAuthenticator::failure(Authenticator::failed), false,
         "The board was not deleted: the password was not accepted."},
        {"locked, cancelled", locked, true, FakeAuthenticator::failure(Authenticator::cancelled), false, {}},
        {"locked, cannot be checked", locked, false, std::nullopt, false,
         "Deleting a locked board needs your password, which cannot be checked on this computer."},
    };
    for (const Case& c : cases) {
        done.reset();
        authenticator.available = c.available;
        authenticator.nextAnswer = c.answer;
        manager->setCollections({c.board});
        manager->setItems({at("kept", 1, [&](ClipboardItem& i) { i.collectionID = c.board.id; })});
        auto model = editor(c.board, false);
        QSignalSpy dismissed(model.get(), &BoardEditorModel::dismissRequested);
        // The dialog title uses the unsaved name exactly as typed, leading spaces included;
        // trimming happens when the board is saved.
        model->setName(QStringLiteral("  Renamed"));
        model->requestDelete();
        EXPECT_TRUE(model->confirmingDelete()) << c.name;
        EXPECT_EQ(model->deleteDialogTitle(), QString::fromUtf8("Delete \u201C  Renamed\u201D?")) << c.name;
        // Backing out closes the question and leaves the board stored, so it takes a second
        // request before the confirmation.
        model->cancelDelete();
        EXPECT_FALSE(model->confirmingDelete()) << c.name;
        EXPECT_TRUE(stored(c.board.id)) << c.name;

        model->requestDelete();
        model->confirmDelete();
        // The question closes on confirmation whatever the outcome; a refusal is reported through
        // deleteRefusal() instead.
        EXPECT_FALSE(model->confirmingDelete()) << c.name;
        EXPECT_EQ(!stored(c.board.id), c.deleted) << c.name;
        EXPECT_EQ(dismissed.size(), c.deleted ? 1 : 0) << c.name;
        EXPECT_EQ(done.has_value(), c.deleted) << c.name;
        if (c.deleted) {
            // The callback did run but carries no board, which is how the caller learns of a
            // deletion.
            EXPECT_FALSE(done->has_value()) << c.name;
            // Its clips stay in the history, on no board.
            EXPECT_EQ(manager->items().size(), 1) << c.name;
            EXPECT_FALSE(item("kept").collectionID) << c.name;
        } else {
            EXPECT_EQ(item("kept").collectionID, c.board.id) << c.name;
            // A failed or cancelled password must not open the board as a side effect, so its only
            // clip has to stay out of the visible items.
            if (c.available) {
                EXPECT_TRUE(manager->visibleItems().isEmpty()) << c.name;
            }
        }
        EXPECT_EQ(model->deleteRefusal(), c.refusal) << c.name;
    }
}

// Lists for the value editors are built from the clips and boards in the manager. Of the four
// boards just Plain is offered: the locked one, the smart one and the board being edited are left
// out.
TEST_F(BoardEditorModelTest, ValueEditorChoicesComeFromTheVisibleClipsAndBoards)
{
    ClipboardCollection locked = manualBoard(QStringLiteral("Locked"));
    locked.isLocked = true;
    const ClipboardCollection smart = smartBoard(defaultBoardRules(), QStringLiteral("Smart"));
    const ClipboardCollection plain = manualBoard(QStringLiteral("Plain"));
    const ClipboardCollection edited = manualBoard(QStringLiteral("Edited"));
    manager->setCollections({locked, smart, plain, edited});
    // A null argument leaves that field unset, which gives clips with only a name or only a bundle
    // id.
    auto from = [](const char* bundle, const char* name) {
        return [=](ClipboardItem& c) {
            if (bundle)
                c.sourceAppBundleID = QString::fromLatin1(bundle);
            if (name)
                c.sourceAppName = QString::fromLatin1(name);
        };
    };
    // Each tag gets a new id even when the name repeats, so a single entry for work means that
    // tags are merged by name.
    auto tagged = [](QStringList names) {
        return [=](ClipboardItem& c) {
            for (const QString& n : names)
                c.tags.append(ClipTag{QUuid::createUuid(), n, QStringLiteral("1877F2")});
        };
    };
    manager->setItems({at("1", 1, from("org.gnome.TextEditor", "Text Editor")),
                       at("2", 2, from("org.gnome.TextEditor", "gedit")), at("3", 3, from(nullptr, "zsh")),
                       at("4", 4, from("firefox", nullptr)), at("5", 5, from("com.Alpha", "Zed")),
                       at("6", 6, tagged({"work", "Work"})), at("7", 7, tagged({"work"}))});
    auto model = editor(edited, false);
    // Apps are merged by bundle id, and for the two TextEditor clips the name of the later one,
    // gedit, is shown. A clip with just a name uses it as its id too, while firefox, with no name,
    // is dropped. Zed before gedit shows that the order is not by name with case ignored.
    EXPECT_EQ(model->appChoices(),
              (QList<AppChoice>{{"com.Alpha", "Zed"}, {"org.gnome.TextEditor", "gedit"}, {"zsh", "zsh"}}));
    EXPECT_EQ(model->tagChoices(), (QStringList{"Work", "work"}));
    QStringList boardNames;
    for (const auto& b : model->boardChoices())
        boardNames << b.name;
    EXPECT_EQ(boardNames, QStringList{"Plain"});

    // Joins each choice as label=value, so one comparison covers what is shown, what is stored in
    // the rule, and the order.
    auto labels = [](const QList<RuleValueChoice>& choices) {
        QStringList list;
        for (const auto& choice : choices)
            list << choice.label + u'=' + choice.value;
        return list;
    };
    EXPECT_EQ(
        labels(model->pickerChoices(ruleOf(Field::app, Op::equals, ""))),
        (QStringList{QString::fromUtf8("Choose\u2026="), "Zed=com.Alpha", "gedit=org.gnome.TextEditor", "zsh=zsh"}));
    EXPECT_EQ(labels(model->pickerChoices(ruleOf(Field::tag, Op::equals, "work"))),
              (QStringList{"#Work=Work", "#work=work"}));
    EXPECT_EQ(labels(model->pickerChoices(ruleOf(Field::board, Op::equals, "x"))),
              (QStringList{"No board=", "Plain=" + uuidText(plain.id)}));
    EXPECT_EQ(labels(model->pickerChoices(ruleOf(Field::day, Op::equals, "weekday"))),
              (QStringList{"a weekday=weekday", "the weekend=weekend"}));
    EXPECT_EQ(labels(model->pickerChoices(ruleOf(Field::type, Op::equals, "text"))),
              (QStringList{"Text=text", "Images=image", "Colors=color", "Links=link", "Code=code", "Files=file"}));
    const auto languages = labels(model->pickerChoices(ruleOf(Field::language, Op::equals, "swift")));
    // Stops before the indexed reads below if the list has a different length; the entries at 1
    // and 8 then stand for the rest.
    ASSERT_EQ(languages.size(), 12);
    EXPECT_EQ(languages.at(1), QStringLiteral("JavaScript=javascript"));
    EXPECT_EQ(languages.at(8), QStringLiteral("Shell=shell"));
    EXPECT_EQ(labels(model->pickerChoices(ruleOf(Field::contentKind, Op::equals, "email"))).at(6),
              QStringLiteral("Hex color=hexColor"));
}

// Gives an example for each kind of value editor the test names. The placeholder depends on the
// operator for the content field, where regex changes it, while the source title keeps its own
// text even with regex.
TEST(RuleValueEditing, EditorsByField)
{
    EXPECT_EQ(ruleValueEditorKind(Field::site), RuleValueEditorKind::text);
    EXPECT_EQ(ruleValueEditorKind(Field::board), RuleValueEditorKind::picker);
    EXPECT_EQ(ruleValueEditorKind(Field::lastUsed), RuleValueEditorKind::timeAmount);
    EXPECT_EQ(ruleValueEditorKind(Field::lines), RuleValueEditorKind::count);
    EXPECT_EQ(ruleValueEditorKind(Field::hour), RuleValueEditorKind::hourRange);
    EXPECT_EQ(ruleValueEditorKind(Field::richText), RuleValueEditorKind::none);
    EXPECT_EQ(ruleValuePlaceholder(Field::content, Op::contains), QStringLiteral("Text"));
    EXPECT_EQ(ruleValuePlaceholder(Field::content, Op::regex), QStringLiteral("Regular expression"));
    EXPECT_EQ(ruleValuePlaceholder(Field::sourceTitle, Op::regex), QStringLiteral("Title of the page or document"));
    EXPECT_EQ(countUnitWord(Field::length), QStringLiteral("characters"));
}

// A time amount is a number followed by a one-letter unit, or the word today, which has no number.
// Reading and writing do not check that the parts make sense; they split off the last character
// and put the pieces together again.
TEST(RuleValueEditing, TimeAmounts)
{
    struct Shown {
        const char* value;
        bool showsNumber;
        const char* number;
        const char* unit;
    };
    // The last character is taken as the unit even if it is a digit, so 5 gives an empty number
    // and the unit 5. An empty value shows the unit d.
    for (const Shown& c : {Shown{"7d", true, "7", "d"}, Shown{"12h", true, "12", "h"},
                           Shown{"today", false, "", "today"}, Shown{"", true, "", "d"}, Shown{"5", true, "", "5"}}) {
        const TimeAmountDisplay shown = timeAmountDisplay(QString::fromLatin1(c.value));
        EXPECT_EQ(shown.showsNumber, c.showsNumber) << c.value;
        EXPECT_EQ(shown.number, QString::fromLatin1(c.number)) << c.value;
        EXPECT_EQ(shown.unit, QString::fromLatin1(c.unit)) << c.value;
    }
    struct Write {
        const char* value;
        const char* unit; // chosen, or null
        const char* number; // typed, or null
        const char* result;
    };
    // Changing the unit keeps the number, 7d to 7w, and coming from today it starts at 1. Changing
    // the number keeps the unit as read above: 5 has the unit 5, so typing 4 gives 45. Letters are
    // not rejected, as x becomes xd.
    for (const Write& c :
         {Write{"7d", "w", nullptr, "7w"}, Write{"today", "h", nullptr, "1h"}, Write{"today", "w", nullptr, "1w"},
          Write{"1w", nullptr, "3", "3w"}, Write{"", "m", nullptr, "m"}, Write{"5", nullptr, "4", "45"},
          Write{"7d", "today", nullptr, "today"}, Write{"", nullptr, "x", "xd"}}) {
        const QString value = QString::fromLatin1(c.value);
        // Each row sets either a unit or a number and leaves the other null; that decides which of
        // the two functions is tested.
        const QString result = c.unit ? timeAmountWithUnit(value, QString::fromLatin1(c.unit))
                                      : timeAmountWithNumber(value, QString::fromLatin1(c.number));
        EXPECT_EQ(result, QString::fromLatin1(c.result)) << c.value;
    }
}

// Each end that cannot be read falls back separately, the start to 9 and the end to 17. So 8 reads
// as 8 to 17, choosing start 0 then writes 0-17, and choosing end 24 writes 8-24.
TEST(RuleValueEditing, HourRanges)
{
    struct Case {
        const char* value;
        HourRange shown;
        const char* startChosen0;
        const char* endChosen24;
    };
    // A range may run past midnight: 22-6 is kept in that order and not swapped. Spaces around the
    // dash are accepted when reading and are gone once either end is written again.
    for (const Case& c : {Case{"9-17", {9, 17}, "0-17", "9-24"}, Case{"", {9, 17}, "0-17", "9-24"},
                          Case{"x-y", {9, 17}, "0-17", "9-24"}, Case{"8", {8, 17}, "0-17", "8-24"},
                          Case{"22-6", {22, 6}, "0-6", "22-24"}, Case{"9 - 17", {9, 17}, "0-17", "9-24"}}) {
        const QString value = QString::fromLatin1(c.value);
        EXPECT_EQ(hourRangeDisplay(value), c.shown) << c.value;
        EXPECT_EQ(hourRangeWithStart(value, 0), QString::fromLatin1(c.startChosen0)) << c.value;
        EXPECT_EQ(hourRangeWithEnd(value, 24), QString::fromLatin1(c.endChosen24)) << c.value;
    }
    // The start runs from 0 to 23 and the end from 1 to 24, so a range can reach the end of the
    // day. Hour 24 gets the same label as hour 0, as both mean midnight.
    EXPECT_EQ(startHourChoices().first(), 0);
    EXPECT_EQ(startHourChoices().last(), 23);
    EXPECT_EQ(endHourChoices().first(), 1);
    EXPECT_EQ(endHourChoices().last(), 24);
    const SearchContext context = boardContext();
    EXPECT_EQ(hourLabel(24, context), hourLabel(0, context));
}

} // namespace
