// The board editor's live count against a floor measured in the same run:
// one pass over the same clips that finds "deploy" in each text, ignoring
// case.
//
//   build/bin/bench_boards [--benchmark_filter=...]
//
// The count is what the editor works out on every change of a rule: the
// visible history from the store, then the edited smart board's three rules
// (text clips, containing "deploy", copied in the last 30 days) over it,
// sorted newest first, and the first five clips of the preview. Over a long
// history that runs on a worker; the main thread's share is timed apart.
// After the runs it prints each time as a multiple of the floor at the same
// size.
//
// A smart board whose pattern backtracks without end (^(a|aa)+$ over clips
// of forty "a" and a "!") is matched over the whole history, as a worker
// does when the board's rules change: each pass uses a pattern text the
// process has not seen, so each pays the bounded search once. Printed beside
// the floor.
//
// The sidebar's smart-board counts kept as a copy comes in: that board and
// the live count's rules brought up to date from the history before, on a
// worker, and the main thread's share of it (reading a count, which starts
// the update).

#include "boards/BoardEditorModel.h"
#include "boards/BoardRuleMatcher.h"
#include "boards/KeptBoardMatches.h"
#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include "GeneratedClips.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

using namespace pindra;

namespace {

const QList<ClipboardItem>& clips(int count)
{
    return bench::cachedMixedClips(count);
}

SearchContext context()
{
    return {Date::fromReferenceSeconds(bench::kNewestClipTime), QLocale(QStringLiteral("en_US")),
            QTimeZone("Europe/Berlin"), QCalendar()};
}

BoardRule rule(BoardRule::Field field, BoardRule::Op op, const QString& value)
{
    BoardRule made;
    made.field = field;
    made.op = op;
    made.value = value;
    return made;
}

// A store holding the history, as the editor reads it.
struct Store {
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    NotificationCenter notifications;
    std::unique_ptr<ClipboardManager> manager;

    explicit Store(const QList<ClipboardItem>& items)
    {
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dir.path()});
        manager->setHistoryLimit(0);
        manager->setItems(items);
    }
};

void BM_Floor(benchmark::State& state)
{
    const auto& items = clips(int(state.range(0)));
    const QString word = QStringLiteral("deploy");
    for (auto _ : state) {
        int found = 0;
        for (const ClipboardItem& item : items)
            found += item.content.contains(word, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(found);
    }
}

void BM_LiveCountThreeRules(benchmark::State& state)
{
    Store store(clips(int(state.range(0))));
    ClipboardCollection board;
    board.name = QStringLiteral("Deploys");
    board.icon = QStringLiteral("sparkles");
    board.colorHex = QStringLiteral("8B5CF6");
    board.rules = defaultBoardRules();
    board.rules->rules = {rule(BoardRule::Field::type, BoardRule::Op::equals, QStringLiteral("text")),
                          rule(BoardRule::Field::content, BoardRule::Op::contains, QStringLiteral("deploy")),
                          rule(BoardRule::Field::age, BoardRule::Op::within, QStringLiteral("30d"))};
    BoardEditorModel editor(*store.manager, BoardDraft{board, true}, {}, {}, [] { return context(); });
    qsizetype count = 0;
    for (auto _ : state) {
        // What the sheet shows after a change of a rule: the count and the
        // first rows, once they are in.
        editor.refreshMatches();
        editor.matchCount();
        editor.finishMatching();
        count = editor.matchCount();
        benchmark::DoNotOptimize(editor.previewClips());
    }
    state.counters["count"] = double(count);
}

// The main thread's share of the same: a long history's matches are worked
// out on a worker, and the sheet reads the ones before meanwhile.
void BM_LiveCountMainThread(benchmark::State& state)
{
    Store store(clips(int(state.range(0))));
    ClipboardCollection board;
    board.name = QStringLiteral("Deploys");
    board.rules = defaultBoardRules();
    board.rules->rules = {rule(BoardRule::Field::type, BoardRule::Op::equals, QStringLiteral("text")),
                          rule(BoardRule::Field::content, BoardRule::Op::contains, QStringLiteral("deploy")),
                          rule(BoardRule::Field::age, BoardRule::Op::within, QStringLiteral("30d"))};
    BoardEditorModel editor(*store.manager, BoardDraft{board, true}, {}, {}, [] { return context(); });
    for (auto _ : state) {
        editor.refreshMatches();
        benchmark::DoNotOptimize(editor.matchCount());
        benchmark::DoNotOptimize(editor.previewClips());
        state.PauseTiming();
        editor.finishMatching();
        state.ResumeTiming();
    }
    state.counters["count"] = double(editor.matchCount());
}

void BM_BacktrackingBoardPerCopy(benchmark::State& state)
{
    QList<ClipboardItem> items = clips(int(state.range(0)));
    for (int i = 0; i < 500; ++i) {
        ClipboardItem hostile = items[i * 7];
        hostile.content = QString(40, u'a') + u'!';
        items[i * 7] = hostile;
    }
    const Date now = Date::fromReferenceSeconds(bench::kNewestClipTime);
    int copy = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        // A pattern text not seen before: the bound is reached afresh.
        const QString pattern = QStringLiteral("^(a|aa)+$(?#%1)").arg(++copy);
        const BoardRuleMatcher matcher(rule(BoardRule::Field::content, BoardRule::Op::regex, pattern), {}, now);
        found = 0;
        for (const ClipboardItem& item : items)
            found += matcher.test(item) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["matched"] = double(found);
}

// The smart boards of the sidebar over a history that just took a copy: the
// backtracking board and the three rules of the live count, kept from the
// history before, so only the copy is matched (plus one pass that finds
// what changed). This runs on a worker in the application.
void BM_KeptBoardCountsPerCopy(benchmark::State& state)
{
    QList<ClipboardItem> items = clips(int(state.range(0)));
    for (int i = 0; i < 500; ++i)
        items[i * 7].content = QString(40, u'a') + u'!';
    ClipboardCollection deploys;
    deploys.rules = defaultBoardRules();
    deploys.rules->rules = {rule(BoardRule::Field::type, BoardRule::Op::equals, QStringLiteral("text")),
                            rule(BoardRule::Field::content, BoardRule::Op::contains, QStringLiteral("deploy")),
                            rule(BoardRule::Field::age, BoardRule::Op::within, QStringLiteral("30d"))};
    ClipboardCollection hostile;
    hostile.rules = defaultBoardRules();
    hostile.rules->rules = {rule(BoardRule::Field::content, BoardRule::Op::regex, QStringLiteral("^(a|aa)+$"))};
    BoardMatchInput input{items, {deploys, hostile}, {}, context(), 1};
    KeptBoardMatches kept = KeptBoardMatches::update({}, input);
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClipboardItem copied = items[100];
        copied.id = QUuid::createUuid();
        copied.content = QStringLiteral("deploy copy %1").arg(++copy);
        input.items.prepend(copied);
        ++input.itemsRevision;
        state.ResumeTiming();
        kept = KeptBoardMatches::update(kept, input);
    }
    state.counters["count"] = double(kept.count(deploys.id).value_or(-1));
    state.counters["matched"] = double(kept.clipsMatched());
}

// The main thread's share of the same: a count read after a copy starts the
// update on the worker and answers with the count before.
void BM_KeptBoardCountsMainThreadPerCopy(benchmark::State& state)
{
    Store store(clips(int(state.range(0))));
    ClipboardCollection deploys;
    deploys.name = QStringLiteral("Deploys");
    deploys.rules = defaultBoardRules();
    deploys.rules->rules = {rule(BoardRule::Field::content, BoardRule::Op::contains, QStringLiteral("deploy"))};
    store.manager->setCollections({deploys});
    BoardCountKeeper keeper(*store.manager, [] { return context(); });
    keeper.count(deploys.id);
    keeper.finish();
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClipboardItem copied;
        copied.content = QStringLiteral("deploy copy %1").arg(++copy);
        copied.timestamp = Date::fromReferenceSeconds(bench::kNewestClipTime + copy);
        store.manager->insertClip(copied);
        state.ResumeTiming();
        benchmark::DoNotOptimize(keeper.count(deploys.id));
        state.PauseTiming();
        keeper.finish();
        state.ResumeTiming();
    }
    state.counters["count"] = double(keeper.count(deploys.id).value_or(-1));
}

BENCHMARK(BM_Floor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiveCountThreeRules)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The untimed wait for the worker would otherwise be repeated until the
// timed share alone adds up.
BENCHMARK(BM_LiveCountMainThread)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BacktrackingBoardPerCopy)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeptBoardCountsPerCopy)->Arg(100000)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeptBoardCountsMainThreadPerCopy)
    ->Arg(100000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pindra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"10000", "100000"}) {
        const double floor = reporter.time(std::string("BM_Floor/") + size + "/real_time");
        const double count = reporter.time(std::string("BM_LiveCountThreeRules/") + size + "/real_time");
        const double main = reporter.time(std::string("BM_LiveCountMainThread/") + size + "/iterations:30/real_time");
        if (floor > 0 && count > 0)
            std::printf("Live count at %s clips: %.2f ms, %.2fx the floor (%.2f ms); %.3f ms of it on the main "
                        "thread\n",
                        size, count, count / floor, floor, main);
    }
    const double floor = reporter.time("BM_Floor/100000/real_time");
    const double backtracking = reporter.time("BM_BacktrackingBoardPerCopy/100000/real_time");
    if (floor > 0 && backtracking > 0)
        std::printf("Backtracking board pattern at 100000 clips: %.2f ms for a whole match (on a worker), %.2fx "
                    "the floor (%.2f ms)\n",
                    backtracking, backtracking / floor, floor);
    const double kept = reporter.time("BM_KeptBoardCountsPerCopy/100000/iterations:30/real_time");
    const double keptMain = reporter.time("BM_KeptBoardCountsMainThreadPerCopy/100000/iterations:30/real_time");
    if (floor > 0 && kept > 0 && keptMain > 0)
        std::printf("Kept smart-board counts at 100000 clips, per copy: %.2f ms on a worker (%.2fx the floor), "
                    "%.3f ms of the main thread (goal: under 16 ms)\n",
                    kept, kept / floor, keptMain);
    benchmark::Shutdown();
    return 0;
}
