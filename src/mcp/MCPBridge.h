#pragma once

#include "mcp/MCPSocketClient.h"

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

#include <functional>
#include <string_view>

namespace pindra {

// The process started by an AI application with "--mcp": JSON-RPC 2.0 over
// standard input and output, one object a line. It answers "initialize",
// "ping" and "tools/list" itself and forwards "tools/call" to the running
// application. Single-threaded.
class MCPBridge {
public:
    // Receives each reply line, line feed included, in one piece.
    using LineSink = std::function<void(const QByteArray& line)>;

    static inline const QString kDefaultProtocolVersion = QStringLiteral("2025-06-18");
    static inline const QString kFallbackVersion = QStringLiteral("1.0");
    static constexpr int kMethodNotFound = -32601;

    // `version`: the application's version; empty gives "1.0".
    MCPBridge(LineSink output, MCPSocketClient& app, QString version);

    // One decoded request; writes at most one reply line.
    void handleJSONRPCRequest(const rapidjson::Value& request);

    // {"jsonrpc":"2.0","id":<id>,<member>:<payload>}.
    void sendJSONRPCResponse(const rapidjson::Value& id, const rapidjson::Value& payload, std::string_view member);
    // Compact JSON and a line feed, in one piece; nothing when it cannot be
    // written.
    void writeJSONLine(const rapidjson::Value& object);

    // The name the client gave itself; the application decides how it is
    // shown.
    const QString& clientLabel() const { return m_clientLabel; }
    const QString& version() const { return m_version; }

private:
    void answerInitialize(const rapidjson::Value& id, const rapidjson::Value& params);
    void answerToolCall(const rapidjson::Value& id, const rapidjson::Value& params);

    LineSink m_output;
    MCPSocketClient& m_app;
    QString m_version;
    QString m_clientLabel = kMCPDefaultClient;
};

// How much of a refused line's start is searched for its id.
inline constexpr qsizetype kMCPIdSearchLength = 4096;
inline constexpr int kMCPInvalidRequest = -32600;

// The bridge's read loop: one request a line until the end of `inputFD`;
// blank lines, lines that are not JSON and JSON that is not an object are
// dropped without a reply. A line longer than kMCPMaxRequestLine is never
// held whole: it gets an error answer (with its id when the line's start
// names one) and is skipped. Returns the exit status, 0.
int runMcpBridge(int inputFD, MCPBridge& bridge);

// The bridge of this process: standard input and output, the application's
// socket, the version QCoreApplication was given. Needs no display and no
// application object.
int runMcpBridge();

} // namespace pindra
