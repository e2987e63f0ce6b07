#pragma once

#include "stats/StatsIndex.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace pindra {

class ClipboardManager;
class Clock;

// The statistics records of the store's visible history, kept for the life
// of the application beside the store, so the statistics page reads only
// them when it opens. They are built once on a worker soon after the
// history has loaded, brought in line on a worker once a changed history
// rests, and at a snapshot asked for before then. Main thread only.
class StatsTracker : public QObject {
    Q_OBJECT
public:
    // Days and hours are those of `zone`.
    StatsTracker(ClipboardManager& manager, Clock& clock, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                 QObject* parent = nullptr);
    ~StatsTracker() override;

    // Runs on the worker after each build, once it has let go of the history
    // and its temporaries, before the records are handed over: the heap's
    // free pages go back before the main thread reads them. Runs too when
    // the records are let go of with the heap given back at once.
    void setGiveBack(std::function<void()> giveBack) { m_giveBack = std::move(giveBack); }
    // Builds the records on a worker after `delay`, unless they are built
    // or being built by then.
    void buildLater(std::chrono::milliseconds delay);
    // What a page will show once the records are back: the snapshot of
    // `range` at `now`, counted on the worker right after them.
    struct Count {
        StatsRange range = StatsRange::month;
        Date now;
    };
    // Starts that build now; with `count`, the snapshot it asks for is
    // counted on the worker too.
    void build(std::optional<Count> count = std::nullopt);
    bool isBuilding() const { return m_build.isValid(); }
    bool hasRecords() const { return m_index != nullptr; }
    // Calls `then` on `context` once records are there to count from,
    // building them on a worker if they are not being built, and counting
    // `count` there too (see takeCounted).
    void whenRecords(QObject* context, std::function<void()> then, std::optional<Count> count = std::nullopt);
    // The snapshot of `range` counted on the worker with the records just
    // taken over, and the moment it counted, once: none when the history,
    // its boards or which of them hide their clips changed since it was
    // asked for, or another range was asked for. A page shows it rather
    // than count every clip again on the main thread.
    std::optional<std::pair<StatsSnapshot, Date>> takeCounted(StatsRange range);

    // A page reading the records holds them; when none does, they may be
    // let go of and are read again on a worker at the next count.
    void holdRecords(bool held);
    // Lets go of the records (and the clip texts they share) unless a page
    // holds them, a snapshot has been made to show meanwhile, or they are
    // being read; with `giveBackHeap`, the heap goes back at once, on this
    // thread.
    void letGoOfRecords(bool giveBackHeap = false);
    // The last snapshot made for `range`, shown until the records are read
    // again; none before the first.
    std::optional<StatsSnapshot> lastSnapshot(StatsRange range) const;

    // The snapshot of the visible history: the figures StatsSnapshot::make
    // gives over it. A build in progress is waited for. The records follow
    // the whole history, so the visible one is never copied out of it.
    StatsSnapshot snapshot(StatsRange range, Date now);
    // Whether the history of the last snapshot holds a clip not in the trash.
    // Without records, what the last snapshot found.
    bool hasLiveClips() const;
    const QTimeZone& zone() const { return m_zone; }
    // Snapshots counted on the worker and taken.
    qint64 countedOnWorker() const { return m_countedOnWorker; }
    // Clips read afresh by the records, on the worker included.
    qint64 clipsRead() const { return m_index ? m_index->clipsRead() : 0; }
    // Texts the snapshots counted on the main thread.
    qint64 textsCountedAtSnapshots() const { return m_index ? m_index->textsCountedAtSnapshots() : 0; }

Q_SIGNALS:
    // A build on the worker was taken over.
    void built();

private:
    // What a worker made: the records, and whether they follow the
    // history they were started on (not when the store took it back).
    // What a count on the worker was made from, to tell whether it still
    // holds when taken.
    struct Counted {
        Count asked;
        QList<ClipboardCollection> collections;
        QSet<QUuid> hiddenBoards;
        std::optional<StatsSnapshot> snapshot;
    };
    struct Made {
        std::shared_ptr<StatsIndex> index;
        bool whole = false;
        std::optional<Counted> counted;
    };
    // Brings `index` in line with the history on a worker.
    void readOnWorker(std::shared_ptr<StatsIndex> index, bool fromScratch, std::optional<Count> count = std::nullopt);
    // Keeps `made` as the last snapshot of `range` over `hiddenBoards`.
    void keep(const StatsSnapshot& made, StatsRange range, const QSet<QUuid>& hiddenBoards);
    // Takes over a finished build, or waits for one in progress; one
    // stopped by a change is started again once the history rests.
    void adopt(bool wait);
    void historyChanged();
    // Brings the records in line with a changed history on the worker.
    void followOnWorker();

    ClipboardManager& m_manager;
    Clock& m_clock;
    QTimeZone m_zone;
    std::shared_ptr<StatsIndex> m_index;
    // Whether the history may differ from what the records were read from.
    bool m_stale = true;
    // The number of clips in the store when the records were last read.
    qsizetype m_storeSize = 0;
    // The boards whose clips the last snapshot left out.
    QSet<QUuid> m_hiddenBoards;
    int m_holds = 0;
    // The figures of the last snapshot of each range, the clips only counted.
    QHash<int, StatsSnapshot> m_lastSnapshots;
    bool m_lastHasLiveClips = false;
    std::optional<Counted> m_counted;
    qint64 m_countedOnWorker = 0;
    QFuture<Made> m_build;
    QFutureWatcher<Made> m_watcher;
    QTimer m_followTimer;
    std::function<void()> m_giveBack;
};

} // namespace pindra
