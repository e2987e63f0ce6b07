#pragma once

#include "content/ClipTextLimit.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

#include <chrono>
#include <optional>

#include <sys/un.h>

namespace pindra {

// The socket between the bridge (the executable started with "--mcp") and
// the running application. One JSON object per line, compact, UTF-8.

// "mcp.sock" in the store folder; "pindra-mcp.sock" in $XDG_RUNTIME_DIR when
// that path is 100 bytes or longer. Empty when the store path is too long and
// there is no runtime folder: the socket is never put in the shared /tmp.
QString mcpSocketPath(const AppPaths::EnvironmentReader& environment = AppPaths::processEnvironment());

// The address of `path`; none when the path does not fit whole (a cut path
// would name another file).
std::optional<sockaddr_un> mcpSocketAddress(const QString& path);

// The canonical path of the running executable.
QString ownExecutablePath();

inline constexpr qsizetype kMCPReadChunk = 65536;
// The longest request line an AI application may send the bridge: the
// longest clip text, each character written as the
// escaped surrogate pair "\uD83D\uDE00" (12 bytes), and room for the rest
// of the request. A longer line is answered with kMCPLineTooLong by whichever
// side meets it first and skipped; the connection stays.
inline constexpr qsizetype kMCPMaxRequestLine = kClipTextLimit * 12 + 1024 * 1024;
// The application allows the bridge room for what it adds to a request it
// forwards (the client's name, the set-up secret), so a line the bridge took
// is not refused for the bridge's own additions.
inline constexpr qsizetype kMCPMaxForwardedLine = kMCPMaxRequestLine + 64 * 1024;
inline const QString kMCPLineTooLong = QStringLiteral("The request is too long.");
inline constexpr int kMCPConnectAttempts = 40;
inline constexpr std::chrono::milliseconds kMCPConnectPause{250};

inline const QString kMCPDefaultClient = QStringLiteral("An AI app");
inline const QString kMCPMalformedRequest = QStringLiteral("Malformed request.");
inline const QString kMCPNoAnswer = QStringLiteral("Pindra didn't answer.");
inline const QString kMCPNotRunning = QStringLiteral(
    "Pindra isn't running and couldn't be opened. Open Pindra and try again.");
inline const QString kMCPCannotEncode = QStringLiteral("Couldn't encode the request.");
inline const QString kMCPConnectionLost = QStringLiteral("Lost the connection to Pindra. Try again.");
inline const QString kMCPDeclined = QStringLiteral("Pindra declined the request.");

// `value` as compact JSON with a solidus written "\/"; none when it cannot be
// written.
std::optional<QByteArray> encodeJSONLine(const rapidjson::Value& value);

// Parses one line; none unless it is valid UTF-8 JSON whose top level is an
// object.
std::optional<rapidjson::Document> parseJSONObjectLine(const QByteArray& line);

} // namespace pindra
