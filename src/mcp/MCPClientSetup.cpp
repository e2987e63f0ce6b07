/*
 * Finds which known AI applications are installed, reports whether their configuration starts this
 * executable, and writes or describes the entry that makes it do so. configURLs() turns the
 * table's home-relative paths into real ones for both connectionStatus() and addServer().
 * addServer() obtains one secret and hands each path to writeClientConfig(), which merges JSON
 * through a parsed document but edits TOML as text, so that the rest of a TOML file keeps its
 * layout. Facts about the machine come from m_env, and its executable path is both what gets
 * written and what the status is compared with.
 */
#include "mcp/MCPClientSetup.h"

#include "mcp/MCPClientSecrets.h"

#include "platform/AtomicFile.h"
#include "platform/JsonParsing.h"
#include "platform/JsonWriting.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/linux/DesktopEntryIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace pindra {

namespace {

// Must spell the same path that codexServerTable() looks for, or a table written by
// configSnippet() would not be found again and each add would append another.
constexpr QLatin1StringView kTOMLHeader("[mcp_servers.pindra]");
constexpr QLatin1StringView kBackupSuffix(".backup");

// A JSON string literal: quotes, backslashes and control characters escaped.
QString jsonQuoted(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    rapidjson::StringBuffer buffer;
    json::Writer writer(buffer);
    // The length is passed explicitly, so a NUL inside the text does not cut it short. The writer
    // adds the surrounding quotes itself.
    writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
    return QString::fromUtf8(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// A TOML basic string.
QString tomlQuoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// A word in double quotes for a POSIX shell: nothing in it expands.
QString shellQuoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        // These four characters keep a special meaning inside double quotes; spaces and single
        // quotes do not. So /opt/a$b comes out as "/opt/a\$b".
        if (c == u'\\' || c == u'"' || c == u'$' || c == u'`')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// The value of a TOML basic or literal string at the start of `text`;
// none when it is not one.
std::optional<QString> tomlStringValue(QStringView text)
{
    // A literal string has no escapes, so the next single quote ends it and backslashes are kept
    // as they are.
    if (text.startsWith(u'\'')) {
        const qsizetype end = text.indexOf(u'\'', 1);
        return end < 0 ? std::nullopt : std::optional(text.mid(1, end - 1).toString());
    }
    if (!text.startsWith(u'"'))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        // Text after the closing quote is ignored, which lets a trailing comment follow the value.
        // A string that never closes falls out of the loop and gives none.
        if (c == u'"')
            return out;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\':
            out += u'\\';
            break;
        case '"':
            out += u'"';
            break;
        case 'b':
            out += u'\b';
            break;
        case 't':
            out += u'\t';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'f':
            out += u'\f';
            break;
        case 'r':
            out += u'\r';
            break;
        case 'u':
        case 'U': {
            const qsizetype digits = text[i] == u'u' ? 4 : 8;
            bool ok = false;
            const uint code = text.mid(i + 1, digits).toUInt(&ok, 16);
            if (!ok || i + digits >= text.size())
                return std::nullopt;
            const char32_t scalar = code;
            out += QString::fromUcs4(&scalar, 1);
            i += digits;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A parsed header line. The path holds the unquoted keys, so [a."b"] and [a.b] compare equal.
struct TOMLHeader {
    // Offset of the line's first character.
    qsizetype lineStart = 0;
    QStringList path;
    bool arrayTable = false;
};

// One key of a table header at `i`: bare, or a basic or literal string.
std::optional<QString> tomlKey(QStringView line, qsizetype& i)
{
    if (i >= line.size())
        return std::nullopt;
    const QChar first = line[i];
    if (first == u'"' || first == u'\'') {
        // This gives the decoded value but not how much source it used, and escapes make the two
        // lengths differ. The scan below therefore finds the closing quote again; one surely
        // exists, since decoding succeeded.
        const std::optional<QString> value = tomlStringValue(line.mid(i));
        if (!value)
            return std::nullopt;
        // Skip to the closing quote, honouring escapes in basic strings.
        qsizetype j = i + 1;
        while (j < line.size() && line[j] != first) {
            if (first == u'"' && line[j] == u'\\')
                ++j;
            ++j;
        }
        // One past the closing quote, where the caller expects a dot, a blank or a bracket.
        i = j + 1;
        return value;
    }
    const qsizetype start = i;
    while (i < line.size() && (line[i].isLetterOrNumber() || line[i] == u'_' || line[i] == u'-'))
        ++i;
    if (i == start)
        return std::nullopt;
    return line.mid(start, i - start).toString();
}

// A table header line ("[a.b]" or "[[a.b]]", then only blanks or a comment).
std::optional<TOMLHeader> tomlHeader(QStringView line)
{
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
    };
    skipBlanks();
    if (i >= line.size() || line[i] != u'[')
        return std::nullopt;
    TOMLHeader header;
    ++i;
    if (i < line.size() && line[i] == u'[') {
        header.arrayTable = true;
        ++i;
    }
    // Reads keys separated by dots, with blanks allowed around each. For [ a . "b.c" ] the path
    // becomes a and b.c, because a dot inside quotes belongs to the key. An empty key, as in [a.],
    // rejects the line.
    for (;;) {
        skipBlanks();
        std::optional<QString> key = tomlKey(line, i);
        if (!key)
            return std::nullopt;
        header.path.append(*key);
        skipBlanks();
        if (i < line.size() && line[i] == u'.') {
            ++i;
            continue;
        }
        break;
    }
    if (i >= line.size() || line[i] != u']')
        return std::nullopt;
    ++i;
    if (header.arrayTable) {
        if (i >= line.size() || line[i] != u']')
            return std::nullopt;
        ++i;
    }
    skipBlanks();
    // Lines are split at the line feed alone, so a file with CRLF endings still has the carriage
    // return here.
    if (i < line.size() && line[i] != u'#' && line[i] != u'\r')
        return std::nullopt;
    return header;
}

// The table headers of a TOML text, in order: lines that start a table,
// outside multi-line strings. Comments and values never count.
QList<TOMLHeader> tomlHeaders(const QString& text)
{
    QList<TOMLHeader> headers;
    // The delimiter of a multi-line string still open, if any.
    QString openString;
    qsizetype lineStart = 0;
    // The bound includes text.size(), so a text that ends in a line feed gets one last empty line,
    // and an empty text gets one pass. The step past lineEnd then ends the loop.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        // Checked before the line's own strings are followed, because what matters is whether a
        // string was open when the line began. A bracketed line inside such a string is content,
        // not a header.
        if (openString.isEmpty()) {
            if (std::optional<TOMLHeader> header = tomlHeader(line)) {
                header->lineStart = lineStart;
                headers.append(std::move(*header));
            }
        }
        // Follow strings across the line to know whether one stays open.
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!openString.isEmpty()) {
                // In a multi-line basic string a backslash covers the next character, so an
                // escaped quote cannot begin the closing delimiter. Multi-line literal strings
                // have no escapes and skip this.
                if (openString == QLatin1StringView("\"\"\"") && line[i] == u'\\') {
                    ++i;
                    continue;
                }
                if (line.mid(i).startsWith(openString)) {
                    // Together with the loop's own step this moves three characters on, just past
                    // the delimiter.
                    i += openString.size() - 1;
                    openString.clear();
                }
                continue;
            }
            const QChar c = line[i];
            // Reached with no string open, so the rest of the line is a comment and quotes in it
            // must not open one.
            if (c == u'#')
                break;
            if (c != u'"' && c != u'\'')
                continue;
            const QString triple(3, c);
            // The triple delimiter has to be tried first; otherwise its first two quotes would
            // pass for an empty one-line string.
            if (line.mid(i).startsWith(triple)) {
                openString = triple;
                i += 2;
                continue;
            }
            // A one-line string: skip to its end.
            for (++i; i < line.size() && line[i] != c; ++i) {
                if (c == u'"' && line[i] == u'\\')
                    ++i;
            }
        }
        lineStart = lineEnd + 1;
    }
    return headers;
}

// Orders object members by the bytes of their names, at every depth, so that the written file does
// not depend on the order of insertion. Our entry comes out as args, command, env, type. Arrays
// keep the order of their elements, but objects inside them are sorted too.
void sortMembers(rapidjson::Value& value)
{
    if (value.IsObject()) {
        std::sort(value.MemberBegin(), value.MemberEnd(), [](const auto& a, const auto& b) {
            const auto aLength = a.name.GetStringLength();
            const auto bLength = b.name.GetStringLength();
            const int order = std::memcmp(a.name.GetString(), b.name.GetString(), std::min(aLength, bLength));
            // When one name is a prefix of the other, the shorter comes first: "arg" before
            // "args".
            return order != 0 ? order < 0 : aLength < bLength;
        });
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member)
            sortMembers(member->value);
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray())
            sortMembers(element);
    }
}

// Sets a member to a single value. The value must have been built with the same allocator, since
// it is moved into the object rather than copied.
void setMember(rapidjson::Value& object, const QString& name, rapidjson::Value value,
               rapidjson::Document::AllocatorType& allocator)
{
    const QByteArray utf8 = name.toUtf8();
    // RemoveMember() takes out one match at a time and AddMember() does not look for duplicates,
    // so the loop clears repeated names first.
    while (object.RemoveMember(utf8.constData())) { }
    object.AddMember(rapidjson::Value(utf8.constData(), rapidjson::SizeType(utf8.size()), allocator), value, allocator);
}

// Passing the allocator makes RapidJSON copy the bytes; without it the value would point into
// utf8, which is gone after the return.
rapidjson::Value jsonString(const QString& text, rapidjson::Document::AllocatorType& allocator)
{
    const QByteArray utf8 = text.toUtf8();
    return rapidjson::Value(utf8.constData(), rapidjson::SizeType(utf8.size()), allocator);
}

// The permissions of an existing file (through links), for its replacement.
mode_t existingMode(const QString& path)
{
    struct stat info { };
    // The mask drops the file type bits and keeps the permissions: 0100644 becomes 0644. If stat()
    // fails, the fallback gives access to the owner alone.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return info.st_mode & 07777;
    return 0600;
}

// Walks key, server name and "command", checking the type at each step, because RapidJSON asserts
// when a value is used as the wrong type. None covers unparsable text, a missing member and a
// member of another type alike.
std::optional<QString> jsonCommand(const QByteArray& bytes, const QString& key)
{
    rapidjson::Document document;
    if (json::readDocument(document, bytes) || !document.IsObject())
        return std::nullopt;
    const QByteArray keyUtf8 = key.toUtf8();
    const auto servers = document.FindMember(keyUtf8.constData());
    if (servers == document.MemberEnd() || !servers->value.IsObject())
        return std::nullopt;
    const auto entry = servers->value.FindMember(MCPClientSetup::kServerName);
    if (entry == servers->value.MemberEnd() || !entry->value.IsObject())
        return std::nullopt;
    const auto command = entry->value.FindMember("command");
    if (command == entry->value.MemberEnd() || !command->value.IsString())
        return std::nullopt;
    return QString::fromUtf8(command->value.GetString(), qsizetype(command->value.GetStringLength()));
}

} // namespace

MCPClientSetup::Environment MCPClientSetup::Environment::current()
{
    Environment env;
    env.homeFolder = QDir::homePath();
    env.configHome = AppPaths().configHome();
    // Resolves links to the real binary. connectionStatus() compares this path as plain text, so
    // an entry that names the same program through a link counts as outdated.
    env.serverCommandPath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (env.serverCommandPath.isEmpty())
        env.serverCommandPath = QCoreApplication::applicationFilePath();
    // Read once and again only when an applications folder changed.
    auto index = std::make_shared<std::unique_ptr<DesktopEntryIndex>>();
    // The callable is kept in Environment and may be copied along with it. The shared pointer lets
    // the copies use one index, and the inner pointer stays empty until the first lookup builds
    // it.
    env.isApplicationInstalled = [index](const QString& bundleID) {
        if (!*index || (*index)->isStale())
            *index = std::make_unique<DesktopEntryIndex>(DesktopEntryIndex::applicationFolders(),
                                                         DesktopEntryIndex::messagesLanguage());
        return (*index)->entry(bundleID) != nullptr;
    };
    return env;
}

MCPClientSetup::MCPClientSetup(Environment environment)
    : m_env(std::move(environment))
{
}

QList<MCPClient> MCPClientSetup::installedClients() const
{
    QList<MCPClient> installed;
    const QDir home(m_env.homeFolder);
    for (const MCPClient& client : MCPClient::knownClients()) {
        // A manual client needs no evidence, so "other" is in the list on any machine. For the
        // rest, one known desktop id or one existing marker path is enough, and the table's order
        // is kept.
        const bool found = client.format.kind == MCPClient::Format::Kind::manual || findInstalledClient(client)
                           || std::any_of(
                               client.markerPaths.cbegin(), client.markerPaths.cend(),
                               [&](const QString& marker) { return QFileInfo::exists(home.filePath(marker)); });
        if (found)
            installed.append(client);
    }
    return installed;
}

std::optional<QString> MCPClientSetup::findInstalledClient(const MCPClient& client) const
{
    // Without a lookup function no desktop id can match, and installedClients() is left with
    // marker paths and manual entries.
    if (!m_env.isApplicationInstalled)
        return std::nullopt;
    for (const QString& bundleID : client.bundleIDs) {
        if (m_env.isApplicationInstalled(bundleID))
            return bundleID;
    }
    return std::nullopt;
}

QStringList MCPClientSetup::configURLs(const MCPClient& client) const
{
    static constexpr QLatin1StringView kConfigPrefix(".config/");
    QStringList urls;
    const QDir home(m_env.homeFolder);
    for (const QString& path : client.configPaths) {
        // Paths under .config/ follow the configured folder when there is one. With configHome at
        // /cfg, ".config/zed/settings.json" becomes /cfg/zed/settings.json, while
        // ".cursor/mcp.json" stays under the home folder.
        if (!m_env.configHome.isEmpty() && path.startsWith(kConfigPrefix))
            urls.append(QDir(m_env.configHome).filePath(path.mid(kConfigPrefix.size())));
        else
            urls.append(home.filePath(path));
    }
    return urls;
}

QString MCPClientSetup::displayPath(const QString& path) const
{
    // The trailing slash keeps a sibling folder from matching: with home /home/u,
    // /home/u/.codex/config.toml becomes ~/.codex/config.toml, but /home/user2/x is left as it is.
    const QString home = QDir::cleanPath(m_env.homeFolder) + u'/';
    if (path.startsWith(home))
        return QStringLiteral("~/") + path.mid(home.size());
    return path;
}

QString MCPClientSetup::claudeAddCommand() const
{
    // The bare -- ends the options of the claude command, so that --mcp is passed on to our
    // executable.
    return QStringLiteral("claude mcp add pindra --scope user -- ") + shellQuoted(m_env.serverCommandPath)
           + QStringLiteral(" --mcp");
}

QString MCPClientSetup::configSnippet(const MCPClient& client, const QString& secret) const
{
    switch (client.format.kind) {
    case MCPClient::Format::Kind::json: {
        QStringList lines{QStringLiteral("{"), QStringLiteral("  %1: {").arg(jsonQuoted(client.format.key)),
                          QStringLiteral("    \"pindra\": {")};
        if (client.format.stdioType)
            lines << QStringLiteral("      \"type\": \"stdio\",");
        lines << QStringLiteral("      \"command\": %1,").arg(jsonQuoted(m_env.serverCommandPath))
              << QStringLiteral("      \"args\": [\"--mcp\"]") << QStringLiteral("    }") << QStringLiteral("  }")
              << QStringLiteral("}");
        return lines.join(u'\n');
    }
    case MCPClient::Format::Kind::codexTOML: {
        QStringList lines{QString(kTOMLHeader), QStringLiteral("command = ") + tomlQuoted(m_env.serverCommandPath),
                          QStringLiteral("args = [\"--mcp\"]")};
        // An inline table keeps the secret inside [mcp_servers.pindra]. codexServerTable() ends at
        // the next header, so a separate env table would stay behind when writeClientConfig()
        // replaces ours.
        if (!secret.isEmpty())
            lines << QStringLiteral("env = { %1 = %2 }")
                         .arg(QLatin1StringView(MCPClientSecrets::kEnvironmentName), tomlQuoted(secret));
        return lines.join(u'\n');
    }
    case MCPClient::Format::Kind::command:
        return claudeAddCommand();
    case MCPClient::Format::Kind::manual:
        return shellQuoted(m_env.serverCommandPath) + QStringLiteral(" --mcp");
    }
    return {};
}

MCPClient::Connection MCPClientSetup::connectionStatus(const MCPClient& client) const
{
    const QStringList urls = configURLs(client);
    // A client without configuration paths, such as "other", ends here before any file is read.
    if (urls.isEmpty())
        return MCPClient::Connection::unknown;
    const Result<QByteArray> bytes = readFileContents(urls.first());
    if (!bytes)
        return MCPClient::Connection::notConnected;

    std::optional<QString> command;
    switch (client.format.kind) {
    case MCPClient::Format::Kind::manual:
        return MCPClient::Connection::unknown;
    case MCPClient::Format::Kind::json:
        command = jsonCommand(*bytes, client.format.key);
        break;
    case MCPClient::Format::Kind::command:
        // Claude Code writes this file through its own command, and the format carries no key, so
        // the member name is given here.
        command = jsonCommand(*bytes, QStringLiteral("mcpServers"));
        break;
    case MCPClient::Format::Kind::codexTOML:
        command = codexTOMLCommand(QString::fromUtf8(*bytes));
        break;
    }
    if (!command)
        return MCPClient::Connection::notConnected;
    return *command == m_env.serverCommandPath ? MCPClient::Connection::connected : MCPClient::Connection::outdated;
}

QString MCPClientSetup::addServer(const MCPClient& client) const
{
    // Only the configurations written here can carry a secret.
    const bool written = client.format.kind == MCPClient::Format::Kind::json
                         || client.format.kind == MCPClient::Format::Kind::codexTOML;
    // Issued once, before the loop, because a client may have several files and all must carry the
    // same secret. If each file got its own, MCPClientSecrets::issue() would have replaced the
    // digest of the one before.
    const QString secret = written && m_env.issueSecret ? m_env.issueSecret(client.id) : QString();
    for (const QString& url : configURLs(client)) {
        // Stops at the first failure. Files already written keep the new entry, and the error text
        // is returned in place of the success message.
        if (std::optional<QString> error = writeClientConfig(client, url, secret))
            return *error;
    }
    return QStringLiteral("Added. ") + client.finishHint;
}

QString MCPClientSetup::couldNotReadMessage(const QString& fileName)
{
    return QStringLiteral("Couldn't read %1 (it may contain comments). Use “Set it up by hand”.").arg(fileName);
}

QString MCPClientSetup::couldNotWriteMessage(const QString& fileName)
{
    return QStringLiteral("Couldn't write %1. Use “Set it up by hand”.").arg(fileName);
}

// Adds or replaces our entry in one file, giving none on success and a message for the user on
// failure. Unreadable or malformed content returns before the write, so the user's file stays as
// it was. The command and manual formats write no configuration.
std::optional<QString> MCPClientSetup::writeClientConfig(const MCPClient& client, const QString& path,
                                                         const QString& secret) const
{
    const QString fileName = QFileInfo(path).fileName();
    const Result<QByteArray> read = readFileContents(path);
    // Only a missing file is made new; one that is there but cannot be read
    // is never replaced by a file that holds our entry alone.
    if (!read && read.error().code != ENOENT && read.error().code != ENOTDIR)
        return couldNotReadMessage(fileName);

    // The replacement keeps the permissions the user had set. A new file is readable by its owner
    // alone, since it can hold the secret.
    const mode_t mode = read ? existingMode(path) : mode_t(0600);
    if (read) {
        // The first backup holds the user's own file; later adds never
        // replace it with one of ours.
        const QString backup = path + kBackupSuffix;
        // exists() follows links and is false for a dangling one, so the link itself is checked as
        // well.
        if (!QFileInfo::exists(backup) && !QFileInfo(backup).isSymLink())
            QFile::copy(path, backup);
    } else {
        (void)createFolder(QFileInfo(path).absolutePath());
    }

    switch (client.format.kind) {
    case MCPClient::Format::Kind::json: {
        rapidjson::Document root;
        root.SetObject();
        // An existing but empty file is treated like a missing one: root stays the empty object
        // set above instead of failing to parse.
        if (read && !read->isEmpty()) {
            // Strict UTF-8, so that the file is never written back altered.
            if (!QByteArrayView(*read).isValidUtf8() || json::readDocument(root, *read) || !root.IsObject())
                return couldNotReadMessage(fileName);
        }
        auto& allocator = root.GetAllocator();
        const QByteArray keyUtf8 = client.format.key.toUtf8();
        rapidjson::Value servers(rapidjson::kObjectType);
        const auto existing = root.FindMember(keyUtf8.constData());
        // Moving the object out keeps the user's other servers. A member of another type is not
        // carried over; setMember() puts a fresh object in its place.
        if (existing != root.MemberEnd() && existing->value.IsObject())
            servers = std::move(existing->value);

        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("command", jsonString(m_env.serverCommandPath, allocator), allocator);
        rapidjson::Value args(rapidjson::kArrayType);
        // StringRef() stores the pointer without copying, which suits constants that outlive the
        // document. The path and the secret go through jsonString() instead.
        args.PushBack(rapidjson::StringRef(kServerArgument), allocator);
        entry.AddMember("args", args, allocator);
        if (client.format.stdioType)
            entry.AddMember("type", "stdio", allocator);
        if (!secret.isEmpty()) {
            rapidjson::Value env(rapidjson::kObjectType);
            env.AddMember(rapidjson::StringRef(MCPClientSecrets::kEnvironmentName), jsonString(secret, allocator),
                          allocator);
            entry.AddMember("env", env, allocator);
        }
        // Inner before outer: servers is moved into root on the next line and is left null
        // afterwards, so our entry has to be in it by then.
        setMember(servers, QString::fromLatin1(kServerName), std::move(entry), allocator);
        setMember(root, client.format.key, std::move(servers), allocator);
        sortMembers(root);

        rapidjson::StringBuffer buffer;
        json::PrettyWriter writer(buffer);
        writer.SetIndent(' ', 2);
        if (!root.Accept(writer))
            return couldNotWriteMessage(fileName);
        if (!writeFileAtomically(path, QByteArray(buffer.GetString(), qsizetype(buffer.GetSize())), mode))
            return couldNotWriteMessage(fileName);
        return std::nullopt;
    }
    case MCPClient::Format::Kind::codexTOML: {
        QString text;
        if (read) {
            // Repairing bad bytes would change the user's file beyond our table.
            std::optional<QString> decoded = decodeUtf8Strictly(*read);
            if (!decoded)
                return couldNotReadMessage(fileName);
            text = std::move(*decoded);
        }
        // The old table is cut out and the new one appended at the end, so a table from the middle
        // of the file moves to its end.
        if (const std::optional<TextRange> table = codexServerTable(text)) {
            const bool last = table->end == text.size();
            text.remove(table->start, table->end - table->start);
            // Our table at the end came after a blank line of ours: drop it
            // too, so that adding again gives the same file.
            if (last && (text == QLatin1StringView("\n") || text.endsWith(QLatin1StringView("\n\n"))))
                text.chop(1);
        }
        // Ends an unfinished last line first, so that the line feed added next gives a blank line
        // and the header does not run into the user's text.
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        text += u'\n' + configSnippet(client, secret) + u'\n';
        if (!writeFileAtomically(path, text.toUtf8(), mode))
            return couldNotWriteMessage(fileName);
        return std::nullopt;
    }
    case MCPClient::Format::Kind::command:
    case MCPClient::Format::Kind::manual:
        return std::nullopt;
    }
    return std::nullopt;
}

// Gives the range of our table, start included and end excluded, as offsets into the text. The
// first plain table whose whole path matches is taken; an array table of the same name is not.
std::optional<MCPClientSetup::TextRange> MCPClientSetup::codexServerTable(const QString& toml)
{
    const QList<TOMLHeader> headers = tomlHeaders(toml);
    const QStringList wanted{QStringLiteral("mcp_servers"), QString::fromLatin1(kServerName)};
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (headers[i].arrayTable || headers[i].path != wanted)
            continue;
        // Stops at the line feed before the next header, which therefore survives removal. In
        // "[mcp_servers.pindra]\n[x]" the range is 0 to 20 and the next header starts at 21. With
        // no further header the range runs to the end of the text.
        const qsizetype end = i + 1 < headers.size() ? headers[i + 1].lineStart - 1 : toml.size();
        return TextRange{headers[i].lineStart, end};
    }
    return std::nullopt;
}

std::optional<QString> MCPClientSetup::codexTOMLCommand(const QString& toml)
{
    const std::optional<TextRange> range = codexServerTable(toml);
    if (!range)
        return std::nullopt;
    const qsizetype headerEnd = toml.indexOf(u'\n', range->start);
    // The first line feed after the start ends the header line. If it lies at or past the end of
    // the range, the table has no body and so no command.
    if (headerEnd < 0 || headerEnd >= range->end)
        return std::nullopt;
    const QStringView table = QStringView(toml).mid(headerEnd + 1, range->end - headerEnd - 1);
    for (const QStringView rawLine : table.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringView line = trimmedSpacesAndTabs(rawLine);
        const qsizetype equals = line.indexOf(u'=');
        if (!line.startsWith(QLatin1StringView("command")) || equals < 0)
            continue;
        const QStringView value = trimmedSpacesAndTabs(line.mid(equals + 1));
        if (std::optional<QString> string = tomlStringValue(value))
            return string;
        // A value that is not a readable TOML string is returned as written, less any outer double
        // quotes. It still counts as an entry, so connectionStatus() can report outdated instead
        // of notConnected.
        qsizetype from = 0, to = value.size();
        while (from < to && value[from] == u'"')
            ++from;
        while (to > from && value[to - 1] == u'"')
            --to;
        return value.mid(from, to - from).toString();
    }
    return std::nullopt;
}

} // namespace pindra
