#pragma once

#include "mcp/MCPApprovalCenter.h"
#include "mcp/MCPLogEntry.h"
#include "mcp/MCPToolCall.h"
#include "mcp/MCPTools.h"

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>

namespace pindra {

class ClipboardManager;
class MCPLogStore;
class MCPSettings;

// Every tool call from an AI application passes here before it touches the
// history: names outside the catalogue are refused, everything is refused
// while AI access is off, the user is asked (unless a permission covers
// the caller), the tool runs only when allowed, and each call that named a
// tool is logged with its outcome. Main thread only.
class MCPRequestGate final : public QObject, public MCPToolCallHandler {
    Q_OBJECT
public:
    struct Dependencies {
        MCPSettings& settings;
        MCPApprovalRequester& approvals;
        MCPToolRunner& tools;
        MCPLogStore& log;
        const Clock& clock;
        // Names the clip of a request in its summary; none: "a clip".
        ClipboardManager* history = nullptr;
    };

    explicit MCPRequestGate(Dependencies deps, QObject* parent = nullptr);

    void handleToolCall(const MCPCaller& caller, const QString& tool, const QByteArray& argumentsJson,
                        std::function<void(MCPToolResult)> done) override;

    static QString unknownToolText(const QString& tool);
    static const QString kAccessOffText;
    static const QString kDeniedText;
    static const QString kTimedOutText;

private:
    void finish(const QString& client, const QString& summary, MCPLogEntry::Outcome outcome, qint64 clipCount);

    MCPSettings& m_settings;
    MCPApprovalRequester& m_approvals;
    MCPToolRunner& m_tools;
    MCPLogStore& m_log;
    const Clock& m_clock;
    QPointer<ClipboardManager> m_history;
};

} // namespace pindra
