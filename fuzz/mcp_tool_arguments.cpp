// The arguments object of a tool call, as the approval card and the search
// tools read it; the first line names the tool.
#include "FuzzTarget.h"

#include "mcp/MCPRequestSummary.h"
#include "mcp/MCPToolArguments.h"
#include "mcp/MCPTools.h"

PINDRA_FUZZ_TARGET(mcp_tool_arguments, data, size)
{
    pindra::fuzz::ensureApplication();
    const QByteArray input = pindra::fuzz::bytes(data, size);
    const qsizetype split = input.indexOf('\n');
    const QString tool = QString::fromUtf8(split < 0 ? QByteArray() : input.left(split));
    const pindra::MCPToolArguments arguments(split < 0 ? input : input.mid(split + 1));
    (void)arguments.limit(20, 100);
    (void)arguments.trimmedText("query");
    (void)pindra::approvalSummary(tool, arguments, nullptr);
    (void)pindra::MCPTools::filterQuery(arguments);
    return 0;
}
