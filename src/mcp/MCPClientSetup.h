#pragma once

#include "mcp/MCPClient.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

// Connects the known AI applications to the bridge: finds which are
// installed, gives the configuration text to copy, writes the entry into
// their configuration files (keeping a ".backup" copy of each file it
// replaces) and reads it back. Everything is relative to the home folder.
// Synchronous; called on the main thread.
class MCPClientSetup {
public:
    // The name of our entry in every configuration.
    static constexpr auto kServerName = "pindra";
    // The one argument that makes the executable a bridge.
    static constexpr auto kServerArgument = "--mcp";

    struct Environment {
        QString homeFolder;
        // The command written into configurations and compared with them.
        QString serverCommandPath;
        // Whether an application with this identity is installed.
        std::function<bool(const QString& bundleID)> isApplicationInstalled;
        // Where ".config/..." paths live: $XDG_CONFIG_HOME; empty for the
        // home folder's ".config".
        QString configHome = {};
        // A fresh secret for the client (an `MCPClient` id), written into the
        // configurations Pindra writes; empty: none is written.
        std::function<QString(const QString& clientID)> issueSecret = {};

        // The user's home, this executable (its canonical path) and the
        // desktop entries of the installed applications.
        static Environment current();
    };

    explicit MCPClientSetup(Environment environment);

    const QString& serverCommandPath() const { return m_env.serverCommandPath; }

    // The known applications that are installed, in table order; "other"
    // always.
    QList<MCPClient> installedClients() const;
    // The first of the client's identities that is installed, if any.
    std::optional<QString> findInstalledClient(const MCPClient& client) const;
    // The client's configuration files as full paths, in order; ".config/"
    // paths follow $XDG_CONFIG_HOME.
    QStringList configURLs(const MCPClient& client) const;
    // A full path as the user reads it: "~/" for the home folder.
    QString displayPath(const QString& path) const;

    // The configuration text for the user to copy; with `secret`, the
    // bridge is handed it in its environment.
    QString configSnippet(const MCPClient& client, const QString& secret = {}) const;
    // The command line that registers the server with Claude Code.
    QString claudeAddCommand() const;

    MCPClient::Connection connectionStatus(const MCPClient& client) const;
    // Writes the entry into every configuration file, with a fresh secret
    // when the environment issues one; the first failure stops and is
    // returned, else "Added. " and the client's finish hint.
    QString addServer(const MCPClient& client) const;
    // Writes one configuration file; none on success, else the message.
    std::optional<QString> writeClientConfig(const MCPClient& client, const QString& path,
                                             const QString& secret = {}) const;

    // The command of the [mcp_servers.pindra] table of a TOML text.
    static std::optional<QString> codexTOMLCommand(const QString& toml);
    // Where the [mcp_servers.pindra] table stands: from its header line to
    // the line feed before the next table header, or to the end. Only a
    // header at the start of a line counts, never one inside a comment or a
    // multi-line string.
    struct TextRange {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    static std::optional<TextRange> codexServerTable(const QString& toml);

    static QString couldNotReadMessage(const QString& fileName);
    static QString couldNotWriteMessage(const QString& fileName);

private:
    Environment m_env;
};

} // namespace pindra
