#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

// Who sent a tool call. `label` names it to the user, on the card and in the
// activity log; `grantKey` is what its remembered permissions are kept
// under: the label tied to the desktop entry of the application that
// started the bridge. Without a known application there is no key, so no
// remembered permission covers the caller and every request is asked.
struct MCPCaller {
    QString label;
    std::optional<QString> grantKey;

    // The key of `label` from the application with desktop entry `appID`.
    static QString grantKeyOf(const QString& label, const QString& appID) { return label + kGrantKeySeparator + appID; }
    // The label part of a grant key.
    static QString labelOfGrantKey(const QString& key) { return key.section(kGrantKeySeparator, 0, 0); }
    static constexpr QChar kGrantKeySeparator{0x1F};

    bool operator==(const MCPCaller&) const = default;
};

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
    virtual void handleToolCall(const MCPCaller& caller, const QString& tool, const QByteArray& argumentsJson,
                                std::function<void(MCPToolResult)> done)
        = 0;
};

} // namespace pindra
