/*
 * Turns a tool call into one line of JSON, writes it to the application's local socket and blocks
 * until a line comes back. forwardToolCall drives the other methods: it gets a connection,
 * starting the application if needed, then encodes, sends, reads and parses, and returns each
 * failure as a result with text. The descriptor and the bytes read beyond the last line outlive a
 * call and are reset together when an exchange fails. Nothing here locks, so calls on one object
 * must not overlap.
 */
#include "mcp/MCPSocketClient.h"

#include "core/Json.h"
#include "platform/FileDescriptorIO.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pindra {

MCPSocketClient::MCPSocketClient()
    : MCPSocketClient(Options{})
{
}

MCPSocketClient::MCPSocketClient(Options options)
    : m_options(std::move(options))
{
}

MCPSocketClient::~MCPSocketClient()
{
    if (m_appSocketFD >= 0)
        ::close(m_appSocketFD);
}

int MCPSocketClient::connectToApp() const
{
    const std::optional<sockaddr_un> address = mcpSocketAddress(m_options.socketPath);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool MCPSocketClient::ensureConnection()
{
    if (m_appSocketFD >= 0)
        return true;
    m_appSocketFD = connectToApp();
    if (m_appSocketFD >= 0)
        return true;
    if (m_options.launchApp)
        m_options.launchApp();
    // Each attempt pauses first, because an application that was just started needs time before it
    // listens. Without a pause function the attempts follow one another at once.
    for (int attempt = 0; attempt < kMCPConnectAttempts; ++attempt) {
        if (m_options.pause)
            m_options.pause(kMCPConnectPause);
        m_appSocketFD = connectToApp();
        if (m_appSocketFD >= 0)
            return true;
    }
    return false;
}

bool MCPSocketClient::sendToApp(const QByteArray& request)
{
    if (m_appSocketFD < 0)
        return false;
    const QByteArray line = request + '\n';
    return writeAll(m_appSocketFD, line);
}

std::optional<QByteArray> MCPSocketClient::readLineFromApp()
{
    if (m_appSocketFD < 0)
        return std::nullopt;
    qsizetype end;
    // A read can bring part of a line or more than one, so bytes collect until a line feed
    // appears. With 100 bytes held, the buffer grows by kMCPReadChunk and a read of 20 cuts it
    // back to 120; a failed read returns -1, counts as 0 and leaves the 100.
    while ((end = m_pendingSocketBytes.indexOf('\n')) < 0) {
        const qsizetype before = m_pendingSocketBytes.size();
        m_pendingSocketBytes.resize(before + kMCPReadChunk);
        ssize_t count;
        do
            count = ::read(m_appSocketFD, m_pendingSocketBytes.data() + before, size_t(kMCPReadChunk));
        while (count < 0 && errno == EINTR);
        m_pendingSocketBytes.resize(before + qMax<qsizetype>(count, 0));
        if (count <= 0)
            return std::nullopt;
    }
    QByteArray line = m_pendingSocketBytes.left(end);
    // Bytes after the line feed stay in the buffer and are searched first by the next call.
    m_pendingSocketBytes.remove(0, end + 1);
    return line;
}

void MCPSocketClient::dropConnection()
{
    if (m_appSocketFD >= 0)
        ::close(m_appSocketFD);
    // The -1 makes the next ensureConnection connect anew and keeps the destructor from closing
    // the same descriptor number twice.
    m_appSocketFD = -1;
    // What a lost connection cut short belongs to no answer of the next one.
    m_pendingSocketBytes.clear();
}

MCPToolResult MCPSocketClient::forwardToolCall(const QString& client, const QString& tool,
                                               const rapidjson::Value& arguments)
{
    if (!ensureConnection())
        return {false, kMCPNotRunning};

    ++m_nextRequestID;
    rapidjson::Document request(rapidjson::kObjectType);
    auto& allocator = request.GetAllocator();
    const QByteArray clientText = client.toUtf8();
    const QByteArray toolText = tool.toUtf8();
    request.AddMember("id", rapidjson::Value(int64_t(m_nextRequestID)), allocator);
    request.AddMember("client",
                      rapidjson::Value(clientText.constData(), rapidjson::SizeType(clientText.size()), allocator),
                      allocator);
    request.AddMember("tool", rapidjson::Value(toolText.constData(), rapidjson::SizeType(toolText.size()), allocator),
                      allocator);
    if (!m_options.secret.isEmpty()) {
        const QByteArray secretText = m_options.secret.toUtf8();
        request.AddMember("secret",
                          rapidjson::Value(secretText.constData(), rapidjson::SizeType(secretText.size()), allocator),
                          allocator);
    }
    // Values added to the request must live in its allocator, hence the deep copy. Arguments that
    // are not an object are sent as an empty one.
    rapidjson::Value copiedArguments(rapidjson::kObjectType);
    if (arguments.IsObject())
        copiedArguments.CopyFrom(arguments, allocator);
    request.AddMember("arguments", copiedArguments, allocator);

    const std::optional<QByteArray> encoded = encodeJSONLine(request);
    if (!encoded)
        return {false, kMCPCannotEncode};
    // Written again the request can grow (a solidus takes two bytes): the
    // application would refuse it whole, so it is not sent.
    if (encoded->size() > kMCPMaxForwardedLine)
        return {false, kMCPLineTooLong};

    std::optional<QByteArray> answerLine;
    if (sendToApp(*encoded))
        answerLine = readLineFromApp();
    std::optional<rapidjson::Document> answer;
    if (answerLine)
        answer = parseJSONObjectLine(*answerLine);
    // Answers are paired with requests by order, not by id, so after a failed write, an early end
    // or an unparsable line the connection cannot be kept: a late answer would pass for that of
    // the next call. The request is not sent again, as the application may already have acted on
    // it.
    if (!answer) {
        dropConnection();
        return {false, kMCPConnectionLost};
    }

    // Only the boolean true is success; a missing ok, or the number 1, leads to the error text
    // below. Success without a content string gives an empty text.
    const auto ok = answer->FindMember("ok");
    if (ok != answer->MemberEnd() && ok->value.IsBool() && ok->value.GetBool()) {
        const auto content = answer->FindMember("content");
        if (content != answer->MemberEnd() && content->value.IsString())
            return {true, QString::fromUtf8(content->value.GetString(), content->value.GetStringLength())};
        return {true, QString()};
    }
    const auto error = answer->FindMember("error");
    if (error != answer->MemberEnd() && error->value.IsString())
        return {false, QString::fromUtf8(error->value.GetString(), error->value.GetStringLength())};
    return {false, kMCPDeclined};
}

void MCPSocketClient::launchOwnExecutable()
{
    // Encoded before the fork, since allocating memory in the child would not be
    // async-signal-safe.
    const QByteArray executable = QFile::encodeName(ownExecutablePath());
    if (executable.isEmpty())
        return;
    char* const arguments[] = {const_cast<char*>(executable.constData()), nullptr};
    // Two forks, so the application is not our child and never our zombie;
    // only async-signal-safe calls between fork and exec.
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::setsid();
        // The middle process exits at once, also when this fork fails with -1; only the
        // grandchild, which gets 0, goes on to exec.
        if (::fork() != 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            // The AI application reads our standard output: nothing of the
            // application may reach it, nor hold the pipe open.
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // If a standard stream was closed beforehand, open can return 0, 1 or 2, and closing
            // that number would undo the redirection just made.
            if (null > STDERR_FILENO)
                ::close(null);
        }
        ::execv(arguments[0], arguments);
        ::_exit(127);
    }
    // Reaps the middle process, which exits right after its fork, so this wait does not last as
    // long as the application runs.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
}

void MCPSocketClient::sleepFor(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace pindra
