#pragma once

#include "mcp/MCPToolArguments.h"

#include <QString>

namespace pindra {

class ClipboardManager;

// The one plain-English line that says what a tool call wants to do: shown
// on the approval card and kept in the activity log. `history` may be null
// (no clip is then named). Main thread.
QString approvalSummary(const QString& tool, const MCPToolArguments& arguments, const ClipboardManager* history);

// "the clip “…”" for the clip named by "id" (any clip of the history, also
// one the tools would not show), else "a clip".
QString clipPhrase(const MCPToolArguments& arguments, const ClipboardManager* history);

// "last hour", "today", "yesterday", "last 7 days", "last 30 days", or the
// value itself.
QString periodPhrase(const QString& since);

} // namespace pindra
