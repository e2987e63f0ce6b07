// The real application measured from outside, as a user meets it: the
// `pindra` executable started in a private home (10,000 and 100,000
// generated clips, sealed history, secrets in a file), on a private Xvfb
// with openbox and a private session bus, driven step by step. After each
// step the process's own resident memory (VmRSS) and its peak (VmHWM) are
// read from /proc/<pid>/status once it has gone idle and the quiet time after
// which it gives free memory back has passed.
//
//   build/bin/bench_app_x11 [--clips N] [--until STEP]
//
// Steps:  start to the bus name; the cursor popup by its hot key
//         (Super+Shift+V) to its window mapped, sixteen times over the
//         dashboard and, at the end, sixteen over another application's
//         window; the dashboard (the bus's Reopen) to its window mapped;
//         "deploy cluster" typed into its search key by key; captures of a
//         new clipboard owner's text with the dashboard open, then a copy of
//         50 MB (its block until the application is idle again) and twenty
//         small copies after it, and resident memory
//         before that copy, with it, and once the large clip is deleted for
//         good: moved to the Trash through the bridge (delete_clip), then
//         the Trash emptied on the dashboard's Trash page (its button and
//         the alert, by clicks and keys); Text, Links
//         and Code chosen in the Clips column, each followed by All Clips;
//         search_clips through `pindra --mcp`, for words many clips hold and
//         for words none holds; start to the dashboard (opened by the start)
//         viewable and painted; a smart board clicked in the Clips column,
//         and the board editor opened on it from the board's menu (the home
//         holds three smart boards and a manual one, whose same steps are
//         their floor); then each page of the rail visited for the first
//         time (the Trash for the second, after the captures emptied it)
//         and once more (the second visit is the first's floor), and the
//         dashboard's search typed again once every page has been built.
//         Last, the application started again
//         and the cursor popup's hot key pressed as soon as the dashboard
//         answers, as by a user who reaches for it right after launch.
// Floors of the same run: reading, decrypting and parsing the history file
//         in a fresh process, as the application starts; a trivial Qt
//         window, with the same hot key registration and window flags,
//         mapped by the same key sixteen times, as each popup row is.
// Main-thread blocks: a thread of this program calls a cheap method of the
//         application's bus object every 2 ms (removeLinkTracking of a
//         one-letter text); how long an answer takes is how long the main
//         thread was busy. It runs from the dashboard step to the boards,
//         not while a popup is timed.
//
// PINDRA_BENCH_WRAPPER (e.g. "heaptrack -o /tmp/pindra") starts the
// application under a profiler; its memory figures are then the wrapper's.
// With --until STEP (start, popup, popup x8, dashboard, search, captures,
// categories, mcp search, boards, pages, or "popup at start" for only the
// start and that popup) the application is stopped after that step, so a
// profile's memory left at the end is what that step holds. PINDRA_BENCH_SMAPS=DIR copies the
// application's /proc smaps into DIR after each step's memory is read, to
// see which mappings a step grew.

#include "GeneratedClips.h"

#include "core/BoardRules.h"
#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/linux/MemoryReturn.h"
#include "platform/linux/X11HotKeys.h"
#include "shell/ShortcutRegistrar.h"
#include "support/HomeStores.h"

#include <rapidjson/document.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QCryptographicHash>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QPoint>

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "x11/PrivateDesktop.h"
#include "x11/XcbClipboardOwner.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace pindra;

namespace {

constexpr char kTrivialWindow[] = "--trivial-window";
// Openings of each popup row and of the trivial window: the median of
// eight moved by about a millisecond from run to run.
constexpr int kPopupOpenings = 16;
// The memory step after that many popups.
constexpr int kPopupsBeforeMemory = 8;
constexpr char kLoadFloor[] = "--load-floor";
const QString kService = QStringLiteral("com.pindra.app");
constexpr QByteArrayView kBridgeSecret = "bench-secret-0123456789abcdef";

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// VmRSS / VmHWM of a process in MB.
struct Memory {
    double resident = -1;
    double peak = -1;
    double anonymous = -1; // of the resident memory: the heap and other private pages
    double file = -1; // mapped files: libraries, fonts
    double residentAtOnce = -1; // as the step went idle, before the quiet-time return
};

Memory memoryOf(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Memory memory;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            memory.resident = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("VmHWM:", 0) == 0)
            memory.peak = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("RssAnon:", 0) == 0)
            memory.anonymous = std::stod(line.substr(8)) / 1024.0;
        else if (line.rfind("RssFile:", 0) == 0)
            memory.file = std::stod(line.substr(8)) / 1024.0;
    }
    return memory;
}

// The fields of /proc/<pid>/stat after the command's name, from the state on.
std::vector<std::string> statFieldsOf(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos || close + 2 > text.size())
        return fields;
    std::string field;
    for (char c : text.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

// The CPU time a process (all its threads) has used, in clock ticks.
long long cpuTicksOf(qint64 pid)
{
    // utime and stime are fields 14 and 15 of the whole line.
    const std::vector<std::string> fields = statFieldsOf(pid);
    return fields.size() > 13 ? std::stoll(fields[11]) + std::stoll(fields[12]) : -1;
}

// The page faults of a process that had to wait for a read from the disk
// (field 12 of the whole line): a slow step with some was held up by the
// machine's memory, not only by its own work.
long long majorFaultsOf(qint64 pid)
{
    const std::vector<std::string> fields = statFieldsOf(pid);
    return fields.size() > 9 ? std::stoll(fields[9]) : -1;
}

// Waits until the process has used under 3% of a processor for 400 ms (its
// clipboard poll keeps it from ever being wholly idle); at most 10 s.
void waitUntilIdle(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    long long last = cpuTicksOf(pid);
    const long long ticksPerSecond = sysconf(_SC_CLK_TCK);
    while (waited.elapsed() < 10000) {
        QThread::msleep(400);
        const long long now = cpuTicksOf(pid);
        if (now < 0 || (now - last) * 1000 <= ticksPerSecond * 12)
            return;
        last = now;
    }
}

// A connection of this program that hears windows being mapped anywhere on
// the screen (openbox maps a frame around each managed window).
class MapWatcher {
public:
    explicit MapWatcher(const QByteArray& display)
        : m_x(XOpenDisplay(display.constData()))
    {
        if (m_x) {
            XSelectInput(m_x, DefaultRootWindow(m_x), SubstructureNotifyMask);
            XSync(m_x, False);
        }
    }
    ~MapWatcher()
    {
        if (m_x)
            XCloseDisplay(m_x);
    }

    Display* display() const { return m_x; }

    void drain()
    {
        XSync(m_x, False);
        while (XPending(m_x)) {
            XEvent event;
            XNextEvent(m_x, &event);
        }
    }

    // The time until the next window is mapped (or unmapped), from `since`;
    // -1 after 10 s.
    double waitForMap(const QElapsedTimer& since, int type = MapNotify)
    {
        while (since.elapsed() < 10000) {
            while (XPending(m_x)) {
                XEvent event;
                XNextEvent(m_x, &event);
                if (event.type == type)
                    return msSince(since);
            }
            QThread::usleep(200);
        }
        return -1;
    }

    // The hot key of the cursor popup, which opens and closes it: the time
    // until a window is mapped, then until one is unmapped again.
    double togglePopup()
    {
        drain();
        QElapsedTimer timer;
        timer.start();
        press({XK_Super_L, XK_Shift_L}, XK_v);
        const double shown = waitForMap(timer);
        QThread::msleep(300);
        drain();
        QElapsedTimer closing;
        closing.start();
        press({XK_Super_L, XK_Shift_L}, XK_v);
        waitForMap(closing, UnmapNotify);
        QThread::msleep(200);
        return shown;
    }

    // The time until a window named `name` larger than a few pixels is
    // viewable, from `since`; -1 after 10 s.
    double waitForViewable(const QByteArray& name, const QElapsedTimer& since)
    {
        while (since.elapsed() < 10000) {
            const Window window = test::findViewableWindow(m_x, DefaultRootWindow(m_x), name);
            XWindowAttributes attributes;
            if (window && XGetWindowAttributes(m_x, window, &attributes) && attributes.width > 100)
                return msSince(since);
            QThread::usleep(1000);
        }
        return -1;
    }

    // Another application's window in front, which openbox gives the focus:
    // the application takes no copies while its own window is in front.
    // `named`: the window names its process and class, as an application's
    // windows do, so that the cursor popup looks that process up on the
    // accessibility bus (it has no accessibility of its own).
    void showOtherWindow(bool named = false)
    {
        const Window window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 40, 40, 300, 200, 0, 0, 0);
        XStoreName(m_x, window, "Another application");
        if (named) {
            XClassHint hint{const_cast<char*>("other"), const_cast<char*>("Other")};
            XSetClassHint(m_x, window, &hint);
            const long pid = getpid();
            XChangeProperty(m_x, window, XInternAtom(m_x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        XMapWindow(m_x, window);
        XSync(m_x, False);
        QElapsedTimer timer;
        timer.start();
        waitForMap(timer);
        QThread::msleep(300);
    }

    void press(const QList<KeySym>& modifiers, KeySym key) { test::pressKeys(m_x, modifiers, key); }

    // A click of the first button at `at` in the window named `name`;
    // false when no such window is viewable.
    bool clickIn(const QByteArray& name, QPoint at)
    {
        const Window root = DefaultRootWindow(m_x);
        const Window window = test::findViewableWindow(m_x, root, name);
        int x = 0;
        int y = 0;
        Window child = 0;
        if (!window || !XTranslateCoordinates(m_x, window, root, at.x(), at.y(), &x, &y, &child))
            return false;
        XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XFlush(m_x);
        return true;
    }

    void type(const QString& text, const std::function<void(int)>& afterKey)
    {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            press({}, c == QLatin1Char(' ') ? XK_space : KeySym(c.toLatin1()));
            afterKey(i);
        }
    }

private:
    Display* m_x;
};

// Calls the application's cheapest bus method every 2 ms on a thread of its
// own and keeps how long each answer took: the main thread's blocks.
class MainThreadProbe {
public:
    explicit MainThreadProbe(QString busAddress)
        : m_address(std::move(busAddress))
    {
        m_clock.start();
        m_thread = std::thread([this] { run(); });
    }
    ~MainThreadProbe()
    {
        m_stop = true;
        m_thread.join();
    }

    double now() const { return msSince(m_clock); }

    // The longest answer that was asked for between `from` and `to`.
    double longestBetween(double from, double to) const
    {
        std::lock_guard lock(m_mutex);
        double longest = 0;
        for (const auto& [asked, took] : m_samples) {
            if (asked >= from && asked < to)
                longest = std::max(longest, took);
        }
        return longest;
    }

private:
    void run()
    {
        const QString name = QStringLiteral("probe-%1").arg(quintptr(this));
        {
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
            // Answered on the main thread from its argument alone: a string
            // in, the same string out (an empty one would read the
            // selection instead). A method that builds a reply of
            // its own (a list of dictionaries) would add its own work to
            // every block and, asked every 2 ms, load the thread it measures.
            QDBusInterface services(kService, QStringLiteral("/com/pindra/app/Services"),
                                    QStringLiteral("com.pindra.app.Services"), bus);
            while (!m_stop) {
                const double asked = now();
                services.call(QStringLiteral("removeLinkTracking"), QStringLiteral("x"));
                const double took = now() - asked;
                {
                    std::lock_guard lock(m_mutex);
                    m_samples.emplace_back(asked, took);
                }
                QThread::usleep(2000);
            }
        }
        QDBusConnection::disconnectFromBus(name);
    }

    QString m_address;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::pair<double, double>> m_samples;
    std::thread m_thread;
};

// The floor of a mapped window: a trivial Qt window shown by the same hot
// key registration. Prints "ready" once its hot keys are grabbed.
// Reads, decrypts and parses the history file at `path` with the key on
// standard input (hex), and prints how long that took in ms.
int runLoadFloor(const char* path)
{
    std::string hex;
    std::getline(std::cin, hex);
    const QByteArray key = QByteArray::fromHex(QByteArray::fromStdString(hex));
    QElapsedTimer timer;
    timer.start();
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray sealed = file.readAll();
    auto plain = SecureStore::open(key, QByteArrayView(sealed).sliced(SecureStore::kMagicSize));
    if (!plain)
        return 1;
    rapidjson::Document document;
    document.Parse(plain->constData(), size_t(plain->size()));
    if (document.HasParseError())
        return 1;
    std::printf("%.3f\n", msSince(timer));
    return 0;
}

int runTrivialWindow()
{
    InMemoryPreferences preferences;
    preferences.setValue(QStringLiteral("hasCompletedOnboarding"), true);
    NotificationCenter notifications;
    X11HotKeys keys;
    ShortcutRegistrar registrar(keys, preferences, notifications);
    registrar.registerHotKeys();
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.resize(420, 360);
    QObject::connect(&notifications, &NotificationCenter::posted, [&](const QString& name) {
        if (name == QLatin1String("ToggleCursorPopup"))
            window.setVisible(!window.isVisible());
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// Each time of a step, so that one slow time can be told from a slow step.
void printEach(int count, const char* what, const std::vector<double>& values, const char* unit = "ms")
{
    std::fprintf(stderr, "%d clips: %s (%s):", count, what, unit);
    for (double value : values)
        std::fprintf(stderr, " %.1f", value);
    std::fprintf(stderr, "\n");
}

// Types `text` key by key, a quarter of a second apart: the main thread's
// longest block after each key.
std::vector<double> blocksWhileTyping(MapWatcher& watcher, const MainThreadProbe& probe, const QString& text)
{
    std::vector<double> blocks;
    double last = probe.now();
    watcher.type(text, [&](int) {
        QThread::msleep(250);
        const double now = probe.now();
        blocks.push_back(probe.longestBetween(last, now));
        last = now;
    });
    return blocks;
}

// `pindra --mcp` as an AI application runs it, with the bench's secret,
// initialised; each call waits for its answer.
class McpBridge {
public:
    explicit McpBridge(QProcessEnvironment environment)
    {
        environment.insert(QStringLiteral("PINDRA_MCP_SECRET"), QString::fromLatin1(kBridgeSecret));
        m_process.setProcessEnvironment(environment);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.start(QStringLiteral(PINDRA_EXECUTABLE), {QStringLiteral("--mcp")});
        m_started = m_process.waitForStarted(5000);
        if (m_started)
            call(QStringLiteral("initialize"),
                 {{"protocolVersion", "2025-06-18"}, {"clientInfo", QJsonObject{{"name", "claude-code"}}}});
    }
    ~McpBridge() { finish(); }

    bool started() const { return m_started; }

    QJsonObject call(const QString& method, const QJsonObject& params)
    {
        const QJsonObject request{{"jsonrpc", "2.0"}, {"id", m_id++}, {"method", method}, {"params", params}};
        m_process.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < 20000)
            m_process.waitForReadyRead(100);
        return QJsonDocument::fromJson(m_process.readLine()).object();
    }

    QJsonObject tool(const char* name, const QJsonObject& arguments)
    {
        return call(QStringLiteral("tools/call"), {{"name", name}, {"arguments", arguments}});
    }

    void finish()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        // An AI application's end of the input ends the bridge, and with it
        // its connection: while one stays, the application keeps what it
        // holds for AI applications.
        m_exitedByItself = m_process.waitForFinished(5000);
        if (!m_exitedByItself) {
            std::printf("  the bridge did not exit after its input ended; killed\n");
            m_process.kill();
        }
        m_process.waitForFinished(1000);
    }
    bool exitedByItself() const { return m_exitedByItself; }

private:
    QProcess m_process;
    bool m_started = false;
    bool m_exitedByItself = false;
    int m_id = 1;
};

// The id of the first clip a tool's answer lists; empty when none.
QString clipIdIn(const QJsonObject& answer)
{
    const QJsonArray content = answer.value("result").toObject().value("content").toArray();
    for (const QJsonValue& part : content) {
        const QJsonDocument listed = QJsonDocument::fromJson(part.toObject().value("text").toString().toUtf8());
        const QJsonArray clips = listed.isArray() ? listed.array() : listed.object().value("clips").toArray();
        if (!clips.isEmpty())
            return clips.first().toObject().value("id").toString();
    }
    return {};
}

// The figures of one size.
struct Figures {
    double textMB = 0;
    double loadFloorMs = -1;
    double trivialMapMs = -1;
    double trivialResidentMB = -1;
    double startToBusMs = -1;
    std::map<std::string, Memory> memory;
    double popupMapMs = -1;
    double popupMapWorstMs = -1;
    double popupOverOtherMapMs = -1;
    double popupOverOtherWorstMs = -1;
    double dashboardMapMs = -1;
    double searchKeyBlockMs = -1;
    double searchKeyBlockWorstMs = -1;
    double captureBlockMs = -1;
    double captureListedMs = -1;
    double largeCopyBlockMs = -1;
    double smallAfterLargeBlockMs = -1;
    double smallAfterLargeBlockWorstMs = -1;
    // Resident memory, settled: before the 50 MB copy, after it and the
    // small copies, and once the large clip has been deleted for good.
    double residentBeforeLargeMB = -1;
    double residentWithLargeMB = -1;
    double residentLargeDeletedMB = -1;
    double categoryBlockMs = -1;
    double allClipsBlockMs = -1;
    double mcpSearchMs = -1;
    double boardSelectBlockMs = -1;
    double boardEditorBlockMs = -1;
    double boardEditorMapMs = -1;
    double manualBoardSelectBlockMs = -1;
    double manualBoardEditorBlockMs = -1;
    double mcpRareSearchMs = -1;
    double mcpRareSearchWorstMs = -1;
    double startToDashboardMs = -1;
    double firstPopupMapMs = -1;
    double popupAtStartMapMs = -1; // pressed once the dashboard answers at start
    // First visits of the pages of the rail: main-thread block of each.
    std::vector<std::pair<std::string, double>> pageFirstVisitBlockMs;
    // The same pages visited again, in the same order: each first visit's
    // floor.
    std::vector<double> pageRevisitBlockMs;
    // The introductions some pages open on their first visit, closed.
    std::vector<std::pair<std::string, double>> introductionCloseBlockMs;
    double searchAfterPagesKeyBlockMs = -1;
    double searchAfterPagesKeyBlockWorstMs = -1;
    bool ok = true;
};

double textMBOf(const QList<ClipboardItem>& clips)
{
    double bytes = 0;
    for (const ClipboardItem& item : clips) {
        bytes += double(item.content.toUtf8().size());
        for (const auto* field :
             {&item.extras->title, &item.extras->linkTitle, &item.extras->linkDescription, &item.extras->extractedText,
              &item.sourceURL, &item.sourceTitle, &item.sourceAppName}) {
            if (*field)
                bytes += double((*field)->toUtf8().size());
        }
    }
    return bytes / (1024.0 * 1024.0);
}

// A private home holding `count` clips, and the figures of the application
// started over it.
class Run {
public:
    Run(int count, const QByteArray& display, const QString& busAddress, std::string until)
        : m_count(count)
        , m_until(std::move(until))
        , m_display(display)
        , m_busAddress(busAddress)
    {
    }

    Figures measure()
    {
        seedHome();
        measureFloors();
        if (!startApplication())
            return fail("the application did not take its bus name");
        if (m_until == "popup at start") {
            measureFirstPopupAtStart();
        } else {
            measureSteps();
            stopApplication();
            // Started again over the home the steps left, the hot key pressed
            // as soon as the dashboard answers: what the first popup costs a
            // user who reaches for it right after launch. Apart from the
            // steps above, whose figures it would change.
            if (m_until.empty()) {
                const Figures started = m_figures;
                if (startApplication())
                    measureFirstPopupAtStart();
                m_figures.startToBusMs = started.startToBusMs;
                m_figures.startToDashboardMs = started.startToDashboardMs;
            }
        }
        stopApplication();
        return m_figures;
    }

private:
    QString path(const QString& relative) const { return m_home.filePath(relative); }

    Figures fail(const char* why)
    {
        std::fprintf(stderr, "%d clips: %s\n", m_count, why);
        m_figures.ok = false;
        stopApplication();
        return m_figures;
    }

    void seedHome()
    {
        for (const char* folder : {"data", "config/Pindra", "cache", "runtime", "data/applications"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const auto& [name, value] :
             {std::pair{"HOME", QString()}, std::pair{"XDG_DATA_HOME", QStringLiteral("data")},
              std::pair{"XDG_CONFIG_HOME", QStringLiteral("config")},
              std::pair{"XDG_CACHE_HOME", QStringLiteral("cache")},
              std::pair{"XDG_RUNTIME_DIR", QStringLiteral("runtime")}})
            qputenv(name, QFile::encodeName(value.isEmpty() ? m_home.path() : path(value)));
        qputenv("PINDRA_SECRET_STORE", "file");

        // The bridge presents the secret set-up gave Claude (the settings
        // hold its digest), and the settings let its searches through
        // without asking; a desktop entry names this program, its caller.
        QFile entry(path(QStringLiteral("data/applications/pindra-bench-runner.desktop")));
        entry.open(QIODevice::WriteOnly);
        entry.write("[Desktop Entry]\nType=Application\nName=Bench Runner\nExec=\""
                    + QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
                    + "\"\n");
        entry.close();
        QFile defaults(path(QStringLiteral("config/Pindra/defaults.json")));
        defaults.open(QIODevice::WriteOnly);
        const QByteArray digest = QCryptographicHash::hash(kBridgeSecret, QCryptographicHash::Sha256).toHex();
        defaults.write(QStringLiteral(R"({"hasCompletedOnboarding": true, "historyLimit": %1, "mcp.enabled": true,
                          "mcpClientSecrets": {"claude": "%2"},
                          "mcpAlwaysAllowed": ["Claude\u001Fmcp-client:claude"]})")
                           .arg(m_count)
                           .arg(QString::fromLatin1(digest))
                           .toUtf8());
        defaults.close();

        const AppPaths paths;
        test::HomeStores stores(paths);
        QList<ClipboardItem> clips = bench::mixedClips(m_count);
        // Newest a minute ago, so that nothing is old enough to be cleared;
        // none pinned, so that the bus lists a new capture first.
        const double shift = SystemClock::instance().now().referenceSeconds() - 60 - bench::kNewestClipTime;
        for (ClipboardItem& item : clips) {
            item.isPinned = false;
            item.timestamp = item.timestamp.addingSeconds(shift);
            if (item.lastUsedAt)
                item.lastUsedAt = item.lastUsedAt->addingSeconds(shift);
        }
        ClipboardManager::sortIntoHistoryOrder(clips);
        seedBoards(*stores.manager, clips);
        m_figures.textMB = textMBOf(clips);
        stores.manager->setItems(std::move(clips));
        stores.manager->saveHistory(true);
        stores.manager->saveCollections(true);
        m_key = *stores.secureStore->encryptionKey();
        m_historyFile = paths.storeFolder() + QStringLiteral("/history.json");
        malloc_trim(0);
    }

    // A manual board holding every fiftieth clip, and three smart boards,
    // the first of the Clips column matching a word of many texts.
    static void seedBoards(ClipboardManager& manager, QList<ClipboardItem>& clips)
    {
        auto rule = [](BoardRule::Field field, BoardRule::Op op, const QString& value) {
            BoardRule made;
            made.field = field;
            made.op = op;
            made.value = value;
            return made;
        };
        auto smart = [](const QString& name, QList<BoardRule> rules) {
            ClipboardCollection board;
            board.name = name;
            board.icon = QStringLiteral("sparkles");
            board.colorHex = QStringLiteral("8B5CF6");
            board.rules = BoardRules();
            board.rules->rules = std::move(rules);
            return board;
        };
        ClipboardCollection work;
        work.name = QStringLiteral("Work");
        work.icon = QStringLiteral("folder.fill");
        for (qsizetype i = 0; i < clips.size(); i += 50)
            clips[i].collectionID = work.id;
        manager.setCollections({
            smart(QStringLiteral("Deploys"), {rule(BoardRule::Field::type, BoardRule::Op::equals, "text"),
                                              rule(BoardRule::Field::content, BoardRule::Op::contains, "deploy")}),
            smart(QStringLiteral("Links this week"), {rule(BoardRule::Field::type, BoardRule::Op::equals, "link"),
                                                      rule(BoardRule::Field::age, BoardRule::Op::within, "7d")}),
            smart(QStringLiteral("Cluster migrations"),
                  {rule(BoardRule::Field::content, BoardRule::Op::regex, "cluster\\s+migration")}),
            work,
        });
    }

    void measureFloors()
    {
        // Reading, decrypting and parsing the history file, each time in a
        // process of its own: the application starts with a fresh heap too,
        // while this one's holds the pages its earlier steps left.
        std::vector<double> loads;
        for (int i = 0; i < 3; ++i) {
            QProcess load;
            load.start(QCoreApplication::applicationFilePath(), {QLatin1String(kLoadFloor), m_historyFile});
            load.write(m_key.toHex() + '\n');
            load.closeWriteChannel();
            if (load.waitForFinished(60000) && load.exitCode() == 0)
                loads.push_back(load.readAllStandardOutput().trimmed().toDouble());
        }
        m_figures.loadFloorMs = median(loads);

        // A trivial window mapped by the same hot key, as many times as each
        // popup row, so that a cold first map weighs alike in the medians.
        QProcess trivial;
        trivial.setProcessEnvironment(applicationEnvironment());
        trivial.start(QCoreApplication::applicationFilePath(), {QLatin1String(kTrivialWindow)});
        if (!trivial.waitForReadyRead(20000))
            return;
        MapWatcher watcher(m_display);
        std::vector<double> maps;
        for (int i = 0; i < kPopupOpenings; ++i)
            maps.push_back(watcher.togglePopup());
        printEach(m_count, "the trivial window mapped by the hot key", maps);
        m_figures.trivialMapMs = median(maps);
        waitUntilIdle(trivial.processId());
        m_figures.trivialResidentMB = memoryOf(trivial.processId()).resident;
        trivial.terminate();
        if (!trivial.waitForFinished(5000)) {
            trivial.kill();
            trivial.waitForFinished(5000);
        }
    }

    QProcessEnvironment applicationEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    bool busNameTaken() { return m_bus.interface()->isServiceRegistered(kService).value(); }

    bool startApplication()
    {
        m_bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("bench-%1").arg(m_count));
        QStringList arguments;
        QString program = QStringLiteral(PINDRA_EXECUTABLE);
        const QString wrapper = qEnvironmentVariable("PINDRA_BENCH_WRAPPER");
        if (!wrapper.isEmpty()) {
            arguments = wrapper.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            arguments << program;
            program = arguments.takeFirst();
        }
        m_app.setProcessEnvironment(applicationEnvironment());
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        m_app.start(program, arguments);
        if (!m_app.waitForStarted(10000))
            return false;
        while (!busNameTaken()) {
            if (timer.elapsed() > 120000 || m_app.state() != QProcess::Running)
                return false;
            QThread::usleep(2000);
        }
        m_figures.startToBusMs = msSince(timer);
        measureStartToDashboard(timer);
        return true;
    }

    // From the start to the dashboard's window viewable and the main thread
    // answering again, twice: the first frame is painted by then.
    void measureStartToDashboard(const QElapsedTimer& started)
    {
        MapWatcher watcher(m_display);
        // The start makes and lets go of windows while the tree is walked.
        const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const auto restore = qScopeGuard([before] { XSetErrorHandler(before); });
        while (!test::findViewableWindow(watcher.display(), DefaultRootWindow(watcher.display()), "Pindra")) {
            if (started.elapsed() > 120000 || m_app.state() != QProcess::Running)
                return;
            QThread::usleep(1000);
        }
        QDBusInterface intents(kService, QStringLiteral("/com/pindra/app/Intents"),
                               QStringLiteral("com.pindra.app.Intents"), m_bus);
        for (int i = 0; i < 2; ++i)
            intents.call(QStringLiteral("ClipKinds"));
        m_figures.startToDashboardMs = msSince(started);
    }

    void measureFirstPopupAtStart()
    {
        MapWatcher watcher(m_display);
        m_figures.popupAtStartMapMs = watcher.togglePopup();
    }

    void stopApplication()
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        if (!m_until.empty()) {
            // Killed where it stands, so that a profiler's wrapper reports
            // what the step held and not what quitting frees.
            std::ifstream children("/proc/" + std::to_string(m_app.processId()) + "/task/"
                                   + std::to_string(m_app.processId()) + "/children");
            const QString executable = QFileInfo(QStringLiteral(PINDRA_EXECUTABLE)).canonicalFilePath();
            for (pid_t child = 0; children >> child;) {
                if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath() == executable)
                    ::kill(child, SIGKILL);
            }
            if (qEnvironmentVariableIsEmpty("PINDRA_BENCH_WRAPPER"))
                m_app.kill();
        }
        m_app.terminate();
        if (!m_app.waitForFinished(30000)) {
            m_app.kill();
            m_app.waitForFinished(5000);
        }
    }

    // The application's memory once it has gone idle and given its free heap
    // back, which it does after having had no work for a while.
    Memory settledMemory(double* atOnce = nullptr)
    {
        waitUntilIdle(m_app.processId());
        if (atOnce)
            *atOnce = memoryOf(m_app.processId()).resident;
        QThread::msleep(int((MemoryReturn::kQuietSeconds + 1) * 1000));
        waitUntilIdle(m_app.processId());
        return memoryOf(m_app.processId());
    }

    // True when the run ends after this step (--until), e.g. to read a
    // profiler's picture of the memory held at that point.
    bool readMemory(const std::string& step)
    {
        double atOnce = -1;
        m_figures.memory[step] = settledMemory(&atOnce);
        m_figures.memory[step].residentAtOnce = atOnce;
        if (const QByteArray dir = qgetenv("PINDRA_BENCH_SMAPS"); !dir.isEmpty()) {
            std::ifstream in("/proc/" + std::to_string(m_app.processId()) + "/smaps");
            std::ofstream out(dir.toStdString() + '/' + QString::fromStdString(step).replace(u' ', u'_').toStdString());
            out << in.rdbuf();
        }
        return step == m_until;
    }

    void measureSteps()
    {
        if (readMemory("start"))
            return;
        MapWatcher watcher(m_display);

        // The cursor popup, opened and closed again and again, over the
        // dashboard the start opened. The main-thread probe of the later
        // steps is not running yet: its calls would load the main thread
        // this step times, and the trivial window has none.
        std::vector<double> maps;
        for (int i = 0; i < kPopupOpenings; ++i) {
            maps.push_back(watcher.togglePopup());
            if (i == 0 && readMemory("popup"))
                return;
            if (i + 1 == kPopupsBeforeMemory && readMemory("popup x8"))
                return;
        }
        printEach(m_count, "the cursor popup mapped by the hot key", maps);
        m_figures.firstPopupMapMs = maps.front();
        m_figures.popupMapMs = median(maps);
        m_figures.popupMapWorstMs = *std::max_element(maps.begin(), maps.end());
        if (measureStepsWithProbe(watcher))
            return;

        // The cursor popup over another application, as it is mostly met.
        // The application looks at the window in front twice a second.
        watcher.showOtherWindow(true);
        QThread::msleep(1000);
        maps.clear();
        for (int i = 0; i < kPopupOpenings; ++i)
            maps.push_back(watcher.togglePopup());
        printEach(m_count, "the cursor popup over another application", maps);
        m_figures.popupOverOtherMapMs = median(maps);
        m_figures.popupOverOtherWorstMs = *std::max_element(maps.begin(), maps.end());
    }

    // The steps timed by the main thread's answers to the probe; true when
    // the run ends after one of them.
    bool measureStepsWithProbe(MapWatcher& watcher)
    {
        MainThreadProbe probe(m_busAddress);

        // The dashboard, as a second start of the application opens it.
        {
            watcher.drain();
            QElapsedTimer timer;
            timer.start();
            QDBusInterface shell(kService, QStringLiteral("/com/pindra/app/Shell"),
                                 QStringLiteral("com.pindra.app.Shell"), m_bus);
            shell.call(QStringLiteral("Reopen"));
            m_figures.dashboardMapMs = watcher.waitForViewable("Pindra", timer);
        }
        if (readMemory("dashboard"))
            return true;

        // Its search, typed key by key once the field has the focus.
        watcher.press({XK_Control_L}, XK_f);
        QThread::msleep(500);
        const std::vector<double> blocks = blocksWhileTyping(watcher, probe, QStringLiteral("deploy cluster"));
        printEach(m_count, "main-thread block after each key of the search", blocks);
        m_figures.searchKeyBlockMs = median(blocks);
        m_figures.searchKeyBlockWorstMs = *std::max_element(blocks.begin(), blocks.end());
        if (readMemory("search"))
            return true;

        // Captures while the dashboard is open behind another application.
        {
            watcher.showOtherWindow();
            test::XcbClipboardOwner owner;
            std::thread serving([&] { owner.serve(test::XcbClipboardOwner::Answer::now); });
            QDBusInterface intents(kService, QStringLiteral("/com/pindra/app/Intents"),
                                   QStringLiteral("com.pindra.app.Intents"), m_bus);
            std::vector<double> listed, captureBlocks;
            for (int i = 0; i < 3; ++i) {
                const QString text = QStringLiteral("bench capture %1 with a few words").arg(i);
                const double from = probe.now();
                QElapsedTimer timer;
                timer.start();
                owner.take(text.toUtf8());
                bool seen = false;
                while (!seen && timer.elapsed() < 10000) {
                    const QList<QVariantMap> recent = qdbus_cast<QList<QVariantMap>>(
                        intents.call(QStringLiteral("GetRecentClips"), 1, QString()).arguments().value(0));
                    seen = !recent.isEmpty() && recent.first().value(QStringLiteral("content")).toString() == text;
                    if (!seen)
                        QThread::usleep(2000);
                }
                listed.push_back(seen ? msSince(timer) : -1);
                QThread::msleep(1000);
                captureBlocks.push_back(probe.longestBetween(from, probe.now()));
            }
            m_figures.captureListedMs = median(listed);
            m_figures.captureBlockMs = median(captureBlocks);

            // A copy of 50 MB (xclip hands it over in pieces), then small
            // copies while it stays in the history: each one's block.
            QTemporaryDir folder;
            const QString largeFile = folder.filePath(QStringLiteral("large.txt"));
            {
                QFile file(largeFile);
                const QByteArray line = "a line of a very large copy, 50 MB of text in all\n";
                if (file.open(QIODevice::WriteOnly))
                    file.write(line.repeated(50 * 1024 * 1024 / line.size()));
            }
            m_figures.residentBeforeLargeMB = settledMemory().resident;
            QProcess xclip;
            xclip.setStandardInputFile(largeFile);
            const double largeFrom = probe.now();
            xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-i"), QStringLiteral("-loops"), QStringLiteral("1")});
            xclip.waitForFinished(20000);
            // Taken in once the application has looked at all of it (on a
            // slow machine seconds after the copy): its block is the large
            // copy's, not the next small one's.
            QThread::msleep(1000);
            waitUntilIdle(m_app.processId());
            QThread::msleep(1000);
            m_figures.largeCopyBlockMs = probe.longestBetween(largeFrom, probe.now());
            printEach(m_count, "main-thread block of the 50 MB copy", {m_figures.largeCopyBlockMs});
            std::vector<double> smallBlocks;
            for (int i = 0; i < 20; ++i) {
                const double from = probe.now();
                owner.take(QStringLiteral("small copy %1 after the large one").arg(i).toUtf8());
                QThread::msleep(1000);
                smallBlocks.push_back(probe.longestBetween(from, probe.now()));
            }
            printEach(m_count, "main-thread block of each small copy after a 50 MB one", smallBlocks);
            m_figures.smallAfterLargeBlockMs = median(smallBlocks);
            m_figures.smallAfterLargeBlockWorstMs = *std::max_element(smallBlocks.begin(), smallBlocks.end());
            owner.stop();
            serving.join();

            // The large clip deleted for good: an AI application moves it to
            // the Trash (the bridge sees no further), then the user deletes
            // it forever from the dashboard's Trash page.
            m_figures.residentWithLargeMB = settledMemory().resident;
            bool trashed = false;
            {
                McpBridge bridge(applicationEnvironment());
                if (bridge.started()) {
                    const QString id = clipIdIn(
                        bridge.tool("search_clips", {{"query", "very large copy"}, {"limit", 1}}));
                    trashed = !id.isEmpty()
                              && !bridge.tool("delete_clip", {{"id", id}})
                                      .value("result")
                                      .toObject()
                                      .value("isError")
                                      .toBool(true);
                    bridge.finish();
                    std::printf("  the bridge exited by itself after its calls: %s\n",
                                bridge.exitedByItself() ? "yes" : "no");
                }
            }
            if (trashed && emptyTrashFromDashboard(watcher))
                m_figures.residentLargeDeletedMB = settledMemory().resident;
            printEach(
                m_count, "resident memory before the 50 MB copy, with it, after deleting it",
                {m_figures.residentBeforeLargeMB, m_figures.residentWithLargeMB, m_figures.residentLargeDeletedMB},
                "MB");
        }
        if (readMemory("captures"))
            return true;

        measureCategorySwitches(watcher, probe);
        if (readMemory("categories"))
            return true;

        // search_clips through the AI applications' bridge.
        {
            McpBridge bridge(applicationEnvironment());
            if (bridge.started()) {
                // The median of five answers; -1 for a failed one.
                std::vector<double> searches;
                auto searchMs = [&](const char* query) {
                    searches.clear();
                    for (int i = 0; i < 5; ++i) {
                        // An AI application writes each call after reading
                        // the last answer: seconds apart, not back to back.
                        QThread::msleep(1000);
                        QElapsedTimer timer;
                        timer.start();
                        const QJsonObject answer = bridge.tool("search_clips", {{"query", query}});
                        const bool found = !answer.value("result").toObject().value("isError").toBool(true);
                        searches.push_back(found ? msSince(timer) : -1);
                    }
                    return median(searches);
                };
                m_figures.mcpSearchMs = searchMs("deploy cluster");
                // A query no clip holds, even with a typo: every clip is read.
                m_figures.mcpRareSearchMs = searchMs("zyxwvu qqqqjj");
                printEach(m_count, "MCP search_clips for words no clip holds", searches);
                m_figures.mcpRareSearchWorstMs = *std::max_element(searches.begin(), searches.end());
                bridge.finish();
            }
        }
        if (readMemory("mcp search"))
            return true;
        measureBoardSteps(watcher, probe);
        if (readMemory("boards"))
            return true;
        measurePages(watcher, probe);
        return readMemory("pages");
    }

    // The centre of a button of the rail, from the window's top: the
    // `index`th below the application's icon with `separators` above it.
    // Clips, then a separator, Snippets, Rules and AI, a separator, Stats
    // and Trash; Settings at the bottom.
    static int railButtonCentre(int index, int separators)
    {
        const int button = 59, step = button + 4, separator = 13 + 4, top = 8 + 14 + 38 + 16 + 2;
        return top + index * step + separators * separator + button / 2;
    }

    // The Trash, which holds only the large clip, emptied as a user does
    // it: the Trash page from the rail, its search emptied, Empty Trash and
    // the alert's "Empty Trash" (Return would keep the Trash); then the
    // Clips page again. False when the alert never came or stayed.
    bool emptyTrashFromDashboard(MapWatcher& watcher)
    {
        Display* x = watcher.display();
        const Window root = DefaultRootWindow(x);
        const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const auto restoreHandler = qScopeGuard([&] { XSetErrorHandler(before); });
        auto waitUntil = [](const std::function<bool()>& done) {
            QElapsedTimer timer;
            timer.start();
            while (!done() && timer.elapsed() < 10000)
                QThread::msleep(20);
            return done();
        };
        watcher.clickIn("Pindra", QPoint(36, railButtonCentre(5, 2)));
        QThread::msleep(1500);
        if (test::findViewableWindow(x, root, "Trash")) {
            watcher.press({}, XK_Escape);
            QThread::msleep(1000);
        }
        watcher.press({XK_Control_L}, XK_f);
        QThread::msleep(300);
        watcher.press({XK_Control_L}, XK_a);
        watcher.press({}, XK_BackSpace);
        QThread::msleep(1500);
        // Its Empty Trash button, at the right end of the title row.
        const Window window = test::findViewableWindow(x, root, "Pindra");
        XWindowAttributes attributes{};
        if (!window || !XGetWindowAttributes(x, window, &attributes))
            return false;
        watcher.clickIn("Pindra", QPoint(attributes.width - 96, 58));
        const QByteArray alert = "Empty Trash?";
        const bool asked = waitUntil([&] { return test::findViewableWindow(x, root, alert) != 0; });
        QThread::msleep(500);
        watcher.press({}, XK_Tab);
        watcher.press({}, XK_space);
        const bool answered = asked && waitUntil([&] { return test::findViewableWindow(x, root, alert) == 0; });
        QThread::msleep(1000);
        watcher.clickIn("Pindra", QPoint(36, railButtonCentre(0, 0)));
        QThread::msleep(1500);
        return answered;
    }

    // Each page of the rail clicked for the first time, then once more; then
    // the clip list again and its search typed key by key, as it is met
    // once every page has been built.
    void measurePages(MapWatcher& watcher, MainThreadProbe& probe)
    {
        Display* x = watcher.display();
        const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window window = test::findViewableWindow(x, DefaultRootWindow(x), "Pindra");
        XWindowAttributes attributes{};
        if (!window || !XGetWindowAttributes(x, window, &attributes)) {
            XSetErrorHandler(before);
            return;
        }
        const int button = 59;
        const auto centre = railButtonCentre;
        const std::pair<const char*, int> pages[] = {
            {"Snippets", centre(1, 1)}, {"Rules", centre(2, 1)}, {"AI", centre(3, 1)},
            {"Stats", centre(4, 2)},    {"Trash", centre(5, 2)}, {"Settings", attributes.height - 8 - 14 - button / 2},
        };
        const int clipsRow = centre(0, 0);
        std::vector<long long> firstVisitDiskFaults;
        auto clickRail = [&](int y) {
            const long long faults = majorFaultsOf(m_app.processId());
            const double from = probe.now();
            watcher.clickIn("Pindra", QPoint(36, y));
            QThread::msleep(1500);
            firstVisitDiskFaults.push_back(majorFaultsOf(m_app.processId()) - faults);
            return probe.longestBetween(from, probe.now());
        };
        // A page shown for the first time may open its introduction over
        // the dashboard, which takes the dashboard's input until it is
        // closed: closed with Escape, as a user reading on would.
        auto closeIntroduction = [&](const char* page) {
            const QByteArray title = std::strcmp(page, "AI") == 0      ? "AI Tools"
                                     : std::strcmp(page, "Rules") == 0 ? "App Rules"
                                                                       : page;
            if (!test::findViewableWindow(x, DefaultRootWindow(x), title))
                return;
            const double from = probe.now();
            watcher.press({}, XK_Escape);
            QThread::msleep(1000);
            m_figures.introductionCloseBlockMs.emplace_back(page, probe.longestBetween(from, probe.now()));
        };
        for (int round = 0; round < 2; ++round) {
            for (const auto& [name, y] : pages) {
                const double block = clickRail(y);
                if (round == 0) {
                    m_figures.pageFirstVisitBlockMs.emplace_back(name, block);
                    closeIntroduction(name);
                } else {
                    m_figures.pageRevisitBlockMs.push_back(block);
                }
            }
        }
        auto tenths = [](double ms) { return std::to_string(ms).substr(0, std::to_string(ms).find('.') + 2); };
        std::string visits;
        for (size_t i = 0; i < m_figures.pageFirstVisitBlockMs.size(); ++i) {
            const auto& [name, block] = m_figures.pageFirstVisitBlockMs[i];
            visits += " " + name + " " + tenths(block);
            if (i < firstVisitDiskFaults.size() && firstVisitDiskFaults[i] > 0)
                visits += " [" + std::to_string(firstVisitDiskFaults[i]) + " faults from disk]";
            if (i < m_figures.pageRevisitBlockMs.size())
                visits += " (again " + tenths(m_figures.pageRevisitBlockMs[i]) + ")";
        }
        std::fprintf(stderr, "%d clips: first visit of each page, main-thread block (ms):%s\n", m_count,
                     visits.c_str());

        clickRail(clipsRow);
        watcher.press({XK_Control_L}, XK_f);
        QThread::msleep(300);
        watcher.press({XK_Control_L}, XK_a);
        watcher.press({}, XK_BackSpace);
        QThread::msleep(1500);
        const std::vector<double> blocks = blocksWhileTyping(watcher, probe, QStringLiteral("deploy cluster"));
        printEach(m_count, "main-thread block after each key of the search, every page visited", blocks);
        m_figures.searchAfterPagesKeyBlockMs = median(blocks);
        m_figures.searchAfterPagesKeyBlockWorstMs = *std::max_element(blocks.begin(), blocks.end());
        XSetErrorHandler(before);
    }

    // The dashboard brought to the front with its search emptied, then the
    // first smart board clicked in the Clips column, the board editor opened
    // from its menu and cancelled, and All Clips again; the same for the
    // manual board.
    void measureBoardSteps(MapWatcher& watcher, MainThreadProbe& probe)
    {
        Display* x = watcher.display();
        // A menu closing between listing the windows and reading a name is
        // no reason to end the run.
        const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (const Window other = test::findViewableWindow(x, DefaultRootWindow(x), "Another application"))
            XUnmapWindow(x, other);
        XSync(x, False);
        QThread::msleep(500);
        {
            QDBusInterface shell(kService, QStringLiteral("/com/pindra/app/Shell"),
                                 QStringLiteral("com.pindra.app.Shell"), m_bus);
            shell.call(QStringLiteral("Reopen"));
        }
        QThread::msleep(500);
        watcher.press({XK_Control_L}, XK_f);
        QThread::msleep(300);
        watcher.press({XK_Control_L}, XK_a);
        watcher.press({}, XK_BackSpace);
        QThread::msleep(1500);
        // Rows of the Clips column, from the window's top left corner: All
        // Clips, and the first board below the seven categories.
        const Window window = test::findViewableWindow(x, DefaultRootWindow(x), "Pindra");
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child);
        auto click = [&](int dx, int dy, unsigned button) {
            XTestFakeMotionEvent(x, -1, left + dx, top + dy, CurrentTime);
            XTestFakeButtonEvent(x, button, True, CurrentTime);
            XTestFakeButtonEvent(x, button, False, CurrentTime);
            XSync(x, False);
        };
        // The manual board, fourth, is the floor: the same clicks without rules to match.
        const QPoint allClips(150, 110), smartBoard(150, 378), manualBoard(150, 474);
        auto blockOf = [&](const std::function<void()>& act, int settleMs) {
            const double from = probe.now();
            act();
            QThread::msleep(settleMs);
            return probe.longestBetween(from, probe.now());
        };
        struct Board {
            QPoint row;
            std::vector<double> selects, editors, maps;
        } boards[] = {{smartBoard, {}, {}, {}}, {manualBoard, {}, {}, {}}};
        for (int round = 0; round < 3; ++round) {
            for (Board& board : boards) {
                board.selects.push_back(blockOf([&] { click(board.row.x(), board.row.y(), 1); }, 1500));
                click(board.row.x(), board.row.y(), 3);
                QThread::msleep(500);
                watcher.press({}, XK_Down);
                QThread::msleep(300);
                watcher.drain();
                QElapsedTimer timer;
                board.editors.push_back(blockOf(
                    [&] {
                        timer.start();
                        watcher.press({}, XK_Return);
                        board.maps.push_back(watcher.waitForViewable("Edit Board", timer));
                    },
                    1500));
                watcher.press({}, XK_Escape);
                QThread::msleep(500);
                click(allClips.x(), allClips.y(), 1);
                QThread::msleep(1500);
            }
        }
        m_figures.boardSelectBlockMs = median(boards[0].selects);
        m_figures.boardEditorBlockMs = median(boards[0].editors);
        m_figures.boardEditorMapMs = median(boards[0].maps);
        m_figures.manualBoardSelectBlockMs = median(boards[1].selects);
        m_figures.manualBoardEditorBlockMs = median(boards[1].editors);
        XSetErrorHandler(before);
    }

    // Categories of the Clips column clicked in turn, each followed by All
    // Clips, with the search emptied first; the main-thread block of each
    // click.
    void measureCategorySwitches(MapWatcher& watcher, const MainThreadProbe& probe)
    {
        // Rows of the Clips column in the window: All Clips, then Pinned,
        // Text, Links, Images, Colours and Code below it.
        const auto row = [](int index) { return QPoint(190, 108 + 32 * index); };
        auto click = [&](QPoint at) {
            const double from = probe.now();
            if (!watcher.clickIn("Pindra", at))
                return -1.0;
            QThread::msleep(700);
            return probe.longestBetween(from, probe.now());
        };
        click(row(0));
        watcher.press({XK_Control_L}, XK_f);
        QThread::msleep(300);
        watcher.press({}, XK_BackSpace);
        QThread::msleep(1500);
        std::vector<double> categories, allClips;
        for (const int index : {2, 3, 6}) {
            categories.push_back(click(row(index)));
            allClips.push_back(click(row(0)));
        }
        m_figures.categoryBlockMs = median(categories);
        m_figures.allClipsBlockMs = median(allClips);
    }

    int m_count;
    std::string m_until;
    QByteArray m_display;
    QString m_busAddress;
    QTemporaryDir m_home;
    QByteArray m_key;
    QString m_historyFile;
    QDBusConnection m_bus{QString()};
    QProcess m_app;
    Figures m_figures;
};

// A session bus of this run, ended with it.
struct PrivateBus {
    QString address;
    qint64 pid = -1;

    bool start()
    {
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=" PINDRA_TEST_BUS_CONFIG), QStringLiteral("--fork"),
                      QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--print-pid=1")});
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
            return false;
        const QStringList lines = QString::fromLatin1(daemon.readAllStandardOutput()).split(QLatin1Char('\n'));
        if (lines.size() < 2)
            return false;
        address = lines[0].trimmed();
        pid = lines[1].trimmed().toLongLong();
        return pid > 0;
    }
    ~PrivateBus()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
};

template <typename Line> void printBoardRows(const Figures& small, const Figures& large, Line line)
{
    line("picking a smart board: main-thread block (ms, median)", small.boardSelectBlockMs, large.boardSelectBlockMs,
         "under 16 ms", 16);
    line("  floor: picking the manual board (ms, median)", small.manualBoardSelectBlockMs,
         large.manualBoardSelectBlockMs, "", 0);
    line("opening the board editor: main-thread block (ms, median)", small.boardEditorBlockMs, large.boardEditorBlockMs,
         "under 50 ms", 50);
    line("  floor: on the manual board (ms, median)", small.manualBoardEditorBlockMs, large.manualBoardEditorBlockMs,
         "", 0);
    line("  its menu item to the editor mapped (ms, median)", small.boardEditorMapMs, large.boardEditorMapMs,
         "(no goal)", 0);
}

void printTable(const std::map<int, Figures>& runs)
{
    const Figures none;
    auto at = [&](int count) -> const Figures& {
        const auto found = runs.find(count);
        return found == runs.end() ? none : found->second;
    };
    const Figures& small = at(10000);
    const Figures& large = at(100000);
    std::printf("\n%-52s %10s %10s %7s  goal at 100,000\n", "real pindra, X11", "10,000", "100,000", "ratio");
    auto line = [&](const std::string& label, double a, double b, const std::string& goal, double limit) {
        const char* verdict = b < 0 || limit <= 0 ? "" : b < limit ? "  met" : "  NOT MET";
        std::printf("%-52s %10.1f %10.1f %7.2f  %s%s\n", label.c_str(), a, b, a > 0 && b > 0 ? b / a : 0.0,
                    goal.c_str(), verdict);
    };
    const double memoryGoal = 1.5 * large.textMB + 60;
    char memoryText[80];
    std::snprintf(memoryText, sizeof memoryText, "under %.0f MB (1.5x %.0f MB text + 60)", memoryGoal, large.textMB);
    auto resident = [](const Figures& figures, const char* step) {
        const auto found = figures.memory.find(step);
        return found == figures.memory.end() ? -1.0 : found->second.resident;
    };
    for (const char* step : {"start", "popup", "popup x8", "dashboard", "search", "captures", "categories",
                             "mcp search", "boards", "pages"})
        line(std::string("resident memory after ") + step + " (MB)", resident(small, step), resident(large, step),
             memoryText, memoryGoal);
    // VmHWM only grows: the highest of the steps read is the one after the last.
    auto peak = [](const Figures& figures) {
        double highest = -1;
        for (const auto& [step, memory] : figures.memory)
            highest = std::max(highest, memory.peak);
        return highest;
    };
    line("peak resident memory over all steps (MB)", peak(small), peak(large), "under 300 MB", 300);
    auto peakAt = [](const Figures& figures, const char* step) {
        const auto found = figures.memory.find(step);
        return found == figures.memory.end() ? -1.0 : found->second.peak;
    };
    line("  peak during start (MB)", peakAt(small, "start"), peakAt(large, "start"), memoryText, memoryGoal);
    line("  floor: a trivial Qt window (MB)", small.trivialResidentMB, large.trivialResidentMB, "", 0);
    line("start to the bus name (ms)", small.startToBusMs, large.startToBusMs, "within 1.5x the load floor",
         1.5 * large.loadFloorMs);
    line("start to the dashboard painted (ms)", small.startToDashboardMs, large.startToDashboardMs,
         "within 1.3x the load floor", 1.3 * large.loadFloorMs);
    line("  floor: read, decrypt and parse the file (ms)", small.loadFloorMs, large.loadFloorMs, "", 0);
    char popupGoal[80];
    const double popupLimit = std::min(50.0, 1.5 * large.trivialMapMs);
    std::snprintf(popupGoal, sizeof popupGoal, "under 50 ms and 1.5x the trivial window (%.0f ms)", popupLimit);
    line("hot key to the cursor popup mapped (ms, median)", small.popupMapMs, large.popupMapMs, popupGoal, popupLimit);
    line("  the slowest of sixteen (ms)", small.popupMapWorstMs, large.popupMapWorstMs, "", 0);
    line("  over another application (ms, median)", small.popupOverOtherMapMs, large.popupOverOtherMapMs, popupGoal,
         popupLimit);
    line("  over another application, the slowest (ms)", small.popupOverOtherWorstMs, large.popupOverOtherWorstMs, "",
         0);
    line("  the first after start and an idle wait (ms)", small.firstPopupMapMs, large.firstPopupMapMs, "under 16 ms",
         16);
    line("  the first, as soon as the dashboard answers (ms)", small.popupAtStartMapMs, large.popupAtStartMapMs,
         "under 16 ms", 16);
    line("  floor: a trivial Qt window by the same key (ms)", small.trivialMapMs, large.trivialMapMs, "", 0);
    line("Reopen to the dashboard mapped (ms)", small.dashboardMapMs, large.dashboardMapMs, "(no goal)", 0);
    line("dashboard search, main-thread block per key (ms, median)", small.searchKeyBlockMs, large.searchKeyBlockMs,
         "under 16 ms", 16);
    line("  the longest key (ms)", small.searchKeyBlockWorstMs, large.searchKeyBlockWorstMs, "under 16 ms", 16);
    line("capture with the dashboard open: main-thread block (ms)", small.captureBlockMs, large.captureBlockMs,
         "under 16 ms", 16);
    line("  copy to the clip listed on the bus (ms)", small.captureListedMs, large.captureListedMs, "under 50 ms", 50);
    line("a 50 MB copy: main-thread block (ms)", small.largeCopyBlockMs, large.largeCopyBlockMs, "under 100 ms", 100);
    line("  each of 20 small copies after it (ms, median)", small.smallAfterLargeBlockMs, large.smallAfterLargeBlockMs,
         "under 16 ms", 16);
    line("  the slowest small copy (ms)", small.smallAfterLargeBlockWorstMs, large.smallAfterLargeBlockWorstMs,
         "under 16 ms", 16);
    const double returnLimit = large.residentBeforeLargeMB + 20;
    char returnText[80];
    std::snprintf(returnText, sizeof returnText, "within 20 MB of before (under %.0f MB)", returnLimit);
    line("resident memory before the 50 MB copy (MB)", small.residentBeforeLargeMB, large.residentBeforeLargeMB, "", 0);
    line("  with it and the small copies (MB)", small.residentWithLargeMB, large.residentWithLargeMB, "", 0);
    line("  after it is deleted for good (MB)", small.residentLargeDeletedMB, large.residentLargeDeletedMB, returnText,
         returnLimit);
    line("selecting a category: main-thread block (ms, median)", small.categoryBlockMs, large.categoryBlockMs,
         "under 16 ms", 16);
    line("selecting All Clips: main-thread block (ms, median)", small.allClipsBlockMs, large.allClipsBlockMs,
         "under 16 ms", 16);
    line("MCP search_clips through the bridge (ms, median)", small.mcpSearchMs, large.mcpSearchMs, "under 50 ms", 50);
    line("  a query matching no clip (ms, median)", small.mcpRareSearchMs, large.mcpRareSearchMs, "under 20 ms", 20);
    line("  a query matching no clip, the slowest (ms)", small.mcpRareSearchWorstMs, large.mcpRareSearchWorstMs, "", 0);
    line("  floor: a query many clips match (ms, median)", small.mcpSearchMs, large.mcpSearchMs, "", 0);
    printBoardRows(small, large, line);
    for (size_t i = 0; i < large.pageFirstVisitBlockMs.size() || i < small.pageFirstVisitBlockMs.size(); ++i) {
        const auto& named = i < large.pageFirstVisitBlockMs.size() ? large.pageFirstVisitBlockMs
                                                                   : small.pageFirstVisitBlockMs;
        auto blockOf = [&](const Figures& figures) {
            return i < figures.pageFirstVisitBlockMs.size() ? figures.pageFirstVisitBlockMs[i].second : -1.0;
        };
        line("first visit of " + named[i].first + ": main-thread block (ms)", blockOf(small), blockOf(large),
             "under 16 ms", 16);
        auto againOf = [&](const Figures& figures) {
            return i < figures.pageRevisitBlockMs.size() ? figures.pageRevisitBlockMs[i] : -1.0;
        };
        line("  floor: " + named[i].first + " visited again (ms)", againOf(small), againOf(large), "", 0);
    }
    for (size_t i = 0; i < large.introductionCloseBlockMs.size() || i < small.introductionCloseBlockMs.size(); ++i) {
        const auto& named = i < large.introductionCloseBlockMs.size() ? large.introductionCloseBlockMs
                                                                      : small.introductionCloseBlockMs;
        auto blockOf = [&](const Figures& figures) {
            return i < figures.introductionCloseBlockMs.size() ? figures.introductionCloseBlockMs[i].second : -1.0;
        };
        line("  closing the introduction of " + named[i].first + " (ms)", blockOf(small), blockOf(large), "under 16 ms",
             16);
    }
    auto slowest = [](const std::vector<double>& blocks) {
        return blocks.empty() ? -1.0 : *std::max_element(blocks.begin(), blocks.end());
    };
    line("  floor: each page visited again, the slowest (ms)", slowest(small.pageRevisitBlockMs),
         slowest(large.pageRevisitBlockMs), "", 0);
    line("search after every page visited, per key (ms, median)", small.searchAfterPagesKeyBlockMs,
         large.searchAfterPagesKeyBlockMs, "under 16 ms", 16);
    line("  the longest key (ms)", small.searchAfterPagesKeyBlockWorstMs, large.searchAfterPagesKeyBlockWorstMs,
         "under 16 ms", 16);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == kLoadFloor)
        return runLoadFloor(argv[2]);
    if (argc == 2 && std::string(argv[1]) == kTrivialWindow) {
        QApplication application(argc, argv);
        return runTrivialWindow();
    }
    QCoreApplication application(argc, argv);
    std::vector<int> sizes{10000, 100000};
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--clips")); at > 0 && at + 1 < arguments.size())
        sizes = {arguments.at(at + 1).toInt()};
    std::string until;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--until")); at > 0 && at + 1 < arguments.size())
        until = arguments.at(at + 1).toStdString();

    test::PrivateDesktop desktop;
    if (!desktop.start(150, test::PrivateDesktop::WindowManager::openbox, "1366x768x24")
        || !desktop.waitForWindowManager())
        return 1;
    qputenv("DISPLAY", desktop.name());
    PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }

    std::map<int, Figures> runs;
    bool ok = true;
    for (const int count : sizes) {
        Run run(count, desktop.name(), bus.address, until);
        runs[count] = run.measure();
        ok = ok && runs[count].ok;
        const Figures& figures = runs[count];
        std::printf("%d clips (%.1f MB of text):", count, figures.textMB);
        for (const auto& [step, memory] : figures.memory)
            std::printf(" %s %.1f/%.1f MB (heap %.1f, files %.1f, at once %.1f);", step.c_str(), memory.resident,
                        memory.peak, memory.anonymous, memory.file, memory.residentAtOnce);
        std::printf("\n");
        std::fflush(stdout);
    }
    printTable(runs);
    return ok ? 0 : 1;
}
