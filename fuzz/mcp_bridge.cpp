// Lines an AI application writes to `pindra --mcp`, one JSON-RPC request a
// line. No application is running: tool calls fail at once.
#include "FuzzTarget.h"

#include "mcp/MCPBridge.h"
#include "mcp/MCPSocketProtocol.h"

PINDRA_FUZZ_TARGET(mcp_bridge, data, size)
{
    pindra::fuzz::ensureApplication();
    pindra::MCPSocketClient::Options options;
    options.socketPath = QStringLiteral("/nonexistent/pindra-fuzz/mcp.sock");
    options.launchApp = [] {};
    options.pause = [](std::chrono::milliseconds) {};
    pindra::MCPSocketClient app(options);
    pindra::MCPBridge bridge([](const QByteArray&) {}, app, QStringLiteral("1.0"));
    for (const QByteArray& line : pindra::fuzz::bytes(data, size).split('\n')) {
        if (const std::optional<rapidjson::Document> request = pindra::parseJSONObjectLine(line))
            bridge.handleJSONRPCRequest(*request);
    }
    return 0;
}
