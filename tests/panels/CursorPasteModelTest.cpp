/*
 * Drives the popup's model through its public calls and made-up key presses, then checks its state
 * and the fixture's log of calls to the host. Each test fills the stores first and makes the model
 * afterwards, since a later change of the history reaches the list by a delayed refresh, an
 * explicit refreshCache or a new search. Delays pass only when a test advances the fake scheduler,
 * and searches on the worker are brought to their end with finishSearch. With the three standard
 * clips, index 0 is gamma, 1 is beta and 2 is alpha.
 */
#include "panels/CursorFixture.h"
#include "support/SummaryHistories.h"
#include "ui/SharedAppearanceGuard.h"

#include <QSet>

using namespace pindra;
using namespace pindra::test;
using Scope = CursorPasteScope;

namespace {

class CursorPasteModelTest : public CursorFixture {
public:
    // Three text clips, newest first: "gamma", "beta", "alpha".
    void threeClips() { manager->setItems({clip("gamma", 300), clip("beta", 200), clip("alpha", 100)}); }
    static QStringList texts(const QList<ClipboardItem>& items) { return contents(items); }
    // Builds the press with the model's own conversion from Qt, so modifiers and key codes are
    // tested along with it. Qt's Control modifier is what the comments and case names below call
    // Command. The helpers are static so that the lambdas without captures in the motion test can
    // call them.
    static CursorKeyPress key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        return CursorKeyPress::fromQt(k, modifiers, text);
    }
    static SearchQuery typedQuery(const QString& text)
    {
        SearchQuery query;
        query.text = text;
        return query;
    }
};

// Picks out the kind filters in their order and leaves out others, such as pinned, so a test can
// check the kinds without caring what else the query holds.
QList<SearchToken> kindTokens(const SearchQuery& query)
{
    QList<SearchToken> kinds;
    for (const SearchToken& token : query.tokens) {
        if (token.kind == SearchToken::Kind::type)
            kinds << token;
    }
    return kinds;
}

} // namespace

// The first model is destroyed at the inner closing brace, while the manager and the preferences
// live on. A scope, selection or stack that leaked into those shared stores would therefore turn
// up in the second model.
TEST_F(CursorPasteModelTest, EveryOpeningStartsFresh)
{
    threeClips();
    {
        auto first = makeModel();
        first->selectScope(Scope::type(ClipboardType::link));
        first->setSelectedIndex(2);
        first->toggleStacked(manager->items().first().id);
    }
    auto model = makeModel();
    EXPECT_EQ(model->scope(), Scope::all());
    EXPECT_TRUE(model->query().isEmpty());
    EXPECT_EQ(model->selectedIndex(), 0);
    EXPECT_TRUE(model->stack().isEmpty());
    EXPECT_FALSE(model->previewing());
    EXPECT_TRUE(model->isSearchFocused());
    EXPECT_EQ(texts(model->currentClips()), (QStringList{"gamma", "beta", "alpha"}));
}

// A board gets a chip when it is meant for the popup and is not locked. "Hidden" fails the first
// condition and "Locked" the second, so one of the three boards is listed at first. The file kind
// has no chip at all.
TEST_F(CursorPasteModelTest, ChipsListKindsThenOfferedBoardsThenSnippets)
{
    ClipboardCollection shown = board("Shown");
    ClipboardCollection hidden = board("Hidden", false);
    ClipboardCollection locked = board("Locked", true, true);
    manager->setCollections({shown, hidden, locked});
    auto model = makeModel();
    const QList<Scope> expected{Scope::all(),
                                Scope::type(ClipboardType::text),
                                Scope::type(ClipboardType::link),
                                Scope::type(ClipboardType::image),
                                Scope::type(ClipboardType::code),
                                Scope::type(ClipboardType::color),
                                Scope::board(shown.id, "Shown"),
                                Scope::snippets()};
    EXPECT_EQ(model->scopes(), expected);

    // The fake's answer must be in place before the unlock asks for it. The chips then change
    // without a refresh: index 6 stays Shown, Locked takes 7, and Snippets moves from 7 to 8.
    authenticator.nextAnswer = FakeAuthenticator::success();
    manager->unlockCollection(locked);
    const QList<Scope> unlocked = model->scopes();
    ASSERT_EQ(unlocked.size(), 9);
    EXPECT_EQ(unlocked.at(7), Scope::board(locked.id, "Locked"));
    EXPECT_EQ(unlocked.last(), Scope::snippets());
}

// A board scope is compared by id and name together, so a scope that carries the old name differs
// from one with the new name even though the id is the same. Equal scopes must also hash alike, or
// a QSet would hold them twice.
TEST_F(CursorPasteModelTest, ScopesCompareAndHashByTheirOwnPayload)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(Scope::board(id, "Work"), Scope::board(id, "Work"));
    EXPECT_NE(Scope::board(id, "Work"), Scope::board(id, "Renamed"));
    EXPECT_NE(Scope::type(ClipboardType::text), Scope::type(ClipboardType::link));
    EXPECT_EQ(qHash(Scope::board(id, "Work")), qHash(Scope::board(id, "Work")));
    const QSet<Scope> set{Scope::all(), Scope::snippets(), Scope::type(ClipboardType::image), Scope::board(id, "Work")};
    EXPECT_EQ(set.size(), 4);

    // The file kind has a label although it has no chip, because a typed filter can still make it
    // the scope.
    const QList<std::pair<Scope, QString>> labels{{Scope::all(), "All"},
                                                  {Scope::type(ClipboardType::text), "Text"},
                                                  {Scope::type(ClipboardType::image), "Images"},
                                                  {Scope::type(ClipboardType::color), "Colors"},
                                                  {Scope::type(ClipboardType::link), "Links"},
                                                  {Scope::type(ClipboardType::code), "Code"},
                                                  {Scope::type(ClipboardType::file), "Files"},
                                                  {Scope::board(id, "Work"), "Work"},
                                                  {Scope::snippets(), "Snippets"}};
    for (const auto& [scope, label] : labels)
        EXPECT_EQ(scope.label(), label);
}

// The scope is not separate from the query here: choosing a kind chip swaps the kind token, and
// the scope is then read back from it. Starting with "report", pinned and link, the image chip
// replaces link and leaves pinned alone.
TEST_F(CursorPasteModelTest, ChipsPutAndRemoveKindTokens)
{
    auto model = makeModel();
    SearchQuery query = typedQuery("report");
    query.add(SearchToken::pinned());
    query.add(SearchToken::type(ClipboardType::link));
    model->setQuery(query);
    EXPECT_EQ(model->scope(), Scope::type(ClipboardType::link));

    model->selectScope(Scope::type(ClipboardType::image));
    EXPECT_EQ(kindTokens(model->query()), QList<SearchToken>{SearchToken::type(ClipboardType::image)});
    EXPECT_TRUE(model->query().tokens.contains(SearchToken::pinned()));
    EXPECT_EQ(model->scope(), Scope::type(ClipboardType::image));

    // All takes away the kind token and nothing else. Its chip counts as selected although pinned
    // still filters, since just the kind matters to the chips.
    model->selectScope(Scope::all());
    EXPECT_TRUE(kindTokens(model->query()).isEmpty());
    EXPECT_EQ(model->query().tokens, QList<SearchToken>{SearchToken::pinned()});
    EXPECT_TRUE(model->isChipSelected(Scope::all()));

    // Snippets cannot be filtered by tokens, so entering that scope drops pinned as well, while
    // the typed text is kept and goes on to search the snippets.
    model->selectScope(Scope::snippets());
    EXPECT_TRUE(model->query().tokens.isEmpty());
    EXPECT_EQ(model->query().text, "report");
    EXPECT_EQ(model->scope(), Scope::snippets());
}

// Typing a filter and clicking its chip must end in the same state. The text is given with the
// space that closes the word, and setQuery turns it into a token before the scope and the list are
// worked out, so the note is filtered out.
TEST_F(CursorPasteModelTest, TypedKindFilterBecomesTokenAndScope)
{
    manager->setItems({typed("https://example.com", ClipboardType::link, 100), clip("note", 200)});
    auto model = makeModel();
    model->setQuery(typedQuery("type:link "));
    EXPECT_EQ(kindTokens(model->query()), QList<SearchToken>{SearchToken::type(ClipboardType::link)});
    EXPECT_EQ(model->scope(), Scope::type(ClipboardType::link));
    EXPECT_EQ(texts(model->currentClips()), QStringList{"https://example.com"});

    // Adding text to link makes two kinds, which no single chip can stand for.
    SearchQuery two = model->query();
    two.add(SearchToken::type(ClipboardType::text));
    model->setQuery(two);
    EXPECT_EQ(model->scope(), Scope::all());
    // Two kind tokens: the scope is All, but its chip is not selected.
    EXPECT_FALSE(model->isChipSelected(Scope::all()));
}

// The query holds one kind, so All would be wrong to light up, yet no chip exists for files. A
// view must cope with a row in which nothing is selected.
TEST_F(CursorPasteModelTest, KindWithoutChipLeavesEveryChipUnselected)
{
    auto model = makeModel();
    SearchQuery query;
    query.add(SearchToken::type(ClipboardType::file));
    model->setQuery(query);
    for (const Scope& chip : model->scopes())
        EXPECT_FALSE(model->isChipSelected(chip)) << chip.label().toStdString();
}

// The search text is trimmed and compared without regard to case. "  sig " finds Signature by its
// name, Mail by its abbreviation ";SIG" and Thanks by its content, in the order of the store,
// while Address has it nowhere. The pinned token has no effect on snippets, and neither the clip
// nor a filter is suggested in this scope.
TEST_F(CursorPasteModelTest, SnippetsMatchNameAbbreviationOrContentIgnoringCaseAndTokens)
{
    snippets->setSnippets({snippet("Signature", ";s", "Best"), snippet("Address", ";a", "Main St"),
                           snippet("Mail", ";SIG", "x"), snippet("Thanks", ";t", "kind regards, Sig")});
    manager->setItems({clip("sig clip", 100)});
    auto model = makeModel();
    model->selectScope(Scope::snippets());
    SearchQuery query = typedQuery("  sig ");
    query.tokens << SearchToken::pinned(); // set directly: the chips would drop it
    model->setQuery(query);
    EXPECT_EQ(snippetNames(model->filteredSnippets()), (QStringList{"Signature", "Mail", "Thanks"}));
    EXPECT_TRUE(model->suggestions().isEmpty());

    // Blank text counts as no search, so the full list of four comes back.
    model->setQuery(typedQuery("   "));
    EXPECT_EQ(model->filteredSnippets().size(), 4);
}

// A clip belongs to a board through its collectionID, which stays on the clip when the board is
// removed. The model must therefore notice that the board itself is gone, or it would go on
// showing a list for a board that no longer exists.
TEST_F(CursorPasteModelTest, BoardScopeListsTheBoardAndFallsBackWhenItGoes)
{
    ClipboardCollection work = board("Work");
    ClipboardItem onBoard = clip("on board", 100);
    onBoard.collectionID = work.id;
    ClipboardItem trashed = clip("trashed", 150);
    trashed.isDeleted = true;
    manager->setCollections({work});
    manager->setItems({clip("loose", 200), trashed, onBoard});
    auto model = makeModel();
    model->selectScope(Scope::board(work.id, "Work"));
    EXPECT_EQ(texts(model->currentClips()), QStringList{"on board"});

    // The refresh is called directly instead of waiting for the delayed one. The list falls back
    // to the whole history, newest first, and the trashed clip stays out of it.
    manager->setCollections({});
    model->refreshCache();
    EXPECT_EQ(texts(model->currentClips()), (QStringList{"loose", "on board"}));
}

// A change of the store does not rebuild the list at once: a quiet period has to pass first. The
// two steps of the scheduler bracket it, with the old three rows still there after 0.11 and the
// new four after 0.13 in total.
TEST_F(CursorPasteModelTest, StoreChangesShowAfterTheDebounceAndSelectionFollowsTheClip)
{
    threeClips();
    auto model = makeModel();
    model->setSelectedIndex(1); // beta
    QList<ClipboardItem> items = manager->items();
    items.prepend(clip("delta", 400));
    manager->setItems(items);
    EXPECT_EQ(texts(model->currentClips()), (QStringList{"gamma", "beta", "alpha"})) << "cached until the quiet period";
    scheduler.advance(0.11);
    EXPECT_EQ(model->currentClips().size(), 3);
    scheduler.advance(0.02);
    EXPECT_EQ(texts(model->currentClips()), (QStringList{"delta", "gamma", "beta", "alpha"}));
    // The selection is kept by clip and not by number: delta pushes beta from row 1 to row 2, and
    // the index moves along. Otherwise a copy made while the popup is open would change what
    // Return pastes.
    EXPECT_EQ(model->selectedIndex(), 2);

    // The selected clip vanishes: the selection stays at its index, or the last row.
    model->setSelectedIndex(3);
    // Alpha at row 3 is gone and two rows are left, so the index drops to 1, the last of them. An
    // empty list brings it to 0, never to -1.
    manager->setItems({clip("delta", 400), clip("gamma", 300)});
    scheduler.advance(0.2);
    EXPECT_EQ(model->selectedIndex(), 1);
    manager->setItems({});
    scheduler.advance(0.2);
    EXPECT_EQ(model->selectedIndex(), 0);
}

// The stack keeps the order in which clips were toggled, not their order in the list, and
// positions count from 1. The clips are copied first so that their ids remain at hand after the
// manager has dropped them.
TEST_F(CursorPasteModelTest, StackItemsFollowTheWholeHistory)
{
    threeClips();
    auto model = makeModel();
    const QList<ClipboardItem> items = manager->items();
    model->toggleStacked(items.at(2).id); // alpha
    model->toggleStacked(items.at(0).id); // gamma
    model->toggleStacked(items.at(1).id); // beta
    EXPECT_EQ(texts(model->stackItems()), (QStringList{"alpha", "gamma", "beta"}));
    EXPECT_EQ(model->stackPosition(items.at(1).id), 3);

    // Toggling a stacked clip removes it. Beta was third behind alpha and gamma, and becomes
    // second.
    model->toggleStacked(items.at(0).id);
    EXPECT_EQ(model->stackPosition(items.at(1).id), 2) << "the gap closes";

    manager->deleteItem(items.at(2).id); // to the trash: stays
    EXPECT_EQ(texts(model->stackItems()), (QStringList{"alpha", "beta"}));
    // The stack holds ids and looks the clips up in the history on each request. A clip deleted
    // for good no longer resolves and is skipped, but its id stays, so stack() can be longer than
    // stackItems().
    manager->removeItemsPermanently({items.at(2).id});
    EXPECT_EQ(texts(model->stackItems()), QStringList{"beta"});
    EXPECT_EQ(model->stack().size(), 2) << "the bar still counts it";
}

// Merging makes one text of the stack and pasting hands over the clips themselves. The merge trims
// each text, drops the blank one and joins with a new line even though tab is the chosen
// separator, so "a", "  " and "b " give "a\nb".
TEST_F(CursorPasteModelTest, MergeJoinsTrimmedTextsAndSkipsBlanks)
{
    manager->setItems({clip("a", 300), clip("  ", 200), clip("b ", 100)});
    auto model = makeModel();
    for (const ClipboardItem& item : manager->items())
        model->toggleStacked(item.id);
    model->setSeparator(StackSeparator::tab);
    model->mergeStack();
    EXPECT_EQ(log.text, "a\nb");
    EXPECT_EQ(log.caretOffset, 0);

    // The stack is still full after the merge. Pasting passes on all three clips, the blank one
    // included, and here the separator does count.
    model->pasteStack();
    EXPECT_EQ(log.calls.last(), "stack 3 tab");
}

// The unknown id makes the stack non-empty although it resolves to no clip. Return must then be
// swallowed and do nothing: falling back to the selected clip would paste gamma, which the user
// did not stack.
TEST_F(CursorPasteModelTest, StackWhoseClipsAreGoneDoesNothing)
{
    threeClips();
    auto model = makeModel();
    model->toggleStacked(QUuid::createUuid());
    model->mergeStack();
    model->pasteStack();
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return)));
    EXPECT_TRUE(log.calls.isEmpty());
}

// The stored value is read when a model is made. A missing entry, an unknown word and a number in
// place of text each give newLine, so odd preferences cannot leave the model without a separator.
TEST_F(CursorPasteModelTest, SeparatorIsReadAndWrittenAtOnce)
{
    const QList<std::pair<QVariant, StackSeparator>> stored{{QVariant(), StackSeparator::newLine},
                                                            {QStringLiteral("space"), StackSeparator::space},
                                                            {QStringLiteral("comma"), StackSeparator::newLine},
                                                            {qint64(2), StackSeparator::newLine}};
    for (const auto& [value, expected] : stored) {
        if (value.isValid())
            preferences.setValue("stackSeparator", value);
        else
            preferences.remove("stackSeparator");
        EXPECT_EQ(makeModel()->separator(), expected) << value.toString().toStdString();
    }
    // The new value is in the preferences before setSeparator returns. The second model sees it
    // while the first is still alive, so nothing waits for the popup to close.
    auto model = makeModel();
    model->setSeparator(StackSeparator::nothing);
    EXPECT_EQ(preferences.text("stackSeparator"), "nothing");
    EXPECT_EQ(makeModel()->separator(), StackSeparator::nothing);
}

// No value means that the popup follows the surrounding appearance. An unknown word such as
// "sepia" is handled like "system", not like one of the two fixed modes.
TEST_F(CursorPasteModelTest, ThemeModeForcesAnAppearanceOnlyWhenLightOrDark)
{
    const QList<std::pair<QVariant, std::optional<QString>>> table{{QVariant(), std::nullopt},
                                                                   {QStringLiteral("system"), std::nullopt},
                                                                   {QStringLiteral("sepia"), std::nullopt},
                                                                   {QStringLiteral("light"), QStringLiteral("light")},
                                                                   {QStringLiteral("dark"), QStringLiteral("dark")}};
    for (const auto& [value, expected] : table) {
        if (value.isValid())
            preferences.setValue("themeMode", value);
        else
            preferences.remove("themeMode");
        EXPECT_EQ(makeModel()->preferredAppearance(), expected) << value.toString().toStdString();
    }
}

// Inserting fills in the placeholders, counts the use and gives the text and caret position to the
// host. With an empty clipboard {clipboard} becomes nothing and {cursor} leaves no characters
// behind, so "Hi {clipboard}!{cursor} Bye" arrives as "Hi ! Bye". Shift has no plain variant here
// and inserts just the same.
TEST_F(CursorPasteModelTest, SnippetInsertRendersRecordsUseAndHandsOnTheCaret)
{
    Snippet s = snippet("Greeting", ";g", "Hi {clipboard}!{cursor} Bye");
    snippets->setSnippets({s});
    auto model = makeModel();
    model->selectScope(Scope::snippets());
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, Qt::ShiftModifier)));
    EXPECT_EQ(log.text, "Hi ! Bye");
    EXPECT_EQ(log.caretOffset, 4);
    EXPECT_EQ(snippets->snippets().first().useCount, 1);

    // The copy s dates from before the first insert, yet the count goes on to 2, because the use
    // is counted on the store's snippet and not on the one passed in. The clipboard is read at the
    // moment of inserting.
    pasteboard.copyString("there");
    model->didTapSnippet(0, s);
    EXPECT_EQ(log.text, "Hi there! Bye");
    EXPECT_EQ(snippets->snippets().first().useCount, 2);
}

// The message depends on why the list is empty, and the causes are checked in an order. Having no
// snippets at all comes before a search without result, so the first title stays while "zzz" is
// typed.
TEST_F(CursorPasteModelTest, EmptyStatesSayWhy)
{
    ClipboardCollection empty = board("Empty");
    manager->setCollections({empty});
    auto model = makeModel();
    model->selectScope(Scope::snippets());
    EXPECT_EQ(model->emptyState().title, "No snippets yet");
    model->setQuery(typedQuery("zzz"));
    EXPECT_EQ(model->emptyState().title, "No snippets yet") << "whatever is typed";

    // The query is still "zzz". Now that a snippet exists, the search is to blame, and there is no
    // filter to suggest removing.
    snippets->setSnippets({snippet("One", ";o", "1")});
    EXPECT_EQ(model->emptyState(), (CursorEmptyState{"magnifyingglass", "No matches", std::nullopt}));

    // A board without clips is not treated as a filter. A kind chip is, since it puts a token in
    // the query, so the image scope offers the advice about filters even though the history is
    // empty too.
    model->clearQuery();
    model->selectScope(Scope::board(empty.id, "Empty"));
    EXPECT_EQ(model->emptyState(), (CursorEmptyState{"doc.on.clipboard", "Nothing copied yet", std::nullopt}));

    model->selectScope(Scope::type(ClipboardType::image));
    EXPECT_EQ(model->emptyState(),
              (CursorEmptyState{"magnifyingglass", "No matches", QStringLiteral("Try removing a filter.")}));
}

// The hints list what the keys do in the current scope. Snippets can be neither stacked nor
// previewed, so those two hints disappear along with the plain variant.
TEST_F(CursorPasteModelTest, HintsAndPlaceholderFollowTheScope)
{
    auto model = makeModel();
    EXPECT_EQ(model->searchPlaceholder(), QStringLiteral("Search clips, apps, sites\u2026"));
    const QList<CursorKeyHint> clipHints{{QStringLiteral("Enter"), "Paste"},
                                         {QStringLiteral("Shift+Enter"), "Plain"},
                                         {QStringLiteral("Ctrl+Enter"), "Stack"},
                                         {"Ctrl+Y", "Preview"}};
    EXPECT_EQ(model->keyHints(), clipHints);
    model->selectScope(Scope::snippets());
    EXPECT_EQ(model->searchPlaceholder(), "Search snippets");
    const QList<CursorKeyHint> snippetHints{{QStringLiteral("Enter"), "Insert"},
                                            {QStringLiteral("\u2191\u2193"), "Move"}};
    EXPECT_EQ(model->keyHints(), snippetHints);
}

// A click acts on the clip it is given and also moves the selection to its row. Shift asks for
// plain text, as it does with Return.
TEST_F(CursorPasteModelTest, ClicksPasteOrStack)
{
    threeClips();
    auto model = makeModel();
    const QList<ClipboardItem> items = manager->items();
    model->didTapClip(1, items.at(1), Qt::NoModifier);
    model->didTapClip(2, items.at(2), Qt::ShiftModifier);
    EXPECT_EQ(log.calls, (QStringList{"select beta", "select alpha plain"}));
    EXPECT_EQ(model->selectedIndex(), 2);

    // Control starts the stack, and from then on plain clicks toggle instead of pasting. The last
    // one takes beta out and leaves the stack empty, but the mode was decided before that, so it
    // does not paste either. Clearing the log first lets the final check cover just these clicks.
    log.calls.clear();
    model->didTapClip(0, items.at(0), Qt::ControlModifier);
    model->didTapClip(1, items.at(1), Qt::NoModifier); // with a stack, a plain click stacks too
    EXPECT_EQ(texts(model->stackItems()), (QStringList{"gamma", "beta"}));
    model->didTapClip(0, items.at(0), Qt::NoModifier);
    model->didTapClip(1, items.at(1), Qt::NoModifier);
    EXPECT_TRUE(model->stack().isEmpty());
    EXPECT_EQ(model->selectedIndex(), 1);
    EXPECT_TRUE(log.calls.isEmpty());
}

// ---- Keys ----------------------------------------------------------------------

TEST_F(CursorPasteModelTest, ReturnPastesSelectionOrStack)
{
    // Return chooses between three actions: Control alone toggles the selected clip, a non-empty
    // stack is pasted or merged, and otherwise the selected clip is pasted.
    threeClips();
    auto model = makeModel();
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    // Without a stack, Shift alone decides on plain text. Alt has nothing to merge, and Control
    // with Shift is no longer the toggle, so both paste. The keypad flag is ignored, since Qt sets
    // it on keys of the number pad.
    const QList<Case> noStack{{Qt::NoModifier, "select gamma"},
                              {Qt::ShiftModifier, "select gamma plain"},
                              {Qt::AltModifier, "select gamma"},
                              {Qt::ControlModifier | Qt::ShiftModifier, "select gamma plain"},
                              {Qt::KeypadModifier, "select gamma"}};
    for (const Case& c : noStack) {
        log.calls.clear();
        EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, c.modifiers)));
        EXPECT_EQ(log.calls, QStringList{c.expected});
    }
    log.calls.clear();
    // The number pad's Enter has its own key code in Qt and must behave like Return.
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Enter, Qt::KeypadModifier)));
    EXPECT_EQ(log.calls, QStringList{"select gamma"});

    // Command-Return toggles the selected clip.
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, Qt::ControlModifier)));
    EXPECT_EQ(model->stack().size(), 1);
    // Moving down before the second toggle matters: on the same row it would take gamma out again.
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Down)));
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, Qt::ControlModifier)));
    log.calls.clear();
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, Qt::ShiftModifier)));
    EXPECT_EQ(log.calls, QStringList{"stack 2 newLine"}) << "Shift is ignored with a stack";
    // Alt merges the stack, so the result comes through onPasteText as one text instead of through
    // onPasteStack.
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, Qt::AltModifier)));
    EXPECT_EQ(log.text, "gamma\nbeta");
}

// The history is empty, so there is no clip to paste or stack. The keys still report that they
// were handled, which keeps them from being passed on as ordinary input.
TEST_F(CursorPasteModelTest, ReturnOnAnEmptyListIsSwallowed)
{
    auto model = makeModel();
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return)));
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, Qt::ControlModifier)));
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_TRUE(model->stack().isEmpty());
}

// Just clips can be stacked. The history holds three so that a clip from the hidden list would be
// noticed if it were stacked, and the snippet must not be inserted instead.
TEST_F(CursorPasteModelTest, CommandReturnInSnippetsDoesNothing)
{
    threeClips();
    snippets->setSnippets({snippet("One", ";o", "1")});
    auto model = makeModel();
    model->selectScope(Scope::snippets());
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return, Qt::ControlModifier)));
    EXPECT_TRUE(model->stack().isEmpty());
    EXPECT_TRUE(log.calls.isEmpty());
}

// The rows run on one model and build on each other. The selection stops at both ends and does not
// wrap: Up at 0 stays at 0, and the third Down stays at 2. Arrows with Shift, Alt or Control
// return false and leave the selection alone, so the caller can use them, while the keypad flag
// does not count as a modifier.
TEST_F(CursorPasteModelTest, ArrowsMoveWithinTheListAndPassModifiedOnes)
{
    threeClips();
    auto model = makeModel();
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        int selection;
    };
    const QList<Case> table{{Qt::Key_Up, Qt::NoModifier, true, 0},       {Qt::Key_Down, Qt::NoModifier, true, 1},
                            {Qt::Key_Down, Qt::NoModifier, true, 2},     {Qt::Key_Down, Qt::NoModifier, true, 2},
                            {Qt::Key_Down, Qt::ShiftModifier, false, 2}, {Qt::Key_Up, Qt::AltModifier, false, 2},
                            {Qt::Key_Up, Qt::ControlModifier, false, 2}, {Qt::Key_Up, Qt::KeypadModifier, true, 1}};
    for (const Case& c : table) {
        EXPECT_EQ(model->handleKey(key(c.key, c.modifiers)), c.handled);
        EXPECT_EQ(model->selectedIndex(), c.selection);
    }
}

// Tab needs Control to change the chip. On its own or with Alt it returns false and is left to the
// caller.
TEST_F(CursorPasteModelTest, ControlTabCyclesTheChipsAndPlainTabPasses)
{
    auto model = makeModel();
    EXPECT_FALSE(model->handleKey(key(Qt::Key_Tab)));
    EXPECT_FALSE(model->handleKey(key(Qt::Key_Tab, Qt::AltModifier)));
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Tab, Qt::ControlModifier)));
    EXPECT_EQ(model->scope(), Scope::type(ClipboardType::text));
    // Qt reports Tab with Shift as Key_Backtab, so going backwards has a key code of its own. The
    // first press goes from Text to All, the second wraps round.
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_EQ(model->scope(), Scope::snippets()) << "wraps from All to Snippets";
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Tab, Qt::ControlModifier)));
    EXPECT_EQ(model->scope(), Scope::all()) << "wraps from Snippets to All";

    // From a kind without chip: next is Text, previous is Snippets.
    SearchQuery files;
    files.add(SearchToken::type(ClipboardType::file));
    model->setQuery(files);
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Tab, Qt::ControlModifier)));
    EXPECT_EQ(model->scope(), Scope::type(ClipboardType::text));
    // The query is set again because the step before replaced the file kind with Text.
    model->setQuery(files);
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_EQ(model->scope(), Scope::snippets());
}

// The return value and the host's calls are separate answers. A shortcut the popup owns is handled
// even if it has nothing to act on, while other characters return false.
TEST_F(CursorPasteModelTest, CommandCharacters)
{
    threeClips();
    // Gamma is selected at first and can be opened, beta cannot. The test is set before the model
    // is made, because it is passed on at that point.
    canOpenSource = [](const ClipboardItem& item) { return item.content == "gamma"; };
    auto model = makeModel();
    struct Case {
        int key;
        bool handled;
        QStringList calls;
    };
    // Digits count rows from 1, so 3 is alpha at index 2. With three rows, 5 is swallowed without
    // effect, whereas 0 is no shortcut. C, V, A and Z are passed on, which leaves the usual
    // editing keys to the caller.
    const QList<Case> table{{Qt::Key_D, true, {"dashboard"}},
                            {Qt::Key_O, true, {"source gamma"}},
                            {Qt::Key_3, true, {"select alpha"}},
                            {Qt::Key_5, true, {}},
                            {Qt::Key_0, false, {}},
                            {Qt::Key_C, false, {}},
                            {Qt::Key_V, false, {}},
                            {Qt::Key_A, false, {}},
                            {Qt::Key_Z, false, {}},
                            {Qt::Key_F5, false, {}}};
    for (const Case& c : table) {
        log.calls.clear();
        EXPECT_EQ(model->handleKey(key(c.key, Qt::ControlModifier)), c.handled) << c.key;
        EXPECT_EQ(log.calls, c.calls) << c.key;
    }
    // Only Command alone counts.
    EXPECT_FALSE(model->handleKey(key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_FALSE(model->handleKey(key(Qt::Key_D)));

    // A clip whose source cannot be opened.
    model->setSelectedIndex(1);
    log.calls.clear();
    EXPECT_TRUE(model->handleKey(key(Qt::Key_O, Qt::ControlModifier)));
    EXPECT_TRUE(log.calls.isEmpty());

    // The host may leave the dashboard callback unset. The key is still handled, and the model has
    // to check the callback before it calls it.
    auto without = makeModel(std::nullopt, false);
    EXPECT_TRUE(without->handleKey(key(Qt::Key_D, Qt::ControlModifier)));
}

// The digits follow the list on show: 2 inserts the second snippet instead of pasting a clip. With
// two snippets, 3 is swallowed, as a number past the end is for clips.
TEST_F(CursorPasteModelTest, CommandDigitsInsertSnippetsInTheSnippetsScope)
{
    snippets->setSnippets({snippet("One", ";o", "first"), snippet("Two", ";t", "second")});
    auto model = makeModel();
    model->selectScope(Scope::snippets());
    EXPECT_TRUE(model->handleKey(key(Qt::Key_2, Qt::ControlModifier)));
    EXPECT_EQ(log.text, "second");
    log.calls.clear();
    EXPECT_TRUE(model->handleKey(key(Qt::Key_3, Qt::ControlModifier)));
    EXPECT_TRUE(log.calls.isEmpty());
}

// The preview shows a clip, so the key opens it just when a clip is selected. In the snippets
// scope and on an empty list it is swallowed and the preview stays closed.
TEST_F(CursorPasteModelTest, PreviewTogglesOnlyForASelectedClip)
{
    threeClips();
    auto model = makeModel();
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Y, Qt::ControlModifier)));
    EXPECT_TRUE(model->isPreviewShown());
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Y, Qt::ControlModifier)));
    EXPECT_FALSE(model->previewing());

    model->selectScope(Scope::snippets());
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Y, Qt::ControlModifier)));
    EXPECT_FALSE(model->previewing());

    auto empty = makeModel();
    // This model was made while the history still had three clips. The refresh brings the empty
    // list in at once, without advancing the scheduler.
    manager->setItems({});
    empty->refreshCache();
    EXPECT_TRUE(empty->handleKey(key(Qt::Key_Y, Qt::ControlModifier)));
    EXPECT_FALSE(empty->previewing());
}

// Three layers are put up first: a query made of the kind token, a stack and the preview. Escape
// takes them down from the top, one for each press, and cancels when none is left. The order
// protects the user's work, as closing the preview must not cost the stack. Shift makes no
// difference.
TEST_F(CursorPasteModelTest, EscapeUndoesOneLayerAtATime)
{
    threeClips();
    auto model = makeModel();
    model->selectScope(Scope::type(ClipboardType::text));
    model->toggleStacked(manager->items().first().id);
    ASSERT_TRUE(model->handleKey(key(Qt::Key_Y, Qt::ControlModifier)));
    ASSERT_TRUE(model->previewing());

    EXPECT_TRUE(model->handleKey(key(Qt::Key_Escape, Qt::ShiftModifier)));
    EXPECT_FALSE(model->previewing());
    EXPECT_EQ(model->stack().size(), 1);

    EXPECT_TRUE(model->handleKey(key(Qt::Key_Escape)));
    EXPECT_TRUE(model->stack().isEmpty());
    // The stack is gone but the kind token is still there. It counts as a query though no text was
    // typed, so one more press is needed before Escape can close the popup.
    EXPECT_FALSE(model->query().isEmpty());

    EXPECT_TRUE(model->handleKey(key(Qt::Key_Escape)));
    EXPECT_TRUE(model->query().isEmpty());
    EXPECT_EQ(model->scope(), Scope::all());
    EXPECT_TRUE(log.calls.isEmpty());

    EXPECT_TRUE(model->handleKey(key(Qt::Key_Escape)));
    EXPECT_EQ(log.calls, QStringList{"cancel"});
}

// A new query or scope starts again from the first row, even where the clip that was selected
// would still match. This differs from a refresh after a store change, where the selection follows
// its clip.
TEST_F(CursorPasteModelTest, QueryAndScopeChangesResetTheSelection)
{
    threeClips();
    auto model = makeModel();
    model->setSelectedIndex(2);
    model->setQuery(typedQuery("a"));
    EXPECT_EQ(model->selectedIndex(), 0);
    model->setSelectedIndex(1);
    model->selectScope(Scope::type(ClipboardType::text));
    EXPECT_EQ(model->selectedIndex(), 0);
}

// ---- Motion --------------------------------------------------------------------

TEST_F(CursorPasteModelTest, ChangesCarryTheAnimationTheyRunWith)
{
    // Popup and stackBar stand for two springs, which the checks at the end tell apart by their
    // numbers. The stack bar's spring belongs to the stack becoming filled or empty, since that is
    // when the bar comes or goes.
    enum class Timing { none, popup, stackBar };
    enum class Signal { scope, query, stack };
    // The prepare step runs before the signal is connected, so its own changes are not recorded.
    // The act step makes the one change under test, and signal names the announcement that must
    // carry the timing.
    struct Case {
        const char* name;
        std::function<void(CursorPasteModel&, const QList<ClipboardItem>&)> prepare;
        std::function<void(CursorPasteModel&, const QList<ClipboardItem>&)> act;
        Signal signal;
        Timing timing;
    };
    using Items = const QList<ClipboardItem>&;
    // Puts beta on the stack, so that a case starts with a stack already there and the change is
    // not the first stacking.
    const auto stackSecond = [](CursorPasteModel& m, Items items) { m.toggleStacked(items.at(1).id); };
    // Used as preparation where Escape clears the search and as the action where typing is the
    // change itself.
    const auto typeText = [](CursorPasteModel& m, Items) { m.setQuery(typedQuery("gam")); };
    // Keys and clicks bring their own animation, while direct calls to setQuery have none. The
    // chip case wraps selectScope in animated because that call is what supplies the animation.
    // Toggling directly animates when it fills the stack, but not when a stack is already there;
    // the same change by key or click then uses the popup's timing.
    const Case cases[] = {
        {"Control-Tab",
         {},
         [](CursorPasteModel& m, Items) { m.handleKey(key(Qt::Key_Tab, Qt::ControlModifier)); },
         Signal::scope,
         Timing::popup},
        {"a chip",
         {},
         [](CursorPasteModel& m, Items) { m.animated([&] { m.selectScope(Scope::type(ClipboardType::link)); }); },
         Signal::scope,
         Timing::popup},
        {"a typed kind filter",
         {},
         [](CursorPasteModel& m, Items) { m.setQuery(typedQuery("type:link ")); },
         Signal::scope,
         Timing::none},
        {"Command-Return filling the stack",
         {},
         [](CursorPasteModel& m, Items) { m.handleKey(key(Qt::Key_Return, Qt::ControlModifier)); },
         Signal::stack,
         Timing::stackBar},
        {"Command-Return on a stack", stackSecond,
         [](CursorPasteModel& m, Items) { m.handleKey(key(Qt::Key_Return, Qt::ControlModifier)); }, Signal::stack,
         Timing::popup},
        {"a click on a stack", stackSecond,
         [](CursorPasteModel& m, Items items) { m.didTapClip(2, items.at(2), Qt::NoModifier); }, Signal::stack,
         Timing::popup},
        {"a direct first stacking",
         {},
         [](CursorPasteModel& m, Items items) { m.toggleStacked(items.at(0).id); },
         Signal::stack,
         Timing::stackBar},
        {"a direct stacking on a stack", stackSecond,
         [](CursorPasteModel& m, Items items) { m.toggleStacked(items.at(0).id); }, Signal::stack, Timing::none},
        {"Escape emptying the stack", stackSecond, [](CursorPasteModel& m, Items) { m.handleKey(key(Qt::Key_Escape)); },
         Signal::stack, Timing::stackBar},
        {"Escape clearing the search", typeText, [](CursorPasteModel& m, Items) { m.handleKey(key(Qt::Key_Escape)); },
         Signal::query, Timing::popup},
        {"typing", {}, typeText, Signal::query, Timing::none},
    };
    SharedAppearanceGuard shared;
    threeClips();
    // The whole table runs twice. Reduced motion exchanges the springs for a quick ease-out, but
    // it must not add an animation to changes that have none.
    for (const bool reduce : {false, true}) {
        shared.appearance.setReduceMotion(reduce);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (reduce ? " with reduced motion" : ""));
            auto model = makeModel();
            const QList<ClipboardItem> items = manager->items();
            if (c.prepare)
                c.prepare(*model, items);
            // The outer optional tells whether the signal came at all, the inner one whether an
            // animation was set at that moment. With a single optional, a change without animation
            // would look like a missing signal.
            std::optional<std::optional<Animation>> seen;
            const auto record = [&] {
                // The first announcement counts. A later one in the same action must not overwrite
                // what was seen.
                if (!seen)
                    seen = model->changeAnimation();
            };
            switch (c.signal) {
            case Signal::scope:
                QObject::connect(model.get(), &CursorPasteModel::scopeChanged, record);
                break;
            case Signal::query:
                QObject::connect(model.get(), &CursorPasteModel::queryChanged, record);
                break;
            case Signal::stack:
                QObject::connect(model.get(), &CursorPasteModel::stackChanged, record);
                break;
            }
            c.act(*model, items);
            // This has to stop the test, because *seen is read below. The animation is in force
            // just while the change is announced, so it must be gone again once the action
            // returns, or the next unrelated change would be animated too.
            ASSERT_TRUE(seen.has_value()) << "the change was announced";
            EXPECT_FALSE(model->changeAnimation().has_value()) << "nothing is left animated afterwards";
            const std::optional<Animation>& timing = *seen;
            if (c.timing == Timing::none) {
                EXPECT_FALSE(timing.has_value());
                continue;
            }
            ASSERT_TRUE(timing.has_value());
            if (reduce) {
                EXPECT_TRUE(isQuickEaseOut(timing));
                continue;
            }
            ASSERT_TRUE(isSpring(timing));
            // The popup's spring has response 0.2 and damping 0.85, the stack bar's 0.28 and 0.82.
            EXPECT_DOUBLE_EQ(timing->response, c.timing == Timing::popup ? 0.2 : 0.28);
            EXPECT_DOUBLE_EQ(timing->dampingFraction, c.timing == Timing::popup ? 0.85 : 0.82);
        }
    }
}

// The clips a search starts from are kept between key presses, but every
// change of the history is seen by the next search at once.
TEST_F(CursorPasteModelTest, SearchesSeeTheHistoryAsItIsNow)
{
    manager->setItems({clip("alpha one", 300), clip("beta", 200)});
    auto model = makeModel();
    // This first search leaves the kept clips behind, which the next one must not reuse once the
    // history has changed.
    model->setQuery(SearchQuery{QStringLiteral("alpha"), {}});
    ASSERT_EQ(model->currentClips().size(), 1);

    // The scheduler is not advanced, so the delayed refresh cannot be what brings the new clip in.
    // The text changes from "alpha" to "alph" so that a new search starts, and it must find both
    // clips.
    manager->setItems({clip("alpha two", 400), clip("alpha one", 300), clip("beta", 200)});
    model->setQuery(SearchQuery{QStringLiteral("alph"), {}});
    EXPECT_EQ(contents(model->currentClips()), QStringList({"alpha two", "alpha one"}));

    // The first item is "alpha two". Moving it to the trash counts as a change as well, so the
    // following search finds one clip.
    manager->deleteItem(manager->items().first().id);
    model->setQuery(SearchQuery{QStringLiteral("alpha"), {}});
    EXPECT_EQ(contents(model->currentClips()), QStringList({"alpha one"}));
}

// A long history is searched on a worker. Each key cancels the search of the
// key before, whose results never show; the results and suggestions that do
// show are the ones a search on the main thread finds.
TEST_F(CursorPasteModelTest, SearchesOnTheWorkerShowOnlyTheLastKeysResults)
{
    ClipboardItem fromEditor = clip("deploy the cluster", 500);
    fromEditor.sourceAppName = QStringLiteral("Deploy Console");
    manager->setItems({fromEditor, clip("deploy script", 400), clip("cluster notes", 300), clip("other", 200)});
    // Both models use the same history. The first gives the expected results, and a minimum of 0
    // sends the second one's searches to the worker however short the history is.
    auto onMain = makeModel();
    auto onWorker = makeModel();
    onWorker->setBackgroundSearchMinimum(0);
    QList<QStringList> shown;
    QObject::connect(onWorker.get(), &CursorPasteModel::listChanged, [&] { shown << texts(onWorker->currentClips()); });

    onWorker->setQuery(typedQuery("deploy"));
    EXPECT_TRUE(onWorker->isSearching());
    EXPECT_EQ(onWorker->currentClips().size(), 4) << "the previous results stay until the new ones arrive";
    // This replaces the search for "deploy", which would have matched two clips. Of the four
    // clips, just "deploy the cluster" has both words.
    onWorker->setQuery(typedQuery("deploy clus"));
    onWorker->finishSearch();
    // Finishing the search waits for the current one. Handling the queued events afterwards gives
    // late results of the cancelled search their chance to arrive, so that the check on the
    // recorded lists would catch them.
    QCoreApplication::processEvents();
    EXPECT_FALSE(onWorker->isSearching());
    EXPECT_EQ(shown, QList<QStringList>{{"deploy the cluster"}}) << "the cancelled key's results never show";

    // The words cover an unfinished word, one with swapped letters, one without a match and a
    // whole word. For each, both the clips and the suggestions must be equal on the two paths.
    for (const QString text : {"deplo", "clutser", "zzz", "other"}) {
        onMain->setQuery(typedQuery(text));
        onWorker->setQuery(typedQuery(text));
        onWorker->finishSearch();
        EXPECT_EQ(texts(onWorker->currentClips()), texts(onMain->currentClips())) << text.toStdString();
        EXPECT_EQ(onWorker->suggestions(), onMain->suggestions()) << text.toStdString();
        // Two empty lists would be equal as well. This makes sure that suggestions are really
        // compared at least once, here for "Deploy Console".
        if (text == QLatin1String("deplo")) {
            EXPECT_FALSE(onWorker->suggestions().isEmpty()) << "the app's name is offered";
        }
    }
}

// The list leaves out the trash whether the history has trashed clips or
// not (then the history's own list stands for it), on both search paths.
TEST_F(CursorPasteModelTest, TrashNeverShowsWithOrWithoutTrashedClips)
{
    ClipboardItem trashed = clip("deploy trashed", 450);
    trashed.isDeleted = true;
    // The two histories differ just in the trashed clip, whose text matches "deploy" and so would
    // show up if it were let through.
    const QList<QList<ClipboardItem>> histories{
        {clip("deploy script", 400), clip("other", 200)},
        {clip("deploy script", 400), trashed, clip("other", 200)},
    };
    for (const QList<ClipboardItem>& history : histories) {
        manager->setItems(history);
        // With a minimum of a million these short histories are searched on the main thread, with
        // 0 on the worker.
        for (const qsizetype minimum : {qsizetype(1000000), qsizetype(0)}) {
            SCOPED_TRACE(QStringLiteral("%1 clips, worker from %2").arg(history.size()).arg(minimum).toStdString());
            auto model = makeModel();
            model->setBackgroundSearchMinimum(minimum);
            for (const QString text : {"", "deploy"}) {
                model->setQuery(typedQuery(text));
                // The empty text is what a new model starts with, so setting it may change
                // nothing. The refresh rebuilds the list in that case too, and the search is
                // finished before the list is read.
                model->refreshCache();
                model->finishSearch();
                QCoreApplication::processEvents();
                EXPECT_EQ(texts(model->currentClips()),
                          text.isEmpty() ? QStringList({"deploy script", "other"}) : QStringList{"deploy script"});
            }
        }
    }
}

// Return right after a key acts on that key's results, not the previous ones.
TEST_F(CursorPasteModelTest, ReturnWaitsForTheSearchOnTheWorker)
{
    threeClips();
    auto model = makeModel();
    // With the worker in use, the old list is still on show when Return arrives, with gamma in row
    // 0. Return must finish the search first, or it would paste gamma instead of beta.
    model->setBackgroundSearchMinimum(0);
    model->setQuery(typedQuery("beta"));
    EXPECT_TRUE(model->handleKey(key(Qt::Key_Return)));
    EXPECT_EQ(log.calls, QStringList{"select beta"});
}

// The history's applications and tags are read once and kept until the
// history changes: after every change the suggestions and typed app filters
// of both search paths are those read afresh from the history.
TEST_F(CursorPasteModelTest, KeptHistorySummaryFollowsEveryChangeOfTheHistory)
{
    const QList<QList<ClipboardItem>> histories = SummaryHistories::histories();
    const QStringList typed = SummaryHistories::typed();
    manager->setItems(histories.first());
    // Both models live through all the stages, because a summary kept from an earlier history is
    // what the test is after. New models would have nothing outdated to keep.
    auto onMain = makeModel();
    auto onWorker = makeModel();
    onWorker->setBackgroundSearchMinimum(0);
    for (qsizetype stage = 0; stage < histories.size(); ++stage) {
        if (stage > 0) {
            // A search under way while the history changes read the old one:
            // what it gathered is not kept.
            manager->setItems(histories[stage - 1]);
            // The text differs in each stage, so setQuery starts a new search. It is left
            // unfinished on purpose while the next line but one changes the history.
            onWorker->setQuery(typedQuery(QStringLiteral("zz%1").arg(stage)));
        }
        manager->setItems(histories[stage]);
        // Ends the search that began on the old history before anything is compared. If its
        // summary were kept, the checks below would show applications and tags of the previous
        // stage.
        onWorker->finishSearch();
        const SearchContext context = SearchContext::current(clock);
        for (const QString& text : typed) {
            SCOPED_TRACE(QStringLiteral("history %1, '%2'").arg(stage).arg(text).toStdString());
            // The expected suggestions come straight from the history, past whatever the models
            // keep. They use the same limit and the fixture's clock, so a difference can only come
            // from the clips or the summary.
            const QList<SearchToken> fresh = SearchSuggester::suggestions(typedQuery(text), manager->visibleItems(),
                                                                          manager->collections(),
                                                                          CursorPasteModel::kSuggestionLimit, context);
            onMain->setQuery(typedQuery(text));
            onWorker->setQuery(typedQuery(text));
            onWorker->finishSearch();
            EXPECT_EQ(onMain->suggestions(), fresh);
            EXPECT_EQ(onWorker->suggestions(), fresh);
        }
        for (const QString& word : SummaryHistories::appWords()) {
            SCOPED_TRACE(QStringLiteral("history %1, '%2 '").arg(stage).arg(word).toStdString());
            // An application filter is recognised by the applications in the history, so the same
            // word can depend on the stage. The expected token is made from the bare word, while
            // the models get it with a closing space, as when typing.
            const std::optional<SearchToken> fresh = SearchToken::fromTyped(word, manager->visibleItems(), {}, context);
            // Stops the test if the word is not recognised, since the token is read from the
            // optional below.
            ASSERT_TRUE(fresh.has_value());
            for (CursorPasteModel* model : {onMain.get(), onWorker.get()}) {
                model->setQuery(typedQuery(word + QStringLiteral(" ")));
                model->finishSearch();
                // The word must be used up: the one token is what remains of the tokens, and it
                // has to equal the one read afresh.
                EXPECT_EQ(model->query().tokens, QList<SearchToken>{*fresh});
            }
        }
    }
}
