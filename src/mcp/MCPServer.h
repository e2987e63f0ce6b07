#pragma once

#include "mcp/MCPSocketProtocol.h"
#include "mcp/MCPToolCall.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <sys/types.h>

namespace pindra {

class DesktopEntryIndex;

// The running application's end of the bridge socket. Listens from launch to
// quit, accepts only the application's own executable run by the same user,
// serves each connection on a thread of its own and hands every request to
// the tool-call handler on the main thread, waiting for its answer.
class MCPServer : public QObject {
    Q_OBJECT

public:
    // The name of the application that started a bridge process.
    using CallingAppResolver = std::function<std::optional<QString>(pid_t bridge)>;

    struct Options {
        QString socketPath = mcpSocketPath();
        // Only processes of this executable may connect.
        QString ownExecutable = ownExecutablePath();
        // Empty: the nearest ancestor with a desktop entry, from the XDG
        // application folders.
        CallingAppResolver callingApp;
        // The pause after a failed accept.
        std::function<void(std::chrono::milliseconds)> pause;
    };

    static constexpr std::chrono::milliseconds kAcceptBackoff{100};
    static constexpr int kMaxAncestors = 16;

    // Lives on the main thread, where `handler` is called.
    explicit MCPServer(MCPToolCallHandler& handler, QObject* parent = nullptr);
    MCPServer(MCPToolCallHandler& handler, Options options, QObject* parent = nullptr);
    // Stops listening, answers waiting requests with "Pindra didn't answer."
    // and ends the connections.
    ~MCPServer() override;

    // The instance the application registered at start-up.
    static MCPServer* shared();
    static void setShared(MCPServer* server);

    // Binds and listens; false (and logged) when it cannot, also when another
    // running copy answers on the socket, whose file is then left alone.
    // Does nothing while already listening.
    bool startListening();
    // The quit step: closes the listening socket, waits for the accept loop
    // to end and removes the socket file. Open connections go on.
    void stopListening();
    int listenFD() const { return m_listenFD.load(); }
    const QString& socketPath() const { return m_options.socketPath; }

    // Answers one request line (without its line feed). Blocks until the
    // handler has answered on the main thread: never call it there.
    QByteArray handleRequestLine(const QByteArray& line, const std::optional<QString>& callingApp);

    // The label of a caller for approval, grants and the activity log.
    static QString clientLabel(const QString& client, const std::optional<QString>& callingApp);

    // The peer's process id when it runs under this user and is this
    // application's executable; none otherwise.
    std::optional<pid_t> peerPIDIfSameApp(int fd) const;
    // The canonical path of a process's executable.
    static std::optional<QString> executablePath(pid_t pid);
    static std::optional<pid_t> parentProcess(pid_t pid);
    // The name of the desktop entry of the nearest ancestor of `pid` (its
    // parent first, never `pid` itself) whose program has one; shells and
    // interpreters, which many entries merely run, are passed over.
    static std::optional<QString> callingAppName(pid_t pid, const DesktopEntryIndex& entries);

private:
    struct Connection;
    struct PendingCall;

    void acceptLoop();
    void serveConnection(Connection& connection);
    void reapFinishedConnections();
    std::optional<QString> resolveCallingApp(pid_t pid);

    MCPToolCallHandler& m_handler;
    Options m_options;
    std::atomic<int> m_listenFD{-1};
    std::thread m_acceptThread;
    // Read on the accept thread only.
    std::unique_ptr<DesktopEntryIndex> m_desktopEntries;

    std::mutex m_mutex; // guards what follows
    bool m_stopping = false;
    std::list<std::unique_ptr<Connection>> m_connections;
    std::set<std::shared_ptr<PendingCall>> m_pendingCalls;
};

} // namespace pindra
