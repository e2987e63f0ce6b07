/*
 * These tests drive the popover's list model without any widgets: its query and filter chips, the
 * selection moved by keys, copying and closing, and the settings it follows. A change of the query
 * reaches displayedItems() directly, or through a worker when the history is long enough. A change
 * of the history reaches the model as an announcement, which the tests let through with deliver().
 * Closing is delayed by the scheduler, so a close request is counted only after advance().
 * finishSearch() waits for a search under way, so worker results can be compared in a fixed order.
 */
#include "panels/popover/ClipboardListModel.h"

#include "PopoverFixture.h"
#include "support/SummaryHistories.h"

namespace pindra {
namespace {

using namespace pindra::test;

class ClipboardListModelTest : public PopoverFixture {
protected:
    static QStringList texts(const QList<ClipboardItem>& items) { return contents(items); }

    // A query with text and no tokens, as it stands while someone types. The model itself has to
    // turn filters in the text into tokens.
    static SearchQuery typedText(const QString& text)
    {
        SearchQuery query;
        query.text = text;
        return query;
    }
};

TEST_F(ClipboardListModelTest, ShowsTheVisibleHistoryWithoutTheTrash)
{
    // The trashed clip lies between the other two in time, so a wrong list would show it in the
    // middle.
    ClipboardItem trashed = clip("trashed", 990);
    trashed.isDeleted = true;
    manager->setItems({clip("newest", 999), trashed, clip("older", 980)});
    auto model = makeModel();
    // Until the first appearance the list is computed on the fly.
    EXPECT_FALSE(model->cachedItems());
    EXPECT_EQ(texts(model->displayedItems()), (QStringList{"newest", "older"}));
    model->refreshCache();
    // The assertion guards the dereference below, as the cache is empty until refreshCache() has
    // run.
    ASSERT_TRUE(model->cachedItems());
    EXPECT_EQ(texts(*model->cachedItems()), (QStringList{"newest", "older"}));

    model->setQuery(typedText("old"));
    EXPECT_EQ(texts(model->displayedItems()), (QStringList{"older"}));
}

TEST_F(ClipboardListModelTest, FilterChipsPutAndRemoveTheirTokens)
{
    const QList<std::pair<QString, std::optional<SearchToken>>> table = {
        {"All", std::nullopt},
        {"Pinned", SearchToken::pinned()},
        {"Text", SearchToken::type(ClipboardType::text)},
        {"Images", SearchToken::type(ClipboardType::image)},
        {"Links", SearchToken::type(ClipboardType::link)},
        {"Code", SearchToken::type(ClipboardType::code)},
        {"Colors", std::nullopt},
    };
    // A title without a chip, such as "Colors", gives no token, just as "All" does.
    for (const auto& [title, token] : table)
        EXPECT_EQ(ClipboardListModel::tokenForFilter(title), token) << title.toStdString();

    auto model = makeModel();
    // The space at the end is deliberate: a chip must leave the typed text exactly as it was.
    SearchQuery query = typedText("hello ");
    query.add(SearchToken::pinned());
    query.add(SearchToken::type(ClipboardType::color));
    query.add(SearchToken::tag("work"));
    model->setQuery(query);
    // Two filter tokens: no single chip stands for them.
    EXPECT_EQ(model->selectedFilter(), "All");

    // Tapping a chip removes both filter tokens, pinned and colour, and appends its own. The tag
    // is not a filter of the chips, so it stays and comes first.
    model->tapFilter("Text");
    EXPECT_EQ(model->selectedFilter(), "Text");
    EXPECT_EQ(model->query().tokens,
              (QList<SearchToken>{SearchToken::tag("work"), SearchToken::type(ClipboardType::text)}));
    EXPECT_EQ(model->query().text, "hello ");

    model->tapFilter("All");
    EXPECT_EQ(model->selectedFilter(), "All");
    EXPECT_EQ(model->query().tokens, (QList<SearchToken>{SearchToken::tag("work")}));
}

TEST_F(ClipboardListModelTest, TypedFiltersBecomeTokensAndSyncTheChips)
{
    manager->setItems({typed(ClipboardType::image, "Image", 999), clip("words", 998)});
    auto model = makeModel();
    // The space completes the word. After it the model takes "type:image" out of the text and puts
    // the token in its place.
    model->setQuery(typedText("type:image "));
    EXPECT_EQ(model->query().tokens, (QList<SearchToken>{SearchToken::type(ClipboardType::image)}));
    EXPECT_TRUE(model->query().text.trimmed().isEmpty());
    EXPECT_EQ(model->selectedFilter(), "Images");
    EXPECT_EQ(texts(model->displayedItems()), (QStringList{"Image"}));

    // A kind without a chip gives a token, and the chips show "All".
    model->setQuery(typedText("type:color "));
    EXPECT_EQ(model->query().tokens, (QList<SearchToken>{SearchToken::type(ClipboardType::color)}));
    EXPECT_EQ(model->selectedFilter(), "All");
}

TEST_F(ClipboardListModelTest, ChipWithoutMatchesEmptiesTheList)
{
    fill(3);
    auto model = makeModel();
    model->refreshCache();
    model->tapFilter("Images");
    EXPECT_FALSE(model->query().isEmpty());
    // None of the filled clips is an image. The list must be empty then and must not fall back to
    // the whole history.
    EXPECT_TRUE(model->displayedItems().isEmpty());
}

TEST_F(ClipboardListModelTest, ArrowsStayInsideTheListAndEveryKeyIsHandled)
{
    fill(3);
    auto model = makeModel();
    model->refreshCache();
    // Both handlers have to move the selection alike, so one body runs through a member pointer
    // for each. The last key up brings the selection from 1 to 0, where the second round expects
    // to start.
    for (auto handle : {&ClipboardListModel::handleSearchAreaKey, &ClipboardListModel::handleListKey}) {
        EXPECT_TRUE(((*model).*handle)(PindraKey::upArrow));
        EXPECT_EQ(model->selectedIndex(), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(((*model).*handle)(PindraKey::downArrow));
        // Five steps down in a list of three rows stop at index 2, the last one, without wrapping
        // to the top.
        EXPECT_EQ(model->selectedIndex(), 2);
        EXPECT_TRUE(((*model).*handle)(PindraKey::upArrow));
        EXPECT_EQ(model->selectedIndex(), 1);
        EXPECT_TRUE(((*model).*handle)(PindraKey::upArrow));
    }
    EXPECT_EQ(pindraKeyFromQtKey(Qt::Key_Enter), PindraKey::return_);
    // Tab has no meaning for the list and maps to nothing, so the caller can tell it from the keys
    // that the model handles.
    EXPECT_EQ(pindraKeyFromQtKey(Qt::Key_Tab), std::nullopt);
}

TEST_F(ClipboardListModelTest, EmptyHistoryKeysChangeNothing)
{
    auto model = makeModel();
    model->refreshCache();
    for (PindraKey key : {PindraKey::downArrow, PindraKey::upArrow, PindraKey::return_}) {
        // The keys count as handled even when there is nothing to select or copy.
        EXPECT_TRUE(model->handleListKey(key));
        EXPECT_TRUE(model->handleSearchAreaKey(key));
    }
    EXPECT_EQ(model->selectedIndex(), 0);
    // A close would be due about 0.1 s after the key. Waiting a whole second shows that none was
    // planned.
    scheduler.advance(1);
    EXPECT_EQ(closeRequests(), 0);
    EXPECT_FALSE(pasteboard.string());
}

TEST_F(ClipboardListModelTest, ReturnCopiesTheSelectedClipAndClosesShortlyAfter)
{
    fill(3);
    auto model = makeModel();
    model->refreshCache();
    // One step down selects index 1, which holds "clip 2". The use count is read at the same
    // index.
    model->handleListKey(PindraKey::downArrow);
    EXPECT_TRUE(model->handleListKey(PindraKey::return_));
    EXPECT_EQ(pasteboard.string(), "clip 2");
    EXPECT_EQ(manager->items().at(1).useCount, 1);
    // The two steps reach 0.09 s and 0.11 s, so the close must fall between them: not at once, and
    // not much later than a tenth of a second.
    scheduler.advance(0.09);
    EXPECT_EQ(closeRequests(), 0);
    scheduler.advance(0.02);
    EXPECT_EQ(closeRequests(), 1);
}

TEST_F(ClipboardListModelTest, EscapeInTheSearchFieldClearsItThenCloses)
{
    fill(2);
    auto model = makeModel();
    model->refreshCache();
    // The query has both text and a token, because the first Escape must clear the two together
    // and bring back both clips.
    SearchQuery query;
    query.text = QStringLiteral("clip 1");
    query.tokens << SearchToken::pinned();
    model->setQuery(query);

    EXPECT_TRUE(model->handleSearchAreaKey(PindraKey::escape));
    EXPECT_TRUE(model->query().text.isEmpty());
    EXPECT_TRUE(model->query().tokens.isEmpty());
    EXPECT_EQ(model->displayedItems().size(), 2);
    scheduler.advance(1);
    EXPECT_EQ(closeRequests(), 0);

    // Now the query is empty, so the same key closes the popover.
    EXPECT_TRUE(model->handleSearchAreaKey(PindraKey::escape));
    scheduler.advance(0.1);
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_FALSE(pasteboard.string());
}

TEST_F(ClipboardListModelTest, EscapeAndTheDashboardCloseWithoutCopying)
{
    fill(2);
    auto model = makeModel();
    // The cache has not been filled here, and closing works without it.
    EXPECT_TRUE(model->handleListKey(PindraKey::escape));
    scheduler.advance(0.1);
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_FALSE(pasteboard.string());

    model->openDashboardAndClose();
    // The dashboard opens at once, the popover closes a moment later.
    EXPECT_EQ(dashboardOpenings, 1);
    // The one request counted here is still the one from Escape. The dashboard's own close comes
    // with the next advance.
    EXPECT_EQ(closeRequests(), 1);
    scheduler.advance(0.1);
    EXPECT_EQ(closeRequests(), 2);
}

TEST_F(ClipboardListModelTest, QueryChangeSelectsTheFirstRow)
{
    fill(5);
    auto model = makeModel();
    model->refreshCache();
    model->handleListKey(PindraKey::downArrow);
    model->handleListKey(PindraKey::downArrow);
    ASSERT_EQ(model->selectedIndex(), 2);
    // This text matches all five clips, so the selection is reset because the query changed and
    // not because the list became shorter.
    model->setQuery(typedText("clip"));
    EXPECT_EQ(model->selectedIndex(), 0);

    model->handleListKey(PindraKey::downArrow);
    // "All" is already the chosen chip and no token changes, yet tapping it selects the first row
    // again.
    model->tapFilter("All");
    EXPECT_EQ(model->selectedIndex(), 0);
}

// A deleted clip shortens the list under the selection: the selection moves
// to the new last row instead of pointing past the end.
TEST_F(ClipboardListModelTest, SelectionIsClampedWhenTheListShrinks)
{
    fill(4);
    auto model = makeModel();
    model->refreshCache();
    for (int i = 0; i < 3; ++i)
        model->handleListKey(PindraKey::downArrow);
    ASSERT_EQ(model->selectedIndex(), 3);

    // Index 3 goes before index 2, so the first deletion cannot shift the clip that the second one
    // means.
    manager->deleteItem(manager->items().at(3).id);
    manager->deleteItem(manager->items().at(2).id);
    // The store's announcement has not arrived yet.
    EXPECT_EQ(model->cachedItems()->size(), 4);
    deliver();
    EXPECT_EQ(model->cachedItems()->size(), 2);
    // Index 3 no longer exists in a list of two, so the selection moves to 1. Return then copies
    // the clip of that row, which shows that the index and the rows agree.
    EXPECT_EQ(model->selectedIndex(), 1);
    model->handleListKey(PindraKey::return_);
    EXPECT_EQ(pasteboard.string(), "clip 2");

    // A selection inside the shorter list stays where it is.
    model->handleListKey(PindraKey::upArrow);
    manager->deleteItem(manager->items().at(1).id);
    deliver();
    EXPECT_EQ(model->selectedIndex(), 0);

    manager->setItems({});
    deliver();
    // With no rows left the selection rests at 0 and not at -1, so there need not be a row at the
    // selected index.
    EXPECT_EQ(model->selectedIndex(), 0);
}

TEST_F(ClipboardListModelTest, SuggestionsOnlyWhileTheFieldHasFocus)
{
    manager->setItems(
        {typed(ClipboardType::image, "Image", 999), typed(ClipboardType::link, "https://example.com", 998)});
    auto model = makeModel();
    model->setQuery(typedText("ima"));
    // "ima" would already match the image filter. The list is empty only because the field has no
    // focus yet.
    EXPECT_TRUE(model->suggestions().isEmpty());
    model->setSearchFocused(true);
    const QList<SearchToken> suggestions = model->suggestions();
    ASSERT_FALSE(suggestions.isEmpty());
    EXPECT_LE(suggestions.size(), 4);
    EXPECT_TRUE(suggestions.contains(SearchToken::type(ClipboardType::image)));

    // Picking a suggestion puts its token into the query, and the chips follow as they do for a
    // typed filter.
    model->pickSuggestion(SearchToken::type(ClipboardType::image));
    EXPECT_EQ(model->query().tokens, (QList<SearchToken>{SearchToken::type(ClipboardType::image)}));
    EXPECT_EQ(model->selectedFilter(), "Images");
}

TEST_F(ClipboardListModelTest, ThemeModeFollowsTheSettingWhenAnnounced)
{
    auto model = makeModel();
    EXPECT_EQ(model->themeMode(), "system");
    // "system" is a mode but not an appearance, so there is nothing to prefer.
    EXPECT_EQ(model->preferredAppearance(), std::nullopt);

    preferences.setValue("themeMode", QStringLiteral("dark"));
    // Writing the setting alone changes nothing in the model. It reads the value again only when
    // the change is announced.
    EXPECT_EQ(model->themeMode(), "system");
    notifications.post("ThemeChanged");
    EXPECT_EQ(model->preferredAppearance(), "dark");

    preferences.setValue("themeMode", QStringLiteral("sepia"));
    notifications.post("ThemeChanged");
    // An unknown mode such as "sepia" gives no preferred appearance, the same result as "system".
    EXPECT_EQ(model->preferredAppearance(), std::nullopt);

    preferences.setValue("themeMode", QStringLiteral("light"));
    // Nothing is announced here: a new model reads the setting when it is made.
    auto reopened = makeModel();
    EXPECT_EQ(reopened->preferredAppearance(), "light");
    preferences.remove("themeMode");
    notifications.post("ThemeChanged");
    // With the setting removed the model goes back to "system" and does not keep the "light" it
    // had.
    EXPECT_EQ(reopened->themeMode(), "system");
}

TEST_F(ClipboardListModelTest, PauseSwitchTogglesCapture)
{
    auto model = makeModel();
    EXPECT_FALSE(model->isOff());
    model->togglePause();
    EXPECT_TRUE(model->isOff());
    // The switch acts on the manager itself, so capture stops and not only the display in the
    // popover.
    EXPECT_TRUE(manager->isPaused());
    model->togglePause();
    EXPECT_FALSE(model->isOff());
}

// A long history is searched on a worker: the list keeps the previous key's
// rows until the last key's results arrive, and only those ever show.
TEST_F(ClipboardListModelTest, SearchesOnTheWorkerShowOnlyTheLastKeysResults)
{
    manager->setItems({clip("newest", 999), clip("older", 980), clip("oldest", 970)});
    auto model = makeModel();
    // A minimum of 0 makes three clips long enough for the worker, so the test needs no large
    // history.
    model->setBackgroundSearchMinimum(0);
    model->refreshCache();
    // Records the rows at each announcement, so a wrong list that shows only for a moment is
    // caught too.
    QList<QStringList> shown;
    QObject::connect(model.get(), &ClipboardListModel::displayedItemsChanged,
                     [&] { shown << texts(model->displayedItems()); });

    model->setQuery(typedText("ne"));
    // "ne" alone would leave only "newest", a row that "old" does not match. If the first search
    // came through, its result would stand out in the record.
    model->setQuery(typedText("old"));
    EXPECT_EQ(texts(model->displayedItems()), (QStringList{"newest", "older", "oldest"}));
    model->finishSearch();
    deliver();
    // Exactly one announcement is allowed, with the rows of the last query. The dropped search
    // must not even cause an extra one.
    EXPECT_EQ(shown, QList<QStringList>{(QStringList{"older", "oldest"})});

    // Return copies the first row of what was typed last.
    model->setQuery(typedText("newest"));
    // The rows on display are still those of "old", with "older" first. Since "newest" is copied,
    // Return has to wait for the running search before it takes the row.
    model->handleSearchAreaKey(PindraKey::return_);
    EXPECT_EQ(pasteboard.string(), "newest");
}

// The history's applications and tags are read once per change of the
// history, on the main thread for a short one and on the worker for a long
// one: after every change, even one in the middle of a search, suggestions
// and typed app filters are those read afresh from the history.
TEST_F(ClipboardListModelTest, KeptHistorySummaryFollowsEveryChangeOfTheHistory)
{
    const QList<QList<ClipboardItem>> histories = SummaryHistories::histories();
    // Counts the expected suggestions over all rounds. Two empty lists are equal as well, so
    // without the final check on this number the comparisons could pass while testing nothing.
    qsizetype offered = 0;
    manager->setItems(histories.first());
    // Both models watch the same manager and differ only in the minimum, so each stage compares
    // the two ways of reading with the same fresh result.
    auto onMain = makeModel();
    auto onWorker = makeModel();
    onWorker->setBackgroundSearchMinimum(0);
    for (ClipboardListModel* model : {onMain.get(), onWorker.get()})
        model->setSearchFocused(true);
    for (qsizetype stage = 0; stage < histories.size(); ++stage) {
        if (stage > 0) {
            // A search and a read of the history under way while it changes.
            manager->setItems(histories[stage - 1]);
            // The stage number makes this text different in each round, so the model gets a new
            // query and starts a search on the old history.
            onWorker->setQuery(typedText(QStringLiteral("zz%1").arg(stage)));
        }
        manager->setItems(histories[stage]);
        // The search on the old history ends before the model hears of the
        // change; what it read is not kept.
        onWorker->finishSearch();
        deliver();
        // The announcement just delivered can start new work in the model. Waiting for it here
        // lets the checks below begin from a settled state.
        onWorker->finishSearch();
        for (const QString& text : SummaryHistories::typed()) {
            SCOPED_TRACE(QStringLiteral("history %1, '%2'").arg(stage).arg(text).toStdString());
            // The expected list is worked out directly from the manager's present clips and
            // collections, without the model and anything it keeps. It uses the model's own limit
            // so that the lengths match.
            const QList<SearchToken> fresh = SearchSuggester::suggestions(
                typedText(text), manager->visibleItems(), manager->collections(), ClipboardListModel::kSuggestionLimit);
            offered += fresh.size();
            for (ClipboardListModel* model : {onMain.get(), onWorker.get()}) {
                model->setQuery(typedText(text));
                model->finishSearch();
                EXPECT_EQ(model->suggestions(), fresh);
            }
        }
        for (const QString& word : SummaryHistories::appWords()) {
            SCOPED_TRACE(QStringLiteral("history %1, '%2 '").arg(stage).arg(word).toStdString());
            const std::optional<SearchToken> fresh = SearchToken::fromTyped(word, manager->visibleItems(), {});
            // A word that names no application would leave nothing to compare with, so the test
            // stops before the value is used.
            ASSERT_TRUE(fresh.has_value());
            for (ClipboardListModel* model : {onMain.get(), onWorker.get()}) {
                // The added space completes the word, which makes the model turn it into a token.
                // The new query replaces the previous one, so this token must be the only one.
                model->setQuery(typedText(word + QStringLiteral(" ")));
                model->finishSearch();
                EXPECT_EQ(model->query().tokens, QList<SearchToken>{*fresh});
            }
        }
    }
    // The words complete to something in most histories.
    EXPECT_GT(offered, 10);
}

} // namespace
} // namespace pindra
