// What the list's header and toolbars decide without a widget: which header
// shows, its counts, the capture and board menus, the rules summary and the
// smart board a search becomes.

#include "DashboardFixture.h"
#include "support/SummaryHistories.h"

#include "core/ClipboardManager.h"
#include "dashboard/ClipListToolbar.h"

using namespace pindra;
using namespace pindra::test;

namespace {

// Adds nothing to the fixture; the derived name only groups these tests. The bodies put clips in
// with seed or through manager and read the result through model, so a check on model is also a
// check that it follows what manager holds.
class ClipListToolbarTest : public DashboardFixture { };

// Sets only the three parts a table row needs; whatever else a BoardRule holds keeps its default.
BoardRule rule(BoardRule::Field field, BoardRule::Op op, const QString& value)
{
    BoardRule made;
    made.field = field;
    made.op = op;
    made.value = value;
    return made;
}

// A context in Berlin at the given local time.
SearchContext berlinAt(const QDate& day, const QTime& time)
{
    // The day and time are taken as Berlin's wall clock, not as the time of the machine that runs
    // the test, so the expected minutes hold in any zone.
    const QTimeZone zone("Europe/Berlin");
    return {Date::fromDateTime(QDateTime(day, time, zone)), QLocale(QLocale::English, QLocale::UnitedKingdom), zone,
            QCalendar()};
}

// The category is looked at first. The rows for settings, snippets and aiTools carry a board and
// still expect the titled form, and the Trash gives its own form with or without one. The board
// flag decides only between board and clip for the categories that list clips: all with a board
// gives board, all without one gives clip.
TEST_F(ClipListToolbarTest, HeaderFormFollowsTheCategoryBeforeTheBoard)
{
    struct Case {
        DashboardCategory category;
        bool board;
        ContentHeaderForm form;
    };
    const QList<Case> cases{
        // A board left recorded does not show over a page without clips.
        {DashboardCategory::settings, true, ContentHeaderForm::titled},
        {DashboardCategory::stats, false, ContentHeaderForm::titled},
        {DashboardCategory::snippets, true, ContentHeaderForm::titled},
        {DashboardCategory::pasteRules, false, ContentHeaderForm::titled},
        {DashboardCategory::aiTools, true, ContentHeaderForm::titled},
        {DashboardCategory::trash, true, ContentHeaderForm::trash},
        {DashboardCategory::trash, false, ContentHeaderForm::trash},
        {DashboardCategory::all, true, ContentHeaderForm::board},
        {DashboardCategory::links, true, ContentHeaderForm::board},
        {DashboardCategory::all, false, ContentHeaderForm::clip},
        {DashboardCategory::code, false, ContentHeaderForm::clip},
    };
    // The category and the flag are streamed so that a failure names the row it came from.
    for (const Case& c : cases)
        EXPECT_EQ(contentHeaderForm(c.category, c.board), c.form) << rawValue(c.category).toStdString() << c.board;
    EXPECT_EQ(pageHeaderText(DashboardCategory::stats)->title, "Analytics");
    EXPECT_EQ(pageHeaderText(DashboardCategory::aiTools)->subtitle,
              "Let AI apps search your clipboard, with your approval");
    // A page without this kind of header yields an empty result, so callers have to test it before
    // they read the title or subtitle.
    EXPECT_FALSE(pageHeaderText(DashboardCategory::trash));
}

TEST_F(ClipListToolbarTest, CountsUseTheLocaleGroupingAndFollowTheSearchExceptInTheTrash)
{
    // The separator comes from the locale that is passed in, not from the system's: a comma in
    // American English and a dot in German. A number below a thousand gets none.
    EXPECT_EQ(formattedCount(1234, QLocale(QLocale::English, QLocale::UnitedStates)), "1,234");
    EXPECT_EQ(formattedCount(1234567, QLocale(QLocale::German, QLocale::Germany)), "1.234.567");
    EXPECT_EQ(formattedCount(7, QLocale(QLocale::English, QLocale::UnitedStates)), "7");

    // Two of the five clips are deleted. Without a query the header counts the other three, and
    // "invoice" leaves two. The Trash also gives 2, but as its full size: the search still shows
    // only "old invoice" there, so a count that followed the search would be 1.
    ClipboardItem gone = made("old invoice", 500);
    gone.isDeleted = true;
    ClipboardItem goneToo = made("old note", 600);
    goneToo.isDeleted = true;
    seed({made("invoice march", 10), made("invoice april", 20), made("lunch", 30), gone, goneToo});
    EXPECT_EQ(model->headerCount(), 3);
    model->setQuery({"invoice", {}});
    EXPECT_EQ(model->headerCount(), 2);
    model->selectCategory(DashboardCategory::trash);
    // The Trash's title counts all of it, whatever the search shows.
    EXPECT_EQ(shown(), QStringList{"old invoice"});
    EXPECT_EQ(model->headerCount(), 2);
}

TEST_F(ClipListToolbarTest, PauseUntilTomorrowRunsToTheNextLocalMidnightAndAtLeastAQuarterHour)
{
    struct Case {
        QDate day;
        QTime time;
        qint64 minutes;
    };
    // At 23:50 midnight is 10 minutes off, which is raised to the lower bound of 15. From 9:00 it
    // is 15 hours, or 900 minutes. At 23:30:30 there are 29 and a half minutes left, and the half
    // is dropped rather than rounded up.
    const QList<Case> cases{
        {QDate(2026, 6, 10), QTime(23, 50), 15},
        {QDate(2026, 6, 10), QTime(9, 0), 900},
        {QDate(2026, 6, 10), QTime(23, 30, 30), 29},
        // The night the clocks go forward has 23 hours.
        {QDate(2026, 3, 29), QTime(0, 0), 23 * 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(minutesUntilTomorrow(berlinAt(c.day, c.time)), c.minutes) << c.time.toString().toStdString();
}

TEST_F(ClipListToolbarTest, PauseMenuOffersResumeOnlyWhilePausedAndEachItemPausesAsTitled)
{
    // Flattens a menu to its titles with "-" for a divider, so one comparison covers the wording,
    // the order and the place of the divider.
    const auto titles = [](bool paused) {
        QStringList list;
        for (const PauseMenuItem& item : pauseMenuItems(paused))
            list << (item.action == PauseMenuItem::Action::divider ? QStringLiteral("-") : item.title);
        return list;
    };
    const QStringList pauses{"Pause for 15 minutes", "Pause for 1 hour", "Pause until tomorrow",
                             "Pause until I turn it back on"};
    EXPECT_EQ(titles(false), pauses);
    EXPECT_EQ(titles(true), QStringList({"Resume capturing clips", "-"}) + pauses);

    // Taken while capture runs, so indexes 0 to 3 are the four pauses. The list is kept for the
    // steps below, because a menu built while paused has the resume entry and a divider in front,
    // which would shift each index by two.
    const QList<PauseMenuItem> items = pauseMenuItems(false);
    model->performPauseMenuItem(items.at(0));
    EXPECT_TRUE(model->isCapturePaused());
    // The exact match needs the clock to stand still between the pause and this line.
    EXPECT_EQ(manager->pauseUntilDate(), clock.now().addingSeconds(15 * 60));
    // Pausing again replaces the end.
    model->performPauseMenuItem(items.at(1));
    EXPECT_EQ(manager->pauseUntilDate(), clock.now().addingSeconds(60 * 60));
    model->performPauseMenuItem(items.at(3));
    EXPECT_TRUE(manager->isPaused());
    // A pause without an end is paused with an empty date. The date alone therefore can't tell
    // whether capture is paused; isPaused has to be asked.
    EXPECT_FALSE(manager->pauseUntilDate().has_value());
    // Built anew as a paused menu, whose first entry is the one that resumes.
    model->performPauseMenuItem(pauseMenuItems(true).first());
    EXPECT_FALSE(model->isCapturePaused());
    model->performPauseMenuItem(items.at(2));
    ASSERT_TRUE(manager->pauseUntilDate().has_value());
    // This end depends on the day and zone of the run, so it is only bounded: no less than the
    // quarter hour, with a second of slack, and no more than 25 hours, the length of a day on
    // which the clocks go back.
    EXPECT_GE(manager->pauseUntilDate()->referenceSeconds() - clock.now().referenceSeconds(), 15 * 60 - 1);
    EXPECT_LE(manager->pauseUntilDate()->referenceSeconds() - clock.now().referenceSeconds(), 25 * 3600);
    // Ends the timed pause, so that the pause that follows starts from running capture and has no
    // end left over.
    manager->resume();

    // Capture switched off elsewhere, without an end.
    manager->pause();
    // The model took no part in this pause, so the answer has to come from the manager's state and
    // not from the menu entry last used.
    EXPECT_TRUE(model->isCapturePaused());
    EXPECT_EQ(captureMenuHelp(model->isCapturePaused()), "Clipboard capture is paused");
    EXPECT_EQ(pausedBannerMessage(manager->pauseUntilDate(), clock.now()), "New copies aren’t saved until you resume.");
}

TEST_F(ClipListToolbarTest, RulesSummaryAndDescriptions)
{
    // A rule holds only an id for a board or an application. The description finds the board's
    // name in the collections and the application's name on a clip copied from it, so both must be
    // stored before the table is checked.
    ClipboardCollection work;
    work.name = "Work";
    ClipboardItem fromEditor = made("note", 10);
    fromEditor.sourceAppBundleID = "org.gnome.TextEditor";
    fromEditor.sourceAppName = "Text Editor";
    seed({fromEditor});
    manager->setCollections({work});
    using F = BoardRule::Field;
    using O = BoardRule::Op;
    struct Case {
        BoardRule rule;
        QString text;
    };
    // The summary checks further down pick rows by index (0, 2, 7, 13 and 14), so new rows belong
    // at the end. Values that can't be resolved have fallbacks: "fax" and "org.example.Unseen" are
    // shown as written, and an id that matches no board reads "no board".
    const QList<Case> cases{
        {rule(F::type, O::equals, "link"), "Kind is Links"},
        {rule(F::type, O::notEquals, "file"), "Kind is not Files"},
        {rule(F::contentKind, O::equals, "email"), "Contains a email address"},
        {rule(F::contentKind, O::equals, "hexColor"), "Contains a hex color"},
        {rule(F::contentKind, O::equals, "fax"), "Contains a fax"},
        {rule(F::day, O::equals, "weekend"), "Copied on is the weekend"},
        {rule(F::day, O::equals, "monday"), "Copied on is a weekday"},
        {rule(F::pinned, O::isTrue, ""), "Pinned yes"},
        {rule(F::board, O::equals, uuidText(QUuid::createUuid())), "Added to board is no board"},
        {rule(F::board, O::equals, uuidText(work.id)), "Added to board is Work"},
        {rule(F::app, O::equals, "org.gnome.TextEditor"), "Copied from app is Text Editor"},
        {rule(F::app, O::equals, "org.example.Unseen"), "Copied from app is org.example.Unseen"},
        {rule(F::language, O::equals, "javascript"), "Code language is JavaScript"},
        {rule(F::tag, O::notEquals, "work"), "Tag doesn’t include work"},
        {rule(F::site, O::contains, "docs"), "Website contains docs"},
        // Only spaces are trimmed from the ends, not what was typed within.
        {rule(F::content, O::contains, "  two  words  "), "Text contains   two  words"},
    };
    // In the last row the two leading spaces of the value survive beside the one that follows
    // "contains", while the two trailing ones go. That is the result of trimming the finished
    // sentence, not the value.
    for (const Case& c : cases) {
        EXPECT_EQ(ruleDescription(c.rule, manager->visibleItems(), manager->collections()), c.text)
            << c.text.toStdString();
    }

    // A board can have a rule set with nothing in it, and the summary then has its own text
    // instead of an empty string.
    BoardRules rules;
    EXPECT_EQ(model->rulesSummary(rules), "No rules yet");
    rules.rules = {cases[0].rule, cases[14].rule, cases[13].rule};
    EXPECT_EQ(model->rulesSummary(rules), "Kind is Links · Website contains docs · Tag doesn’t include work");
    // Matching any rule joins the descriptions with "or" in place of the dot. With five rules the
    // first three are spelled out and the remaining two are only counted, which gives "+2 more";
    // exactly three, as above, get no such ending.
    rules.matchAll = false;
    rules.rules.append(cases[7].rule);
    rules.rules.append(cases[2].rule);
    EXPECT_EQ(model->rulesSummary(rules),
              "Kind is Links or Website contains docs or Tag doesn’t include work · +2 more");
}

TEST_F(ClipListToolbarTest, ASearchBecomesAnUnsavedSmartBoard)
{
    // Needed because a date token's label depends on the context; the expected name in the last
    // row is made with the same one.
    const SearchContext context = SearchContext::current(clock);
    struct Case {
        SearchQuery query;
        DashboardCategory category;
        QString name;
        QList<BoardRule::Field> fields;
    };
    // Typed text gives the name, trimmed and with each word capitalised; without text the first
    // token's label is used, as in "#work". The category's kind comes before the search rule, and
    // tokens give their rules in the order they stand. A date token names the board but adds no
    // rule, so the last row expects a rule set that is present and empty.
    const QList<Case> cases{
        {{"  invoice NOTES ", {}},
         DashboardCategory::text,
         "Invoice Notes",
         {BoardRule::Field::type, BoardRule::Field::search}},
        {{"", {SearchToken::tag("work"), SearchToken::type(ClipboardType::image)}},
         DashboardCategory::all,
         "#work",
         {BoardRule::Field::tag, BoardRule::Field::type}},
        // Pinned adds no rule of its own; only kinds do.
        {{"receipt", {}}, DashboardCategory::pinned, "Receipt", {BoardRule::Field::search}},
        {{"", {SearchToken::date(DateScope::onDay(2026, 3, 12))}},
         DashboardCategory::all,
         SearchToken::date(DateScope::onDay(2026, 3, 12)).label(context),
         {}},
    };
    for (const Case& c : cases) {
        const ClipboardCollection board = smartBoardFromSearch(c.query, c.category, context);
        EXPECT_EQ(board.name, c.name);
        // Stops here if there is no rule set, since the loop below reads through the optional.
        ASSERT_TRUE(board.rules.has_value());
        QList<BoardRule::Field> fields;
        for (const BoardRule& made : board.rules->rules)
            fields << made.field;
        EXPECT_EQ(fields, c.fields) << c.name.toStdString();
        EXPECT_TRUE(board.rules->matchAll);
        EXPECT_EQ(board.icon, "sparkles");
        EXPECT_EQ(board.colorHex, "8B5CF6");
        EXPECT_TRUE(board.showInPopup);
    }
    // The table compares only the fields of the rules. This looks at the values: the kind is
    // stored by its raw name, and the search keeps the letter case as typed and loses only the
    // spaces around it, although the board's name was recapitalised.
    const ClipboardCollection text = smartBoardFromSearch(cases[0].query, DashboardCategory::text, context);
    EXPECT_EQ(text.rules->rules[0].value, "text");
    EXPECT_EQ(text.rules->rules[1].value, "invoice NOTES");

    // Saving only opens the editor: nothing is stored until it is created.
    model->selectCategory(DashboardCategory::links);
    // Spaces alone are nothing to save. The chosen links category isn't enough by itself to open a
    // draft.
    model->setQuery({"   ", {}});
    model->saveSearchAsSmartBoard();
    EXPECT_FALSE(model->boardDraft.has_value());
    model->setQuery({"docs", {}});
    model->saveSearchAsSmartBoard();
    ASSERT_TRUE(model->boardDraft.has_value());
    EXPECT_TRUE(model->boardDraft->isNew);
    // The kind rule from the links category comes before the one for "docs", so the first value is
    // "link".
    EXPECT_EQ(model->boardDraft->board.rules->rules.first().value, "link");
    EXPECT_TRUE(manager->collections().isEmpty());
}

TEST_F(ClipListToolbarTest, SuggestionsOnlyWhileTheFieldHasFocus)
{
    // Nine clips from nine different sites are more than the list may show, so the six suggestions
    // expected below prove the limit and not just a lack of matches.
    QList<ClipboardItem> items;
    for (int i = 0; i < 9; ++i) {
        ClipboardItem item = made(QStringLiteral("https://site%1.example.org/page").arg(i), i, ClipboardType::link);
        items << item;
    }
    seed(items);
    model->setQuery({"site:", {}});
    // The query already has matches at this point; the list is empty only because the field has no
    // focus.
    EXPECT_TRUE(model->searchSuggestions().isEmpty());
    model->setSearchFocused(true);
    const QList<SearchToken> suggestions = model->searchSuggestions();
    ASSERT_EQ(suggestions.size(), 6);
    // Accepting a suggestion turns it into a token and takes away the typed "site:", which would
    // otherwise stay behind as search text.
    model->acceptSuggestion(suggestions.first());
    EXPECT_EQ(model->query.tokens, QList<SearchToken>{suggestions.first()});
    EXPECT_TRUE(model->query.text.trimmed().isEmpty());
    model->setSearchFocused(false);
    EXPECT_TRUE(model->searchSuggestions().isEmpty());
}

// The suggestions for a query are kept while nothing they read changes.
// After each change of the history, its boards, the opened locks or the
// day, the same query suggests what a dashboard made afresh suggests.
TEST_F(ClipListToolbarTest, KeptSuggestionsFollowEveryChangeTheyReadFrom)
{
    ClipboardItem first = made(QStringLiteral("https://docs.example.org/start"), 60, ClipboardType::link);
    ClipboardItem second = made(QStringLiteral("notes on the exam"), 120);
    second.sourceURL = QStringLiteral("https://exams.example.net/2026");
    seed({first, second});
    model->setSearchFocused(true);
    // The texts draw on different sources: "Wor" begins both names the board is given below, and
    // "site:" asks for the addresses of clips.
    const QStringList typed{QStringLiteral("exa"), QStringLiteral("Wor"), QStringLiteral("tod"),
                            QStringLiteral("site:"), QStringLiteral("yes")};
    // The steps run in this order and build on one another. Renaming and locking take the first
    // collection, which exists only after the step that adds a board, and first() must not be
    // called on an empty list.
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"as first asked", [] {}},
        {"a new clip from another site",
         [&] {
             // seed replaces the history, so the present items are read back and extended instead
             // of seeding the new clip alone.
             QList<ClipboardItem> items = manager->items();
             items.prepend(made(QStringLiteral("https://example.com/new"), 1, ClipboardType::link));
             seed(items);
         }},
        {"a clip's text edited",
         [&] {
             manager->updateContent(QStringLiteral("https://www.example.io/edited"),
                                    stored(QStringLiteral("https://docs.example.org/start")).id);
         }},
        {"a board added", [&] { manager->addCollection(QStringLiteral("Work"), QStringLiteral("folder"), "1877F2"); }},
        {"a board renamed",
         [&] {
             ClipboardCollection board = manager->collections().first();
             board.name = QStringLiteral("Workshop");
             manager->updateCollection(board);
         }},
        {"a locked board holding a clip",
         [&] {
             // The board is locked before the clip is put in it, so at no time does the clip lie
             // in an open board.
             ClipboardCollection board = manager->collections().first();
             board.isLocked = true;
             manager->updateCollection(board);
             QList<ClipboardItem> items = manager->items();
             ClipboardItem hidden = made(QStringLiteral("https://secret.example.org/x"), 2, ClipboardType::link);
             hidden.collectionID = board.id;
             items.prepend(hidden);
             seed(items);
         }},
        {"the next day", [&] { clock.advance(86400); }},
    };
    for (const QString& text : typed) {
        // Each text starts again from two clips and no boards, because the steps run for the
        // previous text changed both. The clock isn't set back; each round ends one day later.
        seed({first, second});
        manager->setCollections({});
        const SearchQuery query{text, {}};
        model->setQuery(query);
        // Asked once before any change, so that there is a kept answer which a step could leave
        // out of date. The result itself doesn't matter.
        model->searchSuggestions();
        for (const auto& step : steps) {
            SCOPED_TRACE(QStringLiteral("'%1', %2").arg(text, step.name).toStdString());
            step.act();
            // Worked out directly from the manager's present state, past anything the model keeps.
            // The limit of 6 has to equal the model's own, or the lists would differ in length.
            const QList<SearchToken> fresh = SearchSuggester::suggestions(
                query, manager->visibleItems(), manager->collections(), 6, SearchContext::current(clock));
            EXPECT_EQ(model->searchSuggestions(), fresh);
        }
    }
}

// The history's applications and tags are read once per change of the
// history, on the main thread for a short one and on a worker for a long
// one: after every change, even one while the worker reads the history,
// suggestions and typed app filters are those read afresh from it.
TEST_F(ClipListToolbarTest, KeptHistorySummaryFollowsEveryChangeOfTheHistory)
{
    const QList<QList<ClipboardItem>> histories = SummaryHistories::histories();
    // Adds up the expected suggestions over all histories. Without it the test would also pass if
    // every comparison were between two empty lists.
    qsizetype offered = 0;
    manager->setItems(histories.first());
    auto onWorker = makeModel();
    // With a minimum of zero even the shortest history goes to the worker. The fixture's model
    // keeps its usual minimum, so both ways of reading run on the same histories.
    onWorker->setSummaryWorkerMinimum(0);
    const QList<MainDashboardModel*> models{model.get(), onWorker.get()};
    // Without focus the suggestions are empty, and the comparisons below would fail.
    for (MainDashboardModel* dashboard : models)
        dashboard->setSearchFocused(true);
    for (qsizetype stage = 0; stage < histories.size(); ++stage) {
        if (stage > 0) {
            // The focused field's worker starts reading the history again
            // and is overtaken by the next change.
            manager->setItems(histories[stage - 1]);
            for (MainDashboardModel* dashboard : models)
                dashboard->setQuery({});
        }
        manager->setItems(histories[stage]);
        // Made once per stage, so all the texts of a stage are judged against the same moment.
        const SearchContext context = SearchContext::current(clock);
        for (const QString& text : SummaryHistories::typed()) {
            SCOPED_TRACE(QStringLiteral("history %1, '%2'").arg(stage).arg(text).toStdString());
            const SearchQuery query{text, {}};
            const QList<SearchToken> fresh = SearchSuggester::suggestions(query, manager->visibleItems(),
                                                                          manager->collections(), 6, context);
            offered += fresh.size();
            for (MainDashboardModel* dashboard : models) {
                // There is no wait for the worker between setting the query and asking. The first
                // answer already has to be right, whether or not the worker has finished.
                dashboard->setQuery(query);
                EXPECT_EQ(dashboard->searchSuggestions(), fresh);
            }
        }
        for (const QString& word : SummaryHistories::appWords()) {
            SCOPED_TRACE(QStringLiteral("history %1, '%2 '").arg(stage).arg(word).toStdString());
            const std::optional<SearchToken> fresh = SearchToken::fromTyped(word, manager->visibleItems(), {}, context);
            // A word that names no application would leave nothing to compare with, and reading
            // the empty optional below would be undefined.
            ASSERT_TRUE(fresh.has_value());
            for (MainDashboardModel* dashboard : models) {
                // The trailing space ends the word, and that is what makes the model turn it into
                // a token. The expected token is made from the word without the space.
                dashboard->setQuery({word + QStringLiteral(" "), {}});
                EXPECT_EQ(dashboard->query.tokens, QList<SearchToken>{*fresh});
            }
        }
    }
    // The words complete to something in most histories.
    EXPECT_GT(offered, 10);
}

TEST_F(ClipListToolbarTest, BoardOptionsFollowTheLockAndTheStoredBoard)
{
    // Three kinds of board: an ordinary one that doesn't keep its clips, a locked one and a smart
    // one. The keep flag is cleared on the first so that switching it on later can be seen.
    ClipboardCollection notes;
    notes.name = "Notes";
    notes.keepsClips = false;
    ClipboardCollection vault;
    vault.name = "Vault";
    vault.isLocked = true;
    ClipboardCollection smart;
    smart.name = "Links";
    smart.rules = defaultSmartRules();
    manager->setCollections({notes, vault, smart});
    ClipboardItem secret = made("vault note", 10);
    secret.collectionID = vault.id;
    seed({secret});

    // Writes the state of an entry into its title, "(off)" when disabled and "(on)" when checked,
    // so comparing one list covers order, dividers and state together.
    const auto describe = [&](const ClipboardCollection& board) {
        QStringList list;
        for (const BoardOptionItem& item : model->boardOptionsMenu(board)) {
            if (item.action == BoardOptionItem::Action::divider) {
                list << "-";
                continue;
            }
            QString text = item.title;
            if (!item.enabled)
                text += " (off)";
            if (item.checked)
                text += " (on)";
            list << text;
        }
        return list;
    };
    EXPECT_EQ(describe(notes), (QStringList{"Lock Board", "Keep Clips Forever", "-", "Edit Board…", "Make Smart…", "-",
                                            "Delete Board"}));
    EXPECT_EQ(describe(smart), (QStringList{"Lock Board", "Keep Clips Forever (on)", "-", "Edit Board…", "Edit Rules…",
                                            "Duplicate", "-", "Delete Board"}));
    // Not opened with the password yet: nothing to lock now.
    EXPECT_EQ(describe(vault).mid(0, 2), (QStringList{"Lock Now (off)", "Remove Lock…"}));
    // A board that is gone keeps its clips.
    ClipboardCollection gone;
    EXPECT_TRUE(model->boardKeepsClips(gone));

    // Without a password check nothing can be locked, or unlocked.
    authenticator.available = false;
    EXPECT_EQ(describe(notes).first(), "Lock Board (off)");
    EXPECT_EQ(describe(vault).mid(0, 2), (QStringList{"Lock Now (off)", "Remove Lock… (off)"}));
    // The check has to be available again, because the vault is unlocked with it further down.
    authenticator.available = true;

    // Keep Clips Forever switches the stored value.
    const QList<BoardOptionItem> items = model->boardOptionsMenu(notes);
    // Index 1 is Keep Clips Forever, after Lock Board.
    model->performBoardOption(items.at(1), notes);
    // The local notes still has the flag cleared. The true answer can only come from the stored
    // board, so the model has to look the board up and not trust the copy it is given.
    EXPECT_TRUE(model->boardKeepsClips(notes));

    // Lock Now closes an opened board and what of it was open.
    authenticator.nextAnswer = FakeAuthenticator::success();
    manager->unlockCollection(vault);
    // Lock Now has something to close only if the unlock went through, so the test stops here
    // otherwise.
    ASSERT_TRUE(manager->unlockedBoardIDs().contains(vault.id));
    model->showBoard(vault);
    // Fills both the single selection and the set of selected clips with a clip of the vault,
    // since locking has to empty the two of them.
    model->selectItem(stored("vault note"));
    model->selectedItemIDs = {stored("vault note").id};
    ASSERT_EQ(describe(vault).first(), "Lock Now");
    model->performBoardOption(model->boardOptionsMenu(vault).first(), vault);
    EXPECT_FALSE(manager->unlockedBoardIDs().contains(vault.id));
    EXPECT_FALSE(model->selectedItemID.has_value());
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());

    // Lock Board locks without asking.
    model->performBoardOption(model->boardOptionsMenu(notes).first(), notes);
    // Read through currentBoard because the local copy isn't changed by the option.
    EXPECT_TRUE(model->currentBoard(notes).isLocked);
    // The one recorded reason is from unlocking the vault; Lock Now and Lock Board added none.
    EXPECT_EQ(authenticator.reasons.size(), 1);
}

} // namespace
