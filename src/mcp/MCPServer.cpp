/*
 * Listens on a local socket for bridges, which must run this same executable as the same user, and
 * answers their JSON lines one by one. An accept thread checks each peer, finds the application
 * that started it and gives the connection its own thread. That thread parses a line, queues the
 * call to the server object's thread and sleeps on a semaphore until the handler answers. m_mutex
 * guards the connection list, the pending calls and the stopping flag; where a call's own mutex is
 * needed as well, m_mutex is taken first. Shutting down depends on waking each kind of blocked
 * thread before joining it.
 */
#include "mcp/MCPServer.h"

#include "core/Json.h"
#include "mcp/MCPClient.h"
#include "mcp/MCPSocketClient.h"
#include "mcp/MCPTools.h"
#include "mcp/OutsideText.h"
#include "platform/FileDescriptorIO.h"
#include "platform/JsonWriting.h"
#include "platform/Log.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "platform/linux/TerminalEmulators.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pindra {

namespace {

MCPServer* sharedServer = nullptr;

// The grant key of a verified client names the client, not a program.
const QString kVerifiedGrantPrefix = QStringLiteral("mcp-client:");

static_assert(kMCPMaxRequestLine >= kClipTextLimit * 12 + kMCPReadChunk,
              "a request with the longest text a tool takes must fit");

// Programs that desktop entries run to start something else: a process of
// one of them says nothing about which application it belongs to.
bool isLauncherProgram(const QString& program)
{
    static const QSet<QString> launchers = {
        QStringLiteral("sh"),   QStringLiteral("bash"),     QStringLiteral("dash"),    QStringLiteral("zsh"),
        QStringLiteral("fish"), QStringLiteral("ksh"),      QStringLiteral("csh"),     QStringLiteral("tcsh"),
        QStringLiteral("env"),  QStringLiteral("python"),   QStringLiteral("python3"), QStringLiteral("perl"),
        QStringLiteral("ruby"), QStringLiteral("node"),     QStringLiteral("java"),    QStringLiteral("flatpak"),
        QStringLiteral("snap"), QStringLiteral("xdg-open"), QStringLiteral("gio"),     QStringLiteral("systemd"),
    };
    // An empty name counts as a launcher, so callingApp passes over an entry that names no
    // program.
    return program.isEmpty() || launchers.contains(program);
}

// A launcher with its version: "python3.11" is "python3".
bool isLauncherFile(const QString& fileName)
{
    static const QRegularExpression version(QStringLiteral("[0-9.]+$"));
    QString bare = fileName;
    // Takes off all digits and dots at the end: "python3.11" becomes "python", which is in the
    // set. A name made of nothing else becomes empty and so counts as a launcher too.
    bare.remove(version);
    return isLauncherProgram(fileName) || isLauncherProgram(bare);
}

// The canonical path of the program an entry's Exec names; none when it
// cannot be found.
std::optional<QString> canonicalProgram(const QString& program)
{
    if (program.isEmpty())
        return std::nullopt;
    // A bare name is looked up in the search path, as running it would do. Links are then resolved
    // because callingApp compares the result with the resolved path of a running process,
    // character by character.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QString canonical = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical;
}

void writeAnswerText(rapidjson::Document& answer, bool ok, const QString& text)
{
    auto& allocator = answer.GetAllocator();
    // The bytes end with this function, so the value is built with the allocator, which copies
    // them into the document; the member names are literals and need no copy.
    const QByteArray bytes = text.toUtf8();
    answer.AddMember("ok", ok, allocator);
    answer.AddMember(rapidjson::StringRef(ok ? "content" : "error"),
                     rapidjson::Value(bytes.constData(), rapidjson::SizeType(bytes.size()), allocator), allocator);
}

QByteArray encodeAnswerLine(const rapidjson::Value& answer)
{
    // If encoding fails, an empty object still goes out, so the bridge gets a line for its
    // request. The line feed is added by the callers.
    return encodeJSONLine(answer).value_or(QByteArrayLiteral("{}"));
}

} // namespace

// One accepted peer and the thread that serves it. The thread holds a reference to this object, so
// it lives behind a pointer and must not be destroyed before the thread is joined. The calling
// application is found once, on accepting, and holds for all requests of the connection.
struct MCPServer::Connection {
    int fd = -1; // -1 once closed; guarded by the server's mutex
    std::optional<MCPCallingApp> callingApp;
    std::thread thread;
    std::atomic<bool> finished{false};
};

// One request waiting for the main thread. `finish` takes the first result
// only, so a late or repeated answer is harmless.
struct MCPServer::PendingCall {
    QSemaphore done;
    std::mutex mutex;
    bool finished = false;
    // Also the answer of a call that was never queued because the server was already stopping.
    MCPToolResult result{false, kMCPNoAnswer};

    // Called by the handler's answer or by the server's destructor, whichever comes first. The
    // early return keeps the semaphore at one release, and the release comes after the lock is
    // gone, so the woken thread can read the result at once.
    void finish(MCPToolResult value)
    {
        {
            std::lock_guard lock(mutex);
            if (finished)
                return;
            finished = true;
            result = std::move(value);
        }
        done.release();
    }
};

MCPServer::MCPServer(MCPToolCallHandler& handler, QObject* parent)
    : MCPServer(handler, Options{}, parent)
{
}

MCPServer::MCPServer(MCPToolCallHandler& handler, Options options, QObject* parent)
    : QObject(parent)
    , m_handler(handler)
    , m_options(std::move(options))
{
    // acceptLoop calls this without testing it, so it must hold a function.
    if (!m_options.pause)
        m_options.pause = &MCPSocketClient::sleepFor;
}

MCPServer::~MCPServer()
{
    if (sharedServer == this)
        sharedServer = nullptr;
    // Must come first: it joins the accept thread, so no connection can be added while the list
    // below is taken apart.
    stopListening();

    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(m_mutex);
        // Set in the same locked section that finishes the pending calls, so a connection thread
        // either finds the flag set or has its call finished here. The handler could not wake them
        // any more, since calls still queued to this object are dropped with it.
        m_stopping = true;
        for (const std::shared_ptr<PendingCall>& call : m_pendingCalls)
            call->finish({false, kMCPNoAnswer});
        // The shutdown wakes threads blocked in read. A descriptor of -1 is skipped: its thread
        // has closed it or is about to, and the number may belong to something else by then.
        for (const std::unique_ptr<Connection>& connection : m_connections) {
            if (connection->fd >= 0)
                ::shutdown(connection->fd, SHUT_RDWR);
        }
        connections.swap(m_connections);
    }
    // Joined without the mutex, because a thread on its way out takes it to clear its descriptor.
    for (const std::unique_ptr<Connection>& connection : connections)
        connection->thread.join();
}

MCPServer* MCPServer::shared()
{
    return sharedServer;
}

void MCPServer::setShared(MCPServer* server)
{
    sharedServer = server;
}

bool MCPServer::startListening()
{
    // A second call while listening changes nothing and reports success.
    if (m_listenFD.load() >= 0)
        return true;
    const QString& path = m_options.socketPath;
    const std::optional<sockaddr_un> address = mcpSocketAddress(path);
    if (!address) {
        logError(QStringLiteral("MCP socket could not listen: no usable socket path"),
                 QStringLiteral("\"%1\"").arg(path));
        return false;
    }
    if (Status folder = ensurePrivateFolder(QFileInfo(path).absolutePath()); !folder) {
        logError(QStringLiteral("MCP socket could not listen"), folder.error());
        return false;
    }

    // A socket file that answers belongs to a running copy: removing it would
    // cut that copy off from its bridges.
    MCPSocketClient probe(MCPSocketClient::Options{path, {}, {}});
    if (const int live = probe.connectToApp(); live >= 0) {
        ::close(live);
        logError(
            QStringLiteral("MCP socket could not listen: another copy of Pindra is listening on \"%1\"").arg(path));
        return false;
    }
    // bind fails on a path that already exists, so a socket file left by a copy that has ended is
    // removed first; the probe has just shown that nobody answers there.
    const QByteArray encoded = QFile::encodeName(path);
    ::unlink(encoded.constData());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The folder is private, so no other user reaches the socket before its
    // mode is set.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 || ::listen(fd, 4) != 0) {
        // Logged before the close, which may change errno.
        logError(QStringLiteral("MCP socket could not listen (errno %1)").arg(errno));
        ::close(fd);
        return false;
    }
    ::chmod(encoded.constData(), 0600);

    // Assigning to a std::thread that is still joinable terminates the program.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // Stored before the thread starts, because acceptLoop returns at once when it reads a negative
    // descriptor.
    m_listenFD.store(fd);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void MCPServer::stopListening()
{
    // The exchange lets one caller do the work, and shows the accept loop that its failing accept
    // means the end. The descriptor is closed only after the join; closed earlier, its number
    // could be reused while the loop still calls accept on it.
    const int fd = m_listenFD.exchange(-1);
    if (fd < 0)
        return;
    // Closing alone does not wake an accept blocked on another thread.
    ::shutdown(fd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(fd);
    ::unlink(QFile::encodeName(m_options.socketPath).constData());
}

void MCPServer::acceptLoop()
{
    for (;;) {
        const int listening = m_listenFD.load();
        if (listening < 0)
            return;
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Tells a deliberate stop from a passing failure: stopListening sets -1 before it
            // wakes the accept.
            if (m_listenFD.load() < 0)
                return;
            // Out of descriptors and the like: retrying at once would spin.
            if (errno != EINTR)
                m_options.pause(kAcceptBackoff);
            continue;
        }
        const std::optional<pid_t> peer = peerPIDIfSameApp(fd);
        if (!peer) {
            logError(QStringLiteral("MCP: rejected a connection from another program"));
            ::close(fd);
            continue;
        }
        // Finished connections stay in the list until they are joined here, so this must come
        // before the count, or they would take up places.
        reapFinishedConnections();
        bool full;
        {
            std::lock_guard lock(m_mutex);
            // The lock may be dropped after counting, since this thread alone adds connections and
            // the number can only fall.
            full = qsizetype(m_connections.size()) >= kMaxConnections;
        }
        if (full) {
            logError(QStringLiteral("MCP: refused a connection: %1 are open already").arg(kMaxConnections));
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // Done before the lock is taken, because it may read desktop entries and walk through
        // /proc while other connections need the mutex.
        connection->callingApp = resolveCallingApp(*peer);
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(fd);
            return;
        }
        Connection& started = *connection;
        m_connections.push_back(std::move(connection));
        // Started with the mutex held. The new thread needs the mutex before it can mark itself
        // finished, so the thread member is set by the time anyone may join it.
        started.thread = std::thread([this, &started] { serveConnection(started); });
        noteConnectionsChanged();
    }
}

qsizetype MCPServer::openConnections()
{
    std::lock_guard lock(m_mutex);
    // Connections that have ended but are not joined yet have a descriptor of -1 and are left out.
    return std::count_if(m_connections.begin(), m_connections.end(),
                         [](const std::unique_ptr<Connection>& connection) { return connection->fd >= 0; });
}

// Queued rather than emitted directly, because acceptLoop calls this with m_mutex held and
// openConnections would lock it a second time. The count is taken on delivery, so two quick
// changes may both report the later number.
void MCPServer::noteConnectionsChanged()
{
    // Dropped unheard once the server is gone.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT openConnectionsChanged(openConnections()); }, Qt::QueuedConnection);
}

void MCPServer::reapFinishedConnections()
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Taken before the splice, which moves the node into the other list, where stepping on
            // from it would leave m_connections.
            auto next = std::next(it);
            if ((*it)->finished.load())
                finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    // The joins are short, as a finished thread has only its change notice left to queue, and they
    // run without holding up the mutex.
    for (const std::unique_ptr<Connection>& connection : finished)
        connection->thread.join();
}

std::optional<MCPCallingApp> MCPServer::resolveCallingApp(pid_t pid)
{
    if (m_options.callingApp)
        return m_options.callingApp(pid);
    // Kept between connections and rebuilt when stale. Only the accept thread comes here, so it
    // needs no lock.
    if (!m_desktopEntries || m_desktopEntries->isStale())
        m_desktopEntries = std::make_unique<DesktopEntryIndex>(DesktopEntryIndex::applicationFolders(),
                                                               DesktopEntryIndex::messagesLanguage());
    return callingApp(pid, *m_desktopEntries);
}

// The body of a connection's thread: collects bytes into lines and answers them in order, one at a
// time, until the peer closes or reading fails. An unfinished line is then dropped.
void MCPServer::serveConnection(Connection& connection)
{
    const int fd = connection.fd;
    // Carries no "id", because a line that is too long is never parsed.
    const QByteArray tooLong = [] {
        rapidjson::Document answer(rapidjson::kObjectType);
        writeAnswerText(answer, false, kMCPLineTooLong);
        return encodeAnswerLine(answer) + '\n';
    }();
    QByteArray buffer(kMCPReadChunk, Qt::Uninitialized);
    QByteArray pending;
    // A line longer than any request is not kept: it is answered when it
    // ends, and the connection serves the next one.
    bool skipping = false;
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        QByteArrayView data(buffer.constData(), count);
        if (skipping) {
            const qsizetype end = data.indexOf('\n');
            if (end < 0)
                continue;
            skipping = false;
            writeAll(fd, tooLong);
            // What follows the line feed is the start of the next request and takes the normal
            // path below.
            data = data.sliced(end + 1);
        }
        // Only the new bytes can hold a line feed.
        qsizetype searchFrom = pending.size();
        pending.append(data);
        // With "ab\ncd\nef" pending, the first line feed is at 2 and gives "ab", the second at 5
        // gives "cd"; start ends at 6, and removing 6 bytes leaves "ef" for the next read.
        qsizetype start = 0;
        qsizetype end;
        while ((end = pending.indexOf('\n', searchFrom)) >= 0) {
            // The length is tested here as well because the last read can bring both the excess
            // and the line feed, so that skipping was never switched on.
            QByteArray answer = end - start > kMCPMaxForwardedLine
                                    ? tooLong
                                    : handleRequestLine(pending.mid(start, end - start), connection.callingApp) + '\n';
            start = end + 1;
            searchFrom = start;
            // A peer that has gone makes this fail; its next read ends the
            // connection.
            writeAll(fd, answer);
        }
        pending.remove(0, start);
        // Tested after every read, so the buffer grows past the limit by one read at most. What is
        // left holds no line feed, so the whole of it belongs to the line being skipped.
        if (pending.size() > kMCPMaxForwardedLine) {
            skipping = true;
            pending.clear();
            pending.squeeze();
            logInfo(QStringLiteral("MCP: skipped a request longer than %1 bytes").arg(kMCPMaxForwardedLine));
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the mutex before the close, so the destructor cannot shut down a number
        // that has been given out again.
        connection.fd = -1;
    }
    ::close(fd);
    // From here on the accept thread may join this thread and destroy the connection, so nothing
    // below may touch it.
    connection.finished.store(true);
    noteConnectionsChanged();
}

// Runs on the connection's thread and blocks until the call is finished. There is no time limit
// here: the wait ends when the handler answers or the server is destroyed.
QByteArray MCPServer::handleRequestLine(const QByteArray& line, const std::optional<MCPCallingApp>& callingApp)
{
    const std::optional<rapidjson::Document> request = parseJSONObjectLine(line);
    rapidjson::Document answer(rapidjson::kObjectType);
    if (!request) {
        writeAnswerText(answer, false, kMCPMalformedRequest);
        return encodeAnswerLine(answer);
    }

    // A member of another type is treated like a missing one and gives the fallback.
    const auto text = [&](const char* name, const QString& fallback) {
        const auto found = request->FindMember(name);
        if (found == request->MemberEnd() || !found->value.IsString())
            return fallback;
        return QString::fromUtf8(found->value.GetString(), found->value.GetStringLength());
    };
    const QString client = text("client", kMCPDefaultClient);
    const QString secret = text("secret", QString());
    const QString tool = text("tool", QString());
    // Stays an empty object when "arguments" is missing, is not an object or cannot be written out
    // again.
    QByteArray arguments = QByteArrayLiteral("{}");
    if (const auto found = request->FindMember("arguments"); found != request->MemberEnd() && found->value.IsObject()) {
        rapidjson::StringBuffer buffer;
        json::Writer writer(buffer);
        if (found->value.Accept(writer))
            arguments = json::toByteArray(buffer);
    }

    // Shared with the handler's callback, which may answer after this function has given up the
    // call.
    auto call = std::make_shared<PendingCall>();
    bool stopping;
    {
        std::lock_guard lock(m_mutex);
        // Checked and registered under one lock; between two locks the destructor could pass by
        // and leave the call waiting for ever.
        stopping = m_stopping;
        if (!stopping)
            m_pendingCalls.insert(call);
    }
    if (!stopping) {
        // The secret is looked up inside the queued call too, so that clientOfSecret runs on the
        // same thread as the handler.
        QMetaObject::invokeMethod(
            this,
            [this, call, client, secret, callingApp, tool, arguments] {
                const std::optional<QString> verified = m_options.clientOfSecret ? m_options.clientOfSecret(secret)
                                                                                 : std::nullopt;
                const MCPCaller from = caller(client, callingApp, verified);
                m_handler.handleToolCall(from, tool, arguments,
                                         [call](MCPToolResult result) { call->finish(std::move(result)); });
            },
            Qt::QueuedConnection);
        call->done.acquire();
        std::lock_guard lock(m_mutex);
        m_pendingCalls.erase(call);
    }

    MCPToolResult result;
    {
        std::lock_guard lock(call->mutex);
        result = call->result;
    }
    auto& allocator = answer.GetAllocator();
    // The id goes back as it came, whatever its type, or as 0 when there was none. It is copied
    // because the original belongs to the request's document.
    if (const auto id = request->FindMember("id"); id != request->MemberEnd())
        answer.AddMember("id", rapidjson::Value(id->value, allocator), allocator);
    else
        answer.AddMember("id", 0, allocator);
    writeAnswerText(answer, result.ok, result.text);
    return encodeAnswerLine(answer);
}

MCPCaller MCPServer::caller(const QString& client, const std::optional<MCPCallingApp>& callingApp,
                            const std::optional<QString>& verifiedClient)
{
    // A secret that names a known client decides both label and grant key; the name in the request
    // and the calling application are then ignored. Any other caller gets a label built from its
    // own claims and no grant key. An id missing from the table of known clients also falls
    // through to that.
    if (verifiedClient) {
        for (const MCPClient& known : MCPClient::knownClients()) {
            if (known.id == *verifiedClient)
                return {known.name, MCPCaller::grantKeyOf(known.name, kVerifiedGrantPrefix + known.id)};
        }
    }
    return {clientLabel(client, callingApp ? std::optional(callingApp->name) : std::nullopt), std::nullopt};
}

QString MCPServer::clientLabel(const QString& client, const std::optional<QString>& callingApp)
{
    // Cleaned and cut before the tests, so they judge the text that would be shown. "Foo" started
    // from Bar reads: An app calling itself “Foo” in Bar. A name such as "Pindra Helper" is
    // replaced by the default one.
    const QString name = oneLineOutsideText(client, kClientNameLength);
    const QString folded = name.toCaseFolded();
    // Only the application speaks as itself; a request never does.
    const bool anonymous = name.isEmpty() || folded == kMCPDefaultClient.toCaseFolded() || folded.contains(u"pindra");
    QString label = anonymous ? kMCPDefaultClient
                              : QStringLiteral("An app calling itself \u201C") + bidiIsolated(name)
                                    + QStringLiteral("\u201D");
    if (callingApp)
        label += QStringLiteral(" in ") + bidiIsolated(oneLineOutsideText(*callingApp, kClientNameLength));
    return label;
}

std::optional<pid_t> MCPServer::peerPIDIfSameApp(int fd) const
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel supplies these credentials, not the peer.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    if (credentials.pid < 1 || credentials.uid != ::geteuid())
        return std::nullopt;
    const std::optional<QString> executable = executablePath(credentials.pid);
    // Without a known path of its own, the server turns every peer away.
    if (!executable || m_options.ownExecutable.isEmpty() || *executable != m_options.ownExecutable)
        return std::nullopt;
    return credentials.pid;
}

std::optional<QString> MCPServer::executablePath(pid_t pid)
{
    char resolved[PATH_MAX];
    const QByteArray link = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + QByteArrayLiteral("/exe");
    // Fails when the process has gone or its link may not be read. Callers get the path with links
    // resolved, the form they compare.
    if (pid < 1 || !::realpath(link.constData(), resolved))
        return std::nullopt;
    return QFile::decodeName(resolved);
}

std::optional<pid_t> MCPServer::parentProcess(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid < 1 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // "pid (command) state ppid ...": the command may hold spaces and
    // parentheses, so read after the last ")".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // For "42 (my app) S 7 1" the rest is "S 7 1", so field 0 is the state and field 1 the parent,
    // 7.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool ok = false;
    const pid_t parent = fields.size() > 1 ? pid_t(fields.at(1).toInt(&ok)) : 0;
    return ok ? std::optional<pid_t>(parent) : std::nullopt;
}

const MCPServer::ProcessTable& MCPServer::ProcessTable::system()
{
    static const ProcessTable table{&MCPServer::parentProcess, &MCPServer::executablePath};
    return table;
}

// Finds the nearest ancestor whose program file belongs to a desktop entry. It first maps program
// files to entries, then climbs from parent to parent.
std::optional<MCPCallingApp> MCPServer::callingApp(pid_t pid, const DesktopEntryIndex& entries,
                                                   const ProcessTable& processes)
{
    // Each program file once: a shown entry over a hidden one, else the
    // first by id.
    QHash<QString, const DesktopEntry*> byProgram;
    for (const DesktopEntry& entry : entries.entries()) {
        if (entry.name.isEmpty() || isLauncherProgram(entry.executable))
            continue;
        const std::optional<QString> program = canonicalProgram(entry.program);
        // The name is tested again after links are resolved: an entry's program may be a link to
        // an interpreter such as python3.11.
        if (!program || isLauncherFile(QFileInfo(*program).fileName()))
            continue;
        // A reference to the map's own slot, null when new, so assigning to it below fills the
        // map.
        const DesktopEntry*& known = byProgram[*program];
        if (!known || (known->noDisplay && !entry.noDisplay))
            known = &entry;
    }

    pid_t current = pid;
    for (int step = 0; step < kMaxAncestors; ++step) {
        const std::optional<pid_t> parent = processes.parent(current);
        // The walk starts at the parent, so the bridge itself is never matched, and ends at
        // process 1.
        if (!parent || *parent < 2)
            return std::nullopt;
        current = *parent;
        const std::optional<QString> executable = processes.executable(current);
        // An ancestor whose program cannot be read is passed over, and the climb goes on from it.
        if (!executable)
            continue;
        if (const DesktopEntry* entry = byProgram.value(*executable)) {
            // A terminal ends the search without a name; whatever started the terminal is not
            // tried.
            if (isTerminalEmulator(entries, entry->id))
                return std::nullopt;
            return MCPCallingApp{entry->name, entry->id, *executable};
        }
    }
    return std::nullopt;
}

} // namespace pindra
