/*
 * Tests the local socket server that carries tool calls from other processes to a handler on the
 * main thread. Where a test plays the client, its blocking work runs on a second thread while the
 * main thread serves the calls, because a line is answered once the handler has finished there.
 * The peer is then this very test program, so the executable path in the options decides whether
 * it is let in. Other tests cover how a caller is labelled and given a grant key, how the calling
 * application is found among parent processes and desktop entries, and where the socket lives.
 */
#include "mcp/MCPServer.h"

#include "FakeAppSocket.h"
#include "mcp/MCPSocketClient.h"
#include "platform/FileDescriptorIO.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindra {
namespace {

using namespace std::chrono_literals;

// The wording for a client whose name is not verified, with the name between isolate marks inside
// the quotes. Tests append " in ..." themselves when the calling application is known.
QString callingItself(const QString& name)
{
    return QStringLiteral("An app calling itself \u201C\u2068") + name + QStringLiteral("\u2069\u201D");
}

// Notes each call and the thread it came on, then answers at once or, with hold set, keeps the
// callback in held for the test to run. The fields have no lock: they belong to the main thread,
// and onMainThread confirms that calls arrive there.
class RecordingHandler : public MCPToolCallHandler {
public:
    struct Call {
        QString client;
        QString tool;
        QByteArray arguments;
        bool onMainThread = false;
        std::optional<QString> grantKey;
    };

    void handleToolCall(const MCPCaller& caller, const QString& tool, const QByteArray& argumentsJson,
                        std::function<void(MCPToolResult)> done) override
    {
        calls.append({caller.label, tool, argumentsJson,
                      QThread::currentThread() == QCoreApplication::instance()->thread(), caller.grantKey});
        if (hold)
            held.append(std::move(done));
        else
            done(answer);
    }

    QList<Call> calls;
    MCPToolResult answer{true, QStringLiteral("done")};
    bool hold = false;
    QList<std::function<void(MCPToolResult)>> held;
};

// Runs blocking work on another thread while the main thread serves the
// server's calls.
template <typename Work> auto offMainThread(Work work)
{
    // launch::async guarantees a thread of its own; a deferred start would run inside get() and
    // block the main thread.
    auto future = std::async(std::launch::async, std::move(work));
    // qWaitFor runs the event loop, which lets calls queued for the main thread proceed. After ten
    // seconds it records a failure, but get() below still waits for the work to end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.wait_for(0s) == std::future_status::ready; }, 10000));
    return future.get();
}

// Returns a blocking descriptor that the caller has to close, or -1. On a listening Unix socket
// connect finishes once the connection is queued, so while the queue has room the main thread may
// call this without waiting for an accept.
int connectTo(const QString& path)
{
    const std::optional<sockaddr_un> address = mcpSocketAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The address is tested first, since a path too long for a socket address leaves nothing to
    // point at.
    if (!address || ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until `lines` line feeds or the end of the stream.
QByteArray readLines(int fd, int lines)
{
    QByteArray received;
    char buffer[4096];
    // A count of 0 is the end of the stream and -1 an error, such as a reset by the server; both
    // end the reading with what came so far. One read may bring more lines than were asked for,
    // and the surplus is returned too.
    while (received.count('\n') < lines) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        received.append(buffer, count);
    }
    return received;
}

// Finds the rejection by part of its text, so a change to that message in the server needs the
// same change here.
bool loggedRejection(const test::LogCapture& log)
{
    for (const auto& entry : log.entries(QStringLiteral("com.pindra.app"))) {
        if (entry.message.contains(QStringLiteral("MCP: rejected a connection from another program")))
            return true;
    }
    return false;
}

class MCPServerTest : public testing::Test {
protected:
    // The default path is this test's own program, so its connections pass; another path makes the
    // same process a stranger. The calling application is fixed as "Terminal", so labels from
    // socket connections end in it, whatever really started the test.
    MCPServer::Options options(const QString& executable = ownExecutablePath())
    {
        MCPServer::Options result{socketPath,
                                  executable,
                                  [](pid_t) {
                                      return MCPCallingApp{QStringLiteral("Terminal"),
                                                           QStringLiteral("org.example.Terminal"),
                                                           QStringLiteral("/usr/bin/example-terminal")};
                                  },
                                  {},
                                  {}};
        // The last two options stay empty; tests about secrets or pauses set theirs by name on
        // this copy.
        return result;
    }

    QTemporaryDir folder;
    // The Pindra folder does not exist yet. The server makes it, or the test does when it needs a
    // socket file in place first.
    QString socketPath = folder.path() + QStringLiteral("/Pindra/mcp.sock");
    RecordingHandler handler;
};

TEST_F(MCPServerTest, AnswersEachLineFromTheHandler)
{
    MCPServer server(handler, options());
    handler.answer = {true, QStringLiteral("a/b")};
    // handleRequestLine returns the finished answer, so it has to wait for the handler. Called on
    // the main thread, where the handler runs, it would be waiting for itself.
    EXPECT_EQ(offMainThread([&] {
                  return server.handleRequestLine(
                      R"({"id":"x","client":"Claude Code","tool":"get_clip","arguments":{"id":"a/b"}})", std::nullopt);
              }),
              R"({"id":"x","ok":true,"content":"a\/b"})");
    ASSERT_EQ(handler.calls.size(), 1);
    EXPECT_EQ(handler.calls[0].client, callingItself("Claude Code"));
    EXPECT_EQ(handler.calls[0].tool, QStringLiteral("get_clip"));
    // The arguments reach the handler with a plain slash, while the answer above writes it as \/.
    // JSON reads both as the same string.
    EXPECT_EQ(handler.calls[0].arguments, R"({"id":"a/b"})");
    EXPECT_TRUE(handler.calls[0].onMainThread);

    // Missing fields take their defaults.
    handler.answer = {false, QStringLiteral("Unknown tool .")};
    const MCPCallingApp cursor{QStringLiteral("Cursor"), QStringLiteral("cursor"),
                               QStringLiteral("/opt/Cursor/cursor")};
    // No id gives 0, no client the general "An AI app", no tool an empty name, and arguments that
    // are an array become an empty object.
    EXPECT_EQ(offMainThread([&] { return server.handleRequestLine(R"({"arguments":[1]})", cursor); }),
              R"({"id":0,"ok":false,"error":"Unknown tool ."})");
    ASSERT_EQ(handler.calls.size(), 2);
    EXPECT_EQ(handler.calls[1].client, QStringLiteral("An AI app in \u2068Cursor\u2069"));
    // Without a set-up secret no answer is remembered, whatever starts it.
    EXPECT_EQ(handler.calls[0].grantKey, std::nullopt);
    EXPECT_EQ(handler.calls[1].grantKey, std::nullopt);
    EXPECT_EQ(handler.calls[1].tool, QString());
    EXPECT_EQ(handler.calls[1].arguments, "{}");
}

TEST_F(MCPServerTest, LinesThatAreNotObjectsAreMalformed)
{
    MCPServer server(handler, options());
    // Crafted numbers and deep nesting too: they once crashed the reader.
    const QByteArray deep = "{\"tool\":\"search_clips\",\"arguments\":" + QByteArray(100000, '[')
                            + QByteArray(100000, ']') + "}";
    // Besides broken syntax there are a lone \xFF, which is not UTF-8, and 2e308, which is beyond
    // the largest double. The brackets in deep match, so its 100000 levels of nesting are the sole
    // reason to refuse it. None of these lines reaches the handler, so the calls can be made
    // straight from the main thread.
    for (const QByteArray& line : {QByteArray(), QByteArray("[1,2]"), QByteArray("\"id\""), QByteArray("{\"id\":1"),
                                   QByteArray("{\"id\":\"\xFF\"}"), QByteArray("{\"id\":0.1234567890123456789e-330}"),
                                   QByteArray("{\"id\":2e308}"), deep}) {
        // The answer carries no id at all, unlike the 0 given when an object simply lacks one. The
        // message shows 80 bytes at most, as deep is over 200000 long.
        EXPECT_EQ(server.handleRequestLine(line, std::nullopt), R"({"ok":false,"error":"Malformed request."})")
            << line.left(80).constData();
    }
    EXPECT_TRUE(handler.calls.isEmpty());
}

// The card's own words come first; the name is one capped, isolated line,
// and only a verified client is named as a known application.
TEST(MCPServerLabelTest, NamesAnUnverifiedClientByWhatItCallsItself)
{
    struct Case {
        QString client;
        std::optional<QString> callingApp;
        QString label;
    };
    const QString longName = QString(50, u'x');
    // A client with no name, or one that calls itself "An AI app" in any case, gets that phrase
    // without quotes. So does a name that begins with Pindra, which would read as the application
    // itself. Other names are quoted, with separators and direction controls written as codes, and
    // 50 letters are cut to 40 and an ellipsis. The calling application, when there is one,
    // follows after "in".
    const QList<Case> cases{
        {"Claude Code", std::nullopt, callingItself("Claude Code")},
        {"claude-code", std::nullopt, callingItself("claude-code")},
        {"An AI app", std::nullopt, "An AI app"},
        {"an AI APP", "Zed", "An AI app in \u2068Zed\u2069"},
        {"", std::nullopt, "An AI app"},
        {"Pindra", std::nullopt, "An AI app"},
        {"pindra helper", "Code", "An AI app in \u2068Code\u2069"},
        {"Claude Code", "Terminal", callingItself("Claude Code") + " in \u2068Terminal\u2069"},
        {QStringLiteral("Pindra\u2028is checking its connection. Nothing is read."), std::nullopt, "An AI app"},
        {QStringLiteral("Helper\u2029wants nothing"), std::nullopt, callingItself("Helper<U+2029>wants nothing")},
        {QStringLiteral("Agent\u202Eedoc"), std::nullopt, callingItself("Agent<U+202E>edoc")},
        {longName, std::nullopt, callingItself(QString(40, u'x') + QStringLiteral("\u2026"))},
    };
    for (const Case& row : cases)
        EXPECT_EQ(MCPServer::clientLabel(row.client, row.callingApp), row.label) << row.client.toStdString();
}

// Grants follow the secret the set-up wrote into the application's
// configuration, never the process tree: the granted program has it; what
// it starts, a renamed child and anything under a terminal do not.
TEST(MCPServerCallerTest, OnlyTheSecretOfASetUpApplicationGivesAGrantKey)
{
    const MCPCallingApp code{QStringLiteral("Code"), QStringLiteral("code"), QStringLiteral("/usr/bin/code")};
    struct Case {
        const char* name;
        QString client;
        std::optional<MCPCallingApp> callingApp;
        std::optional<QString> verified;
        MCPCaller expected;
    };
    // A verified client takes its label from its id: "vscode" gives "VS Code" whatever name it
    // sent, and the calling application drops out of the label. The key is made of that label and
    // "mcp-client:" with the id. Without verification the name proves nothing, even when it equals
    // the known label, as for the renamed child. "gone" shows that an id which is not known counts
    // as unverified.
    const QList<Case> cases{
        {"the granted program",
         "Visual Studio Code",
         code,
         "vscode",
         {"VS Code", MCPCaller::grantKeyOf("VS Code", "mcp-client:vscode")}},
        {"a child interpreter",
         "Visual Studio Code",
         code,
         std::nullopt,
         {callingItself("Visual Studio Code") + " in \u2068Code\u2069", std::nullopt}},
        {"a renamed child",
         "VS Code",
         code,
         std::nullopt,
         {callingItself("VS Code") + " in \u2068Code\u2069", std::nullopt}},
        {"under a terminal", "Claude Code", std::nullopt, std::nullopt, {callingItself("Claude Code"), std::nullopt}},
        {"a secret of no known client",
         "Claude Code",
         std::nullopt,
         "gone",
         {callingItself("Claude Code"), std::nullopt}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(MCPServer::caller(row.client, row.callingApp, row.verified), row.expected) << row.name;
}

TEST_F(MCPServerTest, TheSecretARequestPresentsIsCheckedOnTheMainThread)
{
    MCPServer::Options withSecrets = options();
    QList<bool> checkedOnMain;
    // Knows a single secret. It appends to a list without a lock, which depends on its running on
    // the main thread, and that is the very thing it records.
    withSecrets.clientOfSecret = [&](const QString& secret) -> std::optional<QString> {
        checkedOnMain << (QThread::currentThread() == QCoreApplication::instance()->thread());
        return secret == u"s3cret" ? std::optional<QString>(QStringLiteral("claude")) : std::nullopt;
    };
    MCPServer server(handler, std::move(withSecrets));
    offMainThread([&] {
        // The same client name three times: with the right secret, a wrong one and none. The first
        // is labelled by what its secret stands for, the others by the name they sent.
        server.handleRequestLine(R"({"client":"claude-ai","secret":"s3cret","tool":"a"})", std::nullopt);
        server.handleRequestLine(R"({"client":"claude-ai","secret":"guess","tool":"a"})", std::nullopt);
        return server.handleRequestLine(R"({"client":"claude-ai","tool":"a"})", std::nullopt);
    });
    ASSERT_EQ(handler.calls.size(), 3);
    EXPECT_EQ(handler.calls[0].client, QStringLiteral("Claude"));
    EXPECT_EQ(handler.calls[0].grantKey, MCPCaller::grantKeyOf("Claude", "mcp-client:claude"));
    for (int i : {1, 2}) {
        EXPECT_EQ(handler.calls[i].client, callingItself("claude-ai"));
        EXPECT_EQ(handler.calls[i].grantKey, std::nullopt);
    }
    // Three entries, so the check runs for the request without a secret too.
    EXPECT_EQ(checkedOnMain, QList<bool>({true, true, true}));
}

TEST_F(MCPServerTest, ServesConnectionsOfItsOwnExecutableLineByLine)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    const int listening = server.listenFD();
    EXPECT_GE(listening, 0);
    // The socket and its folder are open to their owner alone, which keeps other users from
    // connecting.
    EXPECT_EQ(test::modeOf(socketPath) & 0777, 0600u);
    EXPECT_EQ(test::modeOf(folder.path() + QStringLiteral("/Pindra")) & 0777, 0700u);
    // A second start while listening succeeds and changes nothing: the descriptor stays the same.
    EXPECT_TRUE(server.startListening());
    EXPECT_EQ(server.listenFD(), listening);

    const QByteArray answers = offMainThread([&] {
        const int fd = connectTo(socketPath);
        // Two lines in one write, then a line in two pieces.
        const QByteArray first = R"({"id":1,"client":"Claude Code","tool":"a"})"
                                 "\n"
                                 R"({"id":2,"tool":"b"})"
                                 "\n{\"id\":3,";
        ::write(fd, first.constData(), size_t(first.size()));
        // Reading two answers before sending more shows that complete lines are answered while the
        // start of the third, {"id":3, is kept until the rest arrives.
        QByteArray received = readLines(fd, 2);
        ::write(fd, "\"tool\":\"c\"}\n\n", 13);
        // Two answers again: one for the joined line, and one for the empty line between the two
        // line feeds, which is malformed and not ignored.
        received += readLines(fd, 2);
        ::close(fd);
        return received;
    });
    EXPECT_EQ(answers, R"({"id":1,"ok":true,"content":"done"})"
                       "\n"
                       R"({"id":2,"ok":true,"content":"done"})"
                       "\n"
                       R"({"id":3,"ok":true,"content":"done"})"
                       "\n"
                       R"({"ok":false,"error":"Malformed request."})"
                       "\n");
    ASSERT_EQ(handler.calls.size(), 3);
    EXPECT_EQ(handler.calls[0].client, callingItself("Claude Code") + QStringLiteral(" in \u2068Terminal\u2069"));
    // The calling application is known, yet there is no key: a place in the process tree grants
    // nothing.
    EXPECT_EQ(handler.calls[0].grantKey, std::nullopt);
    EXPECT_EQ(handler.calls[1].client, QStringLiteral("An AI app in \u2068Terminal\u2069"));
    EXPECT_EQ(handler.calls[2].tool, QStringLiteral("c"));
}

TEST_F(MCPServerTest, TheBridgeSideReceivesTheHandlersAnswer)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    // A refusal travels as an error message and has to come out at the other end as ok false with
    // its text intact.
    handler.answer = {false, QStringLiteral("The user declined this request.")};
    const MCPToolResult result = offMainThread([&] {
        // The real client class speaks here, so both ends of the protocol are checked against each
        // other.
        MCPSocketClient client(MCPSocketClient::Options{socketPath, {}, {}});
        rapidjson::Document arguments;
        arguments.Parse(R"({"id":"7/8"})");
        return client.forwardToolCall(QStringLiteral("Claude Code"), QStringLiteral("get_clip"), arguments);
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, QStringLiteral("The user declined this request."));
    ASSERT_EQ(handler.calls.size(), 1);
    EXPECT_EQ(handler.calls[0].client, callingItself("Claude Code") + QStringLiteral(" in \u2068Terminal\u2069"));
    EXPECT_EQ(handler.calls[0].arguments, R"({"id":"7/8"})");
}

TEST_F(MCPServerTest, RefusesAnyOtherProgram)
{
    test::LogCapture log;
    // The expected program lies elsewhere, so this test process is the stranger.
    MCPServer server(handler, options(QStringLiteral("/opt/elsewhere/pindra")));
    ASSERT_TRUE(server.startListening());
    // The server may close before the send below. MSG_NOSIGNAL then gives an error return in place
    // of the SIGPIPE that would end the test. readLines comes back empty whether the close shows
    // as an end of stream or as a reset.
    const QByteArray received = offMainThread([&] {
        const int fd = connectTo(socketPath);
        ::send(fd, "{\"id\":1}\n", 9, MSG_NOSIGNAL);
        QByteArray bytes = readLines(fd, 1);
        ::close(fd);
        return bytes;
    });
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(handler.calls.isEmpty());
    // Polled, since the entry may be written after the client has seen the connection close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loggedRejection(log); }));
}

// The same executable run by another user (here: this test, forked and
// switched to "nobody") is another person's program and is refused.
TEST_F(MCPServerTest, RefusesItsOwnExecutableUnderAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a process under another user";
    test::LogCapture log;
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    // Let the other user reach the socket at all.
    for (const QString& path : {folder.path(), folder.path() + QStringLiteral("/Pindra")})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0711), 0);
    // On Linux connecting needs write permission on the socket file and search permission on each
    // folder above it. With both given, a refusal has to come from the server's own check and not
    // from the file system.
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), 0666), 0);
    // Worked out before the fork. This process has several threads, so between fork and _exit the
    // child should keep to async-signal-safe calls, and allocating memory for a path is not one.
    const sockaddr_un address = *mcpSocketAddress(socketPath);

    // The child reports: 0 refused (closed unanswered), 1 answered, 2 could
    // not connect or switch users.
    const int status = offMainThread([&] {
        // The child leaves through _exit, so it runs none of the exit handlers or destructors of
        // the test program it was copied from.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first: once the user is switched, the process may no longer change
            // its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                ::_exit(2);
            ::send(fd, "{\"tool\":\"a\"}\n", 13, MSG_NOSIGNAL);
            pollfd readable{fd, POLLIN, 0};
            char byte = 0;
            // A closed connection also counts as readable, but read then gives 0 or an error,
            // while an answer gives the 1 tested for. The wait ends after five seconds, so the
            // child cannot hang.
            const bool answered = ::poll(&readable, 1, 5000) == 1 && ::read(fd, &byte, 1) == 1;
            ::_exit(answered ? 1 : 0);
        }
        // A child ended by a signal, or one that never started, leads to -1, which is none of its
        // reports.
        int waited = -1;
        ::waitpid(child, &waited, 0);
        return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(handler.calls.isEmpty());
    // Needed besides the status, because a child whose wait merely timed out would report 0 as
    // well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loggedRejection(log); }));
}

TEST_F(MCPServerTest, ReplacesASocketFileLeftByAnEarlierRun)
{
    // No server has run yet to make the folder, and bind does not create one.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socketPath).path()));
    {
        // Bound once, never listened on: what a crashed run leaves.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = *mcpSocketAddress(socketPath);
        // bind creates the file and close leaves it there. A later bind to the same path fails as
        // long as the file exists, so the server has to remove it first.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    MCPServer server(handler, options());
    EXPECT_TRUE(server.startListening());
    // Connecting proves that the new socket answers at this path, and not just that the start
    // returned true.
    const int fd = connectTo(socketPath);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST_F(MCPServerTest, LeavesTheSocketOfARunningCopyAlone)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socketPath).path()));
    // Listens on the path the server is about to use. Unlike a leftover file, this one has
    // somebody behind it and must not be removed.
    test::FakeAppSocket running(socketPath);
    ASSERT_TRUE(running.listening());
    test::LogCapture log;
    MCPServer second(handler, options());
    EXPECT_FALSE(second.startListening());
    // A failed start leaves no descriptor behind.
    EXPECT_EQ(second.listenFD(), -1);
    EXPECT_FALSE(log.entries(QStringLiteral("com.pindra.app")).isEmpty());

    // The running copy still gets its connections.
    const int fd = connectTo(socketPath);
    EXPECT_GE(fd, 0);
    ::close(fd);
    // Two connections: this one, and the one made while the second server tried to start and found
    // somebody listening.
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.connections() == 2; }));
}

TEST_F(MCPServerTest, StopListeningClosesAndRemovesTheSocket)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    // Has to take the file away too; closing a Unix socket alone leaves it in the folder.
    server.stopListening();
    EXPECT_EQ(server.listenFD(), -1);
    EXPECT_FALSE(QFileInfo::exists(socketPath));
    EXPECT_EQ(connectTo(socketPath), -1);
    // It can listen again afterwards.
    EXPECT_TRUE(server.startListening());
    const int fd = connectTo(socketPath);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST_F(MCPServerTest, AFailingAcceptBacksOffInsteadOfSpinning)
{
    // Declared before the server, so they outlive it: the pause function writes to them from the
    // server's side until it stops.
    std::mutex mutex;
    QList<std::chrono::milliseconds> pauses;
    MCPServer::Options backingOff = options();
    backingOff.pause = [&](std::chrono::milliseconds pause) {
        {
            // Locked for the append alone. Sleeping with the mutex held could make the test wait
            // for it at the end.
            std::lock_guard lock(mutex);
            pauses.append(pause);
        }
        // Really sleeps; otherwise the failing loop would go round at once and record far more
        // pauses than time allows.
        std::this_thread::sleep_for(pause);
    };
    MCPServer server(handler, backingOff);
    ASSERT_TRUE(server.startListening());
    // Every accept on it fails from now on, while the server still listens.
    ::shutdown(server.listenFD(), SHUT_RDWR);
    // In 350 ms, pauses of 100 ms can start at about 0, 100, 200 and 300. That makes four, and the
    // check below allows five. A loop that spun would record many more.
    std::this_thread::sleep_for(350ms);
    server.stopListening();
    std::lock_guard lock(mutex);
    EXPECT_GE(pauses.size(), 1);
    EXPECT_LE(pauses.size(), 5);
    for (std::chrono::milliseconds pause : pauses)
        EXPECT_EQ(pause, 100ms);
}

// The bridge refuses longer lines with the same message by the same limit,
// so an AI application hears the same whichever side meets the line first.
TEST_F(MCPServerTest, ALineLongerThanTheSharedLimitIsRefusedAndTheConnectionServesTheNext)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    // A save request whose line is `length` bytes, without its line feed.
    const auto saveLine = [](int id, qsizetype length) {
        // The head grows with the digits of the id, so its size is measured and the filler takes
        // what is left. The line then has exactly the length asked for.
        const QByteArray head = R"({"id":)" + QByteArray::number(id) + R"(,"tool":"save_clip","arguments":{"text":")";
        const QByteArray tail = "\"}}";
        return head + QByteArray(length - head.size() - tail.size(), 'a') + tail;
    };
    const QByteArray done = R"({"id":%1,"ok":true,"content":"done"})"
                            "\n";
    // Without an id, as for malformed lines, so order alone links this refusal to its request.
    const QByteArray tooLong = R"({"ok":false,"error":"The request is too long."})"
                               "\n";
    struct Case {
        const char* name;
        qsizetype length;
        bool refused;
    };
    // The first two rows pin the exact edge. The last shows that the remainder of a much longer
    // line is thrown away and not read as further lines.
    const Case cases[] = {
        {"at the limit", kMCPMaxForwardedLine, false},
        {"one over", kMCPMaxForwardedLine + 1, true},
        {"far over", kMCPMaxForwardedLine * 4, true},
    };
    const int fd = offMainThread([&] { return connectTo(socketPath); });
    ASSERT_GE(fd, 0);
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.calls.clear();
        const int longID = ++id;
        const int nextID = ++id;
        const QByteArray received = offMainThread([&] {
            // Both lines go out together on one connection, so the server has to find the second
            // right behind the one it refused.
            writeAll(fd, saveLine(longID, c.length) + "\n" + R"({"id":)" + QByteArray::number(nextID)
                             + R"(,"tool":"list_boards"})" + "\n");
            return readLines(fd, 2);
        });
        const QByteArray first = c.refused ? tooLong : QByteArray(done).replace("%1", QByteArray::number(longID));
        EXPECT_EQ(received, first + QByteArray(done).replace("%1", QByteArray::number(nextID)));
        // A refused line does not get to the handler, which leaves the list_boards call alone in
        // the list.
        ASSERT_EQ(handler.calls.size(), c.refused ? 1 : 2);
        EXPECT_EQ(handler.calls.last().tool, u"list_boards");
    }
    ::close(fd);
}

TEST_F(MCPServerTest, ServesABoundedNumberOfConnectionsAtOnce)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    // These fill every place the server has. Connections are accepted in the order they were
    // queued, so the next one is one too many.
    QList<int> open;
    for (qsizetype i = 0; i < MCPServer::kMaxConnections; ++i)
        open.append(connectTo(socketPath));
    const int extra = connectTo(socketPath);
    // The connection itself succeeds, since the system queues it before the server decides; the
    // refusal shows as a close.
    ASSERT_GE(extra, 0);
    // Caps the read at ten seconds: should the server keep the connection, read returns -1 and the
    // test fails instead of hanging.
    const timeval limit{10, 0};
    ::setsockopt(extra, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // The server closes the one too many without reading from it.
    char byte;
    // 0 means an orderly close. Nothing was sent on this connection, because data left unread at
    // the close would give a reset error instead.
    EXPECT_EQ(::read(extra, &byte, 1), 0);
    ::close(extra);

    // Turning one connection away must not disturb those already open.
    const QByteArray answer = offMainThread([&] {
        ::send(open.first(), "{\"id\":1,\"tool\":\"a\"}\n", 20, MSG_NOSIGNAL);
        return readLines(open.first(), 1);
    });
    EXPECT_EQ(answer, R"({"id":1,"ok":true,"content":"done"})"
                      "\n");

    // A connection that ends makes room again.
    ::close(open.takeLast());
    // The server notices the closed connection a moment later, so early attempts may still be
    // turned away with nothing to read. Up to 100 attempts with 10 ms between them allow it about
    // a second.
    const QByteArray later = offMainThread([&] {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int fd = connectTo(socketPath);
            ::send(fd, "{\"id\":2,\"tool\":\"a\"}\n", 20, MSG_NOSIGNAL);
            QByteArray bytes = readLines(fd, 1);
            ::close(fd);
            if (!bytes.isEmpty())
                return bytes;
            std::this_thread::sleep_for(10ms);
        }
        return QByteArray();
    });
    EXPECT_EQ(later, R"({"id":2,"ok":true,"content":"done"})"
                     "\n");
    for (const int fd : open)
        ::close(fd);
}

TEST_F(MCPServerTest, TellsTheMainThreadAsConnectionsOpenAndEnd)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    // -1 is no possible count, so a signal that never came differs from one that said 0.
    qsizetype told = -1;
    bool onMainThread = true;
    // Connected without a context object, so the function runs in whichever thread emits the
    // signal, and that is what gives the thread check its meaning. Once false, onMainThread stays
    // false.
    QObject::connect(&server, &MCPServer::openConnectionsChanged, [&](qsizetype open) {
        told = open;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    });
    const int first = connectTo(socketPath);
    const int second = connectTo(socketPath);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The count may pass through 1 on the way, so the test waits for the final value and does not
    // compare each signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told == 2; }));
    EXPECT_EQ(server.openConnections(), 2);
    ::close(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told == 1; }));
    ::close(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told == 0; }));
    EXPECT_EQ(server.openConnections(), 0);
    EXPECT_TRUE(onMainThread);
}

TEST_F(MCPServerTest, EndsWaitingConnectionsWhenDestroyed)
{
    handler.hold = true;
    // Held by pointer, so the test can choose the moment of its destruction.
    auto server = std::make_unique<MCPServer>(handler, options());
    ASSERT_TRUE(server->startListening());
    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "{\"id\":1,\"tool\":\"get_clip\"}\n", 27), 27);
    // The request has to be waiting in the handler before the server goes, or the test would not
    // cover an open call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.calls.size() == 1; }));
    // Must return although the handler has not answered. A server that waited for the answer would
    // hang here, since the test itself is holding it back.
    server.reset();
    // The connection is over; an answer that comes too late goes nowhere.
    char byte;
    ssize_t count;
    // The loop is the real check: it ends at the end of the stream or at an error, and would block
    // if the connection were still open.
    while ((count = ::read(fd, &byte, 1)) > 0) { }
    EXPECT_LE(count, 0);
    ::close(fd);
    // The callback outlives the server, so it must not touch it when it runs.
    handler.held.first()({true, QStringLiteral("late")});
}

// Keeps desktop entries in one temporary folder and program files in another, so a test can lay
// out a small system of its own and compare against paths it knows.
class CallingAppTest : public testing::Test {
protected:
    void writeEntry(const QString& id, const QString& exec, const QString& name, bool hidden = false,
                    const QString& more = {})
    {
        QFile file(folder.path() + QLatin1Char('/') + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The call with four values fills the places in a single pass, so an Exec value with a %
        // code of its own, such as %F, is left as it is.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n%3%4")
                       .arg(name, exec, hidden ? QStringLiteral("NoDisplay=true\n") : QString(), more)
                       .toUtf8());
    }
    // A program file of the test's own, by its canonical path.
    QString program(const QString& relative)
    {
        const QString path = programs.path() + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        // Resolved through links, so that it compares equal to the executable path the lookup
        // reports.
        return QFileInfo(path).canonicalFilePath();
    }
    DesktopEntryIndex entries() const { return DesktopEntryIndex({folder.path()}, QString()); }

    QTemporaryDir folder;
    QTemporaryDir programs;
};

// A process table of the test's own: pid -> (parent, executable).
MCPServer::ProcessTable fakeTable(const QMap<pid_t, std::pair<pid_t, QString>>& processes)
{
    // Both functions hold their own copy of the map, so the table stays valid after the argument
    // is gone. A pid outside the map has no parent, which ends the climb.
    return {[processes](pid_t pid) -> std::optional<pid_t> {
                if (!processes.contains(pid))
                    return std::nullopt;
                return processes.value(pid).first;
            },
            [processes](pid_t pid) -> std::optional<QString> {
                // An empty path plays a process whose executable cannot be read.
                if (!processes.contains(pid) || processes.value(pid).second.isEmpty())
                    return std::nullopt;
                return processes.value(pid).second;
            }};
}

TEST_F(CallingAppTest, KnowsTheApplicationByItsExecutableFileAndDesktopEntry)
{
    const QString editor = program(QStringLiteral("usr/bin/editor"));
    const QString terminal = program(QStringLiteral("usr/bin/terminal"));
    const QString copy = program(QStringLiteral("home/user/editor")); // the same name elsewhere
    const QString other = program(QStringLiteral("usr/bin/other"));
    writeEntry(QStringLiteral("org.example.Editor"), editor + QStringLiteral(" %F"), QStringLiteral("Editor"));
    // Runs the same program as the entry above and sorts before it by id, but is hidden. Taking
    // the first match by name would pick the wrong one.
    writeEntry(QStringLiteral("org.example.AEditorHelper"), editor, QStringLiteral("Editor Helper"), true);
    // The program stands behind env and an assignment, which have to be skipped to find it.
    writeEntry(QStringLiteral("org.example.Terminal"), QStringLiteral("env A=1 ") + terminal,
               QStringLiteral("Terminal"));
    // Names the editor as an argument of a shell. What this entry runs is the shell, and that must
    // not make every process under a shell count as this application.
    writeEntry(QStringLiteral("org.example.Script"), QStringLiteral("sh -c editor"), QStringLiteral("Script"));
    const QString console = program(QStringLiteral("usr/bin/console"));
    // A terminal emulator by its category. The entry named "Terminal" above has no such category
    // and is treated like any other application.
    writeEntry(QStringLiteral("org.example.Console"), console, QStringLiteral("Console"), false,
               QStringLiteral("Categories=System;TerminalEmulator;\n"));
    // Resolved, since sh is often a link to another shell.
    const QString shell = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("sh"))).canonicalFilePath();

    struct Case {
        const char* name;
        QMap<pid_t, std::pair<pid_t, QString>> processes; // the bridge is 100
        std::optional<MCPCallingApp> expected;
    };
    const MCPCallingApp editorApp{QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), editor};
    const MCPCallingApp terminalApp{QStringLiteral("Terminal"), QStringLiteral("org.example.Terminal"), terminal};
    // Rows are read upward from 100, as pid, then parent and executable. In the first, 100 and 90
    // have no entry, 80 is the editor and is taken, and the terminal at 70 no longer matters.
    // Where 90 is the console, the search stops without a name even though its parent 80 is the
    // editor. With the two exchanged, the editor is met first and named.
    const QList<Case> table{
        {"nearest ancestor, a shown entry over a hidden one",
         {{100, {90, other}}, {90, {80, other}}, {80, {70, editor}}, {70, {1, terminal}}},
         editorApp},
        // Whatever the copy calls itself, its file is not the entry's program.
        {"a program of the same name elsewhere",
         {{100, {90, copy}}, {90, {80, terminal}}, {80, {1, other}}},
         terminalApp},
        {"the bridge itself is never named", {{100, {1, editor}}}, std::nullopt},
        {"no desktop entry", {{100, {90, other}}, {90, {1, other}}}, std::nullopt},
        {"an entry that runs a shell says nothing", {{100, {90, shell}}, {90, {1, other}}}, std::nullopt},
        {"an unreadable ancestor is passed",
         {{100, {90, QString()}}, {90, {80, terminal}}, {80, {1, other}}},
         terminalApp},
        {"the process table ends", {{100, {90, other}}}, std::nullopt},
        // Whatever runs in a terminal tab is not the terminal.
        {"a terminal emulator names no application",
         {{100, {90, other}}, {90, {80, console}}, {80, {1, editor}}},
         std::nullopt},
        {"an application started from a terminal is itself",
         {{100, {90, other}}, {90, {80, editor}}, {80, {1, console}}},
         editorApp},
    };
    const DesktopEntryIndex index = entries();
    for (const auto& row : table)
        EXPECT_EQ(MCPServer::callingApp(100, index, fakeTable(row.processes)), row.expected) << row.name;

    // Past 16 ancestors nothing is named.
    QMap<pid_t, std::pair<pid_t, QString>> deep;
    // Gives pids 100 down to 84 a program without an entry, and 83 the editor. Process 99 is the
    // first ancestor of 100, 84 the sixteenth and 83 the seventeenth, one step too far.
    for (pid_t pid = 100; pid > 83; --pid)
        deep.insert(pid, {pid - 1, other});
    deep.insert(83, {1, editor});
    EXPECT_EQ(MCPServer::callingApp(100, index, fakeTable(deep)), std::nullopt);
}

TEST_F(CallingAppTest, ARenamedProcessIsKnownByItsExecutableNotItsName)
{
    // An entry whose program path a shell claims as its argv[0].
    const QString mousepad = program(QStringLiteral("usr/bin/mousepad"));
    writeEntry(QStringLiteral("org.example.Mousepad"), mousepad, QStringLiteral("Mousepad"));
    // This test program is the nearest ancestor that has an entry, so it is the answer expected
    // below.
    writeEntry(QStringLiteral("org.example.Runner"), ownExecutablePath() + QStringLiteral(" %F"),
               QStringLiteral("Test Runner"));

    QProcess shell;
    // exec -a replaces bash with another bash that has the given path as its argv[0], under the
    // same pid. That one starts sleep, prints its pid and waits. Without the wait it could end,
    // and sleep would get another parent.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("exec -a %1 bash -c 'sleep 30 & echo $!; wait'").arg(mousepad)});
    ASSERT_TRUE(shell.waitForStarted());
    ASSERT_TRUE(shell.waitForReadyRead());
    const pid_t sleeper = pid_t(shell.readLine().trimmed().toInt());
    ASSERT_GT(sleeper, 0);
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(shell.processId()));
    ASSERT_TRUE(command.open(QIODevice::ReadOnly));
    // argv[0] is the part of cmdline before the first NUL byte. If the renaming had not worked,
    // the checks below would pass without proving anything.
    ASSERT_EQ(command.readAll().split('\0').value(0), mousepad.toUtf8()) << "the shell is renamed";

    // Climbs from sleep to the renamed bash, whose executable has no entry, and on to this test
    // program; going by argv[0] would have given Mousepad. It is asked while the processes still
    // exist and checked after the kill, so a failed check leaves no sleep running.
    const std::optional<MCPCallingApp> app = MCPServer::callingApp(sleeper, entries());
    ::kill(sleeper, SIGKILL);
    // With sleep gone, the wait in bash returns and the shell ends now instead of after 30
    // seconds.
    shell.waitForFinished();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, QStringLiteral("Test Runner"));
    EXPECT_EQ(app->desktopID, QStringLiteral("org.example.Runner"));
    EXPECT_EQ(app->executable, ownExecutablePath());
    // Process 1 has no ancestor to name.
    EXPECT_EQ(MCPServer::callingApp(1, entries()), std::nullopt);
}

TEST(MCPSocketPathTest, FallsBackToTheRuntimeFolderWhenTheStorePathIsTooLong)
{
    // Makes a lookup in which HOME and the runtime folder have values and other names have none,
    // so the real environment plays no part.
    const auto environment = [](const QString& home) {
        return [home](const QString& name) -> std::optional<QString> {
            if (name == u"HOME")
                return home;
            if (name == u"XDG_RUNTIME_DIR")
                return QStringLiteral("/run/user/1000");
            return std::nullopt;
        };
    };
    // "/.local/share/Pindra/mcp.sock" is 29 bytes.
    const QString home99 = QStringLiteral("/h") + QString(68, u'x');
    // home99 has 2 + 68 = 70 bytes, and the 29 after it make 99, which is still accepted.
    EXPECT_EQ(mcpSocketPath(environment(home99)), home99 + QStringLiteral("/.local/share/Pindra/mcp.sock"));
    EXPECT_EQ(mcpSocketPath(environment(home99)).toUtf8().size(), 99);
    // One letter more makes 100 bytes, and the runtime folder takes over. The home in the next
    // check has 70 characters, like home99, but its last one takes two bytes in UTF-8, so it comes
    // to 100 as well.
    EXPECT_EQ(mcpSocketPath(environment(home99 + u'x')), QStringLiteral("/run/user/1000/pindra-mcp.sock"));
    // Bytes, not characters, count.
    EXPECT_EQ(mcpSocketPath(environment(QStringLiteral("/h") + QString(67, u'x') + QStringLiteral("\u00e9"))),
              QStringLiteral("/run/user/1000/pindra-mcp.sock"));

    // Never the shared temporary folder.
    const auto noRuntime = [&](const QString& name) -> std::optional<QString> {
        return name == u"HOME" ? std::optional<QString>(home99 + u'x') : std::nullopt;
    };
    // With neither folder usable the path is empty, which callers have to read as no place for a
    // socket. mcpSocketAddress gives no address for it.
    EXPECT_EQ(mcpSocketPath(noRuntime), QString());
    EXPECT_FALSE(mcpSocketAddress(QString()));
    // 121 bytes do not fit into the 108 of sun_path on Linux, so there is no address instead of a
    // shortened one.
    EXPECT_FALSE(mcpSocketAddress(QStringLiteral("/") + QString(120, u'x')));
}

} // namespace
} // namespace pindra
