// How long the main thread is held up by a clipboard poll on a real X
// server (a private Xvfb), with the history store on the real clipboard.
//
//   build/bin/bench_capture_x11
//
// PollSilentOwner:    the owner of the clipboard never answers; the poll's
//                     read gives up after its time limit
// PollAnsweringOwner: the floor: an owner that answers at once, with a text
//                     that is captured
// IdleSecond:         the floor: an idle second of the same event loop
// CopyToClip:         from the owner's copy to the clip in the history, with
//                     the 0.75 s poll running as in the application and the
//                     clipboard's change notification (XFixes) heard; goal
//                     under 50 ms
// CopyToClipPollOnly: the same with the poll alone, for comparison
// QClipboardSilentOwner: for comparison, what reading the same silent owner
//                     through QClipboard on the main thread costs
//
// Each reports "longest_block_ms": the longest time the main thread did not
// get back to its event loop (a 1 ms timer measures it) from the poll until
// its read had come back. Goal: under 100 ms while the owner is silent.

#include "CopyPacing.h"
#include "EventLoop.h"
#include "FakeBackedHistory.h"
#include "PrivateDisplay.h"
#include "XcbClipboardOwner.h"

#include "core/ClipboardManager.h"
#include "platform/linux/QtPasteboard.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace pindra;
using bench::longestBlock;
using bench::pauseBeforeCopy;
using bench::reportMedianAndLongest;
using bench::runEventLoopUntil;

namespace {

// The owner of the clipboard: a client of its own that answers on a thread,
// or, when silent, never reads its requests at all.
class Owner {
public:
    explicit Owner(bool answers)
    {
        if (answers)
            m_thread = std::thread([this] { m_owner.serve(test::XcbClipboardOwner::Answer::now); });
    }
    ~Owner()
    {
        if (m_thread.joinable()) {
            m_owner.stop();
            m_thread.join();
        }
    }
    void copy(int n) { m_owner.take(QByteArray("copied text ") + QByteArray::number(n)); }

private:
    test::XcbClipboardOwner m_owner;
    std::thread m_thread;
};

// The history store over fakes, on the real clipboard.
struct Store : bench::FakeBackedHistory<QtPasteboard> {
    Store()
    {
        preferences.setValue(QStringLiteral("privacy.richLinkPreviewsEnabled"), false);
        preferences.setValue(QStringLiteral("privacy.recordClipSources"), false);
        createManager();
    }

    // The owner copies; false when the clipboard did not change hands.
    bool copyFrom(Owner& owner, int n)
    {
        const qint64 before = pasteboard.changeCount();
        owner.copy(n);
        runEventLoopUntil([&] { return pasteboard.changeCount() != before; });
        return pasteboard.changeCount() != before;
    }
};

// For each iteration the owner copies and `read` reads what it offers; an
// empty error is success. Reports the longest block of all the reads.
template <typename Read> void measureReads(benchmark::State& state, bool answers, Read read)
{
    Store store;
    // The poll's own read is measured: heard, the change would be captured
    // before the poll runs.
    store.pasteboard.setChangeHandler({});
    Owner owner(answers);
    int n = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        if (!store.copyFrom(owner, ++n)) {
            state.SkipWithError("the clipboard did not change hands");
            break;
        }
        const auto [block, error] = read(store);
        longest = std::max(longest, block);
        if (error) {
            state.SkipWithError(error);
            break;
        }
    }
    state.counters["longest_block_ms"] = double(longest);
}

void runPolls(benchmark::State& state, bool answers)
{
    measureReads(state, answers, [answers](Store& store) {
        const qsizetype clips = store.manager->items().size();
        const qint64 block = longestBlock([&] { store.manager->checkPasteboard(); },
                                          [&] { return !store.manager->isReadingPasteboard(); });
        QCoreApplication::sendPostedEvents();
        const char* error = nullptr;
        if (answers != (store.manager->items().size() == clips + 1))
            error = answers ? "the answered copy was not captured" : "a clip came from a silent owner";
        return std::pair(block, error);
    });
}

void BM_PollSilentOwner(benchmark::State& state)
{
    runPolls(state, false);
}

void BM_PollAnsweringOwner(benchmark::State& state)
{
    runPolls(state, true);
}

// The floor: the same measure over an idle second, which shows what the
// machine itself costs the event loop.
void BM_IdleSecond(benchmark::State& state)
{
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer second;
        second.start();
        longest = std::max(longest, longestBlock([] {}, [&] { return second.elapsed() >= 1000; }));
    }
    state.counters["longest_block_ms"] = double(longest);
}

void BM_QClipboardSilentOwner(benchmark::State& state)
{
    measureReads(state, false, [](Store&) {
        const qint64 block = longestBlock(
            [] {
                if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData())
                    benchmark::DoNotOptimize(mime->text());
            },
            [] { return true; });
        return std::pair(block, static_cast<const char*>(nullptr));
    });
}

} // namespace

// The time from a copy to its clip, median over the iterations.
void copyToClip(benchmark::State& state, bool heard)
{
    Store store;
    if (!heard)
        store.pasteboard.setChangeHandler({});
    Owner owner(true);
    QTimer poll;
    poll.setInterval(int(ClipboardManager::kPollIntervalSeconds * 1000));
    QObject::connect(&poll, &QTimer::timeout, [&] { store.manager->checkPasteboard(); });
    poll.start();
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        const qsizetype clips = store.manager->items().size();
        QElapsedTimer timer;
        timer.start();
        owner.copy(++n);
        runEventLoopUntil([&] { return store.manager->items().size() > clips; });
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (store.manager->items().size() == clips) {
            state.SkipWithError("the copy was not captured");
            break;
        }
        pauseBeforeCopy(state, n);
    }
    reportMedianAndLongest(state, std::move(times));
}

void BM_CopyToClip(benchmark::State& state)
{
    copyToClip(state, true);
}

void BM_CopyToClipPollOnly(benchmark::State& state)
{
    copyToClip(state, false);
}

BENCHMARK(BM_CopyToClip)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToClipPollOnly)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleSecond)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollAnsweringOwner)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollSilentOwner)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QClipboardSilentOwner)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    test::PrivateXServer server;
    if (!server.start()) {
        std::fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
        return 1;
    }
    qputenv("DISPLAY", server.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return result;
}
