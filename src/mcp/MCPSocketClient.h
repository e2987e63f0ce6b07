#pragma once

#include "mcp/MCPSocketProtocol.h"
#include "mcp/MCPToolCall.h"

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

#include <chrono>
#include <functional>
#include <optional>

namespace pindra {

// The bridge's end of the socket: one connection to the running
// application, made on the first call and kept, one request at a time.
class MCPSocketClient {
public:
    struct Options {
        QString socketPath = mcpSocketPath();
        // Starts the application in the background; its errors are ignored.
        std::function<void()> launchApp = &launchOwnExecutable;
        std::function<void(std::chrono::milliseconds)> pause = &sleepFor;
        // Sent with every call: what ties the caller to the AI application
        // that was set up with it. Empty: none is sent.
        QString secret = {};
    };

    MCPSocketClient();
    explicit MCPSocketClient(Options options);
    ~MCPSocketClient();
    MCPSocketClient(const MCPSocketClient&) = delete;
    MCPSocketClient& operator=(const MCPSocketClient&) = delete;

    // Sends one tool call and waits, without a time limit, for its answer.
    // A failure is a result with ok false and the text to show.
    MCPToolResult forwardToolCall(const QString& client, const QString& tool, const rapidjson::Value& arguments);

    // True when a connection is held at the end, starting the application
    // and waiting for it when nothing listens.
    bool ensureConnection();
    // One attempt; a connected descriptor, or -1.
    int connectToApp() const;
    // Writes the bytes and a line feed.
    bool sendToApp(const QByteArray& request);
    // The next answer line without its line feed; none when the stream ended
    // or failed first.
    std::optional<QByteArray> readLineFromApp();

    // The process's own executable without arguments, detached, in a session
    // of its own, with its standard streams on /dev/null.
    static void launchOwnExecutable();
    static void sleepFor(std::chrono::milliseconds duration);

private:
    void dropConnection();

    Options m_options;
    qint64 m_nextRequestID = 0;
    int m_appSocketFD = -1;
    QByteArray m_pendingSocketBytes;
};

} // namespace pindra
