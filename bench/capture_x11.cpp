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
// QClipboardSilentOwner: for comparison, what reading the same silent owner
//                     through QClipboard on the main thread costs
//
// Each reports "longest_block_ms": the longest time the main thread did not
// get back to its event loop (a 1 ms timer measures it) from the poll until
// its read had come back. Goal: under 100 ms while the owner is silent.

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/QtPasteboard.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pindra;

namespace {

constexpr int kWaitMs = 10000;

// Xvfb on a display it picks itself; gone with this process.
pid_t startXvfb(QByteArray& display)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ready[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        const QByteArray fd = QByteArray::number(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-nolisten", "tcp", "-screen", "0", "800x600x24", "-displayfd", fd.constData(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    QByteArray answer;
    pollfd readable{ready[0], POLLIN, 0};
    while (!answer.endsWith('\n') && ::poll(&readable, 1, 15000) == 1) {
        char chunk[16];
        const ssize_t got = ::read(ready[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        answer.append(chunk, got);
    }
    ::close(ready[0]);
    if (!answer.endsWith('\n')) {
        ::kill(child, SIGKILL);
        return -1;
    }
    display = ':' + answer.trimmed();
    return child;
}

// A client of its own that takes the clipboard; it answers requests with a
// text on a thread, or, when silent, never reads them at all.
class Owner {
public:
    explicit Owner(bool answers)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        for (xcb_window_t& window : m_windows) {
            window = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        m_clipboard = intern("CLIPBOARD");
        m_targets = intern("TARGETS");
        m_utf8 = intern("UTF8_STRING");
        m_atom = intern("ATOM");
        if (answers)
            m_thread = std::thread([this] { answer(); });
    }
    ~Owner()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            // Wakes the thread with an event to itself.
            xcb_client_message_event_t wake = {};
            wake.response_type = XCB_CLIENT_MESSAGE;
            wake.window = m_windows[0];
            wake.format = 32;
            wake.type = m_atom;
            xcb_send_event(m_connection, 0, m_windows[0], 0, reinterpret_cast<const char*>(&wake));
            xcb_flush(m_connection);
            m_thread.join();
        }
        xcb_disconnect(m_connection);
    }

    // Takes the clipboard again, from the other window, so that every call
    // is a change.
    void copy(int n)
    {
        m_text = QByteArray("copied text ") + QByteArray::number(n);
        xcb_set_selection_owner(m_connection, m_windows[n % 2], m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t intern(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        free(reply);
        return atom;
    }

    void answer()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request->target == m_targets) {
                    const xcb_atom_t offered[] = {m_targets, m_utf8};
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                        m_atom, 32, 2, offered);
                } else {
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                        m_utf8, 8, uint32_t(m_text.size()), m_text.constData());
                }
                xcb_selection_notify_event_t notify = {};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                xcb_send_event(m_connection, 0, request->requestor, 0, reinterpret_cast<const char*>(&notify));
                xcb_flush(m_connection);
            }
            free(event);
            if (m_stop)
                break;
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_windows[2] = {};
    xcb_atom_t m_clipboard, m_targets, m_utf8, m_atom;
    QByteArray m_text;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Runs the event loop until `done` holds (or ten seconds have passed).
template <typename Done>
void runEventLoopUntil(Done done)
{
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || waited.elapsed() > kWaitMs)
            loop.quit();
    });
    check.start();
    if (!done())
        loop.exec();
}

// The longest time the main thread stays away from its event loop while
// `work` runs and then until `done` holds.
template <typename Work, typename Done>
qint64 longestBlock(Work work, Done done)
{
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    ticker.start();
    sinceTick.start();
    QElapsedTimer call;
    call.start();
    work();
    longest = std::max(longest, call.elapsed());
    runEventLoopUntil(done);
    return std::max(longest, sinceTick.elapsed());
}

// The history store over fakes, on the real clipboard.
struct Store {
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock{Date::fromReferenceSeconds(790000000.0)};
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    NotificationCenter notifications;
    FakeWorkspace workspace;
    QtPasteboard pasteboard;
    std::unique_ptr<ClipboardManager> manager;

    Store()
    {
        workspace.front = fakeApplication(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
        preferences.setValue(QStringLiteral("privacy.richLinkPreviewsEnabled"), false);
        preferences.setValue(QStringLiteral("privacy.recordClipSources"), false);
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dir.path(), {}, &pasteboard,
            nullptr, nullptr, nullptr, nullptr, &workspace, nullptr});
    }

    bool waitForChange(qint64 before)
    {
        runEventLoopUntil([&] { return pasteboard.changeCount() != before; });
        return pasteboard.changeCount() != before;
    }
};

void runPolls(benchmark::State& state, bool answers)
{
    Store store;
    Owner owner(answers);
    int n = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        const qint64 before = store.pasteboard.changeCount();
        owner.copy(++n);
        if (!store.waitForChange(before)) {
            state.SkipWithError("the clipboard did not change hands");
            break;
        }
        const qsizetype clips = store.manager->items().size();
        longest = std::max(longest, longestBlock([&] { store.manager->checkPasteboard(); },
                                                 [&] { return !store.manager->isReadingPasteboard(); }));
        QCoreApplication::sendPostedEvents();
        if (answers != (store.manager->items().size() == clips + 1)) {
            state.SkipWithError(answers ? "the answered copy was not captured" : "a clip came from a silent owner");
            break;
        }
    }
    state.counters["longest_block_ms"] = double(longest);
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
    Store store;
    Owner owner(false);
    int n = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        const qint64 before = store.pasteboard.changeCount();
        owner.copy(++n);
        if (!store.waitForChange(before)) {
            state.SkipWithError("the clipboard did not change hands");
            break;
        }
        longest = std::max(longest, longestBlock(
                                        [] {
                                            const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
                                            if (mime)
                                                benchmark::DoNotOptimize(mime->text());
                                        },
                                        [] { return true; }));
    }
    state.counters["longest_block_ms"] = double(longest);
}

} // namespace

BENCHMARK(BM_IdleSecond)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollAnsweringOwner)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollSilentOwner)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QClipboardSilentOwner)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QByteArray display;
    const pid_t server = startXvfb(display);
    if (server < 0) {
        std::fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
        return 1;
    }
    qputenv("DISPLAY", display);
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
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    return result;
}
