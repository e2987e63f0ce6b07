// The work from a new clipboard change count to the clip stored in the
// history (with its save scheduled) and published (itemsChanged emitted),
// with 1,000 and 100,000 clips already in the history.
//
//   build/bin/bench_capture [--benchmark_filter=...]
//
// CaptureText:         a new text while the history is at its limit (the
//                      oldest clip is trimmed, so the size stays put)
// CaptureTextNoLimit:  a new text, no limit (the history grows a little)
// CaptureEqualText:    a text equal to the oldest clip, which moves to the top
// CaptureEqualRecentText: a text equal to the tenth clip
// CaptureFiles:        a new file list at the limit

#include "FakeBackedHistory.h"

#include "core/ClipboardManager.h"
#include "platform/fake/FakePasteboard.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMimeData>

#include <memory>
#include <random>

using namespace pindra;

namespace {

// Texts of mixed lengths, some with accented letters, the same every run.
QList<ClipboardItem> generateClips(int count)
{
    std::mt19937 random(20261214);
    const QString words[] = {"alpha",  "deploy", "invoice", "meeting", "résumé", "naïve",   "function",
                             "return", "SELECT", "grün",    "Zürich",  "token",  "cluster", "日本語"};
    QList<ClipboardItem> clips;
    clips.reserve(count);
    double time = 780000000.0;
    for (int i = 0; i < count; ++i) {
        ClipboardItem item;
        item.timestamp = Date::fromReferenceSeconds(time -= 37.25);
        item.sourceAppBundleID = QStringLiteral("org.gnome.TextEditor");
        item.sourceAppName = QStringLiteral("Text Editor");
        QString text = QStringLiteral("clip %1").arg(i);
        const int n = std::uniform_int_distribution<int>(2, i % 10 == 0 ? 400 : 30)(random);
        for (int w = 0; w < n; ++w)
            text += QLatin1Char(' ') + words[random() % std::size(words)];
        item.content = text;
        if (i % 20 == 0) {
            item.type = ClipboardType::file;
            item.content = QStringLiteral("/home/me/files/%1.txt").arg(i);
        }
        clips.append(std::move(item));
    }
    return clips;
}

// A history store over fakes, filled with `count` clips.
struct Store : bench::FakeBackedHistory<FakePasteboard> {
    qint64 published = 0;

    Store(int count, qint64 limit)
    {
        createManager();
        manager->setHistoryLimit(0);
        manager->setItems(generateClips(count));
        manager->setHistoryLimit(limit);
        QObject::connect(manager.get(), &ClipboardManager::itemsChanged, [this] { ++published; });
    }

    // One poll that finds a new change count, the classification on its
    // worker, and the queued step it leaves.
    void capture()
    {
        manager->checkPasteboard();
        manager->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
    }
};

void runTextCaptures(benchmark::State& state, qint64 limit)
{
    const int count = int(state.range(0));
    Store store(count, limit);
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.clock.advance(0.5);
        store.pasteboard.copyString(QStringLiteral("new text %1 with a few words, grün").arg(n++));
        const qint64 before = store.published;
        state.ResumeTiming();

        store.capture();

        state.PauseTiming();
        if (store.published == before || !store.manager->hasPendingSave()
            || !store.manager->items().first().content.startsWith(QLatin1String("new text")))
            state.SkipWithError("the clip was not captured");
        state.ResumeTiming();
    }
    state.counters["clips"] = double(store.manager->items().size());
}

void BM_CaptureText(benchmark::State& state)
{
    runTextCaptures(state, state.range(0));
}

void BM_CaptureTextNoLimit(benchmark::State& state)
{
    runTextCaptures(state, 0);
}

void BM_CaptureEqualText(benchmark::State& state)
{
    const int count = int(state.range(0));
    Store store(count, count);
    for (auto _ : state) {
        state.PauseTiming();
        store.clock.advance(0.5);
        const ClipboardItem oldest = store.manager->items().last();
        store.pasteboard.copyString(oldest.content);
        state.ResumeTiming();

        store.capture();

        state.PauseTiming();
        if (store.manager->items().first().id != oldest.id || store.manager->items().size() != count)
            state.SkipWithError("the equal clip did not move up");
        state.ResumeTiming();
    }
}

// A text equal to the tenth clip: the usual case of copying something again.
void BM_CaptureEqualRecentText(benchmark::State& state)
{
    const int count = int(state.range(0));
    Store store(count, count);
    for (auto _ : state) {
        state.PauseTiming();
        store.clock.advance(0.5);
        const ClipboardItem recent = store.manager->items().at(10);
        store.pasteboard.copyString(recent.content);
        state.ResumeTiming();

        store.capture();

        state.PauseTiming();
        if (store.manager->items().first().id != recent.id)
            state.SkipWithError("the equal clip did not move up");
        state.ResumeTiming();
    }
}

void BM_CaptureFiles(benchmark::State& state)
{
    const int count = int(state.range(0));
    Store store(count, count);
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.clock.advance(0.5);
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/new/%1.png").arg(n++))});
        store.pasteboard.copy(std::move(mime));
        state.ResumeTiming();

        store.capture();
    }
}

} // namespace

// Fixed counts: the list's occasional regrowth is spread over the captures
// as it is in use, instead of deciding the count of a short run.
BENCHMARK(BM_CaptureText)->Arg(1000)->Arg(100000)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CaptureTextNoLimit)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_CaptureEqualText)->Arg(1000)->Arg(100000)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CaptureEqualRecentText)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_CaptureFiles)->Arg(1000)->Arg(100000)->Iterations(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
