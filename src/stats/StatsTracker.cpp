#include "stats/StatsTracker.h"

#include "core/ClipboardManager.h"
#include "core/HistoryLease.h"
#include "platform/Clock.h"
#include "platform/WorkerPool.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace pindra {

namespace {

// The texts read ahead on the worker: those the longest range can count,
// with a day to spare for the start of its first day.
constexpr double kMeasuredSeconds = 31 * 86400.0;

// A history this much longer or shorter than the records (a history read
// again, or erased) is read again on the worker rather than at the page's
// next showing.
constexpr qsizetype kRebuiltFrom = 1000;

// How long the history rests before the records follow its changes on the
// worker.
constexpr std::chrono::milliseconds kFollowDelay(1000);

} // namespace

StatsTracker::StatsTracker(ClipboardManager& manager, Clock& clock, const QTimeZone& zone, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_clock(clock)
    , m_zone(zone)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] { adopt(/*wait=*/false); });
    // Boards, and which of them hide their clips, are read when a snapshot
    // is made: only the clips change the records.
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &StatsTracker::historyChanged);
    m_followTimer.setSingleShot(true);
    m_followTimer.setInterval(kFollowDelay);
    connect(&m_followTimer, &QTimer::timeout, this, &StatsTracker::followOnWorker);
}

// A build still running reads its own lease of the history and owns what
// it makes: it needs nothing of the tracker.
StatsTracker::~StatsTracker() = default;

void StatsTracker::buildLater(std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, this, [this] {
        if (!m_index && !isBuilding())
            build();
    });
}

void StatsTracker::build(std::optional<Count> count)
{
    m_index.reset();
    readOnWorker(std::make_shared<StatsIndex>(m_zone), /*fromScratch=*/true, count);
}

void StatsTracker::readOnWorker(std::shared_ptr<StatsIndex> index, bool fromScratch, std::optional<Count> count)
{
    // The records follow the whole list; a snapshot leaves out hidden
    // boards. The list is leased, not shared: the store's next change
    // stops the read rather than copy every clip, and the records are
    // handed back as they were (none for a build) to be read again once
    // the history rests.
    m_storeSize = m_manager.items().size();
    m_stale = false;
    m_counted.reset();
    // The count reads the history again once the records have changed:
    // under a lease of its own, taken back by the same change as the first.
    std::shared_ptr<HistoryLease> countLease;
    std::optional<Counted> counted;
    if (count) {
        countLease = m_manager.leaseItems();
        counted = Counted{*count, m_manager.collections(), m_manager.hiddenCollectionIDs(), std::nullopt};
    }
    m_build = QtConcurrent::run(&workerPool(), [lease = m_manager.leaseItems(), index = std::move(index), fromScratch,
                                                from = m_clock.now().addingSeconds(-kMeasuredSeconds),
                                                giveBack = fromScratch ? m_giveBack : nullptr,
                                                countLease = std::move(countLease),
                                                counted = std::move(counted)]() mutable {
        std::optional<StatsIndex::Changes> changes;
        const bool whole = lease->read([&](const QList<ClipboardItem>& items, const std::atomic<bool>& stop) {
            changes = index->changesFrom(items, stop);
        });
        if (!whole || !changes)
            return Made{fromScratch ? nullptr : std::move(index), false, std::nullopt};
        index->apply(std::move(*changes));
        changes.reset();
        index->measure(from);
        if (counted) {
            countLease->read([&](const QList<ClipboardItem>& items, const std::atomic<bool>& stop) {
                counted->snapshot = index->countedSnapshot(items, counted->collections, counted->asked.range,
                                                           counted->asked.now, counted->hiddenBoards, stop);
            });
            countLease.reset();
        }
        if (giveBack)
            giveBack();
        return Made{std::move(index), true, std::move(counted)};
    });
    m_watcher.setFuture(m_build);
}

void StatsTracker::adopt(bool wait)
{
    if (!m_build.isValid() || (!wait && !m_build.isFinished()))
        return;
    // Taken, not copied: the watcher's share of the future would otherwise
    // keep these records alive after they are let go of.
    Made made = m_build.takeResult();
    m_build = {};
    m_index = std::move(made.index);
    if (!made.whole) {
        m_stale = true;
        m_followTimer.start();
        return;
    }
    if (made.counted && made.counted->snapshot)
        m_counted = std::move(made.counted);
    Q_EMIT built();
}

void StatsTracker::historyChanged()
{
    m_stale = true;
    m_counted.reset();
    if (m_index && !isBuilding() && qAbs(m_manager.items().size() - m_storeSize) >= kRebuiltFrom)
        build();
    else if (m_index || isBuilding())
        m_followTimer.start();
}

void StatsTracker::followOnWorker()
{
    if (!m_stale)
        return;
    if (isBuilding()) {
        m_followTimer.start();
        return;
    }
    // A build stopped by a change starts again once the history rests.
    if (!m_index) {
        build();
        return;
    }
    // The records go to the worker and come back brought in line, so the
    // page's next showing reads no clip; a snapshot asked for meanwhile
    // waits for them.
    readOnWorker(std::move(m_index), /*fromScratch=*/false);
}

StatsSnapshot StatsTracker::snapshot(StatsRange range, Date now)
{
    adopt(/*wait=*/true);
    const QList<ClipboardItem>& items = m_manager.items();
    if (!m_index) {
        m_index = std::make_shared<StatsIndex>(m_zone);
        m_stale = true;
    }
    if (m_stale) {
        m_index->update(items);
        m_storeSize = m_manager.items().size();
        m_stale = false;
    }
    m_counted.reset();
    const QSet<QUuid> hiddenBoards = m_manager.hiddenCollectionIDs();
    StatsSnapshot made = m_index->snapshot(items, m_manager.collections(), range, now, hiddenBoards);
    keep(made, range, hiddenBoards);
    return made;
}

void StatsTracker::keep(const StatsSnapshot& made, StatsRange range, const QSet<QUuid>& hiddenBoards)
{
    m_hiddenBoards = hiddenBoards;
    StatsSnapshot kept = made;
    kept.clips = kept.clips.countOnly();
    m_lastSnapshots.insert(int(range), std::move(kept));
    m_lastHasLiveClips = m_index->hasLiveClips(m_hiddenBoards);
}

std::optional<std::pair<StatsSnapshot, Date>> StatsTracker::takeCounted(StatsRange range)
{
    std::optional<Counted> counted = std::exchange(m_counted, std::nullopt);
    // A list of boards held since the count is the store's list only while
    // the store has not changed it: a change would have detached it.
    if (!counted || counted->asked.range != range || m_stale || isBuilding() || !m_index
        || counted->collections.constData() != m_manager.collections().constData()
        || counted->hiddenBoards != m_manager.hiddenCollectionIDs())
        return std::nullopt;
    keep(*counted->snapshot, range, counted->hiddenBoards);
    ++m_countedOnWorker;
    return std::pair(std::move(*counted->snapshot), counted->asked.now);
}

bool StatsTracker::hasLiveClips() const
{
    return m_index ? m_index->hasLiveClips(m_hiddenBoards) : m_lastHasLiveClips;
}

void StatsTracker::whenRecords(QObject* context, std::function<void()> then, std::optional<Count> count)
{
    // Counted at once from the records as they are.
    if (m_index && !isBuilding()) {
        then();
        return;
    }
    connect(this, &StatsTracker::built, context, std::move(then), Qt::SingleShotConnection);
    if (!isBuilding())
        build(count);
}

void StatsTracker::holdRecords(bool held)
{
    m_holds = std::max(0, m_holds + (held ? 1 : -1));
}

void StatsTracker::letGoOfRecords(bool giveBackHeap)
{
    if (m_holds > 0 || isBuilding() || !m_index || m_lastSnapshots.isEmpty())
        return;
    m_index.reset();
    m_stale = true;
    m_counted.reset();
    if (giveBackHeap && m_giveBack)
        m_giveBack();
}

std::optional<StatsSnapshot> StatsTracker::lastSnapshot(StatsRange range) const
{
    const auto found = m_lastSnapshots.constFind(int(range));
    return found == m_lastSnapshots.cend() ? std::nullopt : std::optional(*found);
}

} // namespace pindra
