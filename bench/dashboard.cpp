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
//
// The clip list itself, offscreen: building the list view over the history
// up to its first frame, in list and in grid mode, and scrolling one page
// and drawing it, against a frame floor of the same run (a window-sized
// picture filled and given one plain line of text per row it holds). The
// first frame's goal is 50 ms at 100,000 clips.

#include "dashboard/VisibleClipList.h"

#include "core/ClipboardManager.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/ClipListDelegate.h"
#include "dashboard/views/DashboardClipList.h"
#include "platform/WorkerPool.h"
#include "platform/fake/FakePasteboard.h"
#include "search/ClipMatching.h"
#include "ui/DesignTokens.h"

#include "FakeBackedHistory.h"
#include "GeneratedClips.h"
#include "RatioReporter.h"
#include "SearchFloor.h"
#include "ThreadsOption.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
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

// ---- The list view

constexpr QSize kListSize(1000, 700);

// A history store holding `count` generated clips.
bench::FakeBackedHistory<FakePasteboard>& listHistory(int count)
{
    static std::map<int, std::unique_ptr<bench::FakeBackedHistory<FakePasteboard>>> made;
    auto& slot = made[count];
    if (!slot) {
        slot = std::make_unique<bench::FakeBackedHistory<FakePasteboard>>();
        slot->clock.set(Date::fromReferenceSeconds(bench::kNewestClipTime + 600));
        slot->createManager();
        slot->manager->setItems(history(count));
        slot->manager->cancelPendingSave();
    }
    return *slot;
}

// The list as the window holds it: the dashboard's model, the list model,
// its delegate and the view.
struct ListView {
    std::unique_ptr<MainDashboardModel> dashboard;
    std::unique_ptr<DashboardClipListModel> model;
    std::unique_ptr<DashboardClipListView> view;

    ListView(bench::FakeBackedHistory<FakePasteboard>& h, bool grid)
    {
        h.preferences.setValue(MainDashboardModel::kIsGridViewKey, grid);
        dashboard = std::make_unique<MainDashboardModel>(
            MainDashboardModel::Dependencies{*h.manager, h.preferences, h.clock, h.scheduler});
        model = std::make_unique<DashboardClipListModel>(*dashboard, h.clock, nullptr);
        view = std::make_unique<DashboardClipListView>(*dashboard, model.get(),
                                                       new ClipListDelegate({*h.manager, h.clock}), nullptr);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(kListSize);
        view->show();
    }
};

QPixmap& frame()
{
    static QPixmap pixmap(kListSize);
    return pixmap;
}

// The least a frame of the list costs: the window-sized picture filled, and
// one plain line of text for each row it shows.
void BM_FrameFloor(benchmark::State& state)
{
    const QList<ClipboardItem>& items = history(int(state.range(0)));
    const int rows = kListSize.height() / 52 + 1;
    const QFont font = systemFont(13);
    for (auto _ : state) {
        QPainter painter(&frame());
        painter.fillRect(QRect(QPoint(0, 0), kListSize), Qt::white);
        painter.setFont(font);
        for (int row = 0; row < rows; ++row)
            painter.drawText(QRect(66, row * 52, 600, 20), Qt::AlignLeft | Qt::TextSingleLine,
                             items[row].content.left(80));
    }
}

// From the history to the first frame: the list model takes the dashboard's
// list and its date sections, the view lays them out and draws what shows.
void listFirstFrame(benchmark::State& state, bool grid)
{
    auto& h = listHistory(int(state.range(0)));
    int painted = 0;
    for (auto _ : state) {
        ListView list(h, grid);
        list.view->render(&frame());
        painted = list.view->paintedRows();
        state.PauseTiming();
        list.view.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(painted);
}

void BM_ListFirstFrame(benchmark::State& state)
{
    listFirstFrame(state, false);
}

void BM_GridFirstFrame(benchmark::State& state)
{
    listFirstFrame(state, true);
}

// One page down (from the top again at the end) and its frame.
void BM_ListScrollPage(benchmark::State& state)
{
    auto& h = listHistory(int(state.range(0)));
    ListView list(h, false);
    list.view->render(&frame());
    QScrollBar* bar = list.view->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        list.view->render(&frame());
    }
}

BENCHMARK(BM_FrameFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListFirstFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridFirstFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListScrollPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoWordSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatcherAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoWordSearchCold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoWordSearchInCategory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CategorySwitch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::takeThreadsOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    pindra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Matching on up to %d threads\n", workerPool().maxThreadCount());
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
    constexpr double kFirstFrameGoalMs = 50;
    for (const char* size : {"10000", "100000"}) {
        const double floor = reporter.time(std::string("BM_FrameFloor/") + size + "/real_time");
        for (const char* op : {"BM_ListFirstFrame", "BM_GridFirstFrame", "BM_ListScrollPage"}) {
            const double t = reporter.time(std::string(op) + "/" + size + "/real_time");
            if (t <= 0 || floor <= 0)
                continue;
            const bool firstFrame = std::string(op).find("FirstFrame") != std::string::npos;
            std::printf("%s at %s clips: %.1fx the frame floor (%.2f ms vs %.2f ms)%s\n", op + 3, size, t / floor, t,
                        floor,
                        firstFrame && std::string(size) == "100000"
                            ? (t < kFirstFrameGoalMs ? ", under the 50 ms goal" : ", OVER the 50 ms goal")
                            : "");
        }
    }
    benchmark::Shutdown();
    return 0;
}
