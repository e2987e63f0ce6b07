// Lines the bridge (or any process of this user) sends over the
// application's socket. The tool handler answers at once.
#include "FuzzTarget.h"

#include "mcp/MCPServer.h"

#include <atomic>
#include <thread>

namespace {

class EchoHandler : public pindra::MCPToolCallHandler {
public:
    void handleToolCall(const pindra::MCPCaller& caller, const QString& tool, const QByteArray& argumentsJson,
                        std::function<void(pindra::MCPToolResult)> done) override
    {
        done({true, caller.label + tool + QString::fromUtf8(argumentsJson)});
    }
};

} // namespace

PINDRA_FUZZ_TARGET(socket_line, data, size)
{
    pindra::fuzz::ensureApplication();
    static EchoHandler handler;
    static pindra::MCPServer server(handler);
    const QByteArray line = pindra::fuzz::bytes(data, size);
    // The server answers on a worker thread while the main thread runs the
    // handler.
    std::atomic<bool> finished = false;
    std::thread worker([&] {
        (void)server.handleRequestLine(
            line, pindra::MCPCallingApp{QStringLiteral("Fuzz"), QStringLiteral("fuzz"), QStringLiteral("/fuzz")});
        finished = true;
    });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return 0;
}
