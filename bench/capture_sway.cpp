// Capture latency in a Wayland session: a private headless sway, the
// history store on the session's pasteboard (data-control on a thread of its
// own), and another client that copies through a data-control connection of
// its own.
//
//   build/bin/bench_capture_sway
//
// CopyToClip:        from the other client's copy to the clip in the
//                    history, with the 0.75 s poll running as in the
//                    application and the compositor's selection event heard;
//                    goal under 50 ms, as on X11 (bench_capture_x11)
// CopyToChangeHeard: the floor: from the same copy to the pasteboard hearing
//                    of it, the compositor's round trip alone
// IdleSecond:        the floor of the main thread: its longest time away
//                    from the event loop over an idle second
// SilentOwnerRead:   the main thread's longest time away from the event
//                    loop, the read's call included, while a read waits out
//                    an owner that never answers (goal under 100 ms; compare
//                    with IdleSecond)
//
// The figures are medians and the longest of the run ("median_ms",
// "longest_ms"); compare CopyToClip with the floors of the same run.

#include "CopyPacing.h"
#include "EventLoop.h"
#include "PrivateSway.h"
#include "support/CaptureHistory.h"

#include "core/ClipboardManager.h"
#include "platform/linux/wayland/DataControlClipboard.h"
#include "platform/linux/wayland/WaylandPasteboard.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <signal.h>

using namespace pindra;
using bench::longestBlock;
using bench::pauseBeforeCopy;
using bench::reportMedianAndLongest;
using bench::runEventLoopUntil;

namespace {

// The history store on the session's pasteboard.
struct Store : test::CaptureHistory {
    std::unique_ptr<WaylandPasteboard> pasteboard = WaylandPasteboard::connect();
    Store()
    {
        if (pasteboard)
            startCapture(*pasteboard);
    }
    ~Store() { manager.reset(); }
    using test::CaptureHistory::manager;
};

// Each iteration the other client copies a new text; `arrived` tells when
// what is measured has happened.
template <typename Arrived> void measureCopies(benchmark::State& state, bool poll, Arrived arrived)
{
    Store store;
    DataControlClipboard other;
    if (!store.pasteboard || !other.isAvailable()) {
        state.SkipWithError("sway offers no data-control protocol");
        return;
    }
    QTimer poller;
    poller.setInterval(int(ClipboardManager::kPollIntervalSeconds * 1000));
    QObject::connect(&poller, &QTimer::timeout, [&] { store.manager->checkPasteboard(); });
    if (poll)
        poller.start();
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        const qsizetype clips = store.manager->items().size();
        const qint64 changes = store.pasteboard->changeCount();
        QElapsedTimer timer;
        timer.start();
        other.write(
            {{QStringLiteral("text/plain;charset=utf-8"), QByteArray("copied text ") + QByteArray::number(++n)}});
        runEventLoopUntil([&] { return arrived(store, clips, changes); }, 1);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!arrived(store, clips, changes)) {
            state.SkipWithError("the copy did not arrive");
            break;
        }
        pauseBeforeCopy(state, n);
    }
    reportMedianAndLongest(state, std::move(times));
}

void BM_CopyToClip(benchmark::State& state)
{
    measureCopies(state, true,
                  [](Store& store, qsizetype clips, qint64) { return store.manager->items().size() > clips; });
}

void BM_CopyToChangeHeard(benchmark::State& state)
{
    measureCopies(state, false,
                  [](Store& store, qsizetype, qint64 changes) { return store.pasteboard->changeCount() > changes; });
}

void BM_IdleSecond(benchmark::State& state)
{
    std::vector<double> longest;
    for (auto _ : state) {
        QElapsedTimer second;
        second.start();
        longest.push_back(double(longestBlock([] {}, [&] { return second.elapsed() >= 1000; })));
    }
    reportMedianAndLongest(state, std::move(longest));
}

// wl-copy holds the clipboard and is then stopped: each read of it waits
// out its time limit on the clipboard's thread.
void BM_SilentOwnerRead(benchmark::State& state)
{
    const SelectionReadLimits limits{std::chrono::milliseconds(500), SelectionReadLimits{}.maxFormatBytes};
    const std::unique_ptr<WaylandPasteboard> pasteboard = WaylandPasteboard::connect({}, limits);
    if (!pasteboard) {
        state.SkipWithError("sway offers no data-control protocol");
        return;
    }
    QProcess owner;
    owner.setStandardOutputFile(QProcess::nullDevice());
    owner.setStandardErrorFile(QProcess::nullDevice());
    const qint64 before = pasteboard->changeCount();
    owner.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("frozen")});
    runEventLoopUntil([&] { return pasteboard->changeCount() > before; });
    if (pasteboard->changeCount() == before || ::kill(pid_t(owner.processId()), SIGSTOP) != 0) {
        state.SkipWithError("wl-copy did not take the clipboard");
        return;
    }
    std::vector<double> blocks;
    for (auto _ : state) {
        bool done = false;
        blocks.push_back(double(longestBlock([&] { pasteboard->readSnapshot([&](const Pasteboard*) { done = true; }); },
                                             [&] { return done; })));
        if (!done) {
            state.SkipWithError("the read never ended");
            break;
        }
    }
    ::kill(pid_t(owner.processId()), SIGCONT);
    owner.kill();
    owner.waitForFinished();
    reportMedianAndLongest(state, std::move(blocks));
}

} // namespace

BENCHMARK(BM_CopyToClip)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToChangeHeard)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleSecond)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SilentOwnerRead)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    test::PrivateSway sway;
    if (!sway.startForThisProcess())
        return 1;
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
