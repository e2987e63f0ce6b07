/*
 * Checks the decisions behind the search field, its chips and its suggestion list: what a key
 * press does, which prompt and trailing element appear, and which colors, sizes and words are
 * shown. The functions under test take the query and some state and return a value, so no widget
 * is needed. Key handling returns a new query instead of changing the one passed in. Many tests
 * walk a table of cases, with a trace naming the row that failed.
 */
#include "search/views/SearchViewModel.h"

#include "TokenPrinting.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace pindra {
namespace {

using test::searchContextAt;

// This and the next three functions build the sample chips used throughout. Later checks rely on
// their labels: "Notes", "Images", "Today" and "#Work".
SearchToken notes()
{
    return SearchToken::app(QStringLiteral("org.gnome.Notes"), QStringLiteral("Notes"));
}
SearchToken images()
{
    return SearchToken::type(ClipboardType::image);
}
SearchToken today()
{
    return SearchToken::date(DateScope::of(DateScope::Kind::today));
}
SearchToken work()
{
    return SearchToken::tag(QStringLiteral("Work"));
}

// One key press: the state of the field, the key, and the expected outcome.
struct KeyCase {
    const char* name;
    QString text;
    QList<SearchToken> tokens;
    bool focused;
    // The list on offer when the key arrives; Tab takes its first entry.
    QList<SearchToken> suggestions;
    int key;
    Qt::KeyboardModifiers modifiers;
    // False means that the key is left for others to handle.
    bool consumed;
    // The complete query after the key, not just the change. It is absent when the key passes
    // through.
    std::optional<SearchQuery> result;
};

TEST(SearchFieldKeyTest, onlyTabAndBackspaceOfAFocusedFieldAreTaken)
{
    const SearchContext context = searchContextAt(2025, 3, 14);
    // The order matters: Backspace removes from the end, so the tag goes first and the other two
    // stay.
    const QList<SearchToken> abc{notes(), images(), work()};
    const QList<SearchToken> twoSuggestions{images(), SearchToken::pinned()};
    // Backspace acts only on truly empty text, so even a single space makes it pass. Tab replaces
    // the last word and adds its chip after the existing ones: "foo pi" becomes "foo " with images
    // behind notes. Shift, Control, Alt and Meta let the key through, while the keypad flag is
    // ignored. Qt reports Shift+Tab as Key_Backtab, so that key is listed beside Tab with a shift
    // modifier.
    const KeyCase cases[] = {
        {"backspace drops the last chip",
         "",
         abc,
         true,
         {},
         Qt::Key_Backspace,
         {},
         true,
         SearchQuery{"", {notes(), images()}}},
        {"backspace drops the only chip", "", {work()}, true, {}, Qt::Key_Backspace, {}, true, SearchQuery{"", {}}},
        {"backspace without chips passes", "", {}, true, {}, Qt::Key_Backspace, {}, false, {}},
        {"backspace after a space passes", " ", abc, true, {}, Qt::Key_Backspace, {}, false, {}},
        {"backspace after text passes", "ab", abc, true, {}, Qt::Key_Backspace, {}, false, {}},
        {"alt-backspace passes", "", abc, true, {}, Qt::Key_Backspace, Qt::AltModifier, false, {}},
        {"forward delete passes", "", abc, true, {}, Qt::Key_Delete, {}, false, {}},
        {"tab takes the first suggestion",
         "pi",
         {},
         true,
         twoSuggestions,
         Qt::Key_Tab,
         {},
         true,
         SearchQuery{"", {images()}}},
        {"tab keeps the earlier words",
         "foo pi",
         {notes()},
         true,
         twoSuggestions,
         Qt::Key_Tab,
         {},
         true,
         SearchQuery{"foo ", {notes(), images()}}},
        {"tab with a keypad flag still counts",
         "pi",
         {},
         true,
         twoSuggestions,
         Qt::Key_Tab,
         Qt::KeypadModifier,
         true,
         SearchQuery{"", {images()}}},
        {"tab without suggestions passes", "pi", {}, true, {}, Qt::Key_Tab, {}, false, {}},
        {"shift-tab passes", "pi", {}, true, twoSuggestions, Qt::Key_Backtab, Qt::ShiftModifier, false, {}},
        {"tab with shift passes", "pi", {}, true, twoSuggestions, Qt::Key_Tab, Qt::ShiftModifier, false, {}},
        {"ctrl-tab passes", "pi", {}, true, twoSuggestions, Qt::Key_Tab, Qt::ControlModifier, false, {}},
        {"super-tab passes", "pi", {}, true, twoSuggestions, Qt::Key_Tab, Qt::MetaModifier, false, {}},
        {"unfocused tab passes", "pi", {}, false, twoSuggestions, Qt::Key_Tab, {}, false, {}},
        {"unfocused backspace passes", "", abc, false, {}, Qt::Key_Backspace, {}, false, {}},
        {"return passes", "pi", {}, true, twoSuggestions, Qt::Key_Return, {}, false, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchFieldKeyOutcome outcome = searchFieldKey(SearchQuery{c.text, c.tokens}, c.focused, c.suggestions,
                                                             c.key, c.modifiers, context);
        EXPECT_EQ(outcome.consumed, c.consumed);
        // Both sides must agree on having a query before outcome.query is read below. A mismatch
        // ends the test, so later rows do not run.
        ASSERT_EQ(outcome.query.has_value(), c.result.has_value());
        if (c.result) {
            EXPECT_EQ(outcome.query->text, c.result->text);
            EXPECT_EQ(outcome.query->tokens, c.result->tokens);
        }
    }
}

TEST(SearchFieldKeyTest, tabReplacesTheTypedDatePhrase)
{
    const SearchContext context = searchContextAt(2025, 3, 14);
    // 12 March lies two days before the fixed day, so the phrase without a year means 2025.
    const SearchToken march12 = SearchToken::date(DateScope::onDay(2025, 3, 12));
    const SearchFieldKeyOutcome outcome = searchFieldKey(SearchQuery{"report march 12", {}}, true, {march12},
                                                         Qt::Key_Tab, {}, context);
    ASSERT_TRUE(outcome.query);
    // The whole phrase is removed. Dropping only the last word would leave "report march ".
    EXPECT_EQ(outcome.query->text, "report ");
    EXPECT_EQ(outcome.query->tokens, QList<SearchToken>{march12});
}

TEST(SearchFieldTest, promptAndTrailingElementFollowTheQuery)
{
    struct Case {
        const char* name;
        QString text;
        QList<SearchToken> tokens;
        // The shortcut text to show, if there is one.
        std::optional<QString> hint;
        QString prompt;
        SearchFieldTrailing trailing;
    };
    // Spaces and tabs count as empty, but a line break counts as text and brings up the clear
    // button. A chip alone is enough to change the prompt and show that button, even with blank
    // text. The shortcut hint needs both an empty query and a hint to show; without a hint nothing
    // trails.
    const Case cases[] = {
        {"empty with a hint", "", {}, QStringLiteral("⌘K"), "Search clips", SearchFieldTrailing::shortcutHint},
        {"spaces are empty", "   ", {}, QStringLiteral("⌘K"), "Search clips", SearchFieldTrailing::shortcutHint},
        {"a tab is empty", "\t", {}, std::nullopt, "Search clips", SearchFieldTrailing::none},
        {"a line break is text", "\n", {}, QStringLiteral("⌘K"), "Search clips", SearchFieldTrailing::clearButton},
        {"text", "abc", {}, std::nullopt, "Search clips", SearchFieldTrailing::clearButton},
        {"chips refine", "", {work()}, QStringLiteral("⌘K"), "Refine…", SearchFieldTrailing::clearButton},
        {"chips and spaces", "  ", {work()}, std::nullopt, "Refine…", SearchFieldTrailing::clearButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchQuery query{c.text, c.tokens};
        EXPECT_EQ(searchFieldPrompt(query, QStringLiteral("Search clips")), c.prompt);
        EXPECT_EQ(searchFieldTrailing(query, c.hint), c.trailing);
    }
}

TEST(SearchFieldTest, shortcutHintIsShownInThisDesktopsNotation)
{
    // The Command sign is rewritten as Ctrl, and a text already in that form stays as it is.
    EXPECT_EQ(searchFieldHintText(QStringLiteral("⌘K")), "Ctrl+K");
    EXPECT_EQ(searchFieldHintText(QStringLiteral("Ctrl+K")), "Ctrl+K");
}

TEST(SearchFieldTest, unfocusedFieldIsQuietAndFocusedOneIsAccented)
{
    const SearchFieldLook unfocused = searchFieldLook(false);
    // In the quiet state the colors are compared as whole adaptive colors, without resolving them
    // for one appearance.
    EXPECT_EQ(unfocused.fill, Color::dsSubtleFill());
    EXPECT_EQ(unfocused.stroke, Color::dsBorder());
    EXPECT_EQ(unfocused.strokeWidth, 0.5);
    EXPECT_EQ(unfocused.glyph, Color::tertiaryLabelColor());

    const SearchFieldLook focused = searchFieldLook(true);
    // The focused fill differs by appearance: white in light and the dark value of gray 950 in
    // dark. Each side is resolved on its own.
    EXPECT_EQ(focused.fill.resolved(lightAppearanceName), QColor(Qt::white));
    EXPECT_EQ(focused.fill.resolved(darkAppearanceName), Color::dsGray950().dark());
    EXPECT_EQ(focused.stroke, Color::dsAccent().opacity(0.6));
    EXPECT_EQ(focused.strokeWidth, 1.5);
    EXPECT_EQ(focused.glyph, Color::dsAccent());
}

TEST(SearchFieldTest, clearingDropsTextAndChipsAndEditsWorkOnCopies)
{
    const SearchQuery query{"abc", {notes(), work()}};
    EXPECT_TRUE(clearedQuery().isEmpty());
    // Equality with a default query also covers fields that isEmpty might not look at.
    EXPECT_EQ(clearedQuery(), SearchQuery{});
    EXPECT_EQ(removingToken(query, notes()), (SearchQuery{"abc", {work()}}));
    // The original still has both chips, which shows that the removal worked on a copy.
    EXPECT_EQ(query.tokens.size(), 2);
}

TEST(SearchTokenChipTest, removeButtonNarrowsTheTrailingPadding)
{
    // With a remove button the trailing padding is 4, without it 7.
    EXPECT_EQ(searchTokenChipMetrics(true).trailing, 4);
    EXPECT_EQ(searchTokenChipMetrics(false).trailing, 7);
    EXPECT_EQ(searchTokenChipMetrics(false).leading, 6);
    EXPECT_EQ(searchTokenChipMetrics(true).height, 22);
    // The label is used as the chip shows it, including the "#" of a tag.
    EXPECT_EQ(removeChipText(work()), "Remove #Work filter");
    EXPECT_EQ(chipRemoveFill(true), Color::dsHoverFill());
    EXPECT_EQ(chipRemoveFill(false), Color::clear());
}

TEST(SearchTokenIconTest, applicationsShowTheirIconOthersTheirSymbol)
{
    // For an application the flag is set, and the symbol name and size stay empty and zero.
    EXPECT_EQ(searchTokenIconContent(notes(), 12), (SearchTokenIconContent{true, QString(), 0}));
    // Symbols are drawn at 0.78 of the icon size, so 16 gives 12.48.
    EXPECT_EQ(searchTokenIconContent(SearchToken::pinned(), 16), (SearchTokenIconContent{false, "pin", 16 * 0.78}));
    EXPECT_EQ(searchTokenIconContent(images(), 13).symbol, "photo");
    EXPECT_EQ(appIconCornerRadius(16), 16 * 0.22);
    // 10 * 0.22 would be 2.2, below the smallest radius of 2.5, so the minimum applies. At 16 the
    // product is 3.52 and is used as it is.
    EXPECT_EQ(appIconCornerRadius(10), 2.5);
}

TEST(SuggestionKindTest, everyKindHasItsWordAndHelpText)
{
    const SearchContext context = searchContextAt(2025, 3, 14);
    // The kind is the word shown beside a suggestion; the help text repeats it in lower case,
    // followed by the label.
    struct Case {
        SearchToken token;
        QString kind;
        QString help;
    };
    // The pinned filter has the general kind "Filter", which is why its help reads "Filter by
    // filter: Pinned". A new kind of token needs a row here to have its wording checked.
    const Case cases[] = {
        {notes(), "App", "Filter by app: Notes"},
        {images(), "Type", "Filter by type: Images"},
        {today(), "Date", "Filter by date: Today"},
        {SearchToken::site(QStringLiteral("github.com")), "Site", "Filter by site: github.com"},
        {SearchToken::board(QUuid::createUuid(), QStringLiteral("Recipes")), "Board", "Filter by board: Recipes"},
        {work(), "Tag", "Filter by tag: #Work"},
        {SearchToken::pinned(), "Filter", "Filter by filter: Pinned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.id().toStdString());
        EXPECT_EQ(suggestionKindName(c.token), c.kind);
        EXPECT_EQ(suggestionHelpText(c.token, context), c.help);
    }
}

TEST(SuggestionItemsTest, keepListOrderAndMarkOnlyTheFirst)
{
    const SearchContext context = searchContextAt(2025, 3, 14);
    const QList<SuggestionItem> items = suggestionItems({work(), notes(), today()}, context);
    // Guards the indexing below, which would be out of range with fewer items.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].label, "#Work");
    EXPECT_EQ(items[1].label, "Notes");
    EXPECT_EQ(items[2].label, "Today");
    EXPECT_EQ(items[2].kindName, "Date");
    EXPECT_TRUE(items[0].isFirst);
    // The keycap marks the entry that the Tab key would take, so it belongs to the first item
    // alone.
    EXPECT_EQ(items[0].keycap, QStringLiteral("Tab"));
    // The other items carry no keycap at all, rather than an empty one.
    for (int i : {1, 2}) {
        EXPECT_FALSE(items[i].isFirst);
        EXPECT_FALSE(items[i].keycap);
    }

    // A lone suggestion is still the first and keeps its keycap.
    const QList<SuggestionItem> single = suggestionItems({SearchToken::pinned()}, context);
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single[0].isFirst);
    EXPECT_EQ(single[0].keycap, QStringLiteral("Tab"));

    EXPECT_TRUE(suggestionItems({}, context).isEmpty());
}

TEST(SuggestionItemsTest, theTabTargetStaysTintedWhileAnotherIsHovered)
{
    // All four combinations of the two flags are listed, so a row is clear only when it is neither
    // first nor hovered.
    struct Case {
        bool isFirst;
        bool hovering;
        Color fill;
    };
    const Case cases[] = {
        {true, false, Color::dsAccentTint()},
        {true, true, Color::dsAccentTint()},
        {false, true, Color::dsAccentTint()},
        {false, false, Color::clear()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestionMenuRowFill(c.isFirst, c.hovering), c.fill) << c.isFirst << c.hovering;
    // An item in the bar is never clear in either state: without the tint it falls back to the
    // subtle fill.
    EXPECT_EQ(suggestionBarItemFill(true), Color::dsAccentTint());
    EXPECT_EQ(suggestionBarItemFill(false), Color::dsSubtleFill());
}

TEST(SuggestionMenuTest, cardAdaptsToTheAppearance)
{
    // Both fill and stroke are resolved per appearance. The fill matches that of the focused
    // search field, white in light and gray 950 in dark.
    EXPECT_EQ(suggestionMenuFill().resolved(lightAppearanceName), QColor(Qt::white));
    EXPECT_EQ(suggestionMenuFill().resolved(darkAppearanceName), Color::dsGray950().dark());
    EXPECT_EQ(suggestionMenuStroke().resolved(lightAppearanceName), Color::dsGray200().light());
    EXPECT_EQ(suggestionMenuStroke().resolved(darkAppearanceName), Color::dsGray800().dark());
    // The shadow borrows its color from the modal shadow, while its radius and vertical offset are
    // checked as values of its own.
    const DSShadow shadow = suggestionMenuShadow();
    EXPECT_EQ(shadow.color, DSShadow::modal().color);
    EXPECT_EQ(shadow.radius, 16);
    EXPECT_EQ(shadow.y, 6);
}

} // namespace
} // namespace pindra
