/*
 * Checks the requests that `HyprlandPlacement` sends and how it reads the answers, using a small
 * server on a Unix socket in a temporary folder. Each test gives the server fixed replies, points
 * a placement at its path and calls `place`, `centre` or `desk` on the test thread while the
 * server answers on its own. Results are compared with expected values, and the recorded batches
 * with exact text. Separate tests cover how the socket path is built and how long a socket that
 * never answers may hold up a call.
 */
#include "platform/linux/wayland/HyprlandPlacement.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pindra {
namespace {

// The process id each placement is told is its own. The text-pid case below replaces the digits
// 4242 in the JSON, so the two have to change together.
constexpr qint64 kOwn = 4242;

// Hyprland's request socket as far as placement goes: each connection
// carries one request, answered from `replies` by the request's text ("j/clients",
// or any batch under "[[BATCH]]") and closed. Requests are recorded.
class HyprlandStandIn {
public:
    // The socket is bound and listening before the thread starts and the constructor returns, so a
    // placement can connect straight away.
    explicit HyprlandStandIn(QMap<QByteArray, QByteArray> replies)
        : m_replies(std::move(replies))
    {
        path = folder.filePath(QStringLiteral(".socket.sock")).toLocal8Bit();
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The copy has no length check of its own, so the temporary path has to be shorter than
        // `sun_path`. The zeroed structure supplies the terminating null.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0)
            ADD_FAILURE() << "the stand-in socket could not listen";
        m_thread = std::thread([this] { serve(); });
    }
    // The thread sees the flag after its current poll or request. The listener is closed after the
    // join because the thread uses it until then.
    ~HyprlandStandIn()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    // Returns a copy made under the lock, as the server thread may be appending at the same time.
    QList<QByteArray> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QList<QByteArray> batches() const
    {
        QList<QByteArray> found;
        for (const QByteArray& request : requests()) {
            if (request.startsWith("[[BATCH]]"))
                found.append(request);
        }
        return found;
    }

    QTemporaryDir folder;
    QByteArray path;

private:
    void serve()
    {
        while (!m_stop) {
            pollfd entry{m_listener, POLLIN, 0};
            // The 20 ms limit lets the loop look at `m_stop` regularly even when no client
            // connects.
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char buffer[65536];
            // One `recv` is taken as the whole request, so a request has to arrive in one piece
            // and fit the buffer.
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got > 0) {
                const QByteArray request(buffer, got);
                {
                    std::lock_guard lock(m_mutex);
                    // Recorded before the reply goes out, so once a client has its answer the
                    // request is already in the list. That is why tests can read `batches()` right
                    // after a call without waiting.
                    m_requests.append(request);
                }
                // A request with no entry gets an empty reply: the client sees the connection
                // close without any data.
                const QByteArray reply = m_replies.value(request.startsWith("[[BATCH]]") ? "[[BATCH]]" : request);
                ::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    // Not changed after construction, so the server thread reads it without the lock.
    QMap<QByteArray, QByteArray> m_replies;
    int m_listener = -1;
    // Started in the constructor's body, when the members declared after it, such as the flag and
    // the mutex, already exist.
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
};

// Builds one window entry of the "j/clients" answer. Nothing is escaped, so the arguments must
// hold no quotes or backslashes that would break the JSON, and a title containing a marker such as
// %4 would be filled in by the later `arg` call. `extra` starts with its own comma because it
// follows the title directly.
QByteArray client(const char* address, qint64 pid, const char* title, const char* extra = R"(,"mapped":true)")
{
    return QStringLiteral(R"({"address":"%1","at":[0,0],"size":[380,460],"pid":%2,"title":"%3"%4})")
        .arg(QString::fromUtf8(address))
        .arg(pid)
        .arg(QString::fromUtf8(title))
        .arg(QString::fromUtf8(extra))
        .toUtf8();
}

struct PlaceCase {
    const char* name;
    QByteArray clients;
    QString title;
    QByteArray batchReply;
    // The batch sent, none when nothing may be sent.
    std::optional<QByteArray> batch;
    // Separate from `batch`, since a batch can be sent and still fail when one of its dispatches
    // is refused.
    bool placed;
};

class HyprlandPlaceTest : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(HyprlandPlaceTest, floatsResizesAndMovesOnlyItsOwnWindowByAddress)
{
    const PlaceCase& c = GetParam();
    HyprlandStandIn hyprland({{"j/clients", c.clients}, {"[[BATCH]]", c.batchReply}});
    HyprlandPlacement placement(hyprland.path, kOwn);
    EXPECT_EQ(placement.place(c.title, QRect(10, -20, 380, 460)), c.placed);
    const QList<QByteArray> batches = hyprland.batches();
    if (c.batch) {
        ASSERT_EQ(batches.size(), 1);
        // Compares the full text, so the order of the dispatches and their separators count too.
        EXPECT_EQ(batches.first().toStdString(), c.batch->toStdString());
    } else {
        EXPECT_TRUE(batches.isEmpty()) << batches.value(0).toStdString();
    }
}

// The batch expected for window 0x5a1 and the rectangle used in the test: float, then size 380 by
// 460, then position 10, -20. Every dispatch names the window by address; the title never appears,
// so separators within a title cannot add a command.
const QByteArray kPopupBatch = "[[BATCH]]dispatch setfloating address:0x5a1;"
                               "dispatch resizewindowpixel exact 380 460,address:0x5a1;"
                               "dispatch movewindowpixel exact 10 -20,address:0x5a1";

// Three dispatches need three "ok" answers, run together or split by blank lines; "okokNo such
// window found" has two and counts as failure. Where the window must not be matched, the batch is
// `std::nullopt`, so even an attempt fails the test. The first case lists two windows of the same
// process and expects the second, whose title matches in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, HyprlandPlaceTest,
    ::testing::Values(
        PlaceCase{"own window by title",
                  "[" + client("0x9", kOwn, "Pindra") + "," + client("0x5a1", kOwn, "Pindra Cursor Popup") + "]",
                  QStringLiteral("Pindra Cursor Popup"), "okokok", kPopupBatch, true},
        PlaceCase{"answers apart", "[" + client("0x5a1", kOwn, "Pindra Cursor Popup") + "]",
                  QStringLiteral("Pindra Cursor Popup"), "ok\n\nok\n\nok\n", kPopupBatch, true},
        PlaceCase{"another process's window of the same title",
                  "[" + client("0x5a1", kOwn + 1, "Pindra Cursor Popup") + "]", QStringLiteral("Pindra Cursor Popup"),
                  "okokok", std::nullopt, false},
        PlaceCase{"a title that only starts the same", "[" + client("0x5a1", kOwn, "Pindra Cursor Popup 2") + "]",
                  QStringLiteral("Pindra Cursor Popup"), "okokok", std::nullopt, false},
        PlaceCase{"a title with the batch's separators",
                  "[" + client("0x5a1", kOwn, "Pindra; dispatch exec rm -rf ~,address:0x1") + "]",
                  QStringLiteral("Pindra; dispatch exec rm -rf ~,address:0x1"), "okokok", kPopupBatch, true},
        PlaceCase{"an address that is no address",
                  "[" + client("0x5a1;dispatch exec xterm", kOwn, "Pindra Cursor Popup") + "]",
                  QStringLiteral("Pindra Cursor Popup"), "okokok", std::nullopt, false},
        PlaceCase{"not mapped yet", "[" + client("0x5a1", kOwn, "Pindra Cursor Popup", R"(,"mapped":false)") + "]",
                  QStringLiteral("Pindra Cursor Popup"), "okokok", std::nullopt, false},
        PlaceCase{"a dispatch refused", "[" + client("0x5a1", kOwn, "Pindra Cursor Popup") + "]",
                  QStringLiteral("Pindra Cursor Popup"), "okokNo such window found", kPopupBatch, false},
        PlaceCase{"clients not JSON", "[{\"address\":", QStringLiteral("Pindra Cursor Popup"), "okokok", std::nullopt,
                  false},
        PlaceCase{"a pid that is text",
                  "[" + client("0x5a1", kOwn, "Pindra Cursor Popup").replace("4242", "\"4242\"") + "]",
                  QStringLiteral("Pindra Cursor Popup"), "okokok", std::nullopt, false}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite: "answers apart" becomes "answers_apart".
        std::string name = info.param.name;
        for (char& c : name) {
            // The cast is needed because `std::isalnum` is undefined for negative `char` values.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// Two monitors side by side, meeting at x = 1920. By the expected results, the second `reserved`
// number is taken from the top and the fourth from the bottom, in layout pixels: the 40 on the
// scale 2 monitor is not halved, leaving 1080 - 40 = 1040.
const QByteArray kTwoMonitors
    = R"([{"id":0,"x":0,"y":0,"width":1920,"height":1080,"scale":1.0,"transform":0,"focused":true,"reserved":[0,30,0,0]},
         {"id":1,"x":1920,"y":0,"width":2160,"height":3840,"scale":2.0,"transform":1,"focused":false,"reserved":[0,0,0,40]}])";

struct DeskCase {
    const char* name;
    QByteArray monitors;
    QByteArray cursor;
    QByteArray active;
    // Empty when the answers must not produce a desk at all.
    std::optional<WindowPlacement::Desk> desk;
};

class HyprlandDeskTest : public ::testing::TestWithParam<DeskCase> { };

TEST_P(HyprlandDeskTest, readsThePointersMonitorInLayoutPixelsAndTheFocusedWindow)
{
    const DeskCase& c = GetParam();
    HyprlandStandIn hyprland({{"j/monitors", c.monitors}, {"j/cursorpos", c.cursor}, {"j/activewindow", c.active}});
    HyprlandPlacement placement(hyprland.path, kOwn);
    const std::optional<WindowPlacement::Desk> desk = placement.desk();
    // Stops here if only one side has a desk, so past the early return both optionals hold a
    // value.
    ASSERT_EQ(desk.has_value(), c.desk.has_value());
    if (!desk)
        return;
    EXPECT_EQ(desk->outputFrame, c.desk->outputFrame);
    EXPECT_EQ(desk->outputAvailable, c.desk->outputAvailable);
    EXPECT_EQ(desk->pointer, c.desk->pointer);
    EXPECT_EQ(desk->focusedWindow, c.desk->focusedWindow);
    EXPECT_EQ(desk->focusedProcess, c.desk->focusedProcess);
}

// Read as the rectangle 100, 200, 640 by 480 of process 99.
const QByteArray kActive = R"({"address":"0x77","at":[100,200],"size":[640,480],"pid":99,"title":"Editor"})";

// The pointer's position picks the monitor: x = 2500 lies past 1920, so the second one is chosen
// although the first has focus. A cursor answer that is not JSON leaves the pointer empty and
// falls back to the focused monitor. An empty window answer costs just the focused window, while
// unusable monitor data costs the whole desk. Reserving 700 of 600 pixels is ignored, so the
// available area equals the frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, HyprlandDeskTest,
    ::testing::Values(
        // 2160x3840 at scale 2, turned a quarter: 1920x1080 in the layout.
        DeskCase{"pointer on the scaled turned monitor", kTwoMonitors, R"({"x":2500,"y":300})", kActive,
                 WindowPlacement::Desk{QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1040), QPoint(2500, 300),
                                       QRect(100, 200, 640, 480), 99}},
        DeskCase{"pointer on the focused monitor", kTwoMonitors, R"({"x":5,"y":6})", "{}",
                 WindowPlacement::Desk{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050), QPoint(5, 6), std::nullopt}},
        DeskCase{"no pointer: the focused monitor", kTwoMonitors, "unknown request", kActive,
                 WindowPlacement::Desk{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050), std::nullopt,
                                       QRect(100, 200, 640, 480), 99}},
        DeskCase{"reserved larger than the monitor",
                 R"([{"x":0,"y":0,"width":800,"height":600,"focused":true,"reserved":[0,700,0,0]}])", "", "",
                 WindowPlacement::Desk{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), std::nullopt, std::nullopt}},
        DeskCase{"sizes out of range", R"([{"x":0,"y":0,"width":1e300,"height":600,"focused":true}])", "", "",
                 std::nullopt},
        DeskCase{"monitors not a list", R"({"x":0})", "", "", std::nullopt},
        DeskCase{"no answer", "", "", "", std::nullopt}),
    [](const ::testing::TestParamInfo<DeskCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// The width of 1100 is cut to the area's 1000, which puts x at the area's left edge, 100. The
// height of 720 fits, so y is 30 + (1050 - 720) / 2 = 195.
TEST(HyprlandPlacementTest, aWindowIsCentredAtItsSizeAsFarAsTheAreaHoldsIt)
{
    HyprlandStandIn hyprland({{"j/clients", "[" + client("0xd", kOwn, "Pindra") + "]"}, {"[[BATCH]]", "okokok"}});
    HyprlandPlacement placement(hyprland.path, kOwn);
    EXPECT_TRUE(placement.centre(QStringLiteral("Pindra"), QSize(1100, 720), QRect(100, 30, 1000, 1050)));
    EXPECT_EQ(hyprland.batches(), QList<QByteArray>{"[[BATCH]]dispatch setfloating address:0xd;"
                                                    "dispatch resizewindowpixel exact 1000 720,address:0xd;"
                                                    "dispatch movewindowpixel exact 100 195,address:0xd"});
}

TEST(HyprlandPlacementTest, socketPathIsUnderTheRuntimeFolderOnlyForAPlainSignature)
{
    EXPECT_EQ(HyprlandPlacement::socketPath("/run/user/1000", "abc_123_456"),
              QByteArray("/run/user/1000/hypr/abc_123_456/.socket.sock"));
    // The signature becomes a folder name in the path, so an empty one, one with a slash or ".."
    // must give no path rather than lead to another folder.
    for (const QByteArray& signature : {QByteArray(), QByteArray("../../etc"), QByteArray("a/b"), QByteArray("..")})
        EXPECT_FALSE(HyprlandPlacement::socketPath("/run/user/1000", signature).has_value()) << signature.constData();
}

TEST(HyprlandPlacementTest, aSilentSocketCostsAtMostTheTimeout)
{
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("silent.sock")).toLocal8Bit();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // No `accept` follows: the kernel completes connections into the backlog by itself, so the
    // client can connect and send, then waits for an answer that never comes.
    ASSERT_EQ(::listen(listener, 8), 0);
    HyprlandPlacement placement(path, kOwn);
    // Every round trip of a call waits on the same budget.
    for (const auto& call : std::initializer_list<std::function<bool()>>{
             [&] { return placement.place(QStringLiteral("Pindra"), QRect(0, 0, 10, 10)); },
             [&] { return placement.desk().has_value(); }}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(call());
        // Twice the timeout leaves room for scheduling delays, yet three full waits in a row would
        // exceed it. The steady clock keeps changes of the system time out of the measurement.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(WindowPlacement::kTimeoutMs * 2));
    }
    ::close(listener);
}

} // namespace
} // namespace pindra
