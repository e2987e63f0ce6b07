#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pindra {

// An AI application that can start our bridge: where it is installed, where
// its MCP configuration lives and how that configuration is written.
struct MCPClient {
    // How the server entry gets into the application's configuration.
    struct Format {
        enum class Kind {
            // A JSON object holding the servers in the member `key`; with
            // `stdioType` the entry carries "type": "stdio".
            json,
            // A TOML file with the table [mcp_servers.pindra].
            codexTOML,
            // The application's own command line registers servers.
            command,
            // An application we do not know: set up by hand.
            manual,
        };
        Kind kind = Kind::manual;
        QString key;
        bool stdioType = false;

        static Format json(const QString& key, bool stdioType) { return {Kind::json, key, stdioType}; }
        static Format codexTOML() { return {Kind::codexTOML, {}, false}; }
        static Format command() { return {Kind::command, {}, false}; }
        static Format manual() { return {Kind::manual, {}, false}; }

        bool operator==(const Format&) const = default;
    };

    enum class Connection {
        // The entry exists and runs this executable.
        connected,
        // The entry exists and runs another path.
        outdated,
        // No entry, or no readable or usable configuration.
        notConnected,
        // No configuration file to read, or set up by hand.
        unknown,
    };

    QString id;
    QString name;
    // Application identities (desktop entry ids) it may be installed under.
    QStringList bundleIDs;
    // Paths under the home folder whose existence shows it is installed.
    QStringList markerPaths;
    // Configuration files under the home folder: all are written, the first
    // is read for the connection state.
    QStringList configPaths;
    Format format;
    QString finishHint;
    QString symbol;

    bool operator==(const MCPClient&) const = default;

    // The known applications, in display order; "other" is last.
    static const QList<MCPClient>& knownClients();
};

} // namespace pindra
