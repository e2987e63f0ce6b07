#include "app/BridgeMode.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace pindra {

bool isBridgeMode(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--mcp"), Qt::CaseSensitive);
}

int runBridgeMode()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Requests are not handled yet: each line is read and dropped.
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

} // namespace pindra
