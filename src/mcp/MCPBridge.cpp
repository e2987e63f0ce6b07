/*
 * Turns lines of JSON read from a descriptor into reply lines on an output sink. runMcpBridge cuts
 * the byte stream into lines and hands each decoded object to handleJSONRPCRequest, which picks
 * the answer by method; replies then pass through sendJSONRPCResponse and writeJSONLine. A tool
 * call's outcome comes back as a return value, so one line is finished before the next is handled.
 * The client name taken from initialize is kept for later tool calls, which carry the default name
 * until then. Lines too long to hold take a separate path that saves just their start.
 */
#include "mcp/MCPBridge.h"

#include "mcp/MCPClientSecrets.h"
#include "mcp/MCPTools.h"
#include "mcp/ToolCatalogue.h"
#include "platform/FileDescriptorIO.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace pindra {

namespace {

const char kInstructions[]
    = "Pindra is the user's clipboard history. Use search_clips to find something the user copied earlier. You can "
      "also save a new clip, pin one, put one on a board or move one to Trash. The user approves every request in "
      "Pindra, so ask only for what you need.";

// The allocator makes the value own a copy, which it must because the UTF-8 bytes die on return.
// Passing the length keeps embedded null characters.
rapidjson::Value textValue(const QString& text, rapidjson::Document::AllocatorType& allocator)
{
    const QByteArray bytes = text.toUtf8();
    return rapidjson::Value(bytes.constData(), rapidjson::SizeType(bytes.size()), allocator);
}

QString textOf(const rapidjson::Value& value)
{
    return QString::fromUtf8(value.GetString(), value.GetStringLength());
}

// An absent member and a value that is not an object both give null, so callers can test once. The
// pointer reaches into the object and is good only as long as that is unchanged.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// The id of a request whose line was too long, from the start of that line:
// the value of the "id" member of the outer object when it appears there in
// full, else null. Only a number, a text or null is taken.
rapidjson::Document idFromLineStart(const QByteArray& start)
{
    rapidjson::Document id;
    id.SetNull();
    // In {"jsonrpc":"2.0","id":7, the brace gives depth 1 and expectKey, a colon clears expectKey
    // and the comma sets it again, so "id" is met as a key and 7 is parsed. In {"method":"id" the
    // same text follows a colon and is passed over, and an id inside params sits at depth 2.
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < start.size(); ++i) {
        const char c = start[i];
        if (c == '"') {
            qsizetype end = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // text. Stepping over whole strings keeps the braces and commas inside them out of the
            // depth count. The step of two can land past the end, hence the >= below.
            while (end < start.size() && start[end] != '"')
                end += start[end] == '\\' ? 2 : 1;
            if (end >= start.size())
                return id;
            const bool isIDKey = depth == 1 && expectKey && QByteArrayView(start).sliced(i, end - i + 1) == "\"id\"";
            i = end;
            if (!isIDKey)
                continue;
            qsizetype value = i + 1;
            while (value < start.size() && (start[value] == ' ' || start[value] == '\t' || start[value] == ':'))
                ++value;
            qsizetype valueEnd = value;
            if (valueEnd < start.size() && start[valueEnd] == '"') {
                ++valueEnd;
                while (valueEnd < start.size() && start[valueEnd] != '"')
                    valueEnd += start[valueEnd] == '\\' ? 2 : 1;
                ++valueEnd;
            } else {
                while (valueEnd < start.size() && QByteArrayView("-+.0123456789eEnul").contains(start[valueEnd]))
                    ++valueEnd;
            }
            // An unclosed text leaves valueEnd past the end, and a value such as true or an object
            // leaves it where it began; both give null.
            if (valueEnd > start.size() || valueEnd == value)
                return id;
            rapidjson::Document parsed;
            const QByteArray text = start.mid(value, valueEnd - value);
            parsed.Parse(text.constData(), size_t(text.size()));
            // The characters accepted above also let through fragments such as 1e or nul, so the
            // parser has the last word.
            if (!parsed.HasParseError() && (parsed.IsNumber() || parsed.IsString() || parsed.IsNull()))
                return parsed;
            return id;
        }
        if (c == '{' || c == '[') {
            ++depth;
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',') {
            expectKey = depth == 1;
        } else if (c == ':') {
            expectKey = false;
        }
    }
    return id;
}

} // namespace

// The socket client is held by reference and must outlive the bridge.
MCPBridge::MCPBridge(LineSink output, MCPSocketClient& app, QString version)
    : m_output(std::move(output))
    , m_app(app)
    , m_version(version.isEmpty() ? kFallbackVersion : std::move(version))
{
}

void MCPBridge::writeJSONLine(const rapidjson::Value& object)
{
    std::optional<QByteArray> line = encodeJSONLine(object);
    if (!line)
        return;
    line->append('\n');
    m_output(*line);
}

void MCPBridge::sendJSONRPCResponse(const rapidjson::Value& id, const rapidjson::Value& payload,
                                    std::string_view member)
{
    // AddMember takes over the value it is given, and a value's memory has to belong to the
    // document's allocator. The id and payload are therefore copied deeply, which leaves the
    // caller's own untouched.
    rapidjson::Document response(rapidjson::kObjectType);
    auto& allocator = response.GetAllocator();
    response.AddMember("jsonrpc", "2.0", allocator);
    response.AddMember("id", rapidjson::Value(id, allocator), allocator);
    response.AddMember(rapidjson::Value(member.data(), rapidjson::SizeType(member.size()), allocator),
                       rapidjson::Value(payload, allocator), allocator);
    writeJSONLine(response);
}

void MCPBridge::handleJSONRPCRequest(const rapidjson::Value& request)
{
    if (!request.IsObject())
        return;
    // An id that is present but null counts as an id here, so such a request is answered with a
    // null id.
    const rapidjson::Value* id = member(request, "id");
    // Without an id it is a notification: never answered.
    if (!id)
        return;
    const rapidjson::Value* methodValue = member(request, "method");
    // A missing method, or one that is not a text, becomes empty and ends in the error branch
    // below. Parameters of the wrong kind are likewise read as an empty object instead of being
    // refused.
    const QString method = methodValue && methodValue->IsString() ? textOf(*methodValue) : QString();
    static const rapidjson::Value kNoParameters(rapidjson::kObjectType);
    const rapidjson::Value* paramsValue = member(request, "params");
    const rapidjson::Value& params = paramsValue && paramsValue->IsObject() ? *paramsValue : kNoParameters;

    if (method == u"initialize") {
        answerInitialize(*id, params);
    } else if (method == u"ping") {
        sendJSONRPCResponse(*id, rapidjson::Value(rapidjson::kObjectType), "result");
    } else if (method == u"tools/list") {
        rapidjson::Document result(rapidjson::kObjectType);
        result.AddMember("tools", rapidjson::Value(toolCatalogue(), result.GetAllocator()), result.GetAllocator());
        sendJSONRPCResponse(*id, result, "result");
    } else if (method == u"tools/call") {
        answerToolCall(*id, params);
    } else {
        rapidjson::Document error(rapidjson::kObjectType);
        auto& allocator = error.GetAllocator();
        error.AddMember("code", kMethodNotFound, allocator);
        error.AddMember("message", textValue(QStringLiteral("Method not found: ") + method, allocator), allocator);
        sendJSONRPCResponse(*id, error, "error");
    }
}

void MCPBridge::answerInitialize(const rapidjson::Value& id, const rapidjson::Value& params)
{
    // A missing, empty or non-text name leaves the label as it was, so a client that gives none
    // keeps the default.
    if (const rapidjson::Value* clientInfo = member(params, "clientInfo")) {
        const rapidjson::Value* name = member(*clientInfo, "name");
        if (name && name->IsString() && name->GetStringLength() > 0)
            m_clientLabel = textOf(*name);
    }

    rapidjson::Document result(rapidjson::kObjectType);
    auto& allocator = result.GetAllocator();
    const rapidjson::Value* protocolVersion = member(params, "protocolVersion");
    // The client's version is echoed back as it came, without comparing it to a list; the default
    // serves a request that names none.
    result.AddMember("protocolVersion",
                     protocolVersion && protocolVersion->IsString() ? rapidjson::Value(*protocolVersion, allocator)
                                                                    : textValue(kDefaultProtocolVersion, allocator),
                     allocator);
    rapidjson::Value tools(rapidjson::kObjectType);
    tools.AddMember("listChanged", false, allocator);
    rapidjson::Value capabilities(rapidjson::kObjectType);
    capabilities.AddMember("tools", tools, allocator);
    result.AddMember("capabilities", capabilities, allocator);
    rapidjson::Value serverInfo(rapidjson::kObjectType);
    serverInfo.AddMember("name", "pindra", allocator);
    serverInfo.AddMember("title", "Pindra", allocator);
    serverInfo.AddMember("version", textValue(m_version, allocator), allocator);
    result.AddMember("serverInfo", serverInfo, allocator);
    // Stored by reference without a copy, which works because the array has static storage.
    result.AddMember("instructions", rapidjson::StringRef(kInstructions), allocator);
    sendJSONRPCResponse(id, result, "result");
}

void MCPBridge::answerToolCall(const rapidjson::Value& id, const rapidjson::Value& params)
{
    const rapidjson::Value* name = member(params, "name");
    // A missing name is forwarded as an empty one, so the refusal is left to the other side and
    // comes back as an ordinary outcome.
    const QString tool = name && name->IsString() ? textOf(*name) : QString();
    static const rapidjson::Value kNoArguments(rapidjson::kObjectType);
    const rapidjson::Value* argumentsValue = member(params, "arguments");
    const rapidjson::Value& arguments = argumentsValue && argumentsValue->IsObject() ? *argumentsValue : kNoArguments;

    // Waits for the outcome. Input is not read meanwhile, so even a ping sent during a long call
    // is answered after it.
    const MCPToolResult outcome = m_app.forwardToolCall(m_clientLabel, tool, arguments);

    rapidjson::Document result(rapidjson::kObjectType);
    auto& allocator = result.GetAllocator();
    rapidjson::Value text(rapidjson::kObjectType);
    text.AddMember("type", "text", allocator);
    text.AddMember("text", textValue(outcome.text, allocator), allocator);
    rapidjson::Value content(rapidjson::kArrayType);
    content.PushBack(text, allocator);
    result.AddMember("content", content, allocator);
    // A failed tool is still a JSON-RPC result, with its text as content and isError true. The
    // error member is kept for requests the bridge itself cannot take.
    result.AddMember("isError", !outcome.ok, allocator);
    sendJSONRPCResponse(id, result, "result");
}

static_assert(kMCPMaxRequestLine > kClipTextLimit * 12, "a text the save tool takes must fit in a line");

int runMcpBridge(int inputFD, MCPBridge& bridge)
{
    QByteArray pending;
    const auto handleLine = [&](QByteArray line) {
        // Accepts lines ended by a carriage return and line feed; one carriage return is removed,
        // and the blank test then sees an empty line as blank.
        if (line.endsWith('\r'))
            line.chop(1);
        bool blank = true;
        for (char c : line) {
            if (c != ' ' && c != '\t') {
                blank = false;
                break;
            }
        }
        if (blank)
            return;
        if (const std::optional<rapidjson::Document> request = parseJSONObjectLine(line))
            bridge.handleJSONRPCRequest(*request);
    };
    // A line longer than any request can be is answered with an error and
    // skipped without being kept: only its start is, for its id.
    bool skipping = false;
    QByteArray skippedStart;
    // Leaves the skipping state and clears the saved start together, so the next long line begins
    // afresh. Both ways of finding a long line end here, which gives them the same answer.
    const auto refuseSkippedLine = [&] {
        skipping = false;
        rapidjson::Document error(rapidjson::kObjectType);
        auto& allocator = error.GetAllocator();
        error.AddMember("code", kMCPInvalidRequest, allocator);
        error.AddMember("message", textValue(kMCPLineTooLong, allocator), allocator);
        bridge.sendJSONRPCResponse(idFromLineStart(skippedStart), error, "error");
        skippedStart.clear();
    };

    QByteArray chunk(kMCPReadChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(inputFD, chunk.data(), size_t(chunk.size()));
        // A signal can interrupt the read before any byte arrives; that is not the end of input.
        // End of file and other errors both leave the loop, and what was already gathered is still
        // handled.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        QByteArrayView data(chunk.constData(), count);
        // The rest of a refused line is dropped chunk by chunk. The error goes out when its line
        // feed is found, so replies keep the order of the lines, and the bytes after it are
        // treated as a new line.
        if (skipping) {
            const qsizetype end = data.indexOf('\n');
            if (end < 0)
                continue;
            refuseSkippedLine();
            data = data.sliced(end + 1);
        }
        // The view points into chunk, which the next read overwrites, so the bytes are copied.
        pending.append(data);
        qsizetype start = 0;
        qsizetype end;
        // One chunk can hold several requests. With A, B and an unfinished C separated by line
        // feeds, start goes 0, 2, 4: A and B are handled, and the removal below leaves C for the
        // next read.
        while ((end = pending.indexOf('\n', start)) >= 0) {
            // Catches a long line whose line feed arrived in the same read that took it over the
            // limit. A line of exactly the limit is still handled; a carriage return counts
            // towards it.
            if (end - start > kMCPMaxRequestLine) {
                skippedStart = pending.mid(start, kMCPIdSearchLength);
                refuseSkippedLine();
            } else {
                handleLine(pending.mid(start, end - start));
            }
            start = end + 1;
        }
        pending.remove(0, start);
        // What remains has no line feed yet and is already too long, so its start is saved and the
        // rest let go. Since pending is empty while skipping, at most one of the two endings after
        // the loop applies.
        if (pending.size() > kMCPMaxRequestLine) {
            skipping = true;
            skippedStart = pending.left(kMCPIdSearchLength);
            pending.clear();
            // Gives the memory back as well.
            pending.squeeze();
        }
    }
    // The last line may lack its line feed.
    if (skipping)
        refuseSkippedLine();
    else if (!pending.isEmpty())
        handleLine(pending);
    return 0;
}

int runMcpBridge()
{
    // Replies bypass stdio; anything else written there still leaves line by line.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    MCPSocketClient::Options options;
    // Set by the AI application's configuration when Pindra set it up.
    options.secret = qEnvironmentVariable(MCPClientSecrets::kEnvironmentName);
    // Declared before the bridge that refers to it, so it is destroyed after it.
    MCPSocketClient app(std::move(options));
    MCPBridge bridge([](const QByteArray& line) { writeAll(STDOUT_FILENO, line); }, app,
                     QCoreApplication::applicationVersion());
    return runMcpBridge(STDIN_FILENO, bridge);
}

} // namespace pindra
