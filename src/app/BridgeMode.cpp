/*
 * Spots a bridge run and makes standard output line-buffered first, so text written to a pipe
 * leaves at each newline.
 */
#include "app/BridgeMode.h"

#include "mcp/MCPBridge.h"

#include <cstdio>

namespace pindra {

bool isBridgeMode(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--mcp"), Qt::CaseSensitive);
}

int runBridgeMode()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return runMcpBridge();
}

} // namespace pindra
