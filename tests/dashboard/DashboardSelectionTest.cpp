/*
 * Drives the dashboard's model directly, with no window: clicks, keys and menu actions go in as
 * method calls, and the tests read back which clips are ticked, which one is open in the detail
 * pane and what the store and the pasteboard hold. Ticks (selectedItemIDs) and the open clip
 * (selectedItemID) are two separate states, and most rules here say which of them an action uses
 * and which it leaves alone. Clips are named by their text, so each check looks the clip up in the
 * store again. The last tests need no selection: they check how clips fall into date groups and
 * what an empty list says.
 */
#include "DashboardFixture.h"

using namespace pindra;
using namespace pindra::test;

namespace {

// The model takes its modifiers as a plain int, so the two flags can be joined with | in one table
// row.
constexpr int kShift = MainDashboardModel::shiftModifier;
constexpr int kCommand = MainDashboardModel::commandModifier;

// Five clips c0 (newest) ... c4 in the list.
class DashboardSelectionTest : public DashboardFixture {
protected:
    // The ages rise with the number, so in the default order c(i) stands at list index i. The
    // tests that set or read lastClickedIndex depend on that.
    void SetUp() override { seed({made("c0", 10), made("c1", 20), made("c2", 30), made("c3", 40), made("c4", 50)}); }
    // Finds the clip by its text on each call, so that after a delete or a restore the test sees
    // the stored state and not an earlier copy.
    const ClipboardItem& c(int i) const { return stored(QStringLiteral("c%1").arg(i)); }
    // Walks the history instead of the set of ids, so the names come in history order whatever
    // order the ticks were made in. An id that no stored clip carries adds no name.
    QStringList ticked() const
    {
        QStringList names;
        for (const ClipboardItem& item : manager->items()) {
            if (model->selectedItemIDs.contains(item.id))
                names << item.content;
        }
        return names;
    }
    // An empty string means that the pane is closed, since no clip seeded here has empty text.
    QString detail() const { return model->selectedItem() ? model->selectedItem()->content.toString() : QString(); }
};

// Replays short series of clicks, each from a clean state, and compares the ticks and the open
// clip at the end of each series.
TEST_F(DashboardSelectionTest, Clicks)
{
    struct Step {
        int clip;
        int modifiers;
        // Chooses the entry point: toggleChecked() for a click on the checkbox, handleClick() for
        // one on the row.
        bool checkbox;
    };
    // Worked row: a plain click on 1 sets the anchor, then shift on 3 ticks indexes 1 to 3 and
    // opens c3. In "command toggles and opens", the clicks on 1, 3 and 1 tick c1, tick c3 and
    // untick c1, which leaves c3 ticked while c1 is open.
    const struct {
        const char* name;
        QList<Step> steps;
        // Listed in history order, as ticked() returns the names, not in click order.
        QStringList ticked;
        QString detail;
    } cases[] = {
        {"plain click opens", {{1, 0, false}}, {}, "c1"},
        {"plain click on the open clip closes", {{1, 0, false}, {1, 0, false}}, {}, ""},
        {"plain click on another switches", {{1, 0, false}, {3, 0, false}}, {}, "c3"},
        {"shift without anchor is a plain click", {{2, kShift, false}}, {}, "c2"},
        {"shift range", {{1, 0, false}, {3, kShift, false}}, {"c1", "c2", "c3"}, "c3"},
        {"shift range upwards", {{3, 0, false}, {1, kShift, false}}, {"c1", "c2", "c3"}, "c1"},
        {"shift keeps what was ticked",
         {{4, kCommand, false}, {0, 0, false}, {1, kShift, false}},
         {"c0", "c1", "c4"},
         "c1"},
        {"command toggles and opens", {{1, kCommand, false}, {3, kCommand, false}, {1, kCommand, false}}, {"c3"}, "c1"},
        {"shift and command take the shift path",
         {{0, 0, false}, {2, kShift | kCommand, false}},
         {"c0", "c1", "c2"},
         "c2"},
        {"checkbox never opens", {{2, 0, true}}, {"c2"}, ""},
        {"checkbox range", {{0, 0, true}, {2, kShift, true}}, {"c0", "c1", "c2"}, ""},
        {"checkbox untick", {{2, kCommand, true}, {2, 0, true}}, {}, ""},
    };
    for (const auto& test : cases) {
        // Choosing the category again has to drop the ticks and the open clip, or a row would
        // start with what the last one left. The anchor is reset by hand, because "shift without
        // anchor" needs it empty.
        model->selectCategory(DashboardCategory::all);
        model->lastClickedIndex.reset();
        for (const Step& step : test.steps) {
            if (step.checkbox)
                model->toggleChecked(c(step.clip), step.modifiers);
            else
                model->handleClick(c(step.clip), step.modifiers);
        }
        EXPECT_EQ(ticked(), test.ticked) << test.name;
        EXPECT_EQ(detail(), test.detail) << test.name;
    }
}

TEST_F(DashboardSelectionTest, StaleAnchorIsClampedAndGoneClipsAreIgnored)
{
    // Five clips end at index 4, so an anchor of 40 counts as 4, and a shift click on index 3
    // ticks c3 and c4.
    model->lastClickedIndex = 40;
    model->handleClick(c(3), kShift);
    EXPECT_EQ(ticked(), (QStringList{"c3", "c4"}));
    // This clip is never seeded, so neither call finds a row for it. The anchor stays at 3, where
    // the shift click before it left it.
    ClipboardItem gone = made("gone", 1);
    model->handleClick(gone, 0);
    model->toggleChecked(gone, 0);
    EXPECT_EQ(model->lastClickedIndex, 3);
}

TEST_F(DashboardSelectionTest, EffectiveMultiSelectionAndItsActions)
{
    using A = SelectionAction;
    // A command click ticks c1 and opens it too, so the one ticked clip is the one already in the
    // pane.
    model->handleClick(c(1), kCommand);
    EXPECT_TRUE(model->multiSelectedIDs().isEmpty()) << "the detail clip alone is no multi-selection";
    EXPECT_EQ(model->selectionActions(), QList<A>{A::selectAll});
    EXPECT_EQ(model->listInfoText(), "");

    // Now c1 and c2 are ticked. Two clips count as a multi-selection even though c2 is also the
    // open one.
    model->handleClick(c(2), kCommand);
    EXPECT_EQ(model->multiSelectedIDs().size(), 2);
    EXPECT_EQ(model->listInfoText(), "2 selected");
    EXPECT_EQ(model->selectionActions(), (QList<A>{A::selectAll, A::clear, A::pasteStack, A::merge, A::moveToTrash}));

    // A single tick counts when it is not the open clip: c3 is ticked while c2 is still open.
    // Merging and stacking need two clips, so they are not offered.
    model->selectedItemIDs = {c(3).id};
    EXPECT_EQ(model->listInfoText(), "1 selected");
    EXPECT_EQ(model->selectionActions(), (QList<A>{A::selectAll, A::clear, A::moveToTrash}));

    model->selectAllVisible();
    // With all five ticked there is nothing left to add, and "select all" drops out of the
    // actions.
    EXPECT_EQ(model->selectionActions(), (QList<A>{A::clear, A::pasteStack, A::merge, A::moveToTrash}));
    model->clearSelection();
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());
    EXPECT_EQ(detail(), "c2") << "clearing keeps the detail clip";

    // In the Trash: no paste, merge or move.
    for (int i = 0; i < 3; ++i)
        manager->deleteItem(c(i).id);
    // The category comes before the ticks, since choosing one clears them. The three ids are the
    // whole Trash, so "select all" is missing here too.
    model->selectCategory(DashboardCategory::trash);
    model->selectedItemIDs = {c(0).id, c(1).id, c(2).id};
    EXPECT_EQ(model->selectionActions(), QList<A>{A::clear});
    EXPECT_EQ(model->listSubtitle(), "Deleted clips stay here until you empty the Trash.");

    // An empty list offers nothing.
    model->selectCategory(DashboardCategory::images);
    EXPECT_TRUE(model->selectionActions().isEmpty());
}

TEST_F(DashboardSelectionTest, SelectAllDuringASearchTakesOnlyTheMatches)
{
    // Text without filter tokens. It matches c1 alone, so one of the five clips gets ticked.
    model->query = SearchQuery{"c1", {}};
    model->selectAllVisible();
    EXPECT_EQ(ticked(), QStringList{"c1"});
    // With the query gone the list has five clips again and one tick, so there is something left
    // to select.
    model->query = SearchQuery{};
    EXPECT_TRUE(model->selectionActions().contains(SelectionAction::selectAll));
}

TEST_F(DashboardSelectionTest, CombineSheetTakesTheClipsOldestFirst)
{
    // Ticked in mixed order with ages of 10, 50 and 30 seconds. The request has to list them by
    // age, as c4, c2, c0.
    model->selectedItemIDs = {c(0).id, c(4).id, c(2).id};
    model->openCombineSheet(CombineRequest::Mode::merge);
    ASSERT_TRUE(model->combineRequest);
    EXPECT_EQ(model->combineRequest->itemIDs, (QList<QUuid>{c(4).id, c(2).id, c(0).id}));
    EXPECT_EQ(model->combineRequest->mode, CombineRequest::Mode::merge);
    EXPECT_EQ(model->selectedItemIDs.size(), 3) << "opening keeps the selection";

    // One of two trashed meanwhile: nothing opens.
    model->combineRequest.reset();
    model->selectedItemIDs = {c(0).id, c(1).id};
    manager->deleteItem(c(1).id);
    // The actions still count both ticked ids, although c1 is in the trash by now. The check for
    // two usable clips is made when the sheet is opened, and it finds one.
    EXPECT_TRUE(model->selectionActions().contains(SelectionAction::pasteStack));
    model->openCombineSheet(CombineRequest::Mode::stack);
    EXPECT_FALSE(model->combineRequest);
}

// Sets the open clip directly, sends one key and checks both the answer and the clip that is open
// afterwards. The arrows stop at the ends of the list and, with nothing open, start at the first
// clip.
TEST_F(DashboardSelectionTest, KeyTable)
{
    const struct {
        const char* name;
        std::optional<int> selected;
        int key;
        // What handleListKey() returns: false means that the key was not used, as for Left,
        // Escape, or Return with nothing open.
        bool consumed;
        QString detail;
    } cases[] = {
        {"down without selection", std::nullopt, Qt::Key_Down, true, "c0"},
        {"up without selection", std::nullopt, Qt::Key_Up, true, "c0"},
        {"down", 1, Qt::Key_Down, true, "c2"},
        {"up", 1, Qt::Key_Up, true, "c0"},
        {"up on the first", 0, Qt::Key_Up, true, "c0"},
        {"down on the last", 4, Qt::Key_Down, true, "c4"},
        {"return without selection", std::nullopt, Qt::Key_Return, false, ""},
        {"enter copies", 2, Qt::Key_Enter, true, "c2"},
        {"left is not handled", 2, Qt::Key_Left, false, "c2"},
        {"escape is not handled", 2, Qt::Key_Escape, false, "c2"},
    };
    for (const auto& test : cases) {
        model->selectedItemIDs.clear();
        model->selectedItemID = test.selected ? std::optional<QUuid>(c(*test.selected).id) : std::nullopt;
        EXPECT_EQ(model->handleListKey(test.key), test.consumed) << test.name;
        EXPECT_EQ(detail(), test.detail) << test.name;
        // An arrow moves the open clip without ticking it, so it must not build up a
        // multi-selection.
        if (test.key == Qt::Key_Down || test.key == Qt::Key_Up) {
            EXPECT_TRUE(model->multiSelectedIDs().isEmpty()) << test.name;
        }
    }
    // Put there by the "enter copies" row, the one row of the table that copies.
    EXPECT_EQ(pasteboard.string().value_or(QString()), "c2");
}

TEST_F(DashboardSelectionTest, ArrowsFollowTheListOrderNotTheGroups)
{
    // Alphabetically the clip after "a long ago" is "b today". By date groups it would be "c last
    // week", since both are older than seven days and share the last group. Down must follow the
    // first order.
    model->sortOption = SortOption::alphabetically;
    seed({made("b today", 10), made("a long ago", 30 * 86400.0), made("c last week", 8 * 86400.0)});
    model->selectedItemID = stored("a long ago").id;
    model->handleListKey(Qt::Key_Down);
    EXPECT_EQ(detail(), "b today");
}

TEST_F(DashboardSelectionTest, DeleteKey)
{
    // Outside the Trash the detail clip moves there.
    model->selectedItemID = c(0).id;
    // Backspace here and Delete below do the same thing.
    EXPECT_TRUE(model->handleListKey(Qt::Key_Backspace));
    EXPECT_TRUE(c(0).isDeleted);
    EXPECT_FALSE(model->selectedItemID);

    // Three ticked clips move together and the pane closes.
    model->selectedItemID = c(4).id;
    // The ticks win over the open clip: c1, c2 and c3 move, while c4 stays out of the trash though
    // its pane closes. The count of two further down relies on that.
    model->selectedItemIDs = {c(1).id, c(2).id, c(3).id};
    EXPECT_TRUE(model->handleListKey(Qt::Key_Delete));
    EXPECT_TRUE(c(1).isDeleted && c(2).isDeleted && c(3).isDeleted);
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());
    EXPECT_FALSE(model->selectedItemID);

    // In the Trash it asks first.
    model->selectCategory(DashboardCategory::trash);
    // The key is used up even when there is nothing to delete.
    EXPECT_TRUE(model->handleListKey(Qt::Key_Delete));
    EXPECT_FALSE(model->pendingDestruction) << "nothing selected, nothing asked";
    model->selectedItemID = c(0).id;
    model->handleListKey(Qt::Key_Delete);
    ASSERT_TRUE(model->pendingDestruction);
    EXPECT_EQ(model->pendingDestruction->title(), "Delete This Clip Forever?");
    model->cancelPendingDestruction();
    // In the Trash the request takes only the ticked clips that are really there: c3 and c1 go in
    // and c4 is left out, while all three stay ticked.
    model->selectedItemIDs = {c(3).id, c(1).id, c(4).id};
    model->handleListKey(Qt::Key_Delete);
    ASSERT_TRUE(model->pendingDestruction);
    EXPECT_EQ(model->pendingDestruction->items.size(), 2) << "c4 is not in the trash";
    EXPECT_EQ(model->selectedItemIDs.size(), 3) << "the selection waits for the answer";
    EXPECT_TRUE(exists("c1"));
}

// Brings trashed clips into a list outside the Trash as ticks and as the open clip, then tries
// each way of deleting there. None may remove them from the store or even ask to.
TEST_F(DashboardSelectionTest, ASelectionCarriedOutOfTheTrashIsNeverDeletedForGood)
{
    for (int i = 0; i < 3; ++i)
        manager->deleteItem(c(i).id);
    model->selectCategory(DashboardCategory::trash);
    // Set after the category, because choosing a category would clear both.
    model->selectedItemIDs = {c(0).id, c(1).id};
    model->selectedItemID = c(2).id;
    // "ShowDashboardCategory" keeps the selection.
    notifications.post("ShowDashboardCategory", QVariant::fromValue(DashboardCategory::all));
    ASSERT_EQ(model->selectedItemIDs.size(), 2);

    // "Move to Trash", the Delete key and the detail's trash button.
    model->moveSelectionToTrash();
    // Mixes a trashed clip with one that is not: c0 has to stay as it is while c3 moves.
    model->selectedItemIDs = {c(0).id, c(3).id};
    model->handleListKey(Qt::Key_Delete);
    model->selectedItemID = c(1).id;
    model->handleListKey(Qt::Key_Delete);
    model->moveToTrashAndClose(c(2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(exists(QStringLiteral("c%1").arg(i))) << i;
        EXPECT_TRUE(c(i).isDeleted) << i;
    }
    EXPECT_TRUE(c(3).isDeleted) << "a clip outside the trash still moves there";
    EXPECT_FALSE(model->pendingDestruction);
}

TEST_F(DashboardSelectionTest, DetailPaneButtons)
{
    model->selectedItemIDs = {c(1).id, c(2).id};
    model->selectedItemID = c(0).id;
    // The pane's own button acts on the open clip alone, so the ticks on c1 and c2 stay.
    model->moveToTrashAndClose(c(0));
    EXPECT_TRUE(c(0).isDeleted);
    EXPECT_FALSE(model->selectedItemID);
    EXPECT_EQ(model->selectedItemIDs.size(), 2);

    model->selectCategory(DashboardCategory::trash);
    model->selectedItemID = c(0).id;
    // The pane closes as soon as the question is asked, before any answer, and cancelling does not
    // open it again.
    model->requestDeleteForeverAndClose(c(0));
    EXPECT_FALSE(model->selectedItemID);
    model->cancelPendingDestruction();
    EXPECT_TRUE(exists("c0"));
    model->restoreAndClose(c(0));
    EXPECT_FALSE(c(0).isDeleted);

    // The Trash toolbar's restore acts on the selection and closes the pane.
    manager->deleteItems({c(3).id, c(4).id});
    model->selectedItemIDs = {c(3).id, c(4).id};
    model->selectedItemID = c(3).id;
    model->restoreSelection();
    EXPECT_FALSE(c(3).isDeleted || c(4).isDeleted);
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());
    EXPECT_FALSE(model->selectedItemID);
}

TEST_F(DashboardSelectionTest, CopiedToastHidesOnceAfterTheFirstCopy)
{
    model->copyOnDoubleClick(c(0));
    EXPECT_TRUE(model->showCopiedAlert);
    // The toast is due to hide 1.5 s after the first copy. The second copy at 1.0 s reaches the
    // pasteboard but does not start the time again, so another 0.5 s ends it.
    scheduler.advance(1.0);
    model->copyOnDoubleClick(c(1));
    scheduler.advance(0.5);
    EXPECT_FALSE(model->showCopiedAlert) << "0.5 s after the second copy";
    EXPECT_EQ(pasteboard.string().value_or(QString()), "c1");
}

TEST_F(DashboardSelectionTest, DragCarriesTheTickedClipsOnlyWhenTheDraggedOneIsTicked)
{
    model->selectedItemIDs = {c(1).id, c(2).id};
    // Dragging an unticked clip takes that clip alone and leaves the two ticked ones out.
    EXPECT_EQ(model->dragIDs(c(3)), QList<QUuid>{c(3).id});
    const QList<QUuid> ids = model->dragIDs(c(1));
    // Compared as sets, so the test does not fix the order of the dragged ids.
    EXPECT_EQ(QSet<QUuid>(ids.cbegin(), ids.cend()), (QSet<QUuid>{c(1).id, c(2).id}));
}

TEST_F(DashboardSelectionTest, DateGroups)
{
    // The fixture's clock stands at noon or later in no particular zone:
    // fix the zone and the moment.
    const QTimeZone zone("Europe/Berlin");
    const QDateTime noon(QDate(2026, 3, 18), QTime(12, 0), zone);
    // The grouping reads the present moment, the zone and the calendar from this context, so the
    // result does not depend on the machine's own settings.
    SearchContext context{Date::fromDateTime(noon), QLocale("en_US"), zone, QCalendar()};
    // The age given to made() does not matter, as the timestamp is replaced at once.
    auto at = [&](const QDateTime& when, const QString& name) {
        ClipboardItem item = made(name, 0);
        item.timestamp = Date::fromDateTime(when);
        return item;
    };
    // These stand on both sides of the limits: seven days less a second is still in the week and
    // seven full days are not. A clip from the future counts as this week, and "today again" shows
    // that a group keeps the order of its input.
    const QList<ClipboardItem> items{
        at(noon.addSecs(-3600), "today"),
        at(noon.addDays(-1), "yesterday"),
        at(noon.addDays(-7).addSecs(1), "6 days 23 hours"),
        at(noon.addDays(-7), "7 days"),
        at(noon.addDays(3), "future"),
        at(noon.addSecs(-60), "today again"),
    };
    const QList<DateGroup> groups = dateGroups(items, context);
    QStringList layout;
    for (const DateGroup& group : groups)
        layout << group.title + ": " + contents(group.items).join(", ");
    EXPECT_EQ(layout, (QStringList{"Today: today, today again", "Yesterday: yesterday",
                                   "This Week: 6 days 23 hours, future", "Earlier: 7 days"}));
}

// "Yesterday" is the calendar day before today, not 24 hours before today's
// midnight: on the day after a change of the clocks it is 23 or 25 hours
// long, and where the change falls at midnight the day begins at 01:00.
TEST_F(DashboardSelectionTest, DateGroupsOnTheDaysAfterADaylightSavingChange)
{
    // Taking 24 hours off today's midnight would fail both ways. After a 23-hour day it starts an
    // hour too early and takes in the day before's last half hour; after a 25-hour day it starts
    // an hour late and loses yesterday's first half hour.
    const struct {
        const char* zone;
        QDate today;
        QTime yesterdayBegins;
        qint64 yesterdayHours;
    } cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 30), QTime(0, 0), 23}, // 02:00 -> 03:00 yesterday
        {"Europe/Berlin", QDate(2026, 10, 26), QTime(0, 0), 25}, // 03:00 -> 02:00 yesterday
        {"America/Sao_Paulo", QDate(2018, 11, 5), QTime(1, 0), 23}, // yesterday's midnight skipped
        {"America/Sao_Paulo", QDate(2019, 2, 17), QTime(0, 0), 25}, // yesterday's last hour repeated
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(0, 0), 24}, // today is the change day
    };
    for (const auto& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const QDateTime todayBegins = c.today.startOfDay(zone);
        const QDateTime yesterdayBegins = c.today.addDays(-1).startOfDay(zone);
        // These two checks test the table against the system's time zone data first, so that
        // differing rules for a zone show up here and not as a grouping error.
        ASSERT_EQ(yesterdayBegins.time(), c.yesterdayBegins) << c.zone;
        ASSERT_EQ(yesterdayBegins.secsTo(todayBegins), c.yesterdayHours * 3600) << c.zone;
        // Twelve hours after the day begins, which on the change day itself is 13:00 by the clock
        // and still the same day.
        const QDateTime noon = todayBegins.addSecs(12 * 3600);
        const SearchContext context{Date::fromDateTime(noon), QLocale("en_US"), zone, QCalendar()};
        const auto at = [&](const QDateTime& when, const QString& name) {
            ClipboardItem item = made(name, 0);
            item.timestamp = Date::fromDateTime(when);
            return item;
        };
        const QList<ClipboardItem> items{
            at(noon, "noon"),
            at(todayBegins, "today's first second"),
            at(todayBegins.addSecs(-1), "yesterday's last second"),
            at(yesterdayBegins.addSecs(1800), "yesterday's first half hour"),
            at(yesterdayBegins, "yesterday's first second"),
            at(yesterdayBegins.addSecs(-1), "the day before's last second"),
            at(yesterdayBegins.addSecs(-1800), "the day before's last half hour"),
        };
        QStringList layout;
        for (const DateGroup& group : dateGroups(items, context))
            layout << group.title + ": " + contents(group.items).join(", ");
        EXPECT_EQ(layout,
                  (QStringList{"Today: noon, today's first second",
                               "Yesterday: yesterday's last second, yesterday's first half hour, yesterday's first "
                               "second",
                               "This Week: the day before's last second, the day before's last half hour"}))
            << c.zone << " " << c.today.toString(Qt::ISODate).toStdString();
    }
}

// "This Week" counts whole calendar days: across a change of the clocks in
// the week, seven days back is the same wall-clock time, 167 or 169 hours
// ago rather than 168.
TEST_F(DashboardSelectionTest, ThisWeekAcrossADaylightSavingWeek)
{
    // The item 168 hours less a second old tells the two ways of counting apart. With 167 hours in
    // the week it lies before the limit and is out; with 169 it lies after it and is in.
    const struct {
        const char* name;
        QDate today;
        // Whether 168 hours less a second back is still in the week.
        bool weekOfHoursInside;
    } cases[] = {
        {"clocks forward in the week", QDate(2026, 4, 2), false}, // 167 hours since a week ago
        {"clocks back in the week", QDate(2026, 10, 29), true}, // 169 hours since a week ago
    };
    const QTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(zone.isValid());
    for (const auto& c : cases) {
        const QDateTime noon(c.today, QTime(12, 0), zone);
        const SearchContext context{Date::fromDateTime(noon), QLocale("en_US"), zone, QCalendar()};
        const auto at = [&](const QDateTime& when, const QString& name) {
            ClipboardItem item = made(name, 0);
            item.timestamp = Date::fromDateTime(when);
            return item;
        };
        const QList<ClipboardItem> items{
            at(noon.addDays(-2), "two days"),
            at(noon.addSecs(-(7 * 24 * 3600 - 1)), "a week of hours less a second"),
            at(noon.addDays(-7).addSecs(1), "a week less a second"),
            at(noon.addDays(-7), "a week"),
        };
        // Stays empty if there is no such group, and the comparison then fails.
        QStringList thisWeek;
        for (const DateGroup& group : dateGroups(items, context)) {
            if (group.title == "This Week")
                thisWeek = contents(group.items);
        }
        // Built in the order of the items above, as the group keeps that order.
        QStringList expected{"two days"};
        if (c.weekOfHoursInside)
            expected << "a week of hours less a second";
        expected << "a week less a second";
        EXPECT_EQ(thisWeek, expected) << c.name;
    }
}

TEST_F(DashboardSelectionTest, EmptyStates)
{
    model->selectCategory(DashboardCategory::trash);
    EXPECT_EQ(model->emptyState().title, "Trash is empty");
    EXPECT_FALSE(model->emptyState().message);
    model->selectCategory(DashboardCategory::all);
    EXPECT_EQ(model->emptyState().title, "Nothing here yet");
    model->query = SearchQuery{"zzz", {}};
    EXPECT_EQ(model->emptyState().title, "No matches");
    EXPECT_EQ(model->emptyState().message, "Try fewer words, or filter by app or site.");
    // The text "zzz" is still in the query, so this shows that a filter token decides the hint
    // even beside typed words.
    model->query.tokens = {SearchToken::pinned()};
    EXPECT_EQ(model->emptyState().message, "Try removing a filter.");
    model->query = SearchQuery{};
    // This board is never stored; showBoard() takes it as given, and the texts use its name.
    ClipboardCollection b;
    b.name = "Work";
    model->showBoard(b);
    EXPECT_EQ(model->emptyState().title, "Work is empty");
    EXPECT_EQ(model->listSubtitle(), "Clips you’ve added to Work.");
}

} // namespace
