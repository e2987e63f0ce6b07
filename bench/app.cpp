// The application's own paths over a history of 10,000 and 100,000 mixed
// clips: the real history store on a sealed file, the popover's list model,
// the cursor popup (offscreen) and the AI tools, each figure against its goal
// and the ratio between the two sizes.
//
//   build/bin/bench_app [--benchmark_filter=...]
//
// Startup:        a new history store reads the sealed file, and the
//                 popover's list has its rows; beside it the floor of the
//                 same run: an AES-GCM open and a JSON parse of the same bytes
// CursorOpen:     the cursor popup made, shown and painted once
// CursorKey:      "deploy cluster" typed into the popup's search field key by
//                 key; the main thread's CPU time per key until its results
//                 show, mean and longest, and the wall time until then
// PopoverKey:     "app:text deploy cluster" (a typed app filter, then the
//                 same words) typed into the popover's search field
// DashboardKey:   the same typed into the dashboard's search field, once the
//                 dashboard has folded the history's texts
// DashboardFirstSearch: "deploy cluster" searched in a dashboard just opened
// ListRecentClips: the AI tool "list_recent_clips" with limit 1
// Capture:        a new text from the clipboard's change to the clip in the
//                 history, with the popover's list model listening
// CaptureDashboardOpen: the same while the dashboard shows All Clips, with
//                 its list made again
// Save:           a save written at once; its peak resident memory
// QuitUnchanged:  what quitting does to the history with nothing changed
//
// A start as the application makes it is measured in a new process of this
// program (the start, its floor and the resident memory after it); the same
// figures of this process after the benchmarks before are printed beside.
// Memory is read from /proc/self/status: the resident size after start-up
// (goal: twice the clips' text plus 60 MB) and the
// peak while saving (goal: under 300 MB), at each size with only that size's
// history loaded.

#include "GeneratedClips.h"
#include "RatioReporter.h"

#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "core/SecureStore.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/MainDashboardView.h"
#include "mcp/MCPTools.h"
#include "panels/cursor/CursorPasteView.h"
#include "panels/popover/ClipboardListModel.h"
#include "panels/popover/ClipboardListView.h"
#include "paste/AppRuleStore.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialExecutor.h"
#include "platform/WorkerPool.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/MemoryReturn.h"
#include "search/views/SmartSearchField.h"
#include "snippets/SnippetStore.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>

using namespace pindra;

namespace {

constexpr int kSizes[] = {10000, 100000};
const QString kTypedQuery = QStringLiteral("deploy cluster");
// The clips' application is "Text Editor".
const QString kFilteredQuery = QStringLiteral("app:text ") + kTypedQuery;

// kB from a line of /proc/self/status ("VmRSS", "VmHWM").
double statusMB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return -1;
}

// Starts a new peak: VmHWM falls back to the resident size now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Figures other than times, by name.
std::map<std::string, double>& figures()
{
    static std::map<std::string, double> map;
    return map;
}
void record(const std::string& name, int size, double value)
{
    figures()[name + "/" + std::to_string(size)] = value;
}
double figure(const std::string& name, int size)
{
    const auto found = figures().find(name + "/" + std::to_string(size));
    return found == figures().end() ? -1 : found->second;
}

double textBytes(const QList<ClipboardItem>& clips)
{
    double bytes = 0;
    auto add = [&](const std::optional<QString>& text) {
        if (text)
            bytes += double(text->toUtf8().size());
    };
    for (const ClipboardItem& item : clips) {
        bytes += double(item.content.toUtf8().size());
        for (const auto* field : {&item.extras->title, &item.extras->linkTitle, &item.extras->linkDescription,
                                  &item.extras->extractedText, &item.sourceURL, &item.sourceTitle, &item.sourceAppName})
            add(*field);
    }
    return bytes;
}

// One history on disk and the application's stores over it.
struct App {
    explicit App(int count)
        : count(count)
    {
        preferences.setValue(QStringLiteral("historyLimit"), QVariant::fromValue<qint64>(count));
        workspace.front = fakeApplication(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
        {
            QList<ClipboardItem> clips = bench::mixedClips(count);
            ClipboardManager::sortIntoHistoryOrder(clips);
            textMB = textBytes(clips) / (1024.0 * 1024.0);
            auto writer = makeManager();
            writer->setItems(std::move(clips));
            writer->saveHistory(true);
            writer->saveCollections(true);
        }
        malloc_trim(0);
    }

    // The sealed history file as it lies on disk.
    QByteArray sealed() const
    {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("Pindra/history.json")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    std::unique_ptr<ClipboardManager> makeManager()
    {
        return std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{preferences,
                                                                                 secureStore,
                                                                                 clock,
                                                                                 scheduler,
                                                                                 executor,
                                                                                 notifications,
                                                                                 dir.path(),
                                                                                 {},
                                                                                 &pasteboard,
                                                                                 nullptr,
                                                                                 nullptr,
                                                                                 nullptr,
                                                                                 &privacy,
                                                                                 &workspace,
                                                                                 nullptr});
    }

    // Start-up: the history read, then the popover's list ready.
    void start()
    {
        manager = makeManager();
        list = std::make_unique<ClipboardListModel>(
            *manager, [] {}, ClipboardListModel::Services{preferences, scheduler, notifications});
        benchmark::DoNotOptimize(list->displayedItems().size());
    }

    void stop()
    {
        tools.reset();
        list.reset();
        rules.reset();
        snippets.reset();
        manager.reset();
    }

    void startAll()
    {
        start();
        QDir().mkpath(manager->storeFolder());
        snippets = std::make_unique<SnippetStore>(
            SnippetStore::Dependencies{preferences, secureStore, scheduler, executor, clock, manager->storeFolder()});
        rules = std::make_unique<AppRuleStore>(preferences, *manager);
        tools = std::make_unique<MCPTools>(MCPTools::Dependencies{manager.get(), nullptr, clock});
    }

    std::unique_ptr<ClipboardListView> makePopover()
    {
        return std::make_unique<ClipboardListView>(
            *manager, ClipboardListView::Callbacks{},
            ClipboardListView::Services{preferences, scheduler, notifications, privacy, clock, &pasteboard});
    }

    std::unique_ptr<MainDashboardView> makeDashboard()
    {
        MainDashboardView::Services services{*manager, preferences, clock, scheduler, &notifications};
        services.privacy = &privacy;
        return std::make_unique<MainDashboardView>(services);
    }

    std::unique_ptr<CursorPasteView> makeCursorPopup()
    {
        return std::make_unique<CursorPasteView>(
            *manager, *snippets, *rules, std::nullopt, CursorPasteModel::Callbacks{},
            CursorPasteView::Services{preferences, pasteboard, scheduler, clock, privacy,
                                      [](const std::optional<QString>&, const QString&) { return QIcon(); },
                                      [](const ClipboardItem&) { return false; }});
    }

    int count;
    double textMB = 0;
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock{Date::fromReferenceSeconds(bench::kNewestClipTime + 60)};
    ManualScheduler scheduler{clock};
    SerialExecutor executor{QStringLiteral("com.pindra.storage")};
    NotificationCenter notifications;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    PrivacySettings privacy{preferences};

    std::unique_ptr<ClipboardManager> manager;
    std::unique_ptr<ClipboardListModel> list;
    std::unique_ptr<SnippetStore> snippets;
    std::unique_ptr<AppRuleStore> rules;
    std::unique_ptr<MCPTools> tools;
};

// One size at a time: the other size's history is gone before the next is
// made, so the memory figures see one history only.
App& app(int count)
{
    static std::unique_ptr<App> current;
    if (!current || current->count != count) {
        current.reset();
        malloc_trim(0);
        current = std::make_unique<App>(count);
    }
    return *current;
}

// The floor of a start: an AES-GCM open and a JSON parse of the history's
// bytes.
void loadFloorOnce(const QByteArray& key, QByteArrayView combined)
{
    auto plain = SecureStore::open(key, combined);
    rapidjson::Document document;
    document.Parse(plain->constData(), size_t(plain->size()));
    benchmark::DoNotOptimize(document.IsArray());
}

void BM_LoadFloor(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    const QByteArray key = *a.secureStore.encryptionKey();
    // Read here, not kept: the memory figures are the application's own.
    const QByteArray sealed = a.sealed();
    const QByteArrayView combined = QByteArrayView(sealed).sliced(SecureStore::kMagicSize);
    for (auto _ : state)
        loadFloorOnce(key, combined);
}

// One start of the store and the popover's list, from a calm process: the
// last start's workers done and its history gone. In ms.
double timedStart(App& a)
{
    a.stop();
    workerPool().waitForDone();
    malloc_trim(0);
    QElapsedTimer timer;
    timer.start();
    a.start();
    return double(timer.nsecsElapsed()) / 1e6;
}

// A start as the application makes it happens in a new process: the start,
// its floor and the resident memory after it are measured in a new process
// of this program, since this one keeps what the benchmarks before left
// (Qt's caches, fonts, a heap in pieces).
constexpr char kFreshStart[] = "--fresh-start";

struct FreshStart {
    double startMs = -1;
    double floorMs = -1;
    double residentMB = -1;
};

FreshStart measureFreshStart(int count)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kFreshStart), QString::number(count)});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return {};
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (figures.size() != 3)
        return {};
    return {figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble()};
}

// The child's side, as BM_LoadFloor and BM_Startup do it: the mean of five
// floors and of three starts, then the resident size in MB once the start's
// workers are done.
int printFreshStart(int count)
{
    App a(count);
    const QByteArray key = *a.secureStore.encryptionKey();
    double floor = 0;
    {
        const QByteArray sealed = a.sealed();
        const QByteArrayView combined = QByteArrayView(sealed).sliced(SecureStore::kMagicSize);
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            loadFloorOnce(key, combined);
            floor += double(timer.nsecsElapsed()) / 1e6 / 5;
        }
    }
    double start = 0;
    for (int i = 0; i < 3; ++i)
        start += timedStart(a) / 3;
    workerPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    malloc_trim(0);
    std::printf("%.2f %.2f %.2f\n", start, floor, statusMB("VmRSS"));
    return a.manager->items().size() == count ? 0 : 1;
}

void BM_Startup(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        a.stop();
        // Each start from a calm process: the last one's worker done and its
        // history gone.
        workerPool().waitForDone();
        malloc_trim(0);
        state.ResumeTiming();
        a.start();
    }
    if (a.manager->items().size() != a.count)
        state.SkipWithError("the history did not load");
    // The index of equal texts is built on a worker after start: the memory
    // is read once it is done, so the figure does not depend on how far the
    // worker got.
    workerPool().waitForDone();
    malloc_trim(0);
    record("rssHere", a.count, statusMB("VmRSS"));
    const FreshStart fresh = measureFreshStart(a.count);
    record("rss", a.count, fresh.residentMB);
    record("freshStart", a.count, fresh.startMs);
    record("freshFloor", a.count, fresh.floorMs);
    record("text", a.count, a.textMB);
}

void BM_CursorOpen(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    for (auto _ : state) {
        auto popup = a.makeCursorPopup();
        popup->setAttribute(Qt::WA_DontShowOnScreen);
        popup->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(popup->grab().size());
        state.PauseTiming();
        popup.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The calling thread's CPU time in ms: the main thread's work, without the
// time it waits.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs what the main thread has left to do now: posted events and
// deferred deletes.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows `window` offscreen and lets it settle.
void showOffscreen(QWidget& window)
{
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    settle();
}

// Each key's figure is the main thread's CPU time from the key press until
// its results are shown; the wait for the worker in between costs the main
// thread nothing and is left out. The wall time until the results are shown
// is kept beside it, under `name`, with the longest key's time.
void typeKeyByKey(benchmark::State& state, const QString& typed, const std::string& name, int count, QLineEdit* field,
                  const std::function<void()>& finish, const std::function<void()>& empty = {})
{
    double longest = 0;
    double shown = 0;
    double keys = 0;
    for (auto _ : state) {
        double work = 0;
        for (const QChar c : typed) {
            QElapsedTimer timer;
            timer.start();
            const double start = threadCpuMs();
            QTest::keyClick(field, c.toLatin1());
            settle();
            finish();
            settle();
            const double ms = threadCpuMs() - start;
            shown += double(timer.nsecsElapsed()) / 1e6;
            keys += 1;
            work += ms;
            longest = std::max(longest, ms);
        }
        state.SetIterationTime(work / 1e3);
        if (empty)
            empty();
        else
            field->clear();
        settle();
        finish();
        settle();
    }
    state.counters["keys"] = double(typed.size());
    record(name + "Longest", count, longest);
    record(name + "Shown", count, keys > 0 ? shown / keys : -1);
}

void BM_CursorKey(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    auto popup = a.makeCursorPopup();
    showOffscreen(*popup);
    typeKeyByKey(state, kTypedQuery, "key", a.count, popup->searchField()->lineEdit(),
                 [&] { popup->model().finishSearch(); });
    state.counters["shown"] = double(popup->model().currentCount());
}

void BM_PopoverKey(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    auto popover = a.makePopover();
    showOffscreen(*popover);
    typeKeyByKey(
        state, kFilteredQuery, "popoverKey", a.count, popover->searchField()->lineEdit(),
        [&] { popover->model().finishSearch(); }, [&] { popover->model().setQuery({}); });
}

void BM_DashboardKey(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    auto dashboard = a.makeDashboard();
    dashboard->resize(1366, 768);
    showOffscreen(*dashboard);
    dashboard->model().finishBackgroundWork();
    settle();
    QLineEdit* field = dashboard->searchField();
    field->setFocus();
    settle();
    typeKeyByKey(
        state, kFilteredQuery, "dashboardKey", a.count, field, [&] { dashboard->model().finishBackgroundWork(); },
        [&] { dashboard->model().setQuery({}); });
}

// The dashboard's first search after it opened, as the list reads it.
void BM_DashboardFirstSearch(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dashboard = std::make_unique<MainDashboardModel>(
            MainDashboardModel::Dependencies{*a.manager, a.preferences, a.clock, a.scheduler});
        dashboard->query = SearchQuery{kTypedQuery, {}};
        state.ResumeTiming();
        shown = dashboard->filteredItems().size();
        state.PauseTiming();
        dashboard.reset();
        state.ResumeTiming();
    }
    state.counters["shown"] = double(shown);
}

void BM_ListRecentClips(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    const MCPToolArguments arguments(QByteArrayLiteral("{\"limit\":1}"));
    qint64 returned = 0;
    for (auto _ : state) {
        a.tools->runTool(QStringLiteral("list_recent_clips"), arguments,
                         [&](MCPToolOutcome outcome) { returned = outcome.clipCount; });
    }
    if (returned != 1)
        state.SkipWithError("no clip listed");
}

// One capture per iteration, timed from the check of the clipboard until
// the clip is in the history and `then` has run.
void timeCaptures(benchmark::State& state, App& a, const QString& text, const std::function<void()>& then)
{
    qint64 published = 0;
    const QMetaObject::Connection counting = QObject::connect(a.manager.get(), &ClipboardManager::itemsChanged,
                                                              [&] { ++published; });
    auto capture = [&] {
        a.manager->checkPasteboard();
        a.manager->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
        then();
    };
    // Captures some time after the start: the first one, untimed, finds what
    // the start left running done.
    a.pasteboard.copyString(text.arg(QStringLiteral("first")));
    capture();
    a.manager->cancelPendingSave();
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.clock.advance(0.5);
        a.pasteboard.copyString(text.arg(n++));
        const qint64 before = published;
        state.ResumeTiming();
        capture();
        state.PauseTiming();
        a.manager->cancelPendingSave();
        if (published == before) {
            state.SkipWithError("the clip was not captured");
            break;
        }
        state.ResumeTiming();
    }
    QObject::disconnect(counting);
}

void BM_Capture(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    timeCaptures(state, a, QStringLiteral("new text %1 with a few words, grün"), [] {});
}

// The same capture while the dashboard window shows All Clips: the store's
// change and the dashboard's list made again for the next frame.
void BM_CaptureDashboardOpen(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    auto dashboard = std::make_unique<MainDashboardModel>(
        MainDashboardModel::Dependencies{*a.manager, a.preferences, a.clock, a.scheduler});
    benchmark::DoNotOptimize(dashboard->visibleList().size());
    timeCaptures(state, a, QStringLiteral("dashboard text %1 with a few words"),
                 [&] { benchmark::DoNotOptimize(dashboard->visibleList().size()); });
}

void BM_Save(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    malloc_trim(0);
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        a.manager->saveHistory(true);
        peak = std::max(peak, statusMB("VmHWM"));
    }
    record("savePeak", a.count, peak);
}

// The history's part of quitting, as the application does it.
void BM_QuitUnchanged(benchmark::State& state)
{
    App& a = app(int(state.range(0)));
    a.startAll();
    for (auto _ : state) {
        a.manager->waitForBackgroundWork();
        a.manager->cancelPendingSave();
        a.manager->saveChangesNow();
    }
}

// The benchmarks that time their iterations themselves.
const std::set<std::string>& manualTime()
{
    static const std::set<std::string> names{"BM_CursorKey", "BM_PopoverKey", "BM_DashboardKey"};
    return names;
}

std::map<std::string, int>& iterationsOf()
{
    static std::map<std::string, int> map;
    return map;
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does.
    configureHeaps();
    // The offscreen platform warns of every window it cannot size.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            standard(type, context, message);
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kFreshStart)
        return printFreshStart(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);

    // One size after the other, in this order.
    for (const int size : kSizes) {
        auto add = [&](const char* name, void (*function)(benchmark::State&), int iterations) {
            iterationsOf()[name] = iterations;
            auto* benchmark = benchmark::RegisterBenchmark(name, function)
                                  ->Arg(size)
                                  ->Iterations(iterations)
                                  ->Unit(benchmark::kMillisecond);
            if (manualTime().contains(name))
                benchmark->UseManualTime();
            else
                benchmark->UseRealTime();
        };
        add("BM_LoadFloor", BM_LoadFloor, 5);
        add("BM_Startup", BM_Startup, 3);
        add("BM_Save", BM_Save, 3);
        add("BM_CursorOpen", BM_CursorOpen, 10);
        add("BM_CursorKey", BM_CursorKey, 3);
        add("BM_PopoverKey", BM_PopoverKey, 3);
        add("BM_DashboardKey", BM_DashboardKey, 3);
        add("BM_DashboardFirstSearch", BM_DashboardFirstSearch, 3);
        add("BM_ListRecentClips", BM_ListRecentClips, 100);
        add("BM_Capture", BM_Capture, 200);
        add("BM_CaptureDashboardOpen", BM_CaptureDashboardOpen, 20);
        add("BM_QuitUnchanged", BM_QuitUnchanged, 3);
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto time = [&](const char* name, int size) {
        return reporter.time(std::string(name) + "/" + std::to_string(size)
                             + "/iterations:" + std::to_string(iterationsOf()[name])
                             + (manualTime().contains(name) ? "/manual_time" : "/real_time"));
    };
    auto verdict = [](double value, double goal) {
        return value < 0 || goal >= 1e9 ? "" : value < goal ? "  met" : "  NOT MET";
    };
    std::printf("\n%-44s %12s %12s %8s  goal\n", "path", "10,000", "100,000", "ratio");
    auto line = [&](const char* label, double small, double large, double goal, const char* goalText) {
        std::printf("%-44s %12.2f %12.2f %8.2f  %s%s\n", label, small, large, small > 0 ? large / small : 0.0, goalText,
                    verdict(large, goal));
    };
    const double keys = double(kTypedQuery.size());
    auto perKey = [&](int size, const char* name = "BM_CursorKey") {
        const double total = time(name, size);
        const double typed = name == std::string("BM_CursorKey") ? keys : double(kFilteredQuery.size());
        return total < 0 ? -1 : total / typed;
    };
    line("cursor popup open to first frame (ms)", time("BM_CursorOpen", 10000), time("BM_CursorOpen", 100000), 50,
         "under 50 ms");
    line("search key, main-thread work (ms, mean)", perKey(10000), perKey(100000), 16, "under 16 ms");
    line("search key, main-thread work (ms, longest)", figure("keyLongest", 10000), figure("keyLongest", 100000), 16,
         "under 16 ms");
    line("search key, until its results show (ms, mean)", figure("keyShown", 10000), figure("keyShown", 100000), 1e9,
         "(wall time, no goal)");
    for (const auto& [label, name, figures] : {std::tuple{"popover", "BM_PopoverKey", "popoverKey"},
                                               std::tuple{"dashboard", "BM_DashboardKey", "dashboardKey"}}) {
        const std::string prefix = std::string(label) + " key, ";
        line((prefix + "main thread (ms, mean)").c_str(), perKey(10000, name), perKey(100000, name), 16, "under 16 ms");
        line((prefix + "main thread (ms, longest)").c_str(), figure(std::string(figures) + "Longest", 10000),
             figure(std::string(figures) + "Longest", 100000), 16, "under 16 ms");
        line((prefix + "until results show (ms, mean)").c_str(), figure(std::string(figures) + "Shown", 10000),
             figure(std::string(figures) + "Shown", 100000), 1e9, "(wall time, no goal)");
    }
    line("dashboard, first search after opening (ms)", time("BM_DashboardFirstSearch", 10000),
         time("BM_DashboardFirstSearch", 100000), 1e9, "(no goal)");
    line("list_recent_clips limit 1 (ms)", time("BM_ListRecentClips", 10000), time("BM_ListRecentClips", 100000), 5,
         "under 5 ms");
    line("capture, work after the read (ms)", time("BM_Capture", 10000), time("BM_Capture", 100000), 2, "under 2 ms");
    line("capture with the dashboard open (ms)", time("BM_CaptureDashboardOpen", 10000),
         time("BM_CaptureDashboardOpen", 100000), 1e9, "(no goal)");
    line("start-up to a usable clip list (ms)", figure("freshStart", 10000), figure("freshStart", 100000),
         1.5 * figure("freshFloor", 100000), "within 1.5x the load floor");
    line("  the load floor: open + parse (ms)", figure("freshFloor", 10000), figure("freshFloor", 100000), 1e9, "");
    line("  the start, after the benchmarks before (ms)", time("BM_Startup", 10000), time("BM_Startup", 100000), 1e9,
         "(no goal)");
    line("  its floor, after the benchmarks before (ms)", time("BM_LoadFloor", 10000), time("BM_LoadFloor", 100000),
         1e9, "");
    line("quit with nothing changed (ms)", time("BM_QuitUnchanged", 10000), time("BM_QuitUnchanged", 100000), 200,
         "under 200 ms");
    line("save (ms)", time("BM_Save", 10000), time("BM_Save", 100000), 1e9, "(no goal)");
    const double goalRss = 2 * figure("text", 100000) + 60;
    char rssGoal[64];
    std::snprintf(rssGoal, sizeof rssGoal, "under %.0f MB (2x %.0f MB text + 60)", goalRss, figure("text", 100000));
    line("resident memory after start (MB)", figure("rss", 10000), figure("rss", 100000), goalRss, rssGoal);
    line("  the same, after the benchmarks before (MB)", figure("rssHere", 10000), figure("rssHere", 100000), 1e9,
         "(no goal)");
    line("peak resident memory while saving (MB)", figure("savePeak", 10000), figure("savePeak", 100000), 300,
         "under 300 MB");
    benchmark::Shutdown();
    return 0;
}
