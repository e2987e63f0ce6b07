// The statistics page's snapshot of the clip history, against a floor
// measured in the same run: one pass over the history that reads every text
// of the last 30 days once, as a first character count must.
//
//   build/bin/bench_stats [--threads=N] [--benchmark_filter=...]
//
// Long texts are counted on the worker pool; --threads=N caps it at
// N threads in all (1: one pass on the calling thread).
//
// Records of the history are kept beside the store for the session, read
// on a worker soon after the start, and the page builds a snapshot from them
// each time it is drawn, so the goal is one frame (16 ms) at 100,000 clips
// for the longest range: with the records up to date (the page shown
// again, another range picked), right after a copy (the records compared
// with the whole history, the new clip read), and for the page's first
// showing in a session (figures and sections, offscreen) over records read
// on the worker, beside a first showing that reads them itself. A build
// from nothing is measured too; the worker's read, the time it holds a copy
// of the store's list, and what a copy costs the store meanwhile (its list
// copied whole). After the runs it prints each time and its multiple of the
// floor.

#include "platform/WorkerPool.h"
#include "stats/StatsIndex.h"
#include "stats/StatsSnapshot.h"
#include "stats/StatsTracker.h"
#include "stats/views/StatsView.h"

#include "FakeBackedHistory.h"
#include "GeneratedClips.h"
#include "RatioReporter.h"
#include "ThreadsOption.h"

#include "platform/fake/FakePasteboard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QThreadPool>

#include <algorithm>

#include <cstdio>
#include <map>
#include <memory>

using namespace pindra;

namespace {

const QTimeZone kZone("Europe/Berlin");
const Date kNow = Date::fromReferenceSeconds(bench::kNewestClipTime + 60);

// The generated clips with a few boards, some in the trash and some stamped
// as one-time codes or secrets, as a real history has.
const QList<ClipboardItem>& clips(int count)
{
    static std::map<int, QList<ClipboardItem>> made;
    auto& slot = made[count];
    if (slot.isEmpty()) {
        slot = bench::mixedClips(count);
        for (qsizetype i = 0; i < slot.size(); ++i) {
            ClipboardItem& item = slot[i];
            item.isDeleted = i % 53 == 0;
            item.isSensitive = i % 41 == 0;
            item.isOneTimeCode = i % 97 == 0;
            if (i % 5 == 0)
                item.collectionID = QUuid::fromString(
                    QStringLiteral("{00000000-0000-0000-0000-00000000000%1}").arg(i % 3));
            if (i % 4 == 0) {
                item.sourceAppName = QStringLiteral("Firefox");
                item.sourceAppBundleID = QStringLiteral("firefox");
            }
        }
    }
    return slot;
}

QList<ClipboardCollection> boards()
{
    QList<ClipboardCollection> result;
    for (int i = 0; i < 3; ++i) {
        ClipboardCollection board;
        board.id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000%1}").arg(i));
        board.name = QStringLiteral("Board %1").arg(i);
        board.isLocked = i == 2;
        result.append(board);
    }
    return result;
}

void BM_Floor(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const Date start = kNow.addingSeconds(-30 * 86400.0);
    for (auto _ : state) {
        qint64 units = 0;
        for (const ClipboardItem& item : items) {
            if (item.isDeleted || item.timestamp < start)
                continue;
            for (QChar unit : item.content.toString())
                units += unit.unicode() < 0x300;
        }
        benchmark::DoNotOptimize(units);
    }
}

void BM_Snapshot(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const QList<ClipboardCollection> collections = boards();
    const auto range = StatsRange(state.range(1));
    qsizetype counted = 0;
    for (auto _ : state) {
        const StatsSnapshot snapshot = StatsSnapshot::make(items, collections, range, kNow, kZone);
        counted = snapshot.clips.size();
        benchmark::DoNotOptimize(snapshot.characters);
    }
    state.counters["clips"] = double(counted);
}

// The page shown again or switched to another range: the records are up to
// date with the history.
void BM_SnapshotKept(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const QList<ClipboardCollection> collections = boards();
    const auto range = StatsRange(state.range(1));
    StatsIndex index(kZone);
    index.update(items);
    for (auto _ : state) {
        const StatsSnapshot snapshot = index.snapshot(items, collections, range, kNow);
        benchmark::DoNotOptimize(snapshot.characters);
    }
}

// The page rebuilt after a copy: the records are those of the history just
// before it, so the whole history is compared and one clip read.
void BM_SnapshotAfterCopy(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const QList<ClipboardCollection> collections = boards();
    const auto range = StatsRange(state.range(1));
    QList<ClipboardItem> copied = items;
    ClipboardItem copy;
    copy.content = QStringLiteral("one more copy");
    copy.timestamp = kNow;
    copied.prepend(copy);
    StatsIndex index(kZone);
    index.update(items);
    index.snapshot(items, collections, range, kNow);
    const qint64 readBefore = index.clipsRead();
    for (auto _ : state) {
        index.update(copied);
        const StatsSnapshot snapshot = index.snapshot(copied, collections, range, kNow);
        benchmark::DoNotOptimize(snapshot.characters);
        state.PauseTiming();
        index.update(items);
        index.snapshot(items, collections, range, kNow);
        state.ResumeTiming();
    }
    state.counters["read"] = double(index.clipsRead() - readBefore) / double(state.iterations());
}

// A store over the generated clips and the boards, its clock at the bench's
// moment and the range stored.
struct StatsStore : bench::FakeBackedHistory<FakePasteboard> {
    StatsStore(int count, StatsRange range)
    {
        createManager();
        manager->setHistoryLimit(0);
        manager->setItems(clips(count));
        manager->setCollections(boards());
        clock.set(kNow);
        storeStatsRange(preferences, range);
    }

    StatsViewOptions options(StatsTracker* tracker = nullptr) const
    {
        StatsViewOptions options;
        options.zone = kZone;
        options.appIcons = [](const std::optional<QString>&, const QString&) { return QIcon(); };
        options.tracker = tracker;
        return options;
    }
};

// The whole page, figures and sections, shown again over the history store
// after a copy made while it was hidden (state.range(2) 1), or with no
// change in between (0).
void BM_PageShown(benchmark::State& state)
{
    StatsStore store(int(state.range(0)), StatsRange(state.range(1)));
    StatsView view(*store.manager, store.preferences, store.clock, store.options());
    view.resize(1200, 900);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        view.hide();
        if (state.range(2)) {
            ClipboardItem copy;
            copy.content = QStringLiteral("one more copy");
            copy.timestamp = kNow;
            store.manager->insertClip(copy);
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.show();
    }
    state.counters["clips"] = double(view.snapshot().clips.size());
}

// The page's first showing in a session: over the records read on the
// worker (state.range(2) 1) or reading them itself (0).
void BM_PageFirstShown(benchmark::State& state)
{
    StatsStore store(int(state.range(0)), StatsRange(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto tracker = std::make_unique<StatsTracker>(*store.manager, store.clock, kZone);
        if (state.range(2)) {
            tracker->build();
            QEventLoop loop;
            QObject::connect(tracker.get(), &StatsTracker::built, &loop, &QEventLoop::quit);
            loop.exec();
        }
        state.ResumeTiming();
        {
            StatsView view(*store.manager, store.preferences, store.clock, store.options(tracker.get()));
            view.resize(1200, 900);
            view.show();
            state.PauseTiming();
        }
        QCoreApplication::processEvents();
        tracker.reset();
        state.ResumeTiming();
    }
}

// The worker's part: reading the records (while it holds the store's
// list, state.range(1) 0), then also the texts of the last 30 days (1).
void BM_WorkerBuild(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    for (auto _ : state) {
        auto index = std::make_unique<StatsIndex>(kZone);
        index->update(items);
        if (state.range(1))
            index->measure(kNow.addingSeconds(-31 * 86400.0));
        benchmark::DoNotOptimize(index->size());
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}

// A copy into the store while a copy of its list is held, as the worker
// holds it while it reads (state.range(1) 1), or not (0).
void BM_CopyIntoStore(benchmark::State& state)
{
    StatsStore store(int(state.range(0)), StatsRange::month);
    for (auto _ : state) {
        state.PauseTiming();
        QList<ClipboardItem> held;
        if (state.range(1))
            held = store.manager->items();
        ClipboardItem copy;
        copy.content = QStringLiteral("one more copy");
        copy.timestamp = kNow;
        state.ResumeTiming();
        store.manager->insertClip(copy);
        state.PauseTiming();
        held = {};
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Snapshot)
    ->ArgsProduct({{10000, 100000}, {int(StatsRange::day), int(StatsRange::week), int(StatsRange::month)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SnapshotKept)
    ->ArgsProduct({{10000, 100000}, {int(StatsRange::day), int(StatsRange::week), int(StatsRange::month)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SnapshotAfterCopy)
    ->ArgsProduct({{10000, 100000}, {int(StatsRange::day), int(StatsRange::week), int(StatsRange::month)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PageShown)
    ->ArgsProduct({{100000}, {int(StatsRange::month)}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PageFirstShown)
    ->ArgsProduct({{10000, 100000}, {int(StatsRange::day), int(StatsRange::month)}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WorkerBuild)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyIntoStore)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pindra::bench::takeThreadsOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("stats_threads", std::to_string(workerPool().maxThreadCount()));
    pindra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* ranges[] = {"24 Hours", "7 Days", "30 Days"};
    for (const char* size : {"10000", "100000"}) {
        const double floor = reporter.time(std::string("BM_Floor/") + size + "/real_time");
        for (int range = 0; range < 3; ++range) {
            const std::string args = std::string(size) + "/" + std::to_string(range) + "/real_time";
            const double fresh = reporter.time("BM_Snapshot/" + args);
            const double kept = reporter.time("BM_SnapshotKept/" + args);
            const double copied = reporter.time("BM_SnapshotAfterCopy/" + args);
            if (fresh > 0 && kept > 0 && copied > 0 && floor > 0)
                std::printf("%s at %s clips: kept records %.2f ms (%.3fx the floor of %.2f ms), after a copy %.2f ms "
                            "(%.3fx), from nothing %.2f ms (%.2fx); goal 16 ms\n",
                            ranges[range], size, kept, kept / floor, floor, copied, copied / floor, fresh,
                            fresh / floor);
        }
    }
    const double floor = reporter.time("BM_Floor/100000/real_time");
    for (const char* change : {"0", "1"}) {
        const double shown = reporter.time(std::string("BM_PageShown/100000/2/") + change + "/real_time");
        if (shown > 0 && floor > 0)
            std::printf("The page over 30 Days at 100000 clips shown again%s: %.2f ms (%.3fx the floor); goal 16 ms\n",
                        *change == '1' ? " after a copy" : "", shown, shown / floor);
    }
    for (const char* size : {"10000", "100000"}) {
        const double floor = reporter.time(std::string("BM_Floor/") + size + "/real_time");
        for (int range : {0, 2}) {
            const std::string args = std::string(size) + "/" + std::to_string(range);
            const double before = reporter.time("BM_PageFirstShown/" + args + "/0/real_time");
            const double after = reporter.time("BM_PageFirstShown/" + args + "/1/real_time");
            if (before > 0 && after > 0 && floor > 0)
                std::printf("The page's first showing over %s at %s clips: %.2f ms (%.3fx the floor of %.2f ms) over "
                            "records read on the worker, %.2f ms (%.2fx) reading them itself; goal 16 ms\n",
                            ranges[range], size, after, after / floor, floor, before, before / floor);
        }
        const double held = reporter.time(std::string("BM_WorkerBuild/") + size + "/0/real_time");
        const double built = reporter.time(std::string("BM_WorkerBuild/") + size + "/1/real_time");
        if (held > 0 && built > 0)
            std::printf("On the worker at %s clips: the store's list held %.2f ms, the whole build %.2f ms\n", size,
                        held, built);
    }
    const double copy = reporter.time("BM_CopyIntoStore/100000/0/real_time");
    const double copyHeld = reporter.time("BM_CopyIntoStore/100000/1/real_time");
    if (copy > 0 && copyHeld > 0)
        std::printf("A copy into the store at 100000 clips: %.2f ms, %.2f ms while the worker holds its list\n", copy,
                    copyHeld);
    benchmark::Shutdown();
    return 0;
}
