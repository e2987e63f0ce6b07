/*
 * Drives the statistics page through its public surface: a test feeds a clip history to the
 * manager, builds the page over it at a fixed time, zone and locale, then reads back snapshot
 * figures, card titles, label texts, accessible names or rendered pixels. Three builders supply a
 * month of clips, a single day and a set of boards; their arithmetic is fixed, so the expected
 * numbers in the tests follow from it and change with it. The page refers to the fixture's
 * manager, preferences and clock, so a test changes those and lets the event loop run before it
 * reads new figures. The gallery tests reuse the same fixture to write pictures in light and dark,
 * and one separate test compares a card's painted body with a reference drawing.
 */
#include "stats/views/StatsView.h"

#include "StatsTestSupport.h"

#include "panels/ClipRowChrome.h"
#include "stats/views/StatsWidgets.h"
#include "support/HistoryFixture.h"
#include "support/LiveObjects.h"
#include "ui/Charts.h"
#include "ui/DSLabels.h"
#include "ui/DSSelection.h"
#include "ui/Painting.h"
#include "ui/Gallery.h"

#include <numeric>

#include <gtest/gtest.h>

#include <QPointer>
#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>

#include <optional>

namespace pindra {
namespace {

using test::at;
using test::clipAt;
using test::kBerlin;

using test::kNow;

// Six weeks of copying: working hours on weekdays, a few evenings, a range of
// applications, sites, languages and boards.
QList<ClipboardItem> monthOfClips(const QList<ClipboardCollection>& boards)
{
    // The same n or i gives the same clip on each run, since no random source is used. n counts
    // across days and i within a day. The boards passed in must be the ones given to the manager,
    // because clips refer to them by id.
    struct App {
        const char* name;
        const char* id;
    };
    const App apps[] = {
        {"Firefox", "firefox"},
        {"Visual Studio Code", "code"},
        {"Terminal", "org.gnome.Terminal"},
        {"Slack", "slack"},
        {"LibreOffice Writer with a very long application name that does not fit", "libreoffice-writer"},
        {"Files", "org.gnome.Nautilus"}};
    const char* sites[] = {"https://github.com/pindra/app/pull/12", "https://www.stackoverflow.com/q/1",
                           "https://docs.qt.io/qt-6/qwidget.html", "https://en.wikipedia.org/wiki/Clipboard",
                           "https://news.ycombinator.com/"};
    const char* languages[] = {"python", "javascript", "json", "swift", "sql"};
    QList<ClipboardItem> items;
    int n = 0;
    // Day 0 is 14 May 2026, a Thursday, and the loop walks back 45 days from it.
    for (int day = 0; day < 45; ++day) {
        const QDate date = QDate(2026, 5, 14).addDays(-day);
        const bool weekend = date.dayOfWeek() >= 6;
        // Weekend days get 2 to 4 clips and weekdays 8 to 18. Day 1 is a Wednesday: 8 + 7 % 11 =
        // 15 clips.
        const int perDay = weekend ? 2 + day % 3 : 8 + (day * 7) % 11;
        for (int i = 0; i < perDay; ++i, ++n) {
            // On weekdays i * 5 alternates between two residues modulo 10, so one day's clips fall
            // in two hours, five apart: day 0 uses 8 and 13 o'clock. Across the days the hours 8
            // to 17 are covered. Weekend clips fall at 11, 14 or 17 o'clock.
            const int hour = weekend ? 11 + i * 3 % 9 : 8 + (i * 5 + day) % 10;
            const QDateTime when(date, QTime(hour, (i * 17 + day * 7) % 60), kBerlin);
            // Leaves out clips later than the test's present. The loop header still advances n, so
            // a skipped clip uses up its number and the pattern of the following clips doesn't
            // shift.
            if (Date::fromDateTime(when) > kNow)
                continue;
            ClipboardItem item = clipAt(Date::fromDateTime(when));
            // The last digit of n picks the kind: 0 to 3 text, 4 and 5 link, 6 and 7 code, 8
            // image, 9 colour or file. Of every twenty numbers, eight are text, four links, four
            // code, two images, one a colour and one a file.
            const int kind = n % 10;
            if (kind < 4) {
                item.content = QStringLiteral("Meeting notes for the release planning, number %1").arg(n);
            } else if (kind < 6) {
                item.type = ClipboardType::link;
                // For the link digits 4 and 5, n % 5 is 4 or 0, so link clips use just those two
                // entries. The source URLs given to text clips below bring in entries 1 and 2 as
                // well.
                item.content = QString::fromLatin1(sites[n % 5]);
            } else if (kind < 8) {
                item.type = ClipboardType::code;
                // Dividing by 10 first gives both code clips of one group of ten the same
                // language: n = 16 and 17 are both entry 1, javascript. Using n % 5 directly would
                // tie the language to the digit and leave two languages.
                item.language = QString::fromLatin1(languages[(n / 10) % 5]);
                item.content = QStringLiteral("def f(x):\n    return x * %1").arg(n);
            } else if (kind == 8) {
                item.type = ClipboardType::image;
                item.content = QStringLiteral("Image Content");
            } else {
                // n = 9, 29, 49 become colours and n = 19, 39, 59 files.
                item.type = n % 20 == 9 ? ClipboardType::color : ClipboardType::file;
                item.content = item.type == ClipboardType::color ? QStringLiteral("#1877F2")
                                                                 : QStringLiteral("/home/me/report.pdf");
            }
            // Integer division makes the index jump about, so an application isn't tied to one
            // kind of clip: n = 3, 4, 5 give 7, 9, 11, which are entries 1, 3 and 5.
            const App& app = apps[(n * 7 / 3) % 6];
            item.sourceAppName = QString::fromLatin1(app.name);
            item.sourceAppBundleID = QString::fromLatin1(app.id);
            if (item.type == ClipboardType::text && n % 3 == 0)
                item.sourceURL = QString::fromLatin1(sites[(n / 3) % 5]);
            // Every sixth number goes on a board, in turn: with three boards n = 0, 6, 12 take the
            // first, second and third. The check for an empty list also keeps the modulo from
            // dividing by zero.
            if (n % 6 == 0 && !boards.isEmpty())
                item.collectionID = boards[(n / 6) % boards.size()].id;
            item.useCount = n % 4;
            item.isSensitive = n % 23 == 0;
            item.isOneTimeCode = n % 37 == 0;
            items.append(item);
        }
    }
    // Within a day the clips are made in loop order while the days run backwards, so the list
    // needs this sort to be newest first.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
    return items;
}

// Nine clips on 14 May 2026, three each of text, link and code. Odd i is Firefox (four clips) and
// even i Terminal (five). The tests below rely on these counts, so adding or moving a clip here
// changes their expected figures.
QList<ClipboardItem> oneDayOfClips()
{
    QList<ClipboardItem> items;
    const char* texts[] = {"Hello", "https://github.com/pindra/app", "SELECT * FROM clips;"};
    for (int i = 0; i < 9; ++i) {
        // i / 2 puts two clips in each hour from 9 to 12 and the last one at 13 o'clock. i = 3 is
        // a text clip at 10:39, since 9 + 3 / 2 = 10 and 39 % 60 = 39.
        ClipboardItem item = clipAt(at(2026, 5, 14, 9 + i / 2, (i * 13) % 60),
                                    i % 3 == 1   ? ClipboardType::link
                                    : i % 3 == 2 ? ClipboardType::code
                                                 : ClipboardType::text,
                                    QString::fromLatin1(texts[i % 3]));
        if (item.type == ClipboardType::code)
            item.language = QStringLiteral("sql");
        item.sourceAppName = i % 2 ? QStringLiteral("Firefox") : QStringLiteral("Terminal");
        item.sourceAppBundleID = i % 2 ? QStringLiteral("firefox") : QStringLiteral("org.gnome.Terminal");
        // Prepending makes the last clip built, i = 8, the first in the list.
        items.prepend(item);
    }
    return items;
}

// A test that puts clips on boards must keep this list and pass the same one to both the manager
// and the clips, so that the ids agree.
QList<ClipboardCollection> sampleBoards()
{
    QList<ClipboardCollection> boards;
    for (const char* name : {"Work", "Design references", "Recipes"}) {
        ClipboardCollection board;
        board.name = QString::fromLatin1(name);
        boards.append(board);
    }
    return boards;
}

class StatsViewTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        // The clock is set before the manager is built, so that the manager starts at the test's
        // present.
        clock.set(kNow);
        manager = makeManager();
    }

    // Builds a page whose zone, locale and icons don't depend on the machine running the test. The
    // caller owns it, and a local page is destroyed before the fixture's manager, which it refers
    // to.
    std::unique_ptr<StatsView> makeView(const QLocale& locale = QLocale(QStringLiteral("en_US")))
    {
        StatsViewOptions options;
        options.zone = kBerlin;
        options.locale = locale;
        // An empty icon for each application keeps the desktop's icon theme out of the results.
        options.appIcons = [](const std::optional<QString>&, const QString&) { return QIcon(); };
        return std::make_unique<StatsView>(*manager, preferences, clock, options);
    }

    // Titles in the order of cards(). The card holding the four figures has no title and gives an
    // empty string, which the expected lists contain as their first entry.
    QStringList cardTitles(const StatsView& view)
    {
        QStringList titles;
        for (StatsCard* card : view.cards())
            titles.append(card->property("statsTitle").toString());
        return titles;
    }

    std::unique_ptr<ClipboardManager> manager;
};

// Collects text() of all descendants of type T, however deep and whether or not they are visible.
// The order is that of the object tree rather than of the screen, so tests look for a text in the
// list or sort it first.
template <typename T> QStringList texts(const QWidget* root)
{
    QStringList result;
    for (const T* text : root->findChildren<T*>())
        result.append(text->text());
    return result;
}

TEST_F(StatsViewTest, EmptyHistoryShowsOnlyThePickerAndTheEmptyState)
{
    // A history holding nothing but a deleted clip has to look the same as one with no clips.
    ClipboardItem trashed = clipAt(kNow);
    trashed.isDeleted = true;
    for (const QList<ClipboardItem>& history : {QList<ClipboardItem>{}, QList<ClipboardItem>{trashed}}) {
        manager->setItems(history);
        auto view = makeView();
        EXPECT_TRUE(view->showsEmptyState());
        EXPECT_TRUE(view->cards().isEmpty());
        const auto states = view->findChildren<DSEmptyState*>();
        ASSERT_EQ(states.size(), 1);
        EXPECT_GE(states.first()->minimumHeight(), 360);
        const QStringList shown = texts<DSText>(states.first());
        EXPECT_TRUE(shown.contains("No activity yet"));
        EXPECT_TRUE(shown.contains("Copy a few things and your patterns show up here."));
        EXPECT_TRUE(view->rangePicker()->isVisibleTo(view.get()));
    }
}

// The clip exists in the store but its board is locked, so visibleItems() is empty. The page has
// to go by the visible clips, otherwise its counts would reveal what a locked board holds.
TEST_F(StatsViewTest, ClipsOfClosedLockedBoardsLeaveThePageEmpty)
{
    ClipboardCollection board;
    board.name = QStringLiteral("Private");
    board.isLocked = true;
    manager->setCollections({board});
    ClipboardItem hidden = clipAt(kNow);
    hidden.collectionID = board.id;
    manager->setItems({hidden});
    ASSERT_TRUE(manager->visibleItems().isEmpty());
    EXPECT_TRUE(makeView()->showsEmptyState());
}

TEST_F(StatsViewTest, ClipsOutsideTheRangeShowZeroFigures)
{
    // Eighty days back is outside the default month range, yet the history isn't empty. The page
    // therefore shows its cards with zeros instead of the empty state, and the best streak of one
    // day still comes from this old clip.
    manager->setItems({clipAt(kNow.addingSeconds(-80 * 86400.0))});
    auto view = makeView();
    ASSERT_FALSE(view->showsEmptyState());
    EXPECT_EQ(cardTitles(*view), (QStringList{"", "Clips per day", "When you copy", "What you copy", "Top apps",
                                              "Top websites", "Privacy"}));
    const QStringList shown = texts<DSText>(view.get());
    for (const char* text : {"Clips", "0", "Per day", "0.0", "Reused", "0 characters", "best 1d", "0d",
                             "0 sensitive clips masked", "0 one-time codes auto-expired"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    const auto metrics = view->findChildren<MetricCard*>();
    ASSERT_EQ(metrics.size(), 4);
    // No clips before the range either: the clips tile has no change line.
    for (const MetricCard* metric : metrics)
        EXPECT_EQ(metric->hasFootnote(), !metric->accessibleName().startsWith("Clips"))
            << metric->accessibleName().toStdString();
    EXPECT_EQ(view->findChild<DSHeatmapGrid*>()->accessibleName(), "No activity");
    QStringList topApps = texts<DSText>(view->card("Top apps"));
    topApps.sort();
    EXPECT_EQ(topApps, (QStringList{"Nothing in this range", "Top apps"}));
}

TEST_F(StatsViewTest, PickingARangeStoresItAndRetitles)
{
    manager->setItems(oneDayOfClips());
    auto view = makeView();
    // With nothing stored in the preferences the page starts on the month.
    EXPECT_EQ(view->range(), StatsRange::month);
    // The picker as a user clicks it.
    view->resize(1000, 800);
    // The click is aimed at a segment's rectangle, so the page is sized and shown first for the
    // picker to have its final geometry.
    view->show();
    DSSegmented* picker = view->rangePicker();
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRects().first().center().toPoint());
    EXPECT_EQ(view->range(), StatsRange::day);
    EXPECT_EQ(preferences.value("statsRange").toString(), "24 Hours");
    EXPECT_NE(view->card("Clips per hour"), nullptr);
    EXPECT_TRUE(texts<DSText>(view.get()).contains("Per hour"));
    // The day range has one bar per hour.
    EXPECT_EQ(view->findChild<DSBarChart*>()->values().size(), 24);
    // The choice outlives the page.
    auto again = makeView();
    EXPECT_EQ(again->range(), StatsRange::day);
    EXPECT_EQ(again->rangePicker()->selection().toInt(), int(StatsRange::day));
}

// A page shown paints first and counts right after: both are let happen.
void showStatsPage(QWidget* view)
{
    view->show();
    // qWait keeps the event loop running, which a plain sleep would not, so the paint and the
    // count that follows it can take place.
    QTest::qWait(200);
}

TEST_F(StatsViewTest, HistoryChangesRebuildTheFigures)
{
    manager->setItems(oneDayOfClips());
    auto view = makeView();
    showStatsPage(view.get());
    EXPECT_EQ(view->snapshot().clips.size(), 9);
    // This list is kept and extended through the whole test: 9 clips, then 10, then 11 after the
    // hidden change.
    QList<ClipboardItem> more = manager->items();
    more.prepend(clipAt(kNow));
    manager->setItems(more);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->snapshot().clips.size(), 10);
    EXPECT_TRUE(texts<DSText>(view.get()).contains("10"));

    // A hidden page waits; shown again, it counts from the moment it shows.
    view->hide();
    more.prepend(clipAt(kNow));
    manager->setItems(more);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->snapshot().clips.size(), 10);
    // The clock moves while the page is hidden. A page that merely added the new clip to old
    // buckets would still end on the earlier day, so the last bucket shows whether the dates were
    // worked out again.
    clock.advance(2 * 86400.0);
    showStatsPage(view.get());
    EXPECT_EQ(view->snapshot().clips.size(), 11);
    EXPECT_EQ(view->snapshot().buckets.last().count, 0); // today, two days on
}

// Shown again with nothing to say otherwise, the page keeps its cards;
// after a change of the history its cards show the new figures, and only
// other cards or rows make them again.
TEST_F(StatsViewTest, APageShownAgainKeepsItsCardsUntilTheyWouldChange)
{
    manager->setItems(oneDayOfClips());
    auto view = makeView();
    view->resize(1000, 800);
    showStatsPage(view.get());
    ASSERT_FALSE(view->cards().isEmpty());
    // QPointer turns null when the card is deleted. A plain pointer could compare equal to a new
    // card allocated at the same address.
    const QPointer<StatsCard> shown = view->cards().first();
    view->hide();
    clock.advance(5.0);
    showStatsPage(view.get());
    EXPECT_EQ(view->cards().first(), shown.data()) << "the same figures";

    QList<QPointer<StatsCard>> before;
    for (StatsCard* card : view->cards())
        before.append(card);
    // Adds clips to what the store holds now, so the calls add up. The link is one the day's
    // history already has, so no new website row appears and the application is the only thing
    // that can add a row.
    const auto copyLinksFrom = [&](const QString& app, int times) {
        QList<ClipboardItem> more = manager->items();
        for (int i = 0; i < times; ++i) {
            ClipboardItem link = clipAt(kNow, ClipboardType::link, QStringLiteral("https://github.com/pindra/app"));
            link.sourceAppName = app;
            more.prepend(link);
        }
        manager->setItems(more);
    };
    // Sum of all bars, which equals the number of clips in the range whatever buckets they fall
    // into.
    const auto chartTotal = [&] {
        const QList<double> values = view->findChild<DSBarChart*>()->values();
        return std::accumulate(values.begin(), values.end(), 0.0);
    };

    // Hidden, and shown while visible: the same cards with the new figures.
    view->hide();
    copyLinksFrom(QStringLiteral("Firefox"), 2);
    QCoreApplication::processEvents();
    showStatsPage(view.get());
    copyLinksFrom(QStringLiteral("Firefox"), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->cards().size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(view->cards()[i], before[i].data()) << i;
    // 9 clips and 2 + 1 new ones make 12. Firefox rises from 4 to 7, and links from 3 to 6, half
    // of all clips.
    EXPECT_EQ(view->snapshot().clips.size(), 12);
    EXPECT_TRUE(texts<DSText>(view.get()).contains("12"));
    EXPECT_DOUBLE_EQ(chartTotal(), 12.0);
    EXPECT_TRUE(texts<DSText>(view->card("Top apps")).contains("7")) << "Firefox's copies";
    EXPECT_TRUE(texts<DSText>(view->card("What you copy")).contains(kindCountText(6, 12)));

    // An application more is a row more: the cards are made again.
    view->hide();
    copyLinksFrom(QStringLiteral("Editor"), 1);
    showStatsPage(view.get());
    // The pointer is null, so the old card was really deleted and not just left out of cards().
    EXPECT_FALSE(before.first());
    EXPECT_TRUE(texts<ElidedLine>(view->card("Top apps")).contains("Editor"));
    EXPECT_DOUBLE_EQ(chartTotal(), 13.0);
}

// A page shown for the first time counts again if the history changed or
// time went on since it was made.
TEST_F(StatsViewTest, AFirstShowingAfterAChangeCountsAgain)
{
    manager->setItems(oneDayOfClips());
    // The page has counted 9 clips on being built but isn't shown yet, so the change below finds
    // it waiting.
    auto changed = makeView();
    QList<ClipboardItem> more = manager->items();
    more.prepend(clipAt(kNow));
    manager->setItems(more);
    changed->show();
    EXPECT_EQ(changed->snapshot().clips.size(), 9) << "counted before the first frame";
    // Right after show() the old count still stands. The wait ends as soon as the new count is
    // there and fails after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed->snapshot().clips.size() == 10; }, 2000));

    auto later = makeView();
    // The history stays the same here and only the date moves, which alone must make the first
    // showing count again.
    clock.advance(2 * 86400.0);
    showStatsPage(later.get());
    EXPECT_EQ(later->snapshot().buckets.last().count, 0); // today, two days on
}

// A page that held on to the history would make the store copy all of it at
// its next change.
TEST_F(StatsViewTest, ThePageKeepsNoCopyOfTheHistory)
{
    manager->setItems(oneDayOfClips());
    QCoreApplication::processEvents();
    // QList shares its data between copies, and isDetached() is true only while a single list
    // refers to it. Pending events run first, so that the store is the sole holder before the page
    // exists and any later sharing comes from the page.
    ASSERT_TRUE(manager->items().isDetached());
    auto view = makeView();
    view->show();
    view->setRange(StatsRange::week);
    EXPECT_TRUE(manager->items().isDetached());
    QList<ClipboardItem> more = manager->items();
    more.prepend(clipAt(kNow));
    // Moved, because a copy left in `more` would share the data with the store and make the last
    // check fail through the test itself.
    manager->setItems(std::move(more));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->snapshot().clips.size(), 10);
    EXPECT_TRUE(manager->items().isDetached());
}

// The page is rebuilt on every change of the history for as long as Pindra
// runs: whatever one rebuild leaves behind grows without end. Three
// histories in turn (a month; a day without websites; clips outside the
// range, whose lists are empty) and one or two new clips each round.
TEST_F(StatsViewTest, RebuildingThePageLeavesNothingBehind)
{
    const QList<ClipboardCollection> boards = sampleBoards();
    manager->setCollections(boards);
    const QList<ClipboardItem> histories[] = {
        monthOfClips(boards), oneDayOfClips(), {clipAt(kNow.addingSeconds(-80 * 86400.0))}};
    auto view = makeView();
    view->resize(1000, 800);
    view->show();
    test::LiveObjects live;
    std::optional<test::ObjectCensus> warm;
    qsizetype counted = -1;
    for (int round = 0; round < 200; ++round) {
        QList<ClipboardItem> history = histories[round % 3];
        // Even rounds add one clip and odd rounds two. Together with the three histories the
        // pattern repeats every six rounds.
        for (int i = 0; i <= round % 2; ++i)
            history.prepend(clipAt(kNow.addingSeconds(-i)));
        manager->setItems(history);
        test::settleDeletions();
        // Neighbouring rounds always differ in their count, so an unchanged count means the page
        // wasn't rebuilt and the test would be measuring nothing. The starting value of -1 lets
        // the first round pass.
        ASSERT_NE(view->snapshot().clips.size(), counted) << "not rebuilt in round " << round;
        counted = view->snapshot().clips.size();
        // Caches fill in the first rounds; the last round repeats round 19's
        // history.
        if (round == 19)
            warm = test::ObjectCensus::take(*view, live);
    }
    ASSERT_TRUE(warm);
    EXPECT_EQ(test::ObjectCensus::take(*view, live), *warm);
}

TEST_F(StatsViewTest, DetailRowShowsOnlyListsWithEntries)
{
    ClipboardItem code = clipAt(kNow, ClipboardType::code);
    code.language = QStringLiteral("go");
    manager->setItems({code});
    // mid(6) skips the untitled figures card and the five titled cards before the detail lists.
    // What remains is the lists with entries, followed by Privacy.
    EXPECT_EQ(cardTitles(*makeView()).mid(6), (QStringList{"Code languages", "Privacy"}));

    const QList<ClipboardCollection> boards = sampleBoards();
    manager->setCollections(boards);
    ClipboardItem onBoard = clipAt(kNow);
    onBoard.collectionID = boards.first().id;
    manager->setItems({onBoard});
    EXPECT_EQ(cardTitles(*makeView()).mid(6), (QStringList{"Boards", "Privacy"}));
}

TEST_F(StatsViewTest, RowsAndBarsShowTheirShares)
{
    // A share this small would be 0.3 wide, so the bar is held at a minimum of 4 and stays
    // visible.
    EXPECT_DOUBLE_EQ(RankBar::fillWidth(300, 0.001), 4);
    EXPECT_DOUBLE_EQ(RankBar::fillWidth(300, 1), 300);
    EXPECT_DOUBLE_EQ(RankBar::fillWidth(300, 0.5), 150);

    QList<ClipboardItem> items;
    for (int i = 0; i < 4; ++i) {
        ClipboardItem item = clipAt(kNow, i < 3 ? ClipboardType::text : ClipboardType::link,
                                    QStringLiteral("https://example.com"));
        item.sourceAppName
            = i < 2 ? QStringLiteral(
                  "An application whose name is far too long for its row, really, much too long to be shown in "
                  "full on one line of a card that shares the page with another")
                    : QStringLiteral("Editor");
        items.append(item);
    }
    manager->setItems(items);
    auto view = makeView();
    view->resize(1000, 1200);
    view->show();
    QCoreApplication::processEvents();
    StatsCard* apps = view->card("Top apps");
    ASSERT_NE(apps, nullptr);
    const auto bars = apps->findChildren<RankBar*>();
    ASSERT_EQ(bars.size(), 2);
    // Both applications have two of the four clips, yet both bars are full: a bar is measured
    // against the largest row and not against the total, which would give 0.5.
    EXPECT_DOUBLE_EQ(bars[0]->fraction(), 1.0);
    EXPECT_DOUBLE_EQ(bars[1]->fraction(), 1.0);
    const auto names = apps->findChildren<ElidedLine*>();
    const auto longName = std::find_if(names.begin(), names.end(),
                                       [](ElidedLine* name) { return name->text().startsWith("An "); });
    ASSERT_NE(longName, names.end());
    // Cut short on its one line, inside the card.
    EXPECT_LT((*longName)->width(), (*longName)->sizeHint().width());
    EXPECT_EQ((*longName)->height(), (*longName)->sizeHint().height());
    // The name's trailing edge is mapped into the card's coordinates, since its own x is relative
    // to its direct parent.
    EXPECT_LT((*longName)->mapTo(apps, QPoint((*longName)->width(), 0)).x(), apps->width());
    // The count keeps its place at the trailing edge.
    const QStringList shown = texts<DSText>(apps);
    EXPECT_TRUE(shown.contains("2"));

    const auto* kinds = view->findChild<KindBar*>();
    ASSERT_NE(kinds, nullptr);
    const QList<QRectF> segments = kinds->segmentRects();
    ASSERT_EQ(segments.size(), 2);
    // Three of the four clips are text, so the first segment gets three quarters of the width left
    // after 12 is taken off. In a bar 412 wide that is 300, and the second segment starts 2 after
    // the first ends.
    EXPECT_DOUBLE_EQ(segments[0].width(), (kinds->width() - 12) * 3 / 4.0);
    EXPECT_DOUBLE_EQ(segments[1].left(), segments[0].right() + 2);
    EXPECT_TRUE(texts<DSText>(view->card("What you copy")).contains(QString::fromUtf8("3 · 75%")));
}

TEST_F(StatsViewTest, ScreenReadersGetOneElementPerRowAndTile)
{
    manager->setItems(oneDayOfClips());
    auto view = makeView();
    const auto metrics = view->findChildren<MetricCard*>();
    ASSERT_EQ(metrics.size(), 4);
    QStringList names;
    for (const MetricCard* metric : metrics)
        names.append(metric->accessibleName());
    EXPECT_TRUE(names.contains("Clips, 9")) << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains("Streak, 1d, best 1d")) << names.join(" | ").toStdString();
    EXPECT_EQ(view->findChild<DSBarChart*>()->accessibleName(), "Clips over time");
    // The hours 9 to 12 have two clips each, and the earliest of them is named. The character
    // before AM is a narrow no-break space, which an ordinary space wouldn't match.
    EXPECT_EQ(view->findChild<DSHeatmapGrid*>()->accessibleName(),
              QStringLiteral("Copy activity by weekday and hour. Busiest around 9\u202FAM."));
    QStringList rows;
    for (QWidget* widget : view->card("Top apps")->findChildren<QWidget*>()) {
        // A row's name is "application, count", so the comma tells rows from the card's title and
        // from unnamed widgets.
        if (!widget->accessibleName().isEmpty() && widget->accessibleName().contains(u','))
            rows.append(widget->accessibleName());
    }
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"Firefox, 4", "Terminal, 5"}));
    // Each row is one element; card titles are headings.
    for (QWidget* widget : view->card("Top apps")->findChildren<QWidget*>()) {
        if (widget->accessibleName() == "Firefox, 4") {
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(row, nullptr);
            // With no children, a screen reader reads the row once instead of stopping at its name
            // and count separately.
            EXPECT_EQ(row->childCount(), 0);
            EXPECT_EQ(row->text(QAccessible::Name), "Firefox, 4");
        }
        if (widget->accessibleName() == "Top apps") {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->role(), QAccessible::Heading);
        }
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(metrics.first())->childCount(), 0);
    EXPECT_EQ(view->rangePicker()->accessibleName(), "Range");
}

// ---- Pictures ----------------------------------------------------------------

class StatsGalleryTest : public StatsViewTest {
protected:
    // Writes one picture per appearance. A failed ASSERT here leaves only this helper, so the
    // calling test goes on to its next picture.
    void picture(const QString& name, const QLocale& locale, StatsRange range = StatsRange::month)
    {
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            // Stored before the page is built, because the page reads its range from the
            // preferences at that moment.
            storeStatsRange(preferences, range);
            const QString path = gallery::render(
                name, appearance,
                [&] {
                    auto view = makeView(locale);
                    // The page leaves its unique_ptr here, so this function no longer deletes it
                    // once it is handed to the renderer.
                    return view.release();
                },
                QSize(1000, 700),
                [](QWidget* widget) {
                    // The whole page, as tall as its content.
                    auto* view = static_cast<StatsView*>(widget);
                    QWidget* page = view->scrollArea()->widget();
                    // heightForWidth() is not positive when the layout's height doesn't depend on
                    // its width, and the size hint is used then. The picture is at least 700 high,
                    // so a short page still fills it.
                    const int height = std::max(700, page->heightForWidth(1000) > 0 ? page->heightForWidth(1000)
                                                                                    : page->sizeHint().height());
                    view->setFixedSize(1000, height);
                    // The surrounding window takes on the page's new size, and the events after it
                    // carry out the layout before the picture is taken.
                    view->window()->adjustSize();
                    QCoreApplication::processEvents();
                },
                statsPageBackground(), gallery::Settle::byPrepare);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        }
    }
};

// A card's body is drawn from a kept picture of its rim and plain fill: at
// any size, after another size and in either appearance, it is the rounded
// card filled and stroked whole.
TEST(StatsCardTest, BodyOfAnySizeIsTheCardFilledAndStrokedWhole)
{
    // The sizes go up and down and include narrow, tall and very small ones, so a picture kept
    // from one size is put to use at a quite different one.
    const QSize sizes[] = {{220, 140}, {157, 93}, {40, 30}, {55, 400}, {901, 617}, {47, 47}, {30, 20}};
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        QWidget parent;
        // The parent counts as shown and is laid out, but no window appears on the screen.
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.setProperty(appearanceProperty, appearance);
        parent.resize(960, 660);
        auto* card = new StatsCard(std::nullopt, 0, new QWidget, &parent);
        parent.show();
        QWidget* body = card->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(body, nullptr);
        for (const QSize& size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(appearance).toStdString());
            // setGeometry() never goes below a widget's minimum size, so the minimum is lifted for
            // sizes such as 30x20.
            card->setMinimumSize(0, 0);
            card->setGeometry(QRect(QPoint(10, 10), size));
            body->setGeometry(QRect(QPoint(0, 0), size));
            QImage whole(size, QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is compared.
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::Antialiasing);
                const QRectF bounds(QPointF(0, 0), QSizeF(size));
                painter.fillPath(continuousRoundedRect(bounds, 10), statsCardFill().resolved(appearance));
                painter.setPen(QPen(Color::dsBorder().resolved(appearance), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
            }
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            // Empty flags leave out the window background and the child widgets, so just the
            // body's own painting is compared, pixel for pixel.
            body->render(&drawn, QPoint(), QRegion(QRect(QPoint(), size)), QWidget::RenderFlags());
            EXPECT_EQ(drawn, whole);
        }
    }
}

TEST_F(StatsGalleryTest, EmptyHistory)
{
    picture(QStringLiteral("stats-empty-en"), QLocale(QStringLiteral("en_US")));
    picture(QStringLiteral("stats-empty-de"), QLocale(QStringLiteral("de_DE")));
}

TEST_F(StatsGalleryTest, OneDay)
{
    manager->setItems(oneDayOfClips());
    picture(QStringLiteral("stats-day-en"), QLocale(QStringLiteral("en_US")), StatsRange::day);
    picture(QStringLiteral("stats-day-de"), QLocale(QStringLiteral("de_DE")), StatsRange::day);
}

TEST_F(StatsGalleryTest, FullMonth)
{
    const QList<ClipboardCollection> boards = sampleBoards();
    manager->setCollections(boards);
    manager->setItems(monthOfClips(boards));
    picture(QStringLiteral("stats-month-en"), QLocale(QStringLiteral("en_US")));
    picture(QStringLiteral("stats-month-de"), QLocale(QStringLiteral("de_DE")));
    // The same history over a shorter range, in one language.
    picture(QStringLiteral("stats-week-en"), QLocale(QStringLiteral("en_US")), StatsRange::week);
}

// The page as a window of common screens shows it, from the top.
TEST_F(StatsGalleryTest, ScreenSizes)
{
    const QList<ClipboardCollection> boards = sampleBoards();
    manager->setCollections(boards);
    manager->setItems(monthOfClips(boards));
    for (const QSize size : {QSize(1366, 768), QSize(1440, 900)}) {
        const QString name = QStringLiteral("stats-month-%1x%2").arg(size.width()).arg(size.height());
        // The page is made 32 smaller each way and the picture is expected at the full size:
        // 1334x736 gives 1366x768. No prepare step is passed, so the page isn't stretched to its
        // content and the picture ends where the window would.
        const QString path = gallery::render(
            name, lightAppearanceName, [&] { return makeView().release(); }, size - QSize(32, 32), {},
            statsPageBackground(), gallery::Settle::byPrepare);
        ASSERT_FALSE(path.isEmpty());
        const QImage picture(path);
        EXPECT_EQ(picture.size(), size);
    }
}

} // namespace
} // namespace pindra
