/*
 * Drives a ClipboardListView through clicks, key presses and model calls, then checks its rows,
 * scroll bar, pasteboard text and close requests. The fixture owns the clip manager, preferences,
 * scheduler and pasteboard that the view works on, so a test changes those and reads the result
 * back from the view. Time is moved by hand: closing the popover shows only after the scheduler is
 * advanced, and animations are set to a chosen point instead of being waited for. Clips put in
 * before the view is made are there at once, while a test that changes them under an open view
 * calls deliver() before it looks. One test needs no view and checks the scroll arithmetic alone,
 * and the last renders the panel to pictures.
 */
#include "panels/popover/ClipboardListView.h"

#include "PopoverFixture.h"
#include "panels/AccessibleTree.h"
#include "search/views/SearchSuggestionViews.h"
#include "search/views/SmartSearchField.h"
#include "ui/DSPanel.h"
#include "ui/DSSelection.h"
#include "ui/Gallery.h"
#include "ui/ScrollBarThumb.h"
#include "ui/Transitions.h"
#include "ui/SharedAppearanceGuard.h"
#include "support/Transitions.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

namespace pindra {
namespace {

using namespace pindra::test;

// Adds to the popover fixture what this view needs: a count of quit requests, the services bundle
// and a way to make a view that is already shown. Dashboard openings and close requests are
// counted by the base fixture.
class ClipboardListViewTest : public PopoverFixture {
protected:
    int quits = 0;

    // The values are matched to the fields of Services by position, so their order here must
    // follow that struct. The quit callback captures the fixture, so a view must not outlive the
    // test that made it.
    ClipboardListView::Services viewServices()
    {
        return {preferences, scheduler,   notifications, privacySettings,
                clock,       &pasteboard, &sounds,       [this] { ++quits; }};
    }
    // The view is shown before it is returned, because the tests read visibility, geometry and
    // running animations straight away. The caller's unique_ptr destroys it at the end of the test
    // body, while the fixture it refers to is still alive.
    std::unique_ptr<ClipboardListView> makeView()
    {
        auto view = std::make_unique<ClipboardListView>(
            *manager, ClipboardListView::Callbacks{[this] { ++dashboardOpenings; }}, viewServices());
        view->show();
        return view;
    }
    // A row without a keycap gives an empty string instead of being skipped, so index i in the
    // result is still row i.
    static QStringList keycaps(const ClipboardListView& view)
    {
        QStringList labels;
        for (ClipboardItemRow* row : view.rows())
            labels << (row->keycap() ? row->keycap()->label() : QString());
        return labels;
    }
};

TEST_F(ClipboardListViewTest, EmptyStatesTellNothingCopiedFromNoMatches)
{
    auto view = makeView();
    EXPECT_EQ(view->size(), QSize(380, 480));
    EXPECT_TRUE(view->isShowingEmptyState());
    EXPECT_EQ(view->emptyStateTitle(), "Nothing copied yet");

    // The view is already open here, so the new clips reach it through deliver(). Tests that fill
    // first and make the view afterwards don't need that step.
    fill(2);
    deliver();
    EXPECT_FALSE(view->isShowingEmptyState());
    EXPECT_EQ(view->rows().size(), 2);

    // The history still holds two clips but neither is an image, so the list is empty because of
    // the filter and the title has to differ from that of an empty history.
    view->filterChips()->tap("Images");
    EXPECT_TRUE(view->isShowingEmptyState());
    EXPECT_EQ(view->emptyStateTitle(), "No matches");
    view->filterChips()->tap("All");
    EXPECT_FALSE(view->isShowingEmptyState());
}

TEST_F(ClipboardListViewTest, OnlyTheFirstNineRowsShowANumber)
{
    fill(12);
    auto view = makeView();
    ASSERT_EQ(view->rows().size(), 12);
    const QStringList labels = keycaps(*view);
    EXPECT_EQ(labels.first(), "Ctrl+1");
    EXPECT_EQ(labels.at(8), "Ctrl+9");
    // mid(9) takes everything from index 9 on: with 12 rows that is rows 10 to 12, three empty
    // labels.
    EXPECT_EQ(labels.mid(9), (QStringList{"", "", ""}));
    EXPECT_TRUE(view->rows().first()->isSelected());
}

TEST_F(ClipboardListViewTest, TypingNarrowsTheListAndChipsFollow)
{
    fill(3);
    QList<ClipboardItem> items = manager->items();
    items << typed(ClipboardType::image, "Image", 1);
    manager->setItems(items);
    auto view = makeView();
    // keyClicks sends one character at a time, so the view goes through a query for each prefix,
    // from "c" to "clip 2", before the checks run.
    QTest::keyClicks(view->searchField()->lineEdit(), "clip 2");
    EXPECT_EQ(view->model().query().text, "clip 2");
    ASSERT_GE(view->rows().size(), 1);
    EXPECT_EQ(view->rows().first()->item().content, "clip 2");

    view->searchField()->lineEdit()->clear();
    // The typed text ends in a space and comes out as a token instead of free text. The chip row
    // picks up the same filter although nobody tapped it.
    QTest::keyClicks(view->searchField()->lineEdit(), "type:image ");
    EXPECT_EQ(view->filterChips()->selection(), "Images");
    EXPECT_EQ(view->searchField()->query().tokens, (QList<SearchToken>{SearchToken::type(ClipboardType::image)}));
    ASSERT_EQ(view->rows().size(), 1);
    EXPECT_EQ(view->rows().first()->item().type, ClipboardType::image);
}

TEST_F(ClipboardListViewTest, KeysOfTheListAndTheSearchArea)
{
    fill(30);
    auto view = makeView();
    view->list()->setFocus();
    // Selection starts at index 0, so 20 presses end on index 20, which is the 21st row.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(view->list(), Qt::Key_Down);
    EXPECT_EQ(view->model().selectedIndex(), 20);
    EXPECT_TRUE(view->rows().at(20)->isSelected());
    EXPECT_FALSE(view->rows().first()->isSelected());
    // The selected row is brought into view once the scroll has run.
    view->scrollAnimation().setCurrentTime(view->scrollAnimation().duration());
    // Row geometry is in the coordinates of the scrolled content, so the visible part is a
    // rectangle of the viewport's size whose top is the scroll bar's value.
    const QRect shown(QPoint(0, view->list()->verticalScrollBar()->value()), view->list()->viewport()->size());
    EXPECT_TRUE(shown.intersects(view->rows().at(20)->geometry()));

    // Escape in the list asks to close without copying, which is why the pasteboard must still
    // hold no string. The request arrives only after the scheduler moves on, and the count adds up
    // through the test: 1 here, 2 after Return.
    QTest::keyClick(view->list(), Qt::Key_Escape);
    scheduler.advance(0.1);
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_FALSE(pasteboard.string());

    // Arrow keys in the search field move the same selection as keys in the list, so Up goes from
    // index 20 to 19. Clips are numbered from 1, so index 19 holds "clip 20", the text Return must
    // copy.
    QTest::keyClick(view->searchField()->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(view->model().selectedIndex(), 19);
    QTest::keyClick(view->searchField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pasteboard.string(), "clip 20");
    scheduler.advance(0.1);
    EXPECT_EQ(closeRequests(), 2);
}

// Escape has two steps in the search field: with text in it the key only clears the text, and with
// an empty field it closes the popover.
TEST_F(ClipboardListViewTest, EscapeInTheFieldItHasOnOpeningClearsItThenCloses)
{
    fill(3);
    auto view = makeView();
    QLineEdit* field = view->searchField()->lineEdit();
    QTest::keyClicks(field, "clip 2");
    ASSERT_EQ(view->model().displayedItems().size(), 1);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(view->model().displayedItems().size(), 3);
    // A full second is ten times the 0.1 that is enough for a close to arrive, so a count of 0
    // shows that the first Escape scheduled none.
    scheduler.advance(1);
    EXPECT_EQ(closeRequests(), 0);
    QTest::keyClick(field, Qt::Key_Escape);
    scheduler.advance(0.1);
    EXPECT_EQ(closeRequests(), 1);
}

TEST_F(ClipboardListViewTest, AMaskedRowExposesOnlyItsMaskToAssistiveTechnology)
{
    // Hiding is switched on before the view exists, so the sensitive row is masked from its first
    // build. The plain clip beside it shows that only sensitive text is withheld.
    privacySettings.setHideSensitiveClips(true);
    ClipboardItem secret = clip("hunter2", 996);
    secret.isSensitive = true;
    manager->setItems({secret, clip("plain words", 995)});
    auto view = makeView();
    EXPECT_FALSE(exposes(view.get(), "hunter2"));
    EXPECT_TRUE(exposes(view.get(), "plain words"));
    EXPECT_TRUE(exposes(view.get(), "Show"));
    // Revealing is done by clip id on the settings object, not through the row's own button. The
    // open view has to follow without a new delivery of clips.
    privacySettings.revealClip(secret.id);
    EXPECT_TRUE(exposes(view.get(), "hunter2"));
}

// Checks the pure arithmetic without a view, so it needs no fixture.
TEST(CentredScrollValueTest, CentresTheRowWithinTheScrollRange)
{
    struct Case {
        QRect row;
        int viewport;
        int maximum;
        int expected;
    };
    // The expected value is the row's middle less half the viewport, held between 0 and the
    // maximum. For the second case that is 600 + 22 - 150 = 472. The first gives 6 + 22 - 150 =
    // -122 and is raised to 0, the third 1250 + 22 - 150 = 1122 and is cut to 1000. The last would
    // be 72, but a maximum of 0 leaves nowhere to scroll.
    const Case cases[] = {
        {QRect(0, 6, 300, 44), 300, 1000, 0}, // near the top: stays at the top
        {QRect(0, 600, 300, 44), 300, 1000, 472}, // centred
        {QRect(0, 1250, 300, 44), 300, 1000, 1000}, // near the end: stops at the end
        {QRect(0, 200, 300, 44), 300, 0, 0}, // everything fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredScrollValue(c.row, c.viewport, c.maximum), c.expected) << c.row.y();
}

TEST_F(ClipboardListViewTest, SelectionScrollsToTheCentreInThePanelAnimation)
{
    // Both motion settings must end at the same place; only the kind of timing differs, a spring
    // normally and an ease-out with reduced motion.
    for (const bool reduceMotion : {false, true}) {
        SharedAppearanceGuard appearance(false, reduceMotion);
        fill(40);
        auto view = makeView();
        QScrollBar* bar = view->list()->verticalScrollBar();
        view->list()->setFocus();
        for (int i = 0; i < 15; ++i)
            QTest::keyClick(view->list(), Qt::Key_Down);
        ClipboardItemRow* row = view->rows().at(15);
        // The target is worked out from the live geometry with the function tested above. It has
        // to be above 0, or the check further down for a value strictly between 0 and the target
        // could not hold.
        const int target = centredScrollValue(row->geometry(), view->list()->viewport()->height(), bar->maximum());
        ASSERT_GT(target, 0);
        EXPECT_EQ(view->scrollTarget(), target);
        EXPECT_EQ(view->scrollTiming().kind, reduceMotion ? Animation::Kind::easeOut : Animation::Kind::spring);
        QVariantAnimation& scroll = view->scrollAnimation();
        ASSERT_EQ(scroll.state(), QAbstractAnimation::Running);
        // Setting the current time updates the animated value at once, so the test sees the scroll
        // a quarter of the way through without depending on real time.
        scroll.setCurrentTime(scroll.duration() / 4);
        EXPECT_GT(bar->value(), 0);
        EXPECT_LT(bar->value(), target);
        scroll.setCurrentTime(scroll.duration());
        EXPECT_EQ(bar->value(), target);

        // A new query goes back to the first row at once, even mid-scroll.
        QTest::keyClick(view->list(), Qt::Key_Up);
        // The Up key has started a new scroll, so there is a running animation for the query to
        // interrupt. Without this the checks below would pass on a view that never stops one.
        ASSERT_EQ(scroll.state(), QAbstractAnimation::Running);
        QTest::keyClicks(view->searchField()->lineEdit(), "clip");
        deliver();
        // The animation must be stopped as well as the bar being at 0, since one still running
        // would move the bar away again on its next tick.
        EXPECT_EQ(scroll.state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST_F(ClipboardListViewTest, SuggestionBarOpensAndClosesInThePanelAnimation)
{
    manager->setItems({typed(ClipboardType::image, "Image", 999)});
    auto view = makeView();
    PresenceTransition& bar = view->suggestionTransition();
    // Focus is set on the model directly, so this test doesn't depend on the platform giving the
    // field real keyboard focus.
    view->model().setSearchFocused(true);
    SearchQuery query;
    query.text = QStringLiteral("imag");
    view->model().setQuery(query);
    ASSERT_FALSE(view->model().suggestions().isEmpty());
    EXPECT_FALSE(view->suggestionBar()->isHidden());
    EXPECT_TRUE(bar.isRunning());
    // The opening is seen on the parent widget, whose maximum height grows while the bar's own
    // size hint stays at the full height. A tenth of the way in, the maximum must still be below
    // that hint.
    const QWidget* holder = view->suggestionBar()->parentWidget();
    bar.animation().setCurrentTime(bar.animation().duration() / 10);
    const int opening = holder->maximumHeight();
    EXPECT_LT(opening, view->suggestionBar()->sizeHint().height());
    bar.finish();
    EXPECT_GE(holder->maximumHeight(), view->suggestionBar()->sizeHint().height());
    const QList<SearchToken> shown = view->suggestionBar()->suggestions();

    // New chips in the open bar: the old ones fade out over the new ones.
    query.text = QStringLiteral("pinn");
    view->model().setQuery(query);
    // The two sets of chips must differ, or there would be no change to fade between and the ghost
    // checks below would say nothing.
    const QList<SearchToken> changed = view->model().suggestions();
    ASSERT_FALSE(changed.isEmpty());
    ASSERT_NE(changed, shown);
    EXPECT_EQ(view->suggestionBar()->suggestions(), changed);
    // Searches the holder again on each call, so the same lambda gives 1 during the fade and 0
    // after it.
    const auto ghosts = [&] { return holder->findChildren<QWidget*>(QStringLiteral("transitionGhost")).size(); };
    EXPECT_EQ(ghosts(), 1);
    const QWidget* chips = view->suggestionBar()->scrollArea();
    EXPECT_NE(chips->graphicsEffect(), nullptr);
    // Brings the running animations under the view to their end, wherever they sit, so the test
    // needn't know which object owns the fade.
    for (QVariantAnimation* run : view->findChildren<QVariantAnimation*>()) {
        if (run->state() == QAbstractAnimation::Running)
            run->setCurrentTime(run->duration());
    }
    // Objects released with deleteLater are destroyed only when their deferred delete event is
    // handled. No event loop runs between these lines, so the events are sent by hand before the
    // ghosts are counted again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ghosts(), 0);
    EXPECT_EQ(chips->graphicsEffect(), nullptr);
    // Going back to the first query brings the first chips back, so the closing check below can
    // compare with the list saved earlier.
    query.text = QStringLiteral("imag");
    view->model().setQuery(query);
    EXPECT_EQ(view->suggestionBar()->suggestions(), shown);

    // Leaving the field closes it; it keeps its chips until it has gone.
    view->model().setSearchFocused(false);
    EXPECT_TRUE(bar.isRunning());
    EXPECT_FALSE(view->suggestionBar()->isHidden());
    EXPECT_EQ(view->suggestionBar()->suggestions(), shown);
    bar.finish();
    EXPECT_TRUE(view->suggestionBar()->isHidden());
}

TEST_F(ClipboardListViewTest, LongHistoryMakesRowsAsTheyAreReached)
{
    fill(200);
    auto view = makeView();
    EXPECT_EQ(view->rows().size(), ClipboardListView::kRowBatch);
    view->list()->setFocus();
    // Moves the selection past the end of the first batch, so the rows needed must be made by the
    // key presses themselves. Index 45 exists only once there are more than 45 rows.
    for (int i = 0; i < 45; ++i)
        QTest::keyClick(view->list(), Qt::Key_Down);
    ASSERT_GT(view->rows().size(), 45);
    EXPECT_TRUE(view->rows().at(45)->isSelected());
    const qsizetype made = view->rows().size();
    QScrollBar* bar = view->list()->verticalScrollBar();
    // Scrolling must make rows too, without any change of selection.
    bar->setValue(bar->maximum());
    EXPECT_GT(view->rows().size(), made);
    // A new query starts from the top with one batch.
    QTest::keyClicks(view->searchField()->lineEdit(), "clip");
    EXPECT_EQ(view->rows().size(), ClipboardListView::kRowBatch);
    // All 200 clips match and are in the model's list, while only one batch of them has row
    // widgets. Code that needs the number of results must therefore not count rows.
    EXPECT_EQ(view->model().displayedItems().size(), 200);
}

// The first batch is small, but the list never scrolls into rows not yet
// made: what is made reaches past two screenfuls of the tallest list.
TEST_F(ClipboardListViewTest, FirstRowsCoverTwoScreenfuls)
{
    fill(200);
    auto view = makeView();
    ASSERT_TRUE(view->suggestionBar()->isHidden());
    // Layouts are normally applied on a later turn of the event loop. Activating this one now
    // gives the last row its real geometry before it is measured.
    view->list()->widget()->layout()->activate();
    const int viewport = view->list()->viewport()->height();
    ASSERT_GT(viewport, 0);
    ASSERT_EQ(view->rows().size(), ClipboardListView::kRowBatch);
    EXPECT_GT(view->rows().last()->geometry().bottom(), 2 * viewport);
    // One screenful down makes the next batch, before its end is reached.
    QScrollBar* bar = view->list()->verticalScrollBar();
    // The bar's maximum is the content height less one viewport, so this position leaves exactly
    // one viewport unseen below. With content of 2000 and a viewport of 400, for example, the
    // maximum is 1600, the bar goes to 1200 and the view ends at 1600. Exactly one more batch must
    // follow, not several.
    bar->setValue(bar->maximum() - viewport);
    EXPECT_EQ(view->rows().size(), 2 * ClipboardListView::kRowBatch);
}

TEST_F(ClipboardListViewTest, ClickOnARowCopiesAndCloses)
{
    fill(3);
    auto view = makeView();
    ClipboardItemRow* row = view->rows().at(1);
    // The text is on the pasteboard as soon as the click returns; only the close waits for the
    // scheduler.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    EXPECT_EQ(pasteboard.string(), "clip 2");
    scheduler.advance(0.1);
    EXPECT_EQ(closeRequests(), 1);
    // The row goes on showing the same clip and keeps its check.
    deliver();
    EXPECT_TRUE(view->rows().at(1)->isCopied());
}

// A key that brings clips not shown before gives them the rows of clips
// that left: each shows and copies only its new clip, and a row showing its
// copied check is never given to another clip.
TEST_F(ClipboardListViewTest, RowsShowNewClipsInPlaceWithNothingOfTheOldOnes)
{
    fill(40);
    QList<ClipboardItem> items = manager->items();
    ClipboardItem code = typed(ClipboardType::code, "zeta build", 1);
    code.isPinned = true;
    code.sourceAppName = QStringLiteral("Terminal");
    items << code;
    manager->setItems(items);
    auto view = makeView();
    ASSERT_EQ(view->rows().size(), ClipboardListView::kRowBatch);
    // Keeps the row pointers from before the search, so that later checks can tell a reused widget
    // from a newly made one.
    const QList<ClipboardItemRow*> before = view->rows();
    // This row shows its copied check when the query changes, so it is the one that must not be
    // handed to another clip.
    ClipboardItemRow* copied = before.last();
    QTest::mouseClick(copied, Qt::LeftButton, {}, QPoint(60, copied->height() / 2));
    ASSERT_TRUE(copied->isCopied());

    QTest::keyClicks(view->searchField()->lineEdit(), "zeta");
    ASSERT_EQ(view->rows().size(), 1);
    ClipboardItemRow* row = view->rows().first();
    // The pointer is among the earlier ones, so the widget was reused, and it is not the copied
    // one. The checks that follow go through what a reused row could keep from its last clip:
    // check, id, title, source, pin, number and selection.
    EXPECT_TRUE(before.contains(row));
    EXPECT_NE(row, copied);
    EXPECT_FALSE(row->isCopied());
    EXPECT_EQ(row->item().id, code.id);
    EXPECT_EQ(row->titleText()->text(), "zeta build");
    EXPECT_TRUE(row->sourceText()->text().startsWith("Terminal \u00B7 "));
    ASSERT_NE(row->pinMark(), nullptr);
    ASSERT_NE(row->keycap(), nullptr);
    EXPECT_EQ(row->keycap()->label(), "Ctrl+1");
    EXPECT_TRUE(row->isSelected());
    // Clicking shows that the row's action moved to the new clip along with its looks.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    EXPECT_EQ(pasteboard.string(), "zeta build");

    // And back: the clip comes back to a plain row.
    view->searchField()->lineEdit()->clear();
    QTest::keyClicks(view->searchField()->lineEdit(), "clip 39");
    ASSERT_GE(view->rows().size(), 1);
    // The row is fetched again because a new query may put a different widget in first place.
    row = view->rows().first();
    EXPECT_EQ(row->titleText()->text(), "clip 39");
    EXPECT_FALSE(row->sourceText()->text().contains("Terminal"));
    // The pin mark has to be gone, not just left over from a pinned clip, since "clip 39" is not
    // pinned.
    EXPECT_EQ(row->pinMark(), nullptr);
    EXPECT_FALSE(row->isCopied());
    EXPECT_TRUE(row->isSelected());
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    EXPECT_EQ(pasteboard.string(), "clip 39");
}

TEST_F(ClipboardListViewTest, DashboardButtonsAndCtrlDOpenTheDashboard)
{
    auto view = makeView();
    // Keyboard shortcuts and focus depend on the window being active, so the view is made active
    // before any key is sent.
    QApplication::setActiveWindow(view.get());
    view->dashboardButton()->click();
    view->openButton()->click();
    EXPECT_EQ(dashboardOpenings, 2);
    view->searchField()->lineEdit()->setFocus();
    // The shortcut is tried with focus in the field and again in the list, since either widget
    // could swallow the key before the view sees it.
    QTest::keyClick(view->searchField()->lineEdit(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(dashboardOpenings, 3);
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(dashboardOpenings, 4);
    scheduler.advance(0.1);
    // Each of the four openings asks for its own close. One advance of the scheduler delivers them
    // all, and they are not merged into one.
    EXPECT_EQ(closeRequests(), 4);
}

TEST_F(ClipboardListViewTest, PauseBadgeAndSwitchFollowCapture)
{
    auto view = makeView();
    EXPECT_TRUE(view->pausedBadge()->isHidden());
    EXPECT_EQ(view->pauseButton()->text(), "Pause");
    view->pauseButton()->click();
    EXPECT_TRUE(manager->isPaused());
    EXPECT_FALSE(view->pausedBadge()->isHidden());
    EXPECT_EQ(view->pauseButton()->text(), "Resume");

    // Resumed elsewhere (the tray menu) while the popover is open.
    manager->resume();
    // The badge and the button text must follow the manager's state, not the button's last click,
    // or they would go wrong when capture is resumed from another place.
    EXPECT_TRUE(view->pausedBadge()->isHidden());
    EXPECT_EQ(view->pauseButton()->text(), "Pause");

    view->quitButton()->click();
    EXPECT_EQ(quits, 1);
}

TEST_F(ClipboardListViewTest, ThemeChangeRepaintsInTheChosenAppearance)
{
    auto view = makeView();
    // With no theme chosen the view carries no appearance property at all, which is different from
    // carrying "light". Removing the preference at the end must bring this state back.
    EXPECT_FALSE(view->property(appearanceProperty).isValid());
    preferences.setValue("themeMode", QStringLiteral("dark"));
    notifications.post("ThemeChanged");
    EXPECT_EQ(view->property(appearanceProperty).toString(), "dark");
    // No clips were added, so there is no row to look at and the list stands in for it. The cast
    // gives both branches of the conditional one type.
    EXPECT_EQ(appearanceName(view->rows().isEmpty() ? static_cast<QWidget*>(view->list()) : view->rows().first()),
              "dark");
    preferences.remove("themeMode");
    notifications.post("ThemeChanged");
    EXPECT_FALSE(view->property(appearanceProperty).isValid());
}

TEST_F(ClipboardListViewTest, TheListScrollBarIsThinArrowlessAndFollowsTheChosenAppearance)
{
    fill(12);
    auto view = makeView();
    QScrollBar* bar = view->list()->verticalScrollBar();
    // Rows are laid out on a later turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }));
    // The bar's ground and its thumb, which stands out from it.
    struct Drawn {
        QColor ground;
        QColor thumb;
    };
    // Takes a fresh picture of the bar on each call, so the colours are those of the theme just
    // set. Both samples lie at the height of the thumb's middle: one at the left edge for the
    // ground, one 5 pixels in from the right for the thumb.
    const auto drawn = [bar] {
        const QImage image = bar->grab().toImage();
        const QRect thumb = test::scrollBarThumb(bar);
        return Drawn{image.pixelColor(1, thumb.center().y()), image.pixelColor(image.width() - 5, thumb.center().y())};
    };
    ASSERT_TRUE(bar->isVisible());
    for (const QString& mode : {QStringLiteral("dark"), QStringLiteral("light")}) {
        preferences.setValue("themeMode", mode);
        notifications.post("ThemeChanged");
        const Drawn seen = drawn();
        SCOPED_TRACE(mode.toStdString() + " " + seen.ground.name().toStdString() + " "
                     + seen.thumb.name().toStdString());
        // The thumb must differ from the ground by more than 0.2 in lightness, in the direction
        // that suits the theme. On a dark ground of 0.15, for example, it has to be above 0.35.
        if (mode == "dark") {
            EXPECT_LT(seen.ground.lightnessF(), 0.5);
            EXPECT_GT(seen.thumb.lightnessF(), seen.ground.lightnessF() + 0.2);
        } else {
            EXPECT_GT(seen.ground.lightnessF(), 0.5);
            EXPECT_LT(seen.thumb.lightnessF(), seen.ground.lightnessF() - 0.2);
        }
    }
    // No arrow buttons at either end.
    QStyleOptionSlider option;
    option.initFrom(bar);
    for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
        EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
    EXPECT_LE(bar->width(), 10);
}

TEST_F(ClipboardListViewTest, SuggestionBarShowsWhileTheFieldHasFocus)
{
    manager->setItems({typed(ClipboardType::image, "Image", 999)});
    auto view = makeView();
    QApplication::setActiveWindow(view.get());
    view->searchField()->setFocused(true);
    QTest::keyClicks(view->searchField()->lineEdit(), "imag");
    // Unlike the transition test, this one relies on real focus. Where the platform gives none it
    // is skipped, since the bar would have no reason to open.
    if (!view->model().isSearchFocused())
        GTEST_SKIP() << "no keyboard focus offscreen";
    EXPECT_FALSE(view->suggestionBar()->isHidden());
    ASSERT_FALSE(view->suggestionBar()->suggestions().isEmpty());
    // Clicking a suggestion must turn it into a token of the query, not into more typed text.
    view->suggestionBar()->items().first()->click();
    EXPECT_FALSE(view->model().query().tokens.isEmpty());
}

TEST_F(ClipboardListViewTest, RendersToTheGallery)
{
    ClipboardItem pinnedImage = typed(ClipboardType::image, "Image", 999);
    pinnedImage.isPinned = true;
    pinnedImage.extractedText = QStringLiteral("Invoice 2041");
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QDir().mkpath(storePath("Media"));
    // The file has to be in the media folder under the clip's own image name before the view is
    // made, so that the row has a picture to load.
    picture.save(storePath("Media/" + *pinnedImage.imageFileName()), "PNG");
    ClipboardItem link = typed(ClipboardType::link, "https://github.com/pindra/pindra", 998);
    link.linkTitle = QStringLiteral("Pindra on GitHub");
    ClipboardItem code = typed(ClipboardType::code, "for (auto& row : rows)\n    row->show();", 997);
    code.sourceAppName = QStringLiteral("Code");
    ClipboardItem secret = clip("hunter2", 996);
    secret.isSensitive = true;
    ClipboardItem text = clip("Meeting notes: ship the popover on Monday and tell the team.", 995);
    QList<ClipboardItem> items{pinnedImage,
                               link,
                               code,
                               typed(ClipboardType::color, "#10B981", 996.5),
                               secret,
                               text,
                               typed(ClipboardType::text, "someone@example.com", 994)};
    // Copied over the last hours.
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].timestamp = clock.now().addingSeconds(-90.0 * double(i + 1) * double(i + 1));
    manager->setItems(items);
    // Capture is paused so that the first pair of pictures includes the paused badge; it is
    // resumed before the empty ones.
    manager->pause();
    // Pictures of the panel at rest: its appear animation, which starts
    // transparent, is brought to its end rather than waited for, since a
    // loaded machine may not have run it at all by then.
    const auto settled = [](bool empty) {
        // The flag is captured by value because this inner function runs after settled() has
        // returned. It returns nothing, as ASSERT_NE requires of the function it is used in.
        return [empty](QWidget* widget) {
            QCoreApplication::processEvents();
            finishTransitions(widget);
            const auto* appear = widget->findChild<PanelAppearModifier*>();
            ASSERT_NE(appear, nullptr);
            EXPECT_TRUE(appear->isShown());
            // The effect must be gone from the widget that appears, not just at full strength,
            // before the picture is taken.
            EXPECT_EQ(static_cast<QWidget*>(appear->parent())->graphicsEffect(), nullptr);
            EXPECT_EQ(static_cast<ClipboardListView*>(widget)->isShowingEmptyState(), empty);
        };
    };
    const QStringList paths = gallery::renderBoth(
        "popover-clip-list", [this] { return new ClipboardListView(*manager, {[] {}}, viewServices()); },
        QSize(380, 480), settled(false), gallery::Settle::byPrepare);
    EXPECT_TRUE(gallery::checkPictures(paths, QSize(380, 480)));

    // The clips are cleared and the change delivered before the second view is made, so
    // settled(true) can insist on the empty state.
    manager->resume();
    manager->setItems({});
    deliver();
    const QStringList empty = gallery::renderBoth(
        "popover-clip-list-empty", [this] { return new ClipboardListView(*manager, {[] {}}, viewServices()); },
        QSize(380, 480), settled(true), gallery::Settle::byPrepare);
    EXPECT_TRUE(gallery::checkPictures(empty, QSize(380, 480)));
}

} // namespace
} // namespace pindra
