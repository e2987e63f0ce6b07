#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pindra {

// The answer to one tool call: a failed call is still an answer, with a text
// the AI application shows.
struct MCPToolResult {
    bool ok = false;
    QString text;
};

// Where the socket server hands each tool call: called on the main thread,
// once per request; `done` is called exactly once, on the main thread.
class MCPToolCallHandler {
public:
    virtual ~MCPToolCallHandler() = default;
    // `argumentsJson` is a compact JSON object.
    virtual void handleToolCall(const QString& client, const QString& tool, const QByteArray& argumentsJson,
                                std::function<void(MCPToolResult)> done) = 0;
};

} // namespace pindra
