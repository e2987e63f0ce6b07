// The statistics page's snapshot of the clip history, against a floor
// measured in the same run: one pass over the history that reads every text
// of the last 30 days once, as a first character count must.
//
//   build/bin/bench_stats [--threads=N] [--benchmark_filter=...]
//
// Long texts are counted on the global thread pool; --threads=N caps it at
// N threads in all (1: one pass on the calling thread).
//
// The page keeps records of the history beside it and builds a snapshot
// each time it is drawn, so the goal is one frame (16 ms) at 100,000 clips
// for the longest range, both with the records up to date (the page shown
// again, another range picked) and right after a copy (the records compared
// with the whole history, the new clip read). A build from nothing, as the
// page's first, is measured too, and the whole page (figures and sections,
// offscreen) shown again over the history store. After the runs it prints
// each time and its multiple of the floor.

#include "stats/StatsIndex.h"
#include "stats/StatsSnapshot.h"
#include "stats/views/StatsView.h"

#include "FakeBackedHistory.h"
#include "GeneratedClips.h"
#include "RatioReporter.h"
#include "ThreadsOption.h"

#include "platform/fake/FakePasteboard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThreadPool>

#include <algorithm>

#include <cstdio>
#include <map>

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
            for (QChar unit : item.content)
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

// The whole page, figures and sections, shown again over the history store
// after a copy made while it was hidden (state.range(2) 1), or with no
// change in between (0).
void BM_PageShown(benchmark::State& state)
{
    bench::FakeBackedHistory<FakePasteboard> store;
    store.createManager();
    store.manager->setHistoryLimit(0);
    store.manager->setItems(clips(int(state.range(0))));
    store.manager->setCollections(boards());
    store.clock.set(kNow);
    storeStatsRange(store.preferences, StatsRange(state.range(1)));
    StatsViewOptions options;
    options.zone = kZone;
    options.appIcons = [](const std::optional<QString>&, const QString&) { return QIcon(); };
    StatsView view(*store.manager, store.preferences, store.clock, options);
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pindra::bench::takeThreadsOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("stats_threads", std::to_string(QThreadPool::globalInstance()->maxThreadCount()));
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
    benchmark::Shutdown();
    return 0;
}
