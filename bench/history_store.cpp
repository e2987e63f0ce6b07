// Load and save of the sealed history against a floor measured in the same
// run: a RapidJSON parse plus an AES-GCM open of the same bytes.
//
//   build/bin/bench_history_store [--benchmark_filter=...]
//
// After the runs it prints each operation's time as a multiple of the floor
// at the same size, and the time a save blocks the main thread.

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialExecutor.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include "GeneratedClips.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

using namespace pindra;

namespace {

// One history store over a temporary folder that holds `count` clips.
struct Store {
    // Builds the whole chain once: preference, executor, sorted clips, manager, a save, then the
    // saved file read back into `sealed`. The order matters, since the manager takes the executor
    // by reference and the read needs the file that the save wrote.
    explicit Store(int count, bool realExecutor)
    {
        preferences.setValue(QStringLiteral("historyLimit"), QVariant::fromValue<qint64>(0));
        if (realExecutor)
            executor = std::make_unique<SerialExecutor>(QStringLiteral("com.pindra.storage"));
        else
            executor = std::make_unique<ManualExecutor>();
        clips = bench::mixedClips(count);
        ClipboardManager::sortIntoHistoryOrder(clips);
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, *executor, notifications, dir.path(), {}});
        manager->setItems(clips);
        // The file is read right below, so this save has to be finished on return, even with a
        // ManualExecutor that nobody has run yet. BM_SaveMainThread passes false instead and runs
        // the queued work itself.
        manager->saveHistory(true);
        QFile file(manager->storageURL());
        file.open(QIODevice::ReadOnly);
        sealed = file.readAll();
    }

    // Members are destroyed in reverse order, so the manager goes before the executor, the stores
    // and the folder it was given. Keep it declared after them; likewise `secrets` must precede
    // `secureStore` and `clock` must precede `scheduler`.
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    NotificationCenter notifications;
    std::unique_ptr<Executor> executor;
    QList<ClipboardItem> clips;
    std::unique_ptr<ClipboardManager> manager;
    // The saved file byte for byte, its leading magic included. The throughput figures are based
    // on its size.
    QByteArray sealed;
};

// Builds a store on first use and keeps it for later benchmarks with the same count and executor
// kind, so the costly set-up stays outside the timed loops. The benchmarks therefore share state:
// what one leaves in the manager or on disk, the next one finds.
Store& store(int count, bool realExecutor)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Store>> stores;
    auto& slot = stores[{count, realExecutor}];
    if (!slot)
        slot = std::make_unique<Store>(count, realExecutor);
    return *slot;
}

// Counts sealed bytes, not plain ones, for each benchmark that calls it. MB is decimal: a file of
// 25,000,000 bytes shows as 25.
void setBytes(benchmark::State& state, const Store& s)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * s.sealed.size());
    state.counters["MB"] = double(s.sealed.size()) / 1e6;
}

void BM_Floor(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    const QByteArray key = *s.secureStore.encryptionKey();
    // `open` works on what follows the magic, so that is cut off here, outside the timing;
    // `decrypt` in BM_Open takes the file whole.
    const QByteArray combined = s.sealed.mid(SecureStore::kMagicSize);
    for (auto _ : state) {
        auto plain = SecureStore::open(key, combined);
        rapidjson::Document document;
        document.Parse(plain->constData(), size_t(plain->size()));
        benchmark::DoNotOptimize(document.IsArray());
    }
    setBytes(state, s);
}

// The two steps of a load on their own, to see where the time goes.
void BM_Open(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.secureStore.decrypt(s.sealed).ok());
    setBytes(state, s);
}

void BM_Decode(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    // Decrypted once before the loop, so that only the decoding is timed.
    const QByteArray plain = *s.secureStore.decrypt(s.sealed);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeClipboardItems(plain).ok());
    setBytes(state, s);
}

void BM_Load(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    for (auto _ : state) {
        // At start-up there is no earlier history to free; don't time that.
        state.PauseTiming();
        s.manager->setItems({});
        state.ResumeTiming();
        s.manager->loadHistory();
        benchmark::DoNotOptimize(s.manager->items().size());
    }
    // Every pass empties the manager first, so these clips can only come from the last load. The
    // count alone is compared, not the contents.
    if (s.manager->items().size() != s.clips.size())
        state.SkipWithError("load lost clips");
    setBytes(state, s);
}

// Times the save up to its end, the file work included. The constructor has already saved once, so
// even the first pass finds an older file in place.
void BM_Save(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    for (auto _ : state)
        s.manager->saveHistory(true);
    setBytes(state, s);
}

// What a save costs the main thread: the file work runs on the executor.
void BM_SaveMainThread(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), false);
    // The cast holds only because `store` was asked for with false, which makes a ManualExecutor.
    auto& executor = static_cast<ManualExecutor&>(*s.executor);
    for (auto _ : state) {
        s.manager->saveHistory(false);
        state.PauseTiming();
        // Runs the queued file work with the clock stopped, so that each timed save starts with an
        // empty queue.
        executor.runAll();
        state.ResumeTiming();
    }
}

// Where a save's time goes: the list copied, encoded alone, the old file
// checked before it becomes the backup.
void BM_SavePartCopy(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    for (auto _ : state) {
        QList<ClipboardItem> copy = s.clips;
        // Copying a QList only shares its data; detaching forces the element-by-element copy that
        // is to be measured.
        copy.detach();
        benchmark::DoNotOptimize(copy.size());
        state.PauseTiming();
        // Frees the copy while the clock is stopped; left to the end of the scope, that would be
        // timed too.
        copy = {};
        state.ResumeTiming();
    }
}

// The sink drops each piece and returns true, which leaves encryption and disk out of the figure.
void BM_SavePartEncode(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeClipboardItems(s.clips, [](QByteArrayView) { return true; }));
}

void BM_SavePartEncrypt(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    const QByteArray plain = *s.secureStore.decrypt(s.sealed);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.secureStore
                                     .encryptStream(
                                         [&](const ByteSink& sink) {
                                             // Feeds the text in pieces of 1 MiB, the last one cut
                                             // to what remains: 2,500,000 bytes go in as
                                             // 1,048,576, 1,048,576 and 402,848.
                                             for (qsizetype at = 0; at < plain.size(); at += 1 << 20)
                                                 sink(QByteArrayView(plain).sliced(at).first(
                                                     std::min<qsizetype>(1 << 20, plain.size() - at)));
                                             return Status{};
                                         },
                                         [](QByteArrayView) { return true; })
                                     .ok());
}

void BM_SavePartCheckOld(benchmark::State& state)
{
    Store& s = store(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.secureStore.fileOpens(s.manager->storageURL()));
}
BENCHMARK(BM_SavePartCopy)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePartEncode)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePartEncrypt)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePartCheckOld)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// UseRealTime counts work done on the executor's thread as well, and it adds the "/real_time" that
// main needs to look up the results by name.
BENCHMARK(BM_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each iteration also runs the write (untimed), so keep the count small.
BENCHMARK(BM_SaveMainThread)->Arg(10000)->Arg(100000)->Iterations(10)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pindra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"10000", "100000"}) {
        const double floor = reporter.time(std::string("BM_Floor/") + size + "/real_time");
        // Without a floor time there is nothing to divide by, and the whole size is skipped, the
        // main thread's line included. A filter must keep BM_Floor for these lines to print.
        if (floor <= 0)
            continue;
        for (const char* op : {"BM_Load", "BM_Save"}) {
            const double t = reporter.time(std::string(op) + "/" + size + "/real_time");
            // `op + 3` drops the "BM_" prefix. A load of 300 ms over a floor of 200 ms prints as
            // "Load" with 1.50x.
            if (t > 0)
                std::printf("%s at %s clips: %.2fx the floor (%.1f ms vs %.1f ms)\n", op + 3, size, t / floor, t,
                            floor);
        }
        const double main = reporter.time(std::string("BM_SaveMainThread/") + size + "/real_time");
        if (main > 0)
            std::printf("Save blocks the main thread at %s clips: %.3f ms\n", size, main);
    }
    benchmark::Shutdown();
    return 0;
}
