#pragma once

#include <QStringList>

namespace pindra {

// The process runs as the AI applications' bridge when any argument is
// exactly "--mcp".
bool isBridgeMode(const QStringList& arguments);

// The AI applications' bridge: answers JSON-RPC requests from standard input
// until it ends, forwarding tool calls to the running application; then
// answers the exit status (0). Needs no display.
int runBridgeMode();

} // namespace pindra
