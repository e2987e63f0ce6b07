/*
 * Shows clipboard statistics as a page of cards under a range picker, or an empty state when no
 * live clip is left. A picker change, a store signal or a showing of the page leads to a count:
 * the page takes a snapshot from the StatsTracker, either one it was given or one it owns, and
 * keeps it in m_snapshot. If the tracker has let its records go, awaitRecords asks for them on a
 * worker and the old figures stay until countAgain runs. A snapshot then goes through rebuild,
 * which makes the cards and notes their widgets in m_figures, or through showFigures, which writes
 * into those widgets and relies on showsSameShape having agreed first.
 */
#include "stats/views/StatsView.h"

#include "core/ClipboardManager.h"
#include "panels/ClipRowChrome.h"
#include "panels/cursor/HUDRows.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "stats/StatsTracker.h"
#include "stats/views/StatsWidgets.h"
#include "ui/AppearancePalette.h"
#include "ui/Charts.h"
#include "ui/DSLabels.h"
#include "ui/DSSelection.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pindra {

// The switch has no default, so a compiler can warn when a kind is added without a colour.
Color kindColor(ClipboardType type)
{
    switch (type) {
    case ClipboardType::text:
        return Color::tertiaryLabelColor();
    case ClipboardType::image:
        return Color::dsSky();
    case ClipboardType::color:
        return Color::dsAmber();
    case ClipboardType::link:
        return Color::dsAccent();
    case ClipboardType::code:
        return Color::dsIndigo();
    case ClipboardType::file:
        return Color::dsGreen();
    }
    // Reached only by a value outside the listed kinds, which is then drawn like text.
    return Color::tertiaryLabelColor();
}

// ---- KindBar -----------------------------------------------------------------

KindBar::KindBar(const QList<std::pair<ClipboardType, qint64>>& types, qint64 total, QWidget* parent)
    : QWidget(parent)
    , m_types(types)
    , m_total(std::max<qint64>(total, 1))
{
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The segments are worked out at paint time from these two members, so storing them and asking for
// a repaint is enough.
void KindBar::setTypes(const QList<std::pair<ClipboardType, qint64>>& types, qint64 total)
{
    m_types = types;
    // The total divides each count in kindSegmentWidth, so an empty range is taken as 1 rather
    // than 0.
    m_total = std::max<qint64>(total, 1);
    update();
}

// Lays the kinds out from the left in the order of m_types, with 2 pixels between them. In a bar
// 312 wide with counts 2 and 1 of 3, the widths are (312 − 12) × 2 ÷ 3 = 200 and 100, so the
// segments start at 0 and 202. The 12 taken off leaves room for the five gaps, 10 pixels, that six
// kinds need.
QList<QRectF> KindBar::segmentRects() const
{
    QList<QRectF> rects;
    qreal x = 0;
    for (const auto& [type, count] : m_types) {
        const qreal width = kindSegmentWidth(this->width(), count, m_total);
        rects.append(QRectF(x, 0, width, height()));
        x += width + 2;
    }
    return rects;
}

void KindBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounds the bar's two ends, and cuts off what runs past the right edge when several rare
    // kinds are raised to the minimum width of 4.
    painter.setClipPath(capsulePath(QRectF(rect())));
    // One rectangle per entry of m_types in the same order, so the index below picks the matching
    // colour.
    const QList<QRectF> rects = segmentRects();
    const QString appearance = appearanceName(this);
    for (qsizetype i = 0; i < rects.size(); ++i)
        painter.fillRect(rects[i], kindColor(m_types[i].first).resolved(appearance));
}

// ---- StatsView ---------------------------------------------------------------

namespace {

constexpr int kColumnMaxWidth = 980;
// Used between the cards of a row as well as between the rows, so the gaps match in both
// directions.
constexpr int kRowSpacing = 20;
// How long a page shown waits for its first frame before it counts anyway.
constexpr int kCountWithoutPaint = 100;
// How long after the first frame it counts: a frame's time, so that input
// and calls that came during the frame are taken first.
constexpr int kCountAfterFrame = 16;

// The scroll area's canvas in the page colour.
class PageCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), statsPageBackground().resolved(this));
    }
};

QFont nameFont()
{
    return systemFont(12, QFont::Medium);
}

QFont countFont()
{
    return systemFont(12);
}

} // namespace

// Builds the fixed frame (scroll area, canvas, centred column, picker) once; the cards come from
// refresh at the end and are replaced later without touching the frame. The stored range is read
// before the picker is made, so the picker starts on it.
StatsView::StatsView(ClipboardManager& manager, Preferences& preferences, Clock& clock, StatsViewOptions options,
                     QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_options(std::move(options))
    , m_range(storedStatsRange(preferences))
    , m_tracker(m_options.tracker)
{
    // A given tracker has sorted its records into the days and hours of its own zone, so the
    // labels must use that zone and not the one in the options. Otherwise the page makes its own
    // tracker in the options' zone, as a child that goes with the page.
    if (m_tracker)
        m_options.zone = m_tracker->zone();
    else
        m_tracker = new StatsTracker(manager, clock, m_options.zone, this);
    setAccessibleName(QStringLiteral("Statistics"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's controls are the stops; reaching one scrolls it into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);

    auto* canvas = new PageCanvas;
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(kColumnMaxWidth);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(32, 28, 32, 28);
    m_column->setSpacing(kRowSpacing);
    // The column has the only stretch factor, so it takes the full width up to kColumnMaxWidth;
    // beyond that the two empty stretches share the rest and keep it centred.
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);

    QList<DSSegmentOption> segments;
    // Each segment carries the range as an int, which the selectionChanged handler turns back into
    // a StatsRange.
    for (StatsRange range : allStatsRanges)
        segments.append(DSSegmentOption{int(range), rawValue(range), std::nullopt});
    m_picker = new DSSegmented(segments, int(m_range), false, column);
    m_picker->setAccessibleName(QStringLiteral("Range"));
    connect(m_picker, &DSSegmented::selectionChanged, this,
            [this](const QVariant& value) { setRange(StatsRange(value.toInt())); });
    auto* header = new QHBoxLayout;
    header->addStretch();
    header->addWidget(m_picker);
    m_column->addLayout(header);
    // Keeps short content at the top. The header is item 0 and this stretch follows it, so rebuild
    // inserts the cards at index 1, between the two.
    m_column->addStretch(1);
    m_scroll->setWidget(canvas);
    // Watches the viewport for resizes only; the canvas gets the same filter in showEvent, for its
    // paints.
    m_scroll->viewport()->installEventFilter(this);

    // The visible history changes with the clips, and with the boards that
    // hide theirs.
    for (auto signal : {&ClipboardManager::itemsChanged, &ClipboardManager::collectionsChanged,
                        &ClipboardManager::unlockedBoardIDsChanged}) {
        // The flag is set even while the page is hidden and scheduleRefresh does nothing, so that
        // the next showing knows its figures may be out of date.
        connect(&m_manager, signal, this, [this] {
            m_historyChanged = true;
            scheduleRefresh();
        });
    }
    // The page is not visible yet, so this never waits in awaitRecords: it shows the range's last
    // figures or counts before the constructor returns.
    refresh();
}

StatsView::~StatsView()
{
    // A page destroyed while shown may not have given its hold back in hideEvent. A tracker owned
    // by the page is still alive here, since child objects are deleted after this body has run.
    if (m_holdsRecords)
        m_tracker->holdRecords(false);
}

// m_range must change before refresh, which counts for it. The picker is set as well because a
// caller other than the picker may choose the range.
void StatsView::setRange(StatsRange range)
{
    storeStatsRange(m_preferences, range);
    m_range = range;
    m_picker->setSelection(int(range));
    refresh();
}

// Gathers a burst of store signals into one count on the next turn of the event loop: ten changes
// in one go set the flag once and start one timer.
void StatsView::scheduleRefresh()
{
    // A hidden page builds its figures when it is shown again.
    if (m_refreshPending || !isVisible())
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // rebuild and showSnapshot clear the flag, so a page brought up to date by another route
        // before this runs is not counted twice.
        if (!m_refreshPending)
            return;
        // The count will come through countAgain once the records are back. The flag is cleared so
        // that a later change can schedule again.
        if (awaitRecords()) {
            m_refreshPending = false;
            return;
        }
        const Date now = m_clock.now();
        StatsSnapshot snapshot = countNow(now);
        showSnapshot(std::move(snapshot), now);
    });
}

// Takes the hold on the records, then decides whether the figures need a new count. The count is
// put off until after the first paint.
void StatsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The exchange keeps holds and releases in pairs, as the tracker keeps a plain number of
    // holds. This comes before the spontaneous check because hideEvent releases the hold for
    // spontaneous hides too.
    if (!std::exchange(m_holdsRecords, true))
        m_tracker->holdRecords(true);
    // Spontaneous events come from the window system, such as a window restored after being
    // minimised. They take the hold again but start no count.
    if (event->spontaneous())
        return;
    // The window follows the clock: a page shown again starts from now. Its
    // first showing, right after it was made over the same history, is the
    // same look at it.
    const bool justMade = !m_shown && !m_historyChanged && std::abs(m_clock.now().secondsSince(m_builtAt)) < 1.0;
    m_shown = true;
    if (justMade)
        return;
    // The page shows at once with the figures it holds; those of now are
    // counted once it has painted, so a visit does not wait for a look at
    // every clip before its first frame.
    m_countAfterPaint = true;
    // Installing the filter at each showing does not stack up: Qt keeps one entry for the same
    // filter object.
    if (QWidget* canvas = m_scroll->widget())
        canvas->installEventFilter(this);
    // A window that paints nothing (covered, on another desktop) still
    // counts.
    QTimer::singleShot(kCountWithoutPaint, this, [this] {
        // The paint and this timer both take the flag, so one showing counts once. If the first
        // paint comes after 30 ms, the count runs at about 46 ms, and the timer at 100 ms finds
        // the flag already down.
        if (std::exchange(m_countAfterPaint, false))
            countAgain();
    });
}

// Without the hold, the tracker is free to let the records go while the page is away.
void StatsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (std::exchange(m_holdsRecords, false))
        m_tracker->holdRecords(false);
}

// Returns true when the caller must stop, because countAgain will run once the records are there;
// false means it may count now. While m_awaitsRecords is set, further calls start nothing new.
bool StatsView::awaitRecords()
{
    // Let go of while the page was away: read again on a worker, and
    // counted once they are back, so that the page does not wait for a look
    // at every clip meanwhile. The figures shown stay until then.
    if (m_awaitsRecords)
        return true;
    // With a build already running the caller goes on, and the tracker's snapshot waits for it.
    // Without content there are no figures to leave on screen, so the page counts directly.
    if (m_tracker->hasRecords() || m_tracker->isBuilding() || !m_content)
        return false;
    // Stays set if a change in the history stops the build: the tracker then signals nothing,
    // builds again once the history rests, and the waiting callback runs after that build.
    m_awaitsRecords = true;
    // The worker counts the range shown, so that the page's figures come
    // back with the records rather than after a look at every clip here.
    m_tracker->whenRecords(
        this,
        [this] {
            // Must be cleared before countAgain, which calls awaitRecords itself and would
            // otherwise turn back at once.
            m_awaitsRecords = false;
            countAgain();
        },
        StatsTracker::Count{m_range, m_clock.now()});
    return true;
}

// Counts for a page already on screen, after its first paint or when records have come back. It
// prefers the worker's count and falls back to counting here.
void StatsView::countAgain()
{
    // Hidden meanwhile: counted when it shows again.
    if (!isVisible())
        return;
    if (awaitRecords())
        return;
    // Its cards are made again only when they would say something else.
    Date now = m_clock.now();
    StatsSnapshot snapshot;
    // The tracker hands this out once, and only if the range, the history and the boards are still
    // those it was counted from. Its own moment replaces now, so that m_builtAt says when the
    // figures were true.
    if (auto counted = m_tracker->takeCounted(m_range)) {
        snapshot = std::move(counted->first);
        now = counted->second;
    } else {
        snapshot = countNow(now);
    }
    // Equal figures are not enough to leave the page alone: whether cards or the empty state are
    // shown depends on hasLiveClips, which is asked of the tracker and not of the snapshot.
    if (snapshot == m_snapshot && m_showsEmptyState == !m_tracker->hasLiveClips()) {
        m_historyChanged = false;
        m_builtAt = now;
        return;
    }
    showSnapshot(std::move(snapshot), now);
}

// The shape test compares against m_snapshot and m_figures, so it must run before m_snapshot is
// replaced.
void StatsView::showSnapshot(StatsSnapshot snapshot, Date now)
{
    // Other figures in the same cards and rows are shown by them.
    if (!showsSameShape(snapshot)) {
        rebuild(std::move(snapshot), now);
        return;
    }
    m_refreshPending = false;
    m_historyChanged = false;
    m_builtAt = now;
    m_snapshot = std::move(snapshot);
    showFigures(m_snapshot);
}

// Reads the clock at each call, because hour labels are written for the current day.
StatsLocale StatsView::statsLocale() const
{
    return StatsLocale{m_options.locale, m_options.zone, m_clock.now()};
}

// May block: the tracker waits for a running build and brings stale records in line on this thread
// before it counts.
StatsSnapshot StatsView::countNow(Date now)
{
    // The page shows counts only: the clips themselves stay in the history.
    StatsSnapshot snapshot = m_tracker->snapshot(m_range, now);
    snapshot.clips = snapshot.clips.countOnly();
    return snapshot;
}

// Makes the page for m_range by one of three routes: wait for records while visible, show the
// range's last figures, or count now. The last two make the cards afresh.
void StatsView::refresh()
{
    const Date now = m_clock.now();
    // Another range chosen on the page while its records are let go of or
    // read back: counted once they are back.
    if (isVisible() && awaitRecords())
        return;
    if (!m_tracker->hasRecords() && !m_tracker->isBuilding()) {
        // A page made meanwhile shows the range's last figures, counted
        // again when it shows.
        if (std::optional<StatsSnapshot> last = m_tracker->lastSnapshot(m_range)) {
            // rebuild clears m_historyChanged, so it is set again afterwards. That keeps the first
            // showing from taking these older figures for a fresh count.
            rebuild(std::move(*last), now);
            m_historyChanged = true;
            return;
        }
    }
    StatsSnapshot snapshot = countNow(now);
    // Made while away (ahead of a visit): the records the store's tracker
    // keeps go before the cards bring in their number and date formats, so
    // that the two do not add up; the visit reads them again on a worker.
    if (!isVisible() && m_options.tracker)
        m_tracker->letGoOfRecords(/*giveBackHeap=*/true);
    // Works even when the records were just let go of: hasLiveClips then answers with what the
    // last snapshot found.
    rebuild(std::move(snapshot), now);
}

// Replaces all the cards. The snapshot is stored first because the sections are built from
// m_snapshot, and the choice of the empty state is noted for countAgain and showsSameShape to
// compare with.
void StatsView::rebuild(StatsSnapshot snapshot, Date now)
{
    m_refreshPending = false;
    m_historyChanged = false;
    m_builtAt = now;
    m_snapshot = std::move(snapshot);
    m_showsEmptyState = !m_tracker->hasLiveClips();

    // Deleting the widget at once also takes it out of the column's layout, so the new content can
    // go in at the same index.
    if (m_content)
        delete m_content;
    // Its pointers led into the content just deleted. It is emptied before the sections below fill
    // it, since they append to its lists.
    m_figures = Shown();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    if (m_showsEmptyState) {
        auto* empty = new DSEmptyState(kStatsEmptySymbol, kStatsEmptyTitle, kStatsEmptyMessage, content);
        empty->setMinimumHeight(360);
        layout->addWidget(empty);
    } else {
        layout->addWidget(new StatsCard(std::nullopt, 0, metricsRow(m_snapshot), content));
        layout->addWidget(activitySection(m_snapshot));
        layout->addWidget(sectionsRow({whenYouCopySection(m_snapshot), whatYouCopySection(m_snapshot)}));
        layout->addWidget(topListsRow(m_snapshot));
        layout->addWidget(detailCardsRow(m_snapshot));
    }
    // Until it is inserted here the content has no parent; the layout then gives it to the column
    // widget, which owns it from then on.
    m_content = content;
    m_column->insertWidget(1, content);
    // A layout shows a new child of a visible page only later; the height
    // below counts it now.
    content->setVisible(true);
    fitCanvasHeight();
}

// Only watches: both cases pass the event on through the base class.
bool StatsView::eventFilter(QObject* watched, QEvent* event)
{
    // The cards' height depends on their width, so a new viewport width needs a new page height.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitCanvasHeight();
    // Once this frame is out and what waited behind it has been answered.
    if (event->type() == QEvent::Paint && watched == m_scroll->widget() && std::exchange(m_countAfterPaint, false))
        QTimer::singleShot(kCountAfterFrame, this, &StatsView::countAgain);
    return QWidget::eventFilter(watched, event);
}

void StatsView::fitCanvasHeight()
{
    // The scroll area leaves the page at the viewport's height, cards with
    // a height for their width included: the page asks for its full height.
    QWidget* canvas = m_scroll->widget();
    // Layouts cache their size hints. Both the column and the canvas layout around it are
    // invalidated, or the height below could be that of the cards before the change.
    m_column->invalidate();
    canvas->layout()->invalidate();
    // heightForWidth gives −1 when nothing in the layout has a height for its width. The larger of
    // the two is used, so −1 against a minimum of 640 gives 640.
    const int height = canvas->heightForWidth(m_scroll->viewport()->width());
    canvas->setMinimumHeight(std::max(height, canvas->layout()->minimumSize().height()));
}

QList<StatsCard*> StatsView::cards() const
{
    if (!m_content)
        return {};
    return m_content->findChildren<StatsCard*>();
}

// Finds a card by the property titledCard sets. The card of summary tiles has no such property,
// and a title not on the page gives null.
StatsCard* StatsView::card(const QString& title) const
{
    for (StatsCard* card : cards()) {
        if (card->property("statsTitle").toString() == title)
            return card;
    }
    return nullptr;
}

// Gives the cards equal shares of the width through the same stretch factor, and takes ownership
// of them through the layout.
QWidget* StatsView::sectionsRow(const QList<QWidget*>& cards)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    for (QWidget* card : cards)
        layout->addWidget(card, 1);
    return row;
}

namespace {

StatsCard* titledCard(const QString& title, QWidget* content)
{
    auto* card = new StatsCard(title, 16, content);
    card->setProperty("statsTitle", title);
    return card;
}

} // namespace

// The tiles are made in the order of tileFigures, and showFigures later fills them by the same
// index: clips, average, streak, reused. A change to one order must be made in the other.
QWidget* StatsView::metricsRow(const StatsSnapshot& snapshot)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<TileFigures> figures = tileFigures(snapshot);
    const QList<MetricCard*> tiles{
        new MetricCard(QStringLiteral("Clips"), figures[0].value, QStringLiteral("doc.on.doc"), Color::dsAccent(),
                       figures[0].footnote, row),
        new MetricCard(averageTitle(m_range), figures[1].value, QStringLiteral("calendar"), Color::dsGreen(),
                       figures[1].footnote, row),
        new MetricCard(QStringLiteral("Streak"), figures[2].value, QStringLiteral("flame"), Color::dsAmber(),
                       figures[2].footnote, row),
        new MetricCard(QStringLiteral("Reused"), figures[3].value, QStringLiteral("arrow.uturn.backward"),
                       Color::dsViolet(), figures[3].footnote, row),
    };
    m_figures.tiles = tiles;
    // A line goes before each tile but the first, so four tiles get three lines.
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (i > 0)
            layout->addWidget(statsHairline(row));
        layout->addWidget(tiles[i], 1);
    }
    return row;
}

// Only the first footnote can be missing, when there is no previous window to compare with; the
// other three are given for any snapshot. showsSameShape counts on this and checks the first tile
// alone.
QList<StatsView::TileFigures> StatsView::tileFigures(const StatsSnapshot& snapshot) const
{
    return {{clipsValue(snapshot), changeText(snapshot)},
            {averageValue(snapshot.dailyAverage), QStringLiteral("average")},
            {streakValue(snapshot.currentStreak), bestStreakText(snapshot.longestStreak)},
            {reusesValue(snapshot), charactersFootnote(snapshot.characters, m_options.locale)}};
}

// Appends to both lists without clearing them, so callers pass empty ones. Each bucket adds one
// value and one label, which keeps the two lists the same length.
void StatsView::chartBars(const StatsSnapshot& snapshot, QList<double>& values, QStringList& labels) const
{
    const StatsLocale locale = statsLocale();
    for (const StatsSnapshot::Bucket& bucket : snapshot.buckets) {
        values.append(double(bucket.count));
        labels.append(snapshot.bucketUnit == StatsSnapshot::Unit::hour ? hourText(bucket.date, locale)
                                                                       : dayText(bucket.date, locale));
    }
}

// The title is written here and not in showFigures, so a change of bucket unit has to lead to a
// rebuild; showsSameShape sees to that.
StatsCard* StatsView::activitySection(const StatsSnapshot& snapshot)
{
    auto* chart = new DSBarChart(Color::dsAccent());
    QList<double> values;
    QStringList labels;
    chartBars(snapshot, values, labels);
    chart->setBars(values, labels);
    m_figures.chart = chart;
    setAccessibleElement(chart, QAccessible::Chart, kStatsChartAccessibleName);
    return titledCard(activityTitle(snapshot.bucketUnit), chart);
}

StatsCard* StatsView::whenYouCopySection(const StatsSnapshot& snapshot)
{
    const StatsLocale locale = statsLocale();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Without a caption m_figures.busiest stays null, and that null is how showsSameShape knows
    // that the line is absent.
    if (const auto caption = busiestCaption(snapshot, locale)) {
        m_figures.busiest = static_cast<DSText*>(
            statsText(*caption, systemFont(12), Color::secondaryLabelColor(), content));
        layout->addWidget(m_figures.busiest);
    }
    auto* grid = new DSHeatmapGrid(Color::dsAccent(), content);
    m_figures.heatmap = grid;
    QList<QList<qint64>> counts;
    for (const auto& row : snapshot.heatmap)
        counts.append(QList<qint64>(row.begin(), row.end()));
    grid->setCells(counts, veryShortWeekdaySymbols(locale.locale), kHeatmapAxisLabels);
    // The locale is captured by value because the grid asks for tooltips long after this function
    // has returned.
    grid->setTooltips(
        [locale](int row, int hour, qint64 count) { return heatmapCellTooltip(row, hour, count, locale); });
    setAccessibleElement(grid, QAccessible::Chart, heatmapAccessibleLabel(snapshot, locale));
    layout->addWidget(grid);
    return titledCard(QStringLiteral("When you copy"), content);
}

StatsCard* StatsView::whatYouCopySection(const StatsSnapshot& snapshot)
{
    // An empty range still passes a total of 1, so the shares come out as 0% rather than a
    // division by zero.
    return titledCard(QStringLiteral("What you copy"),
                      typeBreakdown(snapshot, std::max<qint64>(snapshot.clips.size(), 1)));
}

// Draws the bar and one row for each kind, both in the order of snapshot.types. With 3 clips, a
// kind counted twice reads "2 · 67%" and one counted once "1 · 33%".
QWidget* StatsView::typeBreakdown(const StatsSnapshot& snapshot, qint64 total)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_figures.kinds = new KindBar(snapshot.types, total, content);
    layout->addWidget(m_figures.kinds);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (const auto& [type, count] : snapshot.types) {
        auto* row = new QWidget(content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const ShownKindRow shown{
            row, new ColorDot(kindColor(type), 8, row),
            new DSText(kindName(type), nameFont(), Color::labelColor(), row),
            new DSText(kindCountText(count, total), countFont(), Color::tertiaryLabelColor(), row)};
        // Kept in the order of snapshot.types, as showFigures pairs rows and kinds by index.
        m_figures.kindRows.append(shown);
        line->addWidget(shown.dot);
        line->addWidget(shown.name);
        line->addStretch();
        line->addWidget(shown.count);
        // The row speaks as one element, with the name and the count in a single text.
        setAccessibleElement(row, QAccessible::StaticText,
                             kindName(type) + QStringLiteral(", ") + kindCountText(count, total));
        rows->addWidget(row);
    }
    layout->addLayout(rows);
    return content;
}

// Makes one line of a ranked list and adds its widgets to m_rankedRowsMade, which rankedCard then
// files under the card's title.
QWidget* StatsView::rankedRow(const StatsSnapshot::Ranked& entry, qint64 maxCount, const Color& color, RowIcon icon,
                              const StatsSnapshot& snapshot)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The name, and below it the bundle ID, are remembered so that showFigures can tell whether
    // the row still stands for the same application.
    ShownRankedRow shown{row, nullptr, nullptr, nullptr, nullptr, entry.name, std::nullopt};
    if (icon == RowIcon::app) {
        // A name without a known bundle ID still gets an icon widget, with no ID and only the name
        // to go by.
        const auto bundleID = snapshot.appBundleIDs.constFind(entry.name);
        if (bundleID != snapshot.appBundleIDs.constEnd())
            shown.shownBundleID = *bundleID;
        shown.icon = new HUDAppIcon(m_options.appIcons, shown.shownBundleID, entry.name, 20, row);
        layout->addWidget(shown.icon);
    } else if (icon == RowIcon::globe) {
        // The 12-point globe sits centred in a 20 by 20 frame, the size of an application icon, so
        // names line up alike in both lists. It is not kept in shown.icon, so showFigures leaves
        // it alone.
        auto* globe = new SymbolView(QStringLiteral("globe"), 12, Color::tertiaryLabelColor(), row);
        auto* frame = new QWidget(row);
        frame->setFixedSize(20, 20);
        auto* centre = new QHBoxLayout(frame);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(globe, 0, Qt::AlignCenter);
        layout->addWidget(frame);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    shown.name = new ElidedLine(entry.name, nameFont(), Color::labelColor(), row);
    shown.count = new DSText(QString::number(entry.count), countFont(), Color::tertiaryLabelColor(), row);
    // The bar's length is relative to the list's first entry: with a maximum of 8, a count of 6
    // fills 0.75 of it.
    shown.bar = new RankBar(double(entry.count) / double(std::max<qint64>(maxCount, 1)), color, row);
    m_rankedRowsMade.append(shown);
    line->addWidget(shown.name, 1);
    line->addWidget(shown.count);
    column->addLayout(line);
    column->addWidget(shown.bar);
    layout->addLayout(column, 1);
    setAccessibleElement(row, QAccessible::StaticText,
                         entry.name + QStringLiteral(", ") + QString::number(entry.count));
    return row;
}

StatsCard* StatsView::rankedCard(const QString& title, const QList<StatsSnapshot::Ranked>& rows, const Color& color,
                                 RowIcon icon, const StatsSnapshot& snapshot)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Starts the collection afresh, so that this card files only its own rows.
    m_rankedRowsMade.clear();
    if (rows.isEmpty()) {
        layout->addWidget(statsText(kStatsNothingInRange, countFont(), Color::tertiaryLabelColor(), content));
        // An empty list is filed too: showsSameShape compares the number of titles, and the two
        // top lists count there even without entries.
        m_figures.ranked.insert(title, {});
        return titledCard(title, content);
    }
    // Made only where the card's layout takes it: a layout no widget owns
    // outlives every refresh.
    auto* list = new QVBoxLayout;
    list->setSpacing(12);
    layout->addLayout(list);
    // Takes the first entry's count as the largest, so the rows must come sorted with the highest
    // count first.
    const qint64 maxCount = std::max<qint64>(rows.first().count, 1);
    for (const StatsSnapshot::Ranked& row : rows)
        list->addWidget(rankedRow(row, maxCount, color, icon, snapshot));
    m_figures.ranked.insert(title, std::exchange(m_rankedRowsMade, {}));
    return titledCard(title, content);
}

// The pointers lead into the snapshot passed in, so the result must not outlive it. The titles are
// also the keys of m_figures.ranked and have to match those given to rankedCard in topListsRow and
// detailCardsRow.
QList<std::pair<QString, const QList<StatsSnapshot::Ranked>*>>
StatsView::rankedLists(const StatsSnapshot& snapshot) const
{
    // The two top lists always show; the others only with entries.
    QList<std::pair<QString, const QList<StatsSnapshot::Ranked>*>> lists{
        {QStringLiteral("Top apps"), &snapshot.apps}, {QStringLiteral("Top websites"), &snapshot.sites}};
    if (!snapshot.languages.isEmpty())
        lists.append({QStringLiteral("Code languages"), &snapshot.languages});
    if (!snapshot.boards.isEmpty())
        lists.append({QStringLiteral("Boards"), &snapshot.boards});
    return lists;
}

// Tells whether showFigures can write this snapshot into the widgets on the page. It compares only
// what decides which widgets exist, such as row counts and optional lines; names, colours and
// numbers may differ.
bool StatsView::showsSameShape(const StatsSnapshot& snapshot) const
{
    if (!m_content || m_showsEmptyState || !m_tracker->hasLiveClips())
        return false;
    // The unit also decides the activity card's title, which showFigures does not write again.
    if (snapshot.bucketUnit != m_snapshot.bucketUnit || snapshot.buckets.size() != m_snapshot.buckets.size())
        return false;
    // The size is tested first because the second test reads tile 0.
    if (m_figures.tiles.size() != 4 || m_figures.tiles[0]->hasFootnote() != changeText(snapshot).has_value())
        return false;
    if ((m_figures.busiest != nullptr) != busiestCaption(snapshot, statsLocale()).has_value())
        return false;
    // The number of kinds is enough: showFigures gives each row its colour and name again, so
    // different kinds can use the same rows.
    if (snapshot.types.size() != m_figures.kindRows.size())
        return false;
    const auto lists = rankedLists(snapshot);
    if (lists.size() != m_figures.ranked.size())
        return false;
    // Equal sizes do not prove the same titles. If "Code languages" goes as "Boards" appears, both
    // sides have three lists, and the lookup by title finds the difference.
    for (const auto& [title, rows] : lists) {
        const auto shown = m_figures.ranked.constFind(title);
        if (shown == m_figures.ranked.constEnd() || shown->size() != rows->size())
            return false;
    }
    return true;
}

// Writes the snapshot into the existing widgets. It indexes tiles, kind rows and ranked rows
// without checking their number, so it may run only after showsSameShape has returned true for
// this snapshot.
void StatsView::showFigures(const StatsSnapshot& snapshot)
{
    const QList<TileFigures> figures = tileFigures(snapshot);
    for (qsizetype i = 0; i < figures.size(); ++i)
        m_figures.tiles[i]->setFigures(figures[i].value, figures[i].footnote);

    QList<double> values;
    QStringList labels;
    chartBars(snapshot, values, labels);
    m_figures.chart->setBars(values, labels);

    const StatsLocale locale = statsLocale();
    if (m_figures.busiest)
        m_figures.busiest->setText(busiestCaption(snapshot, locale).value_or(QString()));
    QList<QList<qint64>> counts;
    for (const auto& row : snapshot.heatmap)
        counts.append(QList<qint64>(row.begin(), row.end()));
    m_figures.heatmap->setCells(counts, veryShortWeekdaySymbols(locale.locale), kHeatmapAxisLabels);
    // The tooltips are set again because the earlier function holds an older StatsLocale, with the
    // day that was current then.
    m_figures.heatmap->setTooltips(
        [locale](int row, int hour, qint64 count) { return heatmapCellTooltip(row, hour, count, locale); });
    m_figures.heatmap->setAccessibleName(heatmapAccessibleLabel(snapshot, locale));

    const qint64 total = std::max<qint64>(snapshot.clips.size(), 1);
    m_figures.kinds->setTypes(snapshot.types, total);
    for (qsizetype i = 0; i < snapshot.types.size(); ++i) {
        const auto& [type, count] = snapshot.types[i];
        const ShownKindRow& row = m_figures.kindRows[i];
        row.dot->setColor(kindColor(type));
        row.name->setText(kindName(type));
        row.count->setText(kindCountText(count, total));
        row.row->setAccessibleName(kindName(type) + QStringLiteral(", ") + kindCountText(count, total));
    }

    for (const auto& [title, rows] : rankedLists(snapshot)) {
        // The shape check has found each title already, so this does not add an empty entry. It is
        // a reference, so the names and IDs noted below stay for the next update.
        QList<ShownRankedRow>& shown = m_figures.ranked[title];
        const qint64 maxCount = rows->isEmpty() ? 1 : std::max<qint64>(rows->first().count, 1);
        for (qsizetype i = 0; i < rows->size(); ++i) {
            const StatsSnapshot::Ranked& entry = rows->at(i);
            ShownRankedRow& row = shown[i];
            // Only rows of the application list have an icon widget here.
            if (row.icon) {
                const auto found = snapshot.appBundleIDs.constFind(entry.name);
                const std::optional<QString> bundleID = found == snapshot.appBundleIDs.constEnd()
                                                            ? std::nullopt
                                                            : std::optional<QString>(*found);
                // Looking an icon up costs; the same application keeps its own.
                if (entry.name != row.shownName || bundleID != row.shownBundleID)
                    row.icon->setApp(m_options.appIcons, bundleID, entry.name);
                row.shownBundleID = bundleID;
            }
            // Must follow the icon step, which compares the new name with the one shown before.
            row.shownName = entry.name;
            row.name->setText(entry.name);
            row.count->setText(QString::number(entry.count));
            row.bar->setFraction(double(entry.count) / double(maxCount));
            row.row->setAccessibleName(entry.name + QStringLiteral(", ") + QString::number(entry.count));
        }
    }

    // The same order as in privacySection, since the lines are matched by index.
    const QString lines[] = {sensitiveLine(snapshot.sensitive), oneTimeCodesLine(snapshot.oneTimeCodes)};
    for (qsizetype i = 0; i < m_figures.privacyLines.size() && i < 2; ++i)
        m_figures.privacyLines[i]->setText(lines[i]);
    // A text that now takes another line changes the page's height.
    fitCanvasHeight();
}

// Both cards are made even for empty lists, which then say that the range has nothing.
QWidget* StatsView::topListsRow(const StatsSnapshot& snapshot)
{
    return sectionsRow(
        {rankedCard(QStringLiteral("Top apps"), snapshot.apps, Color::dsAccent(), RowIcon::app, snapshot),
         rankedCard(QStringLiteral("Top websites"), snapshot.sites, Color::dsSky(), RowIcon::globe, snapshot)});
}

// Languages and boards appear under the same conditions as in rankedLists; if they differed,
// showsSameShape would compare the page with the wrong set of cards. The privacy card is added in
// any case, so the row holds one to three cards.
QWidget* StatsView::detailCardsRow(const StatsSnapshot& snapshot)
{
    QList<QWidget*> cards;
    if (!snapshot.languages.isEmpty())
        cards.append(rankedCard(QStringLiteral("Code languages"), snapshot.languages, Color::dsIndigo(), RowIcon::none,
                                snapshot));
    if (!snapshot.boards.isEmpty())
        cards.append(rankedCard(QStringLiteral("Boards"), snapshot.boards, Color::dsViolet(), RowIcon::none, snapshot));
    cards.append(privacySection(snapshot));
    return sectionsRow(cards);
}

// Both lines are made whatever their counts, zero included, so they play no part in the shape
// check.
StatsCard* StatsView::privacySection(const StatsSnapshot& snapshot)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const std::pair<QString, QString> lines[] = {{QStringLiteral("eye.slash"), sensitiveLine(snapshot.sensitive)},
                                                 {QStringLiteral("key"), oneTimeCodesLine(snapshot.oneTimeCodes)}};
    for (const auto& [symbol, text] : lines) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new SymbolView(symbol, 12, Color::secondaryLabelColor(), content));
        auto* shown = static_cast<DSText*>(statsText(text, systemFont(12), Color::secondaryLabelColor(), content));
        m_figures.privacyLines.append(shown);
        line->addWidget(shown);
        line->addStretch();
        layout->addLayout(line);
    }
    return titledCard(QStringLiteral("Privacy"), content);
}

} // namespace pindra
