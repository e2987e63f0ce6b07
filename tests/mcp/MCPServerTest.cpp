#include "mcp/MCPServer.h"

#include "FakeAppSocket.h"
#include "mcp/MCPSocketClient.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindra {
namespace {

using namespace std::chrono_literals;

class RecordingHandler : public MCPToolCallHandler {
public:
    struct Call {
        QString client;
        QString tool;
        QByteArray arguments;
        bool onMainThread = false;
    };

    void handleToolCall(const QString& client, const QString& tool, const QByteArray& argumentsJson,
                        std::function<void(MCPToolResult)> done) override
    {
        calls.append({client, tool, argumentsJson, QThread::currentThread() == QCoreApplication::instance()->thread()});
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
template <typename Work>
auto offMainThread(Work work)
{
    auto future = std::async(std::launch::async, std::move(work));
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.wait_for(0s) == std::future_status::ready; }, 10000));
    return future.get();
}

int connectTo(const QString& path)
{
    const std::optional<sockaddr_un> address = mcpSocketAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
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
    while (received.count('\n') < lines) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        received.append(buffer, count);
    }
    return received;
}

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
    MCPServer::Options options(const QString& executable = ownExecutablePath())
    {
        MCPServer::Options result{socketPath, executable, [](pid_t) { return QStringLiteral("Terminal"); }, {}};
        return result;
    }

    QTemporaryDir folder;
    QString socketPath = folder.path() + QStringLiteral("/Pindra/mcp.sock");
    RecordingHandler handler;
};

TEST_F(MCPServerTest, AnswersEachLineFromTheHandler)
{
    MCPServer server(handler, options());
    handler.answer = {true, QStringLiteral("a/b")};
    EXPECT_EQ(offMainThread([&] {
                  return server.handleRequestLine(
                      R"({"id":"x","client":"Claude Code","tool":"get_clip","arguments":{"id":"a/b"}})", std::nullopt);
              }),
              R"({"id":"x","ok":true,"content":"a\/b"})");
    ASSERT_EQ(handler.calls.size(), 1);
    EXPECT_EQ(handler.calls[0].client, QStringLiteral("Claude Code"));
    EXPECT_EQ(handler.calls[0].tool, QStringLiteral("get_clip"));
    EXPECT_EQ(handler.calls[0].arguments, R"({"id":"a/b"})");
    EXPECT_TRUE(handler.calls[0].onMainThread);

    // Missing fields take their defaults.
    handler.answer = {false, QStringLiteral("Unknown tool .")};
    EXPECT_EQ(offMainThread([&] { return server.handleRequestLine(R"({"arguments":[1]})", QStringLiteral("Cursor")); }),
              R"({"id":0,"ok":false,"error":"Unknown tool ."})");
    ASSERT_EQ(handler.calls.size(), 2);
    EXPECT_EQ(handler.calls[1].client, QStringLiteral("Cursor"));
    EXPECT_EQ(handler.calls[1].tool, QString());
    EXPECT_EQ(handler.calls[1].arguments, "{}");
}

TEST_F(MCPServerTest, LinesThatAreNotObjectsAreMalformed)
{
    MCPServer server(handler, options());
    for (const QByteArray& line : {QByteArray(), QByteArray("[1,2]"), QByteArray("\"id\""), QByteArray("{\"id\":1"),
                                   QByteArray("{\"id\":\"\xFF\"}")}) {
        EXPECT_EQ(server.handleRequestLine(line, std::nullopt), R"({"ok":false,"error":"Malformed request."})")
            << line.constData();
    }
    EXPECT_TRUE(handler.calls.isEmpty());
}

struct LabelCase {
    const char* client;
    std::optional<const char*> callingApp;
    const char* label;
};

TEST(MCPServerLabelTest, CombinesTheClientWithTheCallingApplication)
{
    const LabelCase cases[] = {
        {"Claude Code", std::nullopt, "Claude Code"},
        {"An AI app", std::nullopt, "An AI app"},
        {"An AI app", "Cursor", "Cursor"},
        {"an AI APP", "Zed", "Zed"},
        {"VS Code", "Code", "Code"},
        {"Cursor", "cursor", "cursor"},
        {"Zed", "Zed Preview", "Zed Preview"},
        {"Claude Code", "Terminal", "Claude Code in Terminal"},
    };
    for (const LabelCase& row : cases) {
        std::optional<QString> app;
        if (row.callingApp)
            app = QString::fromUtf8(*row.callingApp);
        EXPECT_EQ(MCPServer::clientLabel(QString::fromUtf8(row.client), app), QString::fromUtf8(row.label))
            << row.client;
    }
}

TEST_F(MCPServerTest, ServesConnectionsOfItsOwnExecutableLineByLine)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    const int listening = server.listenFD();
    EXPECT_GE(listening, 0);
    EXPECT_EQ(test::modeOf(socketPath) & 0777, 0600u);
    EXPECT_EQ(test::modeOf(folder.path() + QStringLiteral("/Pindra")) & 0777, 0700u);
    EXPECT_TRUE(server.startListening());
    EXPECT_EQ(server.listenFD(), listening);

    const QByteArray answers = offMainThread([&] {
        const int fd = connectTo(socketPath);
        // Two lines in one write, then a line in two pieces.
        const QByteArray first = R"({"id":1,"client":"Claude Code","tool":"a"})" "\n" R"({"id":2,"tool":"b"})" "\n{\"id\":3,";
        ::write(fd, first.constData(), size_t(first.size()));
        QByteArray received = readLines(fd, 2);
        ::write(fd, "\"tool\":\"c\"}\n\n", 13);
        received += readLines(fd, 2);
        ::close(fd);
        return received;
    });
    EXPECT_EQ(answers, R"({"id":1,"ok":true,"content":"done"})" "\n"
                       R"({"id":2,"ok":true,"content":"done"})" "\n"
                       R"({"id":3,"ok":true,"content":"done"})" "\n"
                       R"({"ok":false,"error":"Malformed request."})" "\n");
    ASSERT_EQ(handler.calls.size(), 3);
    EXPECT_EQ(handler.calls[0].client, QStringLiteral("Claude Code in Terminal"));
    EXPECT_EQ(handler.calls[1].client, QStringLiteral("Terminal"));
    EXPECT_EQ(handler.calls[2].tool, QStringLiteral("c"));
}

TEST_F(MCPServerTest, TheBridgeSideReceivesTheHandlersAnswer)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
    handler.answer = {false, QStringLiteral("The user declined this request.")};
    const MCPToolResult result = offMainThread([&] {
        MCPSocketClient client(MCPSocketClient::Options{socketPath, {}, {}});
        rapidjson::Document arguments;
        arguments.Parse(R"({"id":"7/8"})");
        return client.forwardToolCall(QStringLiteral("Claude Code"), QStringLiteral("get_clip"), arguments);
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, QStringLiteral("The user declined this request."));
    ASSERT_EQ(handler.calls.size(), 1);
    EXPECT_EQ(handler.calls[0].client, QStringLiteral("Claude Code in Terminal"));
    EXPECT_EQ(handler.calls[0].arguments, R"({"id":"7/8"})");
}

TEST_F(MCPServerTest, RefusesAnyOtherProgram)
{
    test::LogCapture log;
    MCPServer server(handler, options(QStringLiteral("/opt/elsewhere/pindra")));
    ASSERT_TRUE(server.startListening());
    const QByteArray received = offMainThread([&] {
        const int fd = connectTo(socketPath);
        ::send(fd, "{\"id\":1}\n", 9, MSG_NOSIGNAL);
        QByteArray bytes = readLines(fd, 1);
        ::close(fd);
        return bytes;
    });
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(handler.calls.isEmpty());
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
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), 0666), 0);
    const sockaddr_un address = *mcpSocketAddress(socketPath);

    // The child reports: 0 refused (closed unanswered), 1 answered, 2 could
    // not connect or switch users.
    const int status = offMainThread([&] {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                ::_exit(2);
            ::send(fd, "{\"tool\":\"a\"}\n", 13, MSG_NOSIGNAL);
            pollfd readable{fd, POLLIN, 0};
            char byte = 0;
            const bool answered = ::poll(&readable, 1, 5000) == 1 && ::read(fd, &byte, 1) == 1;
            ::_exit(answered ? 1 : 0);
        }
        int waited = -1;
        ::waitpid(child, &waited, 0);
        return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(handler.calls.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return loggedRejection(log); }));
}

TEST_F(MCPServerTest, ReplacesASocketFileLeftByAnEarlierRun)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socketPath).path()));
    {
        // Bound once, never listened on: what a crashed run leaves.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = *mcpSocketAddress(socketPath);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    MCPServer server(handler, options());
    EXPECT_TRUE(server.startListening());
    const int fd = connectTo(socketPath);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST_F(MCPServerTest, LeavesTheSocketOfARunningCopyAlone)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socketPath).path()));
    test::FakeAppSocket running(socketPath);
    ASSERT_TRUE(running.listening());
    test::LogCapture log;
    MCPServer second(handler, options());
    EXPECT_FALSE(second.startListening());
    EXPECT_EQ(second.listenFD(), -1);
    EXPECT_FALSE(log.entries(QStringLiteral("com.pindra.app")).isEmpty());

    // The running copy still gets its connections.
    const int fd = connectTo(socketPath);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.connections() == 2; }));
}

TEST_F(MCPServerTest, StopListeningClosesAndRemovesTheSocket)
{
    MCPServer server(handler, options());
    ASSERT_TRUE(server.startListening());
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
    std::mutex mutex;
    QList<std::chrono::milliseconds> pauses;
    MCPServer::Options backingOff = options();
    backingOff.pause = [&](std::chrono::milliseconds pause) {
        {
            std::lock_guard lock(mutex);
            pauses.append(pause);
        }
        std::this_thread::sleep_for(pause);
    };
    MCPServer server(handler, backingOff);
    ASSERT_TRUE(server.startListening());
    // Every accept on it fails from now on, while the server still listens.
    ::shutdown(server.listenFD(), SHUT_RDWR);
    std::this_thread::sleep_for(350ms);
    server.stopListening();
    std::lock_guard lock(mutex);
    EXPECT_GE(pauses.size(), 1);
    EXPECT_LE(pauses.size(), 5);
    for (std::chrono::milliseconds pause : pauses)
        EXPECT_EQ(pause, 100ms);
}

TEST_F(MCPServerTest, EndsWaitingConnectionsWhenDestroyed)
{
    handler.hold = true;
    auto server = std::make_unique<MCPServer>(handler, options());
    ASSERT_TRUE(server->startListening());
    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "{\"id\":1,\"tool\":\"get_clip\"}\n", 27), 27);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.calls.size() == 1; }));
    server.reset();
    // The connection is over; an answer that comes too late goes nowhere.
    char byte;
    ssize_t count;
    while ((count = ::read(fd, &byte, 1)) > 0) {
    }
    EXPECT_LE(count, 0);
    ::close(fd);
    handler.held.first()({true, QStringLiteral("late")});
}

class CallingAppTest : public testing::Test {
protected:
    void writeEntry(const QString& id, const QString& exec, const QString& name, bool hidden = false)
    {
        QFile file(folder.path() + QLatin1Char('/') + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n%3")
                       .arg(name, exec, hidden ? QStringLiteral("NoDisplay=true\n") : QString())
                       .toUtf8());
    }
    std::optional<QString> nameOfChild(const QString& program)
    {
        QProcess child;
        child.start(program, {QStringLiteral("5")});
        EXPECT_TRUE(child.waitForStarted());
        const std::optional<QString> name =
            MCPServer::callingAppName(pid_t(child.processId()), DesktopEntryIndex({folder.path()}, QString()));
        child.kill();
        child.waitForFinished();
        return name;
    }

    QTemporaryDir folder;
    const QString self = QFileInfo(ownExecutablePath()).fileName();
};

TEST_F(CallingAppTest, NamesTheNearestAncestorWithADesktopEntry)
{
    writeEntry(QStringLiteral("org.example.Runner"), QStringLiteral("/usr/bin/") + self + QStringLiteral(" %F"),
               QStringLiteral("Test Runner"));
    writeEntry(QStringLiteral("org.example.AHelper"), self, QStringLiteral("Runner Helper"), true);
    writeEntry(QStringLiteral("org.example.Sleeper"), QStringLiteral("sleep"), QStringLiteral("Sleeper"));
    EXPECT_EQ(nameOfChild(QStringLiteral("sleep")), QStringLiteral("Test Runner"));
}

TEST_F(CallingAppTest, NeverNamesTheBridgeItselfNorAShellEntry)
{
    writeEntry(QStringLiteral("org.example.Sleeper"), QStringLiteral("sleep"), QStringLiteral("Sleeper"));
    writeEntry(QStringLiteral("org.example.Script"), QStringLiteral("sh -c runner"), QStringLiteral("Script"));
    EXPECT_EQ(nameOfChild(QStringLiteral("sleep")), std::nullopt);
    EXPECT_EQ(MCPServer::callingAppName(1, DesktopEntryIndex({folder.path()}, QString())), std::nullopt);
}

TEST(MCPSocketPathTest, FallsBackToTheRuntimeFolderWhenTheStorePathIsTooLong)
{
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
    EXPECT_EQ(mcpSocketPath(environment(home99)), home99 + QStringLiteral("/.local/share/Pindra/mcp.sock"));
    EXPECT_EQ(mcpSocketPath(environment(home99)).toUtf8().size(), 99);
    EXPECT_EQ(mcpSocketPath(environment(home99 + u'x')), QStringLiteral("/run/user/1000/pindra-mcp.sock"));
    // Bytes, not characters, count.
    EXPECT_EQ(mcpSocketPath(environment(QStringLiteral("/h") + QString(67, u'x') + QStringLiteral("\u00e9"))),
              QStringLiteral("/run/user/1000/pindra-mcp.sock"));

    // Never the shared temporary folder.
    const auto noRuntime = [&](const QString& name) -> std::optional<QString> {
        return name == u"HOME" ? std::optional<QString>(home99 + u'x') : std::nullopt;
    };
    EXPECT_EQ(mcpSocketPath(noRuntime), QString());
    EXPECT_FALSE(mcpSocketAddress(QString()));
    EXPECT_FALSE(mcpSocketAddress(QStringLiteral("/") + QString(120, u'x')));
}

} // namespace
} // namespace pindra
