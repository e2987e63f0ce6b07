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

// The application that started a bridge, known by the canonical path of an
// ancestor's executable and the desktop entry whose program is that file;
// never by the name a process gives itself (argv[0]), which any program
// can choose.
struct MCPCallingApp {
    QString name; // the entry's name, shown in the label
    QString desktopID; // the entry's id
    QString executable; // the canonical path of the ancestor's program

    bool operator==(const MCPCallingApp&) const = default;
};

// The running application's end of the bridge socket. Listens from launch to
// quit, accepts only the application's own executable run by the same user,
// serves each connection on a thread of its own and hands every request to
// the tool-call handler on the main thread, waiting for its answer.
class MCPServer : public QObject {
    Q_OBJECT

public:
    // The application that started a bridge process.
    using CallingAppResolver = std::function<std::optional<MCPCallingApp>(pid_t bridge)>;

    // What the server reads of the process table: a process's parent and
    // the canonical path of its executable.
    struct ProcessTable {
        std::function<std::optional<pid_t>(pid_t)> parent;
        std::function<std::optional<QString>(pid_t)> executable;
        static const ProcessTable& system();
    };

    struct Options {
        QString socketPath = mcpSocketPath();
        // Only processes of this executable may connect.
        QString ownExecutable = ownExecutablePath();
        // Empty: the nearest ancestor with a desktop entry, from the XDG
        // application folders.
        CallingAppResolver callingApp;
        // The id of the set-up AI application (an `MCPClient` id) whose
        // secret a request presents; none for any other. Main thread.
        std::function<std::optional<QString>(const QString& secret)> clientOfSecret;
        // The pause after a failed accept.
        std::function<void(std::chrono::milliseconds)> pause;
    };

    static constexpr std::chrono::milliseconds kAcceptBackoff{100};
    static constexpr int kMaxAncestors = 16;
    // Connections served at once; further ones are closed at once.
    static constexpr qsizetype kMaxConnections = 16;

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
    // The connections being served now.
    qsizetype openConnections();
    const QString& socketPath() const { return m_options.socketPath; }

    // Answers one request line (without its line feed). Blocks until the
    // handler has answered on the main thread: never call it there.
    QByteArray handleRequestLine(const QByteArray& line, const std::optional<MCPCallingApp>& callingApp);
    // Who sent a request. Only a bridge that presented the secret of a
    // set-up AI application (`verifiedClient`, an `MCPClient` id) is named
    // as that application and has a grant key; any other is named by what
    // it calls itself, on the card's terms, and is asked each time.
    static MCPCaller caller(const QString& client, const std::optional<MCPCallingApp>& callingApp,
                            const std::optional<QString>& verifiedClient = std::nullopt);

    // The label of an unverified caller for approval and the activity log:
    // "An app calling itself “…”" (the name on one line, capped, isolated),
    // "An AI app" for no name or one that claims to be Pindra, then " in
    // <calling application>" when one is known.
    static QString clientLabel(const QString& client, const std::optional<QString>& callingApp);
    static constexpr qsizetype kClientNameLength = 40;

    // The peer's process id when it runs under this user and is this
    // application's executable; none otherwise.
    std::optional<pid_t> peerPIDIfSameApp(int fd) const;
    // The canonical path of a process's executable.
    static std::optional<QString> executablePath(pid_t pid);
    static std::optional<pid_t> parentProcess(pid_t pid);
    // The nearest ancestor of `pid` (its parent first, never `pid` itself)
    // whose executable is the program of a desktop entry, compared as
    // canonical paths; entries that start a shell or an interpreter, which
    // say nothing about the application, are passed over. A terminal
    // emulator runs whatever its user types, so it names no application:
    // reaching one ends the search with none.
    static std::optional<MCPCallingApp> callingApp(pid_t pid, const DesktopEntryIndex& entries,
                                                   const ProcessTable& processes = ProcessTable::system());

Q_SIGNALS:
    // A connection was accepted or ended; `open` is the number being served
    // as this is delivered, on the main thread.
    void openConnectionsChanged(qsizetype open);

private:
    struct Connection;
    struct PendingCall;

    // Tells the main thread that a connection was accepted or ended.
    void noteConnectionsChanged();

    void acceptLoop();
    void serveConnection(Connection& connection);
    void reapFinishedConnections();
    std::optional<MCPCallingApp> resolveCallingApp(pid_t pid);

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
