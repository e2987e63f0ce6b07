/*
 * Supplies the fixed table of AI applications that the setup code walks through, one entry for
 * each place a server can be registered. The table is built on the first call to knownClients()
 * and shared by reference afterwards, so callers see the same entries in the same order. An entry
 * says how to detect the application (desktop ids or marker paths), which files hold its
 * configuration and which format applies. That format decides whether the files are edited, a
 * command is shown or the user is left to set things up by hand.
 */
#include "mcp/MCPClient.h"

#include "shell/known/KnownApplications.h"

namespace pindra {

namespace {

// The initializers are positional and must follow the field order of MCPClient: id, name,
// bundleIDs, markerPaths, configPaths, format, finishHint, symbol. Three string lists stand side
// by side there, so swapping two of them still compiles but turns, say, a marker path into a
// configuration file. Where a client has several configPaths, as antigravity does, the first is
// the one read for its state. The ids also key the stored secret digests, so renaming one leaves
// its earlier digest under the old name.
QList<MCPClient> makeKnownClients()
{
    using Format = MCPClient::Format;
    // Identities: the desktop entry ids of the known applications table; the
    // command-line clients are found by their files alone.
    return {
        {QStringLiteral("claude"),
         QStringLiteral("Claude"),
         KnownApplications::desktopIDs(QStringLiteral("claude")),
         {},
         {QStringLiteral(".config/Claude/claude_desktop_config.json")},
         Format::json(QStringLiteral("mcpServers"), false),
         QStringLiteral("Then quit and reopen Claude. Pindra shows up in its tools."),
         QStringLiteral("app")},
        {QStringLiteral("claude-code"),
         QStringLiteral("Claude Code"),
         {},
         {QStringLiteral(".claude.json"), QStringLiteral(".claude")},
         {QStringLiteral(".claude.json")},
         Format::command(),
         QStringLiteral("Run it once in Terminal. Claude Code picks it up in new sessions."),
         QStringLiteral("terminal")},
        {QStringLiteral("codex"),
         QStringLiteral("ChatGPT Codex"),
         {},
         {QStringLiteral(".codex")},
         {QStringLiteral(".codex/config.toml")},
         Format::codexTOML(),
         QStringLiteral("Then restart Codex, in the ChatGPT app or in Terminal."),
         QStringLiteral("app")},
        {QStringLiteral("cursor"),
         QStringLiteral("Cursor"),
         KnownApplications::desktopIDs(QStringLiteral("cursor")),
         {},
         {QStringLiteral(".cursor/mcp.json")},
         Format::json(QStringLiteral("mcpServers"), false),
         QStringLiteral("Then reopen Cursor and turn on Pindra under Settings → MCP."),
         QStringLiteral("app")},
        {QStringLiteral("vscode"),
         QStringLiteral("VS Code"),
         KnownApplications::desktopIDs(QStringLiteral("vscode")),
         {},
         {QStringLiteral(".config/Code/User/mcp.json")},
         Format::json(QStringLiteral("servers"), true),
         QStringLiteral("Then reload VS Code and start Pindra from the MCP Servers list."),
         QStringLiteral("app")},
        {QStringLiteral("antigravity"),
         QStringLiteral("Antigravity"),
         KnownApplications::desktopIDs(QStringLiteral("antigravity")),
         {},
         {QStringLiteral(".gemini/antigravity/mcp_config.json"), QStringLiteral(".gemini/config/mcp_config.json")},
         Format::json(QStringLiteral("mcpServers"), false),
         QStringLiteral("Then reopen Antigravity. Pindra appears under MCP Servers."),
         QStringLiteral("app")},
        {QStringLiteral("windsurf"),
         QStringLiteral("Windsurf"),
         KnownApplications::desktopIDs(QStringLiteral("windsurf")),
         {},
         {QStringLiteral(".codeium/windsurf/mcp_config.json")},
         Format::json(QStringLiteral("mcpServers"), false),
         QStringLiteral("Then reopen Windsurf and refresh the MCP list in Cascade."),
         QStringLiteral("app")},
        {QStringLiteral("zed"),
         QStringLiteral("Zed"),
         KnownApplications::desktopIDs(QStringLiteral("zed")),
         {},
         {QStringLiteral(".config/zed/settings.json")},
         Format::json(QStringLiteral("context_servers"), false),
         QStringLiteral("Zed reloads its settings on its own."),
         QStringLiteral("app")},
        {QStringLiteral("other"),
         QStringLiteral("Other apps"),
         {},
         {},
         {},
         Format::manual(),
         QStringLiteral("Add a local (stdio) MCP server that runs this command."),
         QStringLiteral("puzzlepiece.extension")},
    };
}

} // namespace

const QList<MCPClient>& MCPClient::knownClients()
{
    // A function-local static is initialized once, even with concurrent first calls, and the
    // returned reference stays valid until the program's static objects are destroyed.
    static const QList<MCPClient> clients = makeKnownClients();
    return clients;
}

} // namespace pindra
