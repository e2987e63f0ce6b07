/*
 * Drives the search field, its token chips, the suggestion bar and the suggestion menu as live
 * widgets, with synthetic key, mouse and hover events. The field tests go through a host that owns
 * the query: the field reports an edit by signal, the host stores and counts it, then hands the
 * query back for display. The bar and menu tests instead collect the picked tokens through a
 * callback. Menu drawing is checked by painting a long-lived menu and a newly built one in the
 * same state and comparing the images pixel by pixel. The gallery test at the end renders sample
 * widgets and checks their pictures.
 */
#include "search/views/SearchSuggestionViews.h"
#include "search/views/SmartSearchField.h"

#include "TokenPrinting.h"

#include "ui/AppearancePalette.h"
#include "ui/DSPanel.h"
#include "ui/Gallery.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

namespace pindra {
namespace {

// The identifier and the display name differ on purpose: the icon lookup receives both, while chip
// labels and tooltips show just the name.
SearchToken notesToken()
{
    return SearchToken::app(QStringLiteral("org.example.NoSuchNotes"), QStringLiteral("Notes"));
}
SearchToken imagesToken()
{
    return SearchToken::type(ClipboardType::image);
}
SearchToken workToken()
{
    return SearchToken::tag(QStringLiteral("Work"));
}
SearchToken pinned()
{
    return SearchToken::pinned();
}

// Returns a null icon for every application, so tokens are drawn with the generic symbol and no
// result depends on what is installed on the machine.
QIcon noIcon(const std::optional<QString>&, const QString&)
{
    return {};
}

// Reads the labels from chips(), which lists the chips of the current query in order. A removed
// chip that is still fading out is a child widget of the field but no longer appears here.
QStringList chipLabels(const SmartSearchField& field)
{
    QStringList labels;
    for (const SearchTokenChip* chip : field.chips())
        labels.append(chip->token().label());
    return labels;
}

// A window that hosts the field the way the clip lists do: it owns the
// query, writes back every edit and has a second control to take focus.
class FieldHost : public QWidget {
public:
    FieldHost()
        : field(new SmartSearchField(QStringLiteral("Search clips, apps, sites…"), 34, QStringLiteral("⌘K"), this))
        , other(new QLineEdit(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(other);
        layout->addWidget(field);
        field->setAppIconProvider(noIcon);
        resize(420, 120);
        // The query goes back into the field while its signal is still being delivered, so the
        // field must accept setQuery() from inside queryChanged. The counter rises once per
        // signal, and the exact counts below hold only if that setQuery() does not report another
        // edit.
        QObject::connect(field, &SmartSearchField::queryChanged, field, [this](const SearchQuery& edited) {
            query = edited;
            ++edits;
            field->setQuery(query);
        });
    }

    // Sets the query from the host's side, which leaves the edit counter alone. Tests can
    // therefore prepare a state and still expect the count to start at 0.
    void setQuery(const SearchQuery& value)
    {
        query = value;
        field->setQuery(query);
    }

    // Shows the window and gives the field keyboard focus.
    bool showFocused()
    {
        show();
        activateWindow();
        // Activation is asynchronous on the platform side, and a widget reports hasFocus() only in
        // the active window. Callers assert on the result, so a desktop that refuses activation
        // stops the test here and not at a later, puzzling expectation.
        if (!QTest::qWaitForWindowActive(this))
            return false;
        field->setFocused(true);
        // Both views of focus have to agree: the field's own state and the focus of the line edit
        // inside it.
        return field->isFocused() && field->lineEdit()->hasFocus();
    }

    SmartSearchField* field;
    QLineEdit* other;
    SearchQuery query;
    int edits = 0;
};

// With no text before the cursor, each Backspace removes one chip, the last one first, and counts
// as one edit: #Work goes, then Images, then Notes, which makes three.
TEST(SmartSearchFieldTest, backspaceOnEmptyTextRemovesChipsFromTheEnd)
{
    FieldHost host;
    // The empty text is what directs Backspace at the chips; with text present the key would edit
    // that instead.
    host.setQuery({"", {notesToken(), imagesToken(), workToken()}});
    ASSERT_TRUE(host.showFocused());
    EXPECT_EQ(chipLabels(*host.field), (QStringList{"Notes", "Images", "#Work"}));

    QTest::keyClick(host.field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(host.query.tokens, (QList<SearchToken>{notesToken(), imagesToken()}));
    EXPECT_EQ(chipLabels(*host.field), (QStringList{"Notes", "Images"}));
    QTest::keyClick(host.field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(host.field->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(host.query.tokens.isEmpty());
    EXPECT_TRUE(host.field->chips().isEmpty());
    EXPECT_EQ(host.edits, 3);

    // Nothing left to remove: the key reaches the text and changes nothing.
    QTest::keyClick(host.field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(host.edits, 3);
}

// A single space counts as text for Backspace, although it looks empty. The key deletes the space
// and both chips stay.
TEST(SmartSearchFieldTest, backspaceAfterASpaceEditsTheTextAndKeepsTheChips)
{
    FieldHost host;
    host.setQuery({" ", {notesToken(), workToken()}});
    ASSERT_TRUE(host.showFocused());
    // Puts the cursor behind the space. At position 0 a Backspace would have no character to
    // delete, and the test would no longer cover the text case.
    host.field->lineEdit()->end(false);

    QTest::keyClick(host.field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(host.query.text, "");
    EXPECT_EQ(host.query.tokens, (QList<SearchToken>{notesToken(), workToken()}));
    EXPECT_EQ(host.field->chips().size(), 2);
}

// Taking a suggestion swaps the typed text for its token: "pi" disappears and Images becomes a
// chip. The second suggestion, Pinned, is not taken even though the typed letters match its name,
// because Tab goes by position.
TEST(SmartSearchFieldTest, tabTakesTheFirstSuggestionAndKeepsFocus)
{
    FieldHost host;
    host.setQuery({"pi", {}});
    host.field->setSuggestions({imagesToken(), pinned()});
    ASSERT_TRUE(host.showFocused());

    QTest::keyClick(host.field->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(host.query.text, "");
    EXPECT_EQ(host.query.tokens, QList<SearchToken>{imagesToken()});
    EXPECT_EQ(host.field->lineEdit()->text(), "");
    EXPECT_EQ(chipLabels(*host.field), QStringList{"Images"});
    // Once a chip is present the long prompt gives way to the short one.
    EXPECT_EQ(host.field->lineEdit()->placeholderText(), "Refine…");
    // Consumed: focus did not move on to the next control.
    EXPECT_TRUE(host.field->lineEdit()->hasFocus());
}

// Tab is taken by the field only while there is a suggestion to accept. Shift+Tab moves focus even
// when suggestions are shown, and neither way of leaving changes the query.
TEST(SmartSearchFieldTest, shiftTabAndTabWithoutSuggestionsMoveFocusOn)
{
    FieldHost host;
    host.setQuery({"pi", {}});
    host.field->setSuggestions({imagesToken(), pinned()});
    ASSERT_TRUE(host.showFocused());
    // The spy is created after the field has gained focus, so the single signal expected below is
    // the loss of focus.
    QSignalSpy focus(host.field, &SmartSearchField::focusChanged);

    // Qt reports Shift+Tab as its own key, Key_Backtab, so the modifier alone with Key_Tab would
    // not be the same event.
    QTest::keyClick(host.field->lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(host.edits, 0);
    EXPECT_TRUE(host.other->hasFocus());
    EXPECT_FALSE(host.field->isFocused());
    ASSERT_EQ(focus.size(), 1);
    EXPECT_FALSE(focus.at(0).at(0).toBool());

    // Emptying the list removes the one reason to hold on to Tab; focus is then given back so that
    // the plain key starts from the field again.
    host.field->setSuggestions({});
    host.field->setFocused(true);
    QTest::keyClick(host.field->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(host.edits, 0);
    EXPECT_FALSE(host.field->lineEdit()->hasFocus());
}

// The state is chosen so that a focused field would react to both keys: empty text with chips for
// Backspace, and a suggestion for Tab. No edit may come from either while the focus is elsewhere.
TEST(SmartSearchFieldTest, unfocusedFieldLetsItsKeysThrough)
{
    FieldHost host;
    host.setQuery({"", {notesToken(), workToken()}});
    host.field->setSuggestions({imagesToken()});
    ASSERT_TRUE(host.showFocused());
    host.other->setFocus();
    // Checked before the keys are sent, as the rest of the test means nothing if the field still
    // holds the focus.
    ASSERT_FALSE(host.field->isFocused());

    // Keys of the focused control never reach the field.
    QTest::keyClick(host.other, Qt::Key_Backspace);
    // Even sent to the field's own text, they are let through while it has no focus.
    QTest::keyClick(host.field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(host.edits, 0);
    // Tab then goes on to the focus chain (which brings focus to the field)
    // instead of taking the suggestion.
    QTest::keyClick(host.field->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(host.edits, 0);
    EXPECT_EQ(host.query.tokens, (QList<SearchToken>{notesToken(), workToken()}));
    EXPECT_EQ(host.field->chips().size(), 2);
}

TEST(SmartSearchFieldTest, typingWritesTheTextBackToTheHost)
{
    FieldHost host;
    ASSERT_TRUE(host.showFocused());
    // Every character makes a round trip through the host before the next one is typed. The space
    // in the middle shows that setQuery() does not trim the text: if it did, "ab " would become
    // "ab" and the result would be "abc".
    QTest::keyClicks(host.field->lineEdit(), "ab c");
    EXPECT_EQ(host.query.text, "ab c");
    EXPECT_TRUE(host.query.tokens.isEmpty());
}

// The keycap and the clear button take turns at the end of the field, depending on whether there
// is something to clear.
TEST(SmartSearchFieldTest, trailingElementIsTheKeycapOrTheClearButton)
{
    FieldHost host;
    // Text of spaces alone counts as nothing to clear, so the keycap stays and the button stays
    // hidden.
    host.setQuery({"   ", {}});
    // isVisible() is true only when the parents are shown too, so the window has to be up before
    // the checks.
    host.show();
    ASSERT_NE(host.field->shortcutKeycap(), nullptr);
    // The hint is passed in as "⌘K" but displayed as "Ctrl+K", so the label must not be compared
    // with the constructor argument.
    EXPECT_EQ(host.field->shortcutKeycap()->label(), "Ctrl+K");
    EXPECT_TRUE(host.field->shortcutKeycap()->isVisible());
    EXPECT_FALSE(host.field->clearButton()->isVisible());
    EXPECT_EQ(host.field->lineEdit()->placeholderText(), "Search clips, apps, sites…");

    host.setQuery({"abc", {}});
    EXPECT_FALSE(host.field->shortcutKeycap()->isVisible());
    EXPECT_TRUE(host.field->clearButton()->isVisible());
    EXPECT_EQ(host.field->clearButton()->accessibleName(), "Clear search");

    SmartSearchField withoutHint(QStringLiteral("Search snippets"), 34);
    withoutHint.show();
    // A field built without a hint has no keycap at all, so callers of shortcutKeycap() must be
    // ready for null. The button still hides while the text is empty.
    EXPECT_EQ(withoutHint.shortcutKeycap(), nullptr);
    EXPECT_FALSE(withoutHint.clearButton()->isVisible());
}

TEST(SmartSearchFieldTest, clearEmptiesTextAndChipsInOneEditAndKeepsFocus)
{
    FieldHost host;
    host.setQuery({"abc", {notesToken(), workToken()}});
    ASSERT_TRUE(host.showFocused());

    QTest::mouseClick(host.field->clearButton(), Qt::LeftButton);
    // Text and two chips go in a single signal. Clearing them one after another would give the
    // host intermediate queries and a higher count.
    EXPECT_EQ(host.edits, 1);
    EXPECT_EQ(host.query, SearchQuery{});
    EXPECT_TRUE(host.field->chips().isEmpty());
    EXPECT_TRUE(host.field->isFocused());
    // Both chips fade out together, then nothing of them is left.
    const QList<SearchTokenChip*> leaving = host.field->findChildren<SearchTokenChip*>();
    // chips() is already empty, but the chip widgets outlive it as children of the field until
    // their fade ends, which is why they are looked up with findChildren().
    ASSERT_EQ(leaving.size(), 2);
    EXPECT_TRUE(leaving.first()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.field->findChildren<SearchTokenChip*>().isEmpty(); }, 2000));
}

// Destroys the window while chip animations are still running, to check that none of them touches
// a widget after it is gone.
TEST(SmartSearchFieldTest, closingWhileChipsFadeOutIsSafe)
{
    auto host = std::make_unique<FieldHost>();
    host->setQuery({"", {notesToken(), workToken()}});
    host->show();
    host->setQuery({});
    // Proves that both chips are still fading at this point; if they had already gone, the
    // destruction below would test nothing.
    EXPECT_EQ(host->field->findChildren<SearchTokenChip*>().size(), 2);
    host.reset();
    // Keeps the event loop turning after the destruction, so that a timer or animation step left
    // behind would run now, inside this test.
    QTest::qWait(300);
}

TEST(SmartSearchFieldTest, chipsRemoveButtonRemovesThatChip)
{
    FieldHost host;
    host.setQuery({"x", {notesToken(), imagesToken(), workToken()}});
    host.show();
    // Index 1 has a neighbour on each side, so the expected Notes and #Work also show that the
    // order of the others is kept.
    SearchTokenChip* middle = host.field->chips().at(1);
    ASSERT_NE(middle->removeButton(), nullptr);
    EXPECT_EQ(middle->removeButton()->accessibleName(), "Remove Images filter");

    // The chip deletes itself when its fade ends, which would leave the raw pointer dangling. The
    // guarded pointer turns null instead, and everything after the click goes through it.
    const QPointer<SearchTokenChip> removed = middle;
    QTest::mouseClick(middle->removeButton(), Qt::LeftButton);
    EXPECT_EQ(host.query, (SearchQuery{"x", {notesToken(), workToken()}}));
    EXPECT_EQ(chipLabels(*host.field), (QStringList{"Notes", "#Work"}));
    // It fades out where it stood, taking no second click, and then goes.
    ASSERT_FALSE(removed.isNull());
    EXPECT_FALSE(removed->removeButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return removed.isNull(); }, 2000));
    // Checked once the chip is gone, so an edit reported late, at the end of the fade, would be
    // counted as well.
    EXPECT_EQ(host.edits, 1);
}

// When space is short, chips are not squeezed: they keep the width of their size hint, and the
// text keeps at least 60.
TEST(SmartSearchFieldTest, chipsKeepTheirWidthAndTheTextItsMinimum)
{
    FieldHost host;
    const SearchToken longTag = SearchToken::tag(QStringLiteral("a-rather-long-tag-name-for-a-chip"));
    host.setQuery({"", {longTag, notesToken()}});
    host.show();
    // Lets the pending layout run; before that the widths would not yet reflect the chips.
    QApplication::processEvents();
    for (SearchTokenChip* chip : host.field->chips())
        EXPECT_EQ(chip->width(), chip->sizeHint().width());
    // 200 is too narrow for the long tag, the Notes chip and the text side by side, so the field
    // has to decide what gives way.
    host.field->resize(200, 34);
    QApplication::processEvents();
    EXPECT_GE(host.field->lineEdit()->width(), 60);
    EXPECT_EQ(host.field->chips().first()->width(), host.field->chips().first()->sizeHint().width());

    // The remove callback decides the layout: an empty one yields a chip without a button, a
    // callable one adds the button even if it does nothing.
    SearchTokenChip plain(workToken(), {});
    EXPECT_EQ(plain.removeButton(), nullptr);
    SearchTokenChip removable(workToken(), [] {});
    // The button (12) and spacing (4) replace 3 points of the trailing padding.
    EXPECT_EQ(removable.sizeHint().width() - plain.sizeHint().width(), 12 + 4 - 3);
}

// A null icon leads to the generic symbol, and hasAppIcon() tells the two cases apart. The
// symbol's shape is not checked, only that some pixel was painted.
TEST(SearchTokenIconTest, missingApplicationFallsBackToTheGenericSymbol)
{
    SearchTokenIcon missing(notesToken(), 16, noIcon);
    EXPECT_FALSE(missing.hasAppIcon());
    QPixmap fallback(16, 16);
    // A new pixmap has undefined content. Starting fully transparent makes an alpha above 0 proof
    // that paint() drew there.
    fallback.fill(Qt::transparent);
    QPainter painter(&fallback);
    SearchTokenIcon::paint(painter, QRectF(0, 0, 16, 16), notesToken(), QIcon(), lightAppearanceName);
    // The painter has to let go of the pixmap before its content is read back as an image.
    painter.end();
    // Something grey was drawn.
    const QImage image = fallback.toImage();
    bool drawn = false;
    for (int y = 0; y < 16 && !drawn; ++y)
        for (int x = 0; x < 16 && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn);

    QPixmap red(16, 16);
    red.fill(Qt::red);
    // The expectations inside the provider run only when it is called. The icon it returns is the
    // sole source for hasAppIcon() below, so that check also shows the call took place.
    SearchTokenIcon found(notesToken(), 16, [&](const std::optional<QString>& bundleID, const QString& name) {
        EXPECT_EQ(bundleID, QStringLiteral("org.example.NoSuchNotes"));
        EXPECT_EQ(name, "Notes");
        return QIcon(red);
    });
    EXPECT_TRUE(found.hasAppIcon());
}

// Items stand from left to right in list order, and one click reports one token.
TEST(SearchSuggestionBarTest, itemsKeepListOrderAndAClickPicksOnce)
{
    QList<SearchToken> picked;
    SearchSuggestionBar bar(
        {notesToken(), imagesToken(), pinned()}, [&](const SearchToken& token) { picked.append(token); }, noIcon);
    bar.resize(500, 26);
    bar.show();
    QApplication::processEvents();
    const QList<QAbstractButton*> items = bar.items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_LT(items[0]->x(), items[1]->x());
    EXPECT_LT(items[1]->x(), items[2]->x());
    EXPECT_EQ(items[0]->toolTip(), "Filter by app: Notes");
    // The tooltip is built from the token's kind and its label. The kind of the pinned token is
    // itself called "filter", hence the doubled word.
    EXPECT_EQ(items[2]->toolTip(), "Filter by filter: Pinned");
    // The Tab keycap belongs to the first item alone, matching the field, where Tab takes the
    // first suggestion.
    EXPECT_EQ(items[0]->findChildren<DSKeycap*>().size(), 1);
    EXPECT_EQ(items[0]->findChild<DSKeycap*>()->label(), "Tab");
    EXPECT_TRUE(items[1]->findChildren<DSKeycap*>().isEmpty());

    QTest::mouseClick(items[1], Qt::LeftButton);
    EXPECT_EQ(picked, QList<SearchToken>{imagesToken()});
    // A pick does not alter the bar's own list. Whoever owns the bar has to supply the next
    // suggestions.
    EXPECT_EQ(bar.suggestions(), (QList<SearchToken>{notesToken(), imagesToken(), pinned()}));

    bar.setSuggestions({});
    EXPECT_TRUE(bar.items().isEmpty());
}

TEST(SearchSuggestionMenuTest, hoveredRowIsTintedBesideTheFirst)
{
    QList<SearchToken> picked;
    SearchSuggestionMenu menu(
        {notesToken(), imagesToken(), workToken()}, [&](const SearchToken& token) { picked.append(token); }, noIcon);
    menu.show();
    QApplication::processEvents();
    const QList<QAbstractButton*> rows = menu.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_LT(rows[0]->y(), rows[1]->y());
    EXPECT_LT(rows[1]->y(), rows[2]->y());
    EXPECT_EQ(menu.cardRect().width(), 280);
    // The first row is highlighted without any hover, since it is the one Tab would take. The
    // hover tint is added to it and does not move it.
    EXPECT_TRUE(menu.isRowHighlighted(0));
    EXPECT_FALSE(menu.isRowHighlighted(2));
    EXPECT_EQ(rows[0]->findChild<DSKeycap*>()->label(), "Tab");
    EXPECT_EQ(rows[2]->findChild<DSKeycap*>(), nullptr);

    // Enter and Leave are sent directly to the row, so the result does not depend on where the
    // real pointer is. The global position is mapped from the row to agree with the local one.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), rows[2]->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(rows[2], &enter);
    EXPECT_TRUE(menu.isRowHighlighted(2));
    EXPECT_TRUE(menu.isRowHighlighted(0));
    EXPECT_FALSE(menu.isRowHighlighted(1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rows[2], &leave);
    EXPECT_FALSE(menu.isRowHighlighted(2));

    QTest::mouseClick(rows[2], Qt::LeftButton);
    EXPECT_EQ(picked, QList<SearchToken>{workToken()});
}

TEST(SearchSuggestionMenuTest, emptyListLeavesTheHeadingAlone)
{
    // An empty pick callback is accepted; with no rows there is nothing that could call it.
    SearchSuggestionMenu menu({}, {}, noIcon);
    menu.show();
    EXPECT_TRUE(menu.rows().isEmpty());
    const QList<DSText*> texts = menu.findChildren<DSText*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first()->text(), "Filter by");
}

// The menu keeps its shadow from one paint to the next: as its rows and
// appearance change, its picture stays the one a new menu draws.
TEST(SearchSuggestionMenuTest, KeptShadowFollowsTheRowsAndTheAppearance)
{
    // The order of the steps matters, as each starts from the menu the previous one left. The step
    // "the first one gone", for example, shifts Pinned and #Work up by one row, so rows that are
    // kept must also be moved.
    const struct {
        const char* name;
        QList<SearchToken> suggestions;
        QString appearance;
    } steps[] = {
        {"three rows", {notesToken(), imagesToken(), workToken()}, lightAppearanceName},
        {"the same again", {notesToken(), imagesToken(), workToken()}, lightAppearanceName},
        {"one row", {pinned()}, lightAppearanceName},
        {"dark", {pinned()}, darkAppearanceName},
        {"more rows in the dark", {notesToken(), imagesToken(), workToken(), pinned()}, darkAppearanceName},
        {"light again", {notesToken(), imagesToken(), workToken(), pinned()}, lightAppearanceName},
        // Rows that show the same item stay; the others are made anew.
        {"one row changed in the middle", {notesToken(), pinned(), workToken(), pinned()}, lightAppearanceName},
        {"the first one gone", {pinned(), workToken(), pinned()}, lightAppearanceName},
        {"the first one back", {notesToken(), pinned(), workToken(), pinned()}, lightAppearanceName},
        {"fewer at the end", {notesToken(), pinned()}, lightAppearanceName},
    };
    // Starts without rows, so even the first step is a change to an existing menu and not the
    // result of construction.
    SearchSuggestionMenu kept({}, {}, noIcon);
    // The widget is laid out and painted as if visible, but no window appears on the screen.
    kept.setAttribute(Qt::WA_DontShowOnScreen);
    kept.show();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // As the application changes a shown window's appearance: its
        // palette with it.
        setWidgetAppearance(kept, step.appearance);
        kept.setSuggestions(step.suggestions);
        kept.adjustSize();
        // The reference is built anew in each step and so cannot carry over a shadow or row from
        // an earlier one.
        SearchSuggestionMenu fresh(step.suggestions, {}, noIcon);
        fresh.setAttribute(Qt::WA_DontShowOnScreen);
        setWidgetAppearance(fresh, step.appearance);
        fresh.show();
        fresh.adjustSize();
        // Stops here on a size mismatch, because images of unequal size can never be equal and the
        // comparison would add nothing.
        ASSERT_EQ(kept.size(), fresh.size());
        EXPECT_EQ(kept.grab().toImage(), fresh.grab().toImage());
        // Joins each row's name with its vertical position, such as "name@40". A row that is
        // missing, swapped or misplaced then shows up as readable text beside the bare image
        // mismatch.
        const auto names = [](const SearchSuggestionMenu& menu) {
            QStringList found;
            for (const QAbstractButton* row : menu.rows())
                found << row->accessibleName() + u'@' + QString::number(row->y());
            return found;
        };
        EXPECT_EQ(names(kept), names(fresh));
    }
}

// A fading menu over its host: a frame drawn from the kept picture is the
// frame Qt's opacity effect draws over a new menu in the same state.
TEST(SearchSuggestionMenuTest, FadeFramesMatchTheOpacityEffectAsTheMenuChanges)
{
    // Simulates the pointer entering or leaving one row.
    const auto hover = [](SearchSuggestionMenu& menu, int index, bool inside) {
        QAbstractButton* row = menu.rows().at(index);
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(row, &leave);
        }
    };
    // Neighbouring steps differ in few things, such as opacity, position, hover, rows or
    // appearance, so a failing step points to the change that was not picked up. The opacities
    // include both ends, 1.0 and 0.0.
    const struct {
        const char* name;
        QList<SearchToken> suggestions;
        QString appearance;
        int hovered; // -1: none
        QPoint at;
        qreal opacity;
    } steps[] = {
        {"faint", {notesToken(), imagesToken(), workToken()}, lightAppearanceName, -1, {10, 10}, 0.2},
        {"the same, further in", {notesToken(), imagesToken(), workToken()}, lightAppearanceName, -1, {10, 14}, 0.6},
        {"moved within its host", {notesToken(), imagesToken(), workToken()}, lightAppearanceName, -1, {3, 21}, 0.6},
        {"a row hovered", {notesToken(), imagesToken(), workToken()}, lightAppearanceName, 2, {3, 21}, 0.6},
        {"the hover gone", {notesToken(), imagesToken(), workToken()}, lightAppearanceName, -1, {3, 21}, 0.7},
        {"other rows", {pinned(), workToken()}, lightAppearanceName, -1, {3, 21}, 0.7},
        {"dark", {pinned(), workToken()}, darkAppearanceName, -1, {3, 21}, 0.7},
        {"in place", {pinned(), workToken()}, darkAppearanceName, -1, {3, 21}, 1.0},
        {"fading again", {pinned(), workToken()}, darkAppearanceName, -1, {3, 21}, 0.4},
        {"gone", {pinned(), workToken()}, darkAppearanceName, -1, {3, 21}, 0.0},
    };
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(360, 260);
    auto* kept = new SearchSuggestionMenu({}, {}, noIcon, &host);
    host.show();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        setWidgetAppearance(host, step.appearance);
        kept->setSuggestions(step.suggestions);
        kept->adjustSize();
        kept->move(step.at);
        // Every row gets an Enter or a Leave in each step, as a row kept from the step before may
        // still be hovered.
        for (int index = 0; index < kept->rows().size(); ++index)
            hover(*kept, index, index == step.hovered);
        kept->setOpacity(step.opacity);
        EXPECT_EQ(kept->opacity(), step.opacity);
        // Grabs the host and not the menu, because the opacity shows only where the menu is
        // blended with what lies behind it.
        const QImage drawn = host.grab().toImage();

        QWidget freshHost;
        freshHost.setAttribute(Qt::WA_DontShowOnScreen);
        freshHost.resize(host.size());
        setWidgetAppearance(freshHost, step.appearance);
        auto* fresh = new SearchSuggestionMenu(step.suggestions, {}, noIcon, &freshHost);
        // The reference fades through Qt's own effect, and setGraphicsEffect() hands ownership of
        // it to the menu. The menu's own setOpacity() is not used on this side.
        auto* effect = new QGraphicsOpacityEffect(fresh);
        effect->setOpacity(step.opacity);
        fresh->setGraphicsEffect(effect);
        freshHost.show();
        fresh->adjustSize();
        fresh->move(step.at);
        // A new menu has no hovered row, so only the Enter is needed here.
        if (step.hovered >= 0)
            hover(*fresh, step.hovered, true);
        EXPECT_EQ(drawn, freshHost.grab().toImage());
    }
}

// Frames of a fade that show the same menu do not draw its rows again.
TEST(SearchSuggestionMenuTest, FadeFramesOfTheSameMenuReuseItsPicture)
{
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(360, 260);
    auto* menu = new SearchSuggestionMenu({notesToken(), imagesToken(), workToken()}, {}, noIcon, &host);
    host.show();
    menu->adjustSize();
    // Counts the paint events of the row it watches and returns false, so the row still receives
    // them and draws as usual.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    menu->rows().first()->installEventFilter(&counter);
    menu->setOpacity(0.3);
    host.grab();
    // Remembers the count instead of expecting a fixed number, since building the picture may
    // paint a row more than once.
    const int first = counter.paints;
    EXPECT_GT(first, 0);
    menu->setOpacity(0.5);
    // Opacity and position change together, as in a step of a fade. Neither is part of the menu's
    // picture, so the count must stay where it was.
    menu->move(menu->pos() + QPoint(0, 4));
    host.grab();
    EXPECT_EQ(counter.paints, first);
    // A change of what it shows draws it again.
    menu->setSuggestions({notesToken(), workToken()});
    // The list changes and changes back before a frame is drawn. The next frame therefore shows
    // the same rows, and the first one is not painted again.
    menu->setSuggestions({notesToken(), imagesToken(), workToken()});
    host.grab();
    EXPECT_EQ(counter.paints, first);
    menu->setSuggestions({workToken(), imagesToken()});
    // The first item is now #Work instead of Notes, and its row is another widget, so the filter
    // has to be installed again to count its paints.
    menu->rows().first()->installEventFilter(&counter);
    host.grab();
    EXPECT_GT(counter.paints, first);
}

void expectPictures(const QStringList& paths)
{
    EXPECT_TRUE(gallery::checkPictures(paths));
}

// The gallery picks tokens by index and by slice, so inserting or reordering entries changes its
// pictures. The board has a fixed identifier, which keeps the token the same from run to run.
const QList<SearchToken>& galleryTokens()
{
    static const QList<SearchToken> tokens{
        notesToken(),
        imagesToken(),
        SearchToken::date(DateScope::of(DateScope::Kind::week)),
        workToken(),
        pinned(),
        SearchToken::site(QStringLiteral("github.com")),
        SearchToken::board(QUuid::fromString(QStringLiteral("{6f1b7d0e-1111-4c2a-9c55-1e2f3a4b5c6d}")),
                           QStringLiteral("Recipes"))};
    return tokens;
}

TEST(SearchViewsGalleryTest, fieldBarAndMenu)
{
    expectPictures(gallery::renderBoth(
        QStringLiteral("search-field-empty"),
        [] { return new SmartSearchField(QStringLiteral("Search clips, apps, sites…"), 34, QStringLiteral("⌘K")); },
        QSize(380, 34)));
    expectPictures(gallery::renderBoth(
        QStringLiteral("search-field-chips"),
        [] {
            auto* field = new SmartSearchField(QStringLiteral("Search clips, apps, sites…"), 34);
            // One application with an icon, one without.
            field->setAppIconProvider([](const std::optional<QString>&, const QString& name) {
                // Only Mail gets a picture, a plain blue square. The Notes chip beside it shows
                // the fallback symbol in the same image.
                if (name != "Mail")
                    return QIcon();
                QPixmap picture(64, 64);
                picture.fill(QColor(0x2f, 0x80, 0xed));
                return QIcon(picture);
            });
            field->setQuery({"invoice",
                             {SearchToken::app(QStringLiteral("org.example.Mail"), QStringLiteral("Mail")),
                              galleryTokens()[0], galleryTokens()[1], galleryTokens()[3]}});
            return field;
        },
        QSize(540, 34)));
    expectPictures(gallery::renderBoth(
        QStringLiteral("search-field-refine"),
        [] {
            auto* field = new SmartSearchField(QStringLiteral("Search clips, apps, sites…"), 34);
            // Empty text with one chip is the state in which the field shows its short "Refine…"
            // prompt.
            field->setQuery({"", {galleryTokens()[2]}});
            return field;
        },
        QSize(380, 34)));
    expectPictures(gallery::renderBoth(
        QStringLiteral("search-suggestion-bar"),
        [] { return new SearchSuggestionBar(galleryTokens().mid(0, 4), {}, noIcon); }, QSize(520, 26),
        [](QWidget*) { /* let it move in */ }));
    expectPictures(gallery::renderBoth(
        QStringLiteral("search-suggestion-menu"),
        [] { return new SearchSuggestionMenu(galleryTokens().mid(1, 6), {}, noIcon); }, {},
        [](QWidget* widget) {
            // The cast relies on the factory just above, which returns this very type.
            auto* menu = static_cast<SearchSuggestionMenu*>(widget);
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            // Hovers the third row, #Work in this slice, so the picture shows the hover tint
            // together with the standing highlight of the first row.
            QApplication::sendEvent(menu->rows().at(2), &enter);
        }));
}

} // namespace
} // namespace pindra
