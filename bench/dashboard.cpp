// The dashboard's visible list against the search floor of the same run (a
// case-folded substring scan of the same texts for the same two words):
// a two-word search of All Clips, as the search field runs it while the
// user types (folded texts kept) and from a cold start, the search
// subsystem's own selection over the same clips beside it, and a switch of
// category without a search (filter and order).
//
//   build/bin/bench_dashboard [--threads=N] [--benchmark_filter=...]
//
// After the runs it prints each time as a multiple of the floor, and
// whether it stays under the 16 ms of one frame at 100,000 clips.

#include "dashboard/VisibleClipList.h"

#include "core/ClipboardManager.h"
#include "search/ClipMatching.h"

#include "GeneratedClips.h"
#include "RatioReporter.h"
#include "SearchFloor.h"
#include "ThreadsOption.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace pindra;

namespace {

const QTimeZone kZone("Europe/Berlin");

// The generated clips in history order, one in 50 in the trash and one in
// 40 pinned.
const QList<ClipboardItem>& history(int count)
{
    static std::map<int, QList<ClipboardItem>> made;
    auto& slot = made[count];
    if (slot.isEmpty()) {
        slot = bench::mixedClips(count);
        for (qsizetype i = 0; i < slot.size(); ++i) {
            slot[i].isDeleted = i % 50 == 7;
            slot[i].isPinned = i % 40 == 3;
        }
        ClipboardManager::sortIntoHistoryOrder(slot);
    }
    return slot;
}

VisibleListInput input(int count, DashboardCategory category, const QString& text)
{
    VisibleListInput in;
    in.visibleItems = history(count);
    in.category = category;
    in.query = SearchQuery{text, {}};
    in.context = {Date::fromReferenceSeconds(bench::kNewestClipTime), QLocale(QStringLiteral("en_US")), kZone,
                  QCalendar()};
    return in;
}

void BM_Floor(benchmark::State& state)
{
    const auto& items = history(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::searchFloor(items, QStringLiteral("deploy"), QStringLiteral("cluster")));
}

// Typing in the search field: the texts folded for the previous keystroke
// are kept by the dashboard.
void BM_TwoWordSearch(benchmark::State& state)
{
    const VisibleListInput in = input(int(state.range(0)), DashboardCategory::all, QStringLiteral("deploy cluster"));
    SearchTextCache cache;
    visibleClips(in, &cache);
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = visibleClips(in, &cache).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}

// The search subsystem's own selection over the same clips and cache: what
// the list adds on top of it is the difference.
void BM_MatcherAlone(benchmark::State& state)
{
    const VisibleListInput in = input(int(state.range(0)), DashboardCategory::all, QStringLiteral("deploy cluster"));
    SearchTextCache cache;
    visibleClips(in, &cache);
    for (auto _ : state)
        benchmark::DoNotOptimize(in.query.matcher({}, true, in.context, &cache).select(in.visibleItems).size());
}

// The first search after the dashboard opened: every text folded afresh.
void BM_TwoWordSearchCold(benchmark::State& state)
{
    const VisibleListInput in = input(int(state.range(0)), DashboardCategory::all, QStringLiteral("deploy cluster"));
    for (auto _ : state) {
        SearchTextCache cache;
        benchmark::DoNotOptimize(visibleClips(in, &cache).size());
    }
}

// A search within Text: the matches of the whole history are narrowed to
// the category.
void BM_TwoWordSearchInCategory(benchmark::State& state)
{
    const VisibleListInput in = input(int(state.range(0)), DashboardCategory::text, QStringLiteral("deploy cluster"));
    SearchTextCache cache;
    visibleClips(in, &cache);
    for (auto _ : state)
        benchmark::DoNotOptimize(visibleClips(in, &cache).size());
}

// Choosing a category without a search: filter, then the date order.
void BM_CategorySwitch(benchmark::State& state)
{
    const int count = int(state.range(0));
    const VisibleListInput text = input(count, DashboardCategory::text, QString());
    const VisibleListInput all = input(count, DashboardCategory::all, QString());
    bool toText = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(visibleClips(toText ? text : all).size());
        toText = !toText;
    }
}

BENCHMARK(BM_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoWordSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatcherAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoWordSearchCold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoWordSearchInCategory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CategorySwitch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::takeThreadsOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    pindra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Matching on up to %d threads\n", QThreadPool::globalInstance()->maxThreadCount());
    constexpr double kFrameMs = 16;
    for (const char* size : {"10000", "100000"}) {
        const double floor = reporter.time(std::string("BM_Floor/") + size + "/real_time");
        for (const char* op : {"BM_TwoWordSearch", "BM_MatcherAlone", "BM_TwoWordSearchCold",
                               "BM_TwoWordSearchInCategory", "BM_CategorySwitch"}) {
            const double t = reporter.time(std::string(op) + "/" + size + "/real_time");
            if (t <= 0 || floor <= 0)
                continue;
            std::printf("%s at %s clips: %.2fx the floor (%.2f ms vs %.2f ms)%s\n", op + 3, size, t / floor, t, floor,
                        std::string(size) == "100000" ? (t < kFrameMs ? ", under one frame" : ", OVER one frame") : "");
        }
    }
    benchmark::Shutdown();
    return 0;
}
