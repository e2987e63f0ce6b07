/*
 * Locates the socket, turns its path into an address, and writes and reads the single lines of
 * JSON that travel over it. Failures come back as an empty string or an empty optional, which
 * callers must check before use.
 */
#include "mcp/MCPSocketProtocol.h"

#include "core/Json.h"
#include "platform/JsonWriting.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

namespace pindra {

QString mcpSocketPath(const AppPaths::EnvironmentReader& environment)
{
    const QString primary = AppPaths(environment).storeFolder() + QStringLiteral("/mcp.sock");
    // Counts UTF-8 bytes, not QString characters, so "é" counts as 2. A path of 99 bytes is used;
    // one of 100 is not.
    if (primary.toUtf8().size() < 100)
        return primary;
    const std::optional<QString> runtime = environment(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime || !runtime->startsWith(u'/'))
        return {};
    QString folder = *runtime;
    // "/run/user/1000//" becomes "/run/user/1000"; the size test keeps a lone "/" from becoming
    // empty.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder + QStringLiteral("/pindra-mcp.sock");
}

std::optional<sockaddr_un> mcpSocketAddress(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, so at least one zero from the memset ends
    // it.
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof address.sun_path || encoded.contains('\0'))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

QString ownExecutablePath()
{
    char resolved[PATH_MAX];
    if (!::realpath("/proc/self/exe", resolved))
        return {};
    return QFile::decodeName(resolved);
}

std::optional<QByteArray> encodeJSONLine(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    json::Writer writer(buffer);
    if (!value.Accept(writer) || !writer.IsComplete())
        return std::nullopt;
    // Outside strings compact JSON has no solidus, and no byte of a multi-byte
    // UTF-8 sequence is one, so every '/' is inside a string.
    QByteArray line = json::toByteArray(buffer);
    line.replace("/", "\\/");
    return line;
}

std::optional<rapidjson::Document> parseJSONObjectLine(const QByteArray& line)
{
    rapidjson::Document document;
    if (!json::parse(document, line) || !document.IsObject())
        return std::nullopt;
    return document;
}

} // namespace pindra
