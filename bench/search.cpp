// One search of the clip history against a floor measured in the same run:
// a case-folded substring scan of the same texts for the same two words.
//
//   build/bin/bench_search [--threads=N] [--benchmark_filter=...]
//
// Long lists are matched on the worker pool; --threads=N caps it at
// N threads in all (1: one pass on the calling thread), to see the time on
// a machine with fewer cores.
//
// The query is two words, one of them mistyped, plus a kind and a date
// chip, so the typo-tolerant pass runs over every clip the chips let
// through. After the runs it prints each search's time as a multiple of
// the floor at the same size.

#include "platform/WorkerPool.h"
#include "search/ClipMatching.h"
#include "search/ParallelChunks.h"
#include "search/SearchQuery.h"

#include "GeneratedClips.h"
#include "RatioReporter.h"
#include "SearchFloor.h"
#include "ThreadsOption.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

using namespace pindra;

namespace {

const QTimeZone kZone("Europe/Berlin");
constexpr double kNewest = bench::kNewestClipTime;

const QList<ClipboardItem>& clips(int count)
{
    return bench::cachedMixedClips(count);
}

SearchContext context()
{
    return {Date::fromReferenceSeconds(kNewest), QLocale(QStringLiteral("en_US")), kZone, QCalendar()};
}

// "deploy" is in the texts, "clustr" only as "cluster": no clip holds both
// as typed, so the typo-tolerant pass decides.
SearchQuery typoQuery()
{
    return SearchQuery{
        QStringLiteral("Deploy clustr"),
        {SearchToken::type(ClipboardType::text), SearchToken::date(DateScope::of(DateScope::Kind::month))}};
}

void BM_Floor(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::searchFloor(items, QStringLiteral("deploy"), QStringLiteral("cluster")));
}

// Each search folds every clip's texts afresh.
void BM_TypoQuery(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const SearchQuery query = typoQuery();
    const SearchContext now = context();
    qsizetype found = 0;
    for (auto _ : state) {
        found = query.filteredIndices(items, {}, now).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

// As a search field runs it while the user types: the folded texts of the
// previous keystroke are kept.
void BM_TypoQueryCached(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const SearchQuery query = typoQuery();
    const SearchContext now = context();
    SearchTextCache cache;
    double bytes = 0;
    for (qsizetype i = 0; i < items.size(); ++i)
        bytes += double(cache.folded(items[i], i).textSize);
    state.counters["foldedMB"] = bytes / 1e6;
    qsizetype found = 0;
    for (auto _ : state) {
        found = query.filteredIndices(items, {}, now, &cache).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

// The same, returning copies of the clips found.
void BM_TypoFilterCached(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const SearchQuery query = typoQuery();
    const SearchContext now = context();
    SearchTextCache cache;
    for (qsizetype i = 0; i < items.size(); ++i)
        cache.folded(items[i], i);
    for (auto _ : state)
        benchmark::DoNotOptimize(query.filter(items, {}, now, &cache).size());
}

// The same words spelled right: the strict pass alone decides.
void BM_StrictQueryCached(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    SearchQuery query = typoQuery();
    query.text = QStringLiteral("Deploy cluster");
    const SearchContext now = context();
    SearchTextCache cache;
    for (qsizetype i = 0; i < items.size(); ++i)
        cache.folded(items[i], i);
    qsizetype found = 0;
    for (auto _ : state) {
        found = query.filteredIndices(items, {}, now, &cache).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

// Words no clip holds, not even with a typo, as the AI tools search: every
// clip is read once, in chunks on the free threads.
void BM_NothingMatches(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const SearchQuery query{QStringLiteral("zyxwvu qqqqjj"), {}};
    const SearchMatcher matcher = query.matcher({}, true, context());
    constexpr qsizetype kChunk = 256;
    const qsizetype chunks = (items.size() + kChunk - 1) / kChunk;
    std::atomic<qsizetype> found = 0;
    for (auto _ : state) {
        found = 0;
        forEachChunk(chunks, true, [&](qsizetype chunk) {
            const qsizetype end = std::min(items.size(), (chunk + 1) * kChunk);
            for (qsizetype i = chunk * kChunk; i < end; ++i) {
                if (matcher.matches(items[i]))
                    found.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    state.counters["found"] = double(found.load());
}

BENCHMARK(BM_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypoQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypoQueryCached)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypoFilterCached)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StrictQueryCached)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NothingMatches)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::takeThreadsOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("search_threads", std::to_string(workerPool().maxThreadCount()));
    pindra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Matching on up to %d threads\n", workerPool().maxThreadCount());
    for (const char* size : {"10000", "100000"}) {
        const double floor = reporter.time(std::string("BM_Floor/") + size + "/real_time");
        if (floor <= 0)
            continue;
        for (const char* op : {"BM_TypoQuery", "BM_TypoQueryCached", "BM_TypoFilterCached", "BM_StrictQueryCached",
                               "BM_NothingMatches"}) {
            const double t = reporter.time(std::string(op) + "/" + size + "/real_time");
            if (t > 0)
                std::printf("%s at %s clips: %.2fx the floor (%.2f ms vs %.2f ms)\n", op + 3, size, t / floor, t,
                            floor);
        }
    }
    benchmark::Shutdown();
    return 0;
}
