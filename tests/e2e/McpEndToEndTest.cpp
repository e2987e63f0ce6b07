// The whole AI access path with real processes: the application serving its
// socket over a private home, and the bridge an AI application would start,
// fed JSON-RPC lines on its standard input.

#include "core/ClipboardManager.h"
#include "support/HomeStores.h"
#include "core/SecureStore.h"
#include "mcp/MCPSocketProtocol.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/SecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <signal.h>
#include <memory>

using namespace pindra;

// Readable failures for the lists the test compares.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// googletest finds PrintTo through the namespace of the argument's type. The Qt types are global,
// so this can't move into the unnamed namespace below.
void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

// The longest a single step may take, in milliseconds. The waits end as soon as their event
// arrives, so a higher value only slows down failing runs.
constexpr int kStepMs = 8000;

// Answers carry ids in capitals and without braces, while QUuid writes lower case with braces by
// default. The tests compare ids as text, so the form has to match.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

using Stores = test::HomeStores;

// Runs the application and its bridge as two processes over a home that is made anew for each
// test. SetUp prepares folders, environment, settings and history before either process starts. A
// test then calls startApp and startBridge, sends initialize, and speaks to the bridge through
// call or through tool, clips and boards, which build on it. Requests go out one at a time, and
// each waits for its answer.
class McpEndToEndTest : public ::testing::Test {
protected:
    // The bridge receives this text itself while the settings file holds only its digest, so both
    // have to be derived from this one constant.
    static constexpr QByteArrayView kSecret = "e2e-secret-0123456789abcdef";
    QTemporaryDir home;
    QProcess app;
    QProcess bridge;
    // Each request takes the next number, and call checks that the answer carries the same one.
    int nextId = 1;
    // Set when an answer did not come: the bridge is then out of step (or
    // an approval card waits), so later calls fail at once.
    bool silent = false;
    // Counts tools/call requests only. The initialize and tools/list requests go through call
    // directly and are left out, which lets the total be compared with the activity log.
    int toolCalls = 0;

    // Kept from seeding so that the tests can name clips and boards by id. The secret and hidden
    // clips are the ones that no answer may reveal.
    ClipboardItem invoice, recipe, address, secret, hidden;
    QUuid workBoard, lockedBoard;

    QString path(const QString& relative) const { return home.filePath(relative); }
    QString storeFolder() const { return path(QStringLiteral("data/Pindra")); }

    // The environment has to be set before seedHistory, which finds its folders through it, and
    // before the processes start, since they inherit it. A failed assertion here keeps the test
    // body from running.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char* folder : {"data", "config/Pindra", "cache", "runtime", "data/applications"})
            ASSERT_TRUE(QDir().mkpath(path(QString::fromLatin1(folder))));
        // Only the owner may enter the folder, as the XDG rules demand of a runtime directory.
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // This changes the test program's own environment, so AppPaths in this process and both
        // children agree on the same folders. The next SetUp replaces the values with those of its
        // own home.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path(QStringLiteral("runtime"))));
        // The setting applies to the test program as well as to the children. Both need the same
        // keys, because the test reads back what the application has encrypted.
        qputenv("PINDRA_SECRET_STORE", "file");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Nothing of the user's session: no bus, no display, so no running
        // Pindra can be met.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");

        // The bridge's caller is this test program; a desktop entry whose
        // program is its executable file names it.
        QFile entry(path(QStringLiteral("data/applications/pindra-e2e-runner.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // The path is quoted because it may hold spaces, and canonical so that a symbolic link on
        // the way to the program doesn't change its name.
        entry.write("[Desktop Entry]\nType=Application\nName=E2E Runner\nExec=\""
                    + QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
                    + "\"\n");
        entry.close();

        QFile defaults(path(QStringLiteral("config/Pindra/defaults.json")));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        // The bridge presents the secret set-up gave Claude (here: the
        // digest of kSecret), so the server names it "Claude" and keeps its
        // permissions under that client, whatever program started it.
        const QByteArray digest = QCryptographicHash::hash(kSecret, QCryptographicHash::Sha256).toHex();
        defaults.write(R"({"hasCompletedOnboarding": true, "mcp.enabled": true,
                          "mcpClientSecrets": {"claude": ")"
                       + digest + R"("},
                          "mcpAlwaysAllowed": ["Claude\u001Fmcp-client:claude"]})");
        // Closing writes out what is still buffered, so the settings are complete on disk before a
        // process reads them.
        defaults.close();

        seedHistory();
    }

    // Ends whatever is still running, be it after a failed assertion or after the test of overlong
    // lines, which leaves both processes to this. The bridge goes first because it depends on the
    // application.
    void TearDown() override
    {
        if (bridge.state() != QProcess::NotRunning) {
            bridge.kill();
            bridge.waitForFinished(2000);
        }
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(2000);
        }
    }

    // The time is passed in because the expected order of the answers depends on it.
    static ClipboardItem clip(const QString& text, Date time, const QString& sourceApp)
    {
        ClipboardItem item;
        item.content = text;
        item.type = ClipboardType::text;
        item.timestamp = time;
        item.sourceAppName = sourceApp;
        return item;
    }

    // Writes the history through the application's own stores, so the files have the form that the
    // application reads at start. It must finish before startApp.
    void seedHistory()
    {
        const AppPaths paths;
        Stores stores(paths);
        ClipboardCollection work;
        work.name = QStringLiteral("Work");
        ClipboardCollection locked;
        locked.name = QStringLiteral("Private");
        locked.isLocked = true;
        workBoard = work.id;
        lockedBoard = locked.id;
        stores.manager->setCollections({work, locked});

        // All ages are counted from one reading of the clock, so the gaps between the clips are
        // exact however long the seeding takes.
        const double now = SystemClock::instance().now().referenceSeconds();
        const auto ago = [now](double seconds) { return Date::fromReferenceSeconds(now - seconds); };
        invoice = clip(QStringLiteral("Invoice 2291 for Acme, due Friday"), ago(60), QStringLiteral("Notes"));
        recipe = clip(QStringLiteral("Recipe: lemon tart with thyme"), ago(120), QStringLiteral("Firefox"));
        address = clip(QStringLiteral("12 Harbour Road, Kingsbridge"), ago(180), QStringLiteral("Notes"));
        // The capture marks secrets sensitive; this one as a marked clip.
        secret = clip(QStringLiteral("vault passphrase correct-horse-battery"), ago(30), QStringLiteral("Notes"));
        secret.isSensitive = true;
        hidden = clip(QStringLiteral("vault plans for the surprise party"), ago(10), QStringLiteral("Notes"));
        // The text isn't marked sensitive. Only the locked board keeps this clip out of the
        // answers, so the two reasons for hiding are tested separately.
        hidden.collectionID = lockedBoard;
        // Newest first, at 10, 30, 60, 120 and 180 seconds old. The two clips to be withheld are
        // the newest, so if either slipped through it would stand at the head of the recent list.
        stores.manager->setItems({hidden, secret, invoice, recipe, address});
        stores.manager->saveCollections(true);
        stores.manager->saveHistory(true);
        ASSERT_TRUE(QFile::exists(storeFolder() + QStringLiteral("/history.json")));
    }

    // The build supplies the path. Application and bridge are the same program, and the --mcp
    // argument selects the bridge.
    static QString pindra() { return QStringLiteral(PINDRA_EXECUTABLE); }

    // The bridge as Claude's set-up starts it: with the secret it was given.
    void startBridge()
    {
        // Error output stays apart from standard output, so a log line can't be mistaken for an
        // answer.
        bridge.setProcessChannelMode(QProcess::SeparateChannels);
        bridge.setReadChannel(QProcess::StandardOutput);
        // Starts from the current environment, which includes what SetUp has set, and adds the
        // secret for the bridge alone. The application is started without it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PINDRA_MCP_SECRET"), QString::fromLatin1(kSecret));
        bridge.setProcessEnvironment(environment);
        bridge.start(pindra(), {QStringLiteral("--mcp")});
        ASSERT_TRUE(bridge.waitForStarted(kStepMs));
    }

    void startApp()
    {
        // The application's messages appear in the test's own output, which helps when it fails to
        // start.
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(pindra(), {});
        ASSERT_TRUE(app.waitForStarted(kStepMs));
        // A long temporary folder moves the socket to the runtime folder.
        QString socket = storeFolder() + QStringLiteral("/mcp.sock");
        // The limit counts bytes, not characters, because socket paths are limited in bytes. The
        // part after the home folder, /data/Pindra/mcp.sock, takes 21 bytes, so a home path of 78
        // bytes gives 99 and stays, while one of 79 gives 100 and moves. The rule has to agree
        // with the one the application follows.
        if (socket.toUtf8().size() >= 100)
            socket = path(QStringLiteral("runtime/pindra-mcp.sock"));
        // A started process isn't yet a listening one, so the socket file is looked for every 20
        // milliseconds until the time is up. A bridge started sooner might find nothing to connect
        // to.
        QDeadlineTimer deadline(kStepMs);
        while (!QFile::exists(socket) && !deadline.hasExpired() && app.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(socket)) << "the application did not open its socket";
    }

    // One request line in, one answer line out.
    QJsonObject call(const QString& method, const QJsonObject& params)
    {
        if (silent) {
            ADD_FAILURE() << "skipped " << method.toStdString() << " after a missing answer";
            return {};
        }
        QJsonObject request{{"jsonrpc", "2.0"}, {"id", nextId++}, {"method", method}, {"params", params}};
        // Compact JSON contains no raw line breaks, so the newline added here is the only one and
        // marks the end of the request.
        bridge.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        QDeadlineTimer deadline(kStepMs);
        // Data may arrive in pieces, so one wake-up needn't bring a whole line. The loop goes on
        // with the time that is left and stops when the wait fails.
        while (!bridge.canReadLine() && !deadline.hasExpired()) {
            if (!bridge.waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        if (!bridge.canReadLine()) {
            // An answer that came late would be read as the reply to the next request, so from
            // here on no further request is sent.
            silent = true;
            ADD_FAILURE() << "no answer to " << method.toStdString();
            return {};
        }
        const QJsonDocument answer = QJsonDocument::fromJson(bridge.readLine());
        // A missing id reads as 0, and request numbers start at 1, so an answer without an id
        // fails here as well.
        EXPECT_EQ(answer.object().value("id").toInt(), request.value("id").toInt());
        return answer.object();
    }

    // An answer counts as an error until it says otherwise, so a reply that never came isn't taken
    // for success.
    struct ToolAnswer {
        bool isError = true;
        QString text;
    };
    ToolAnswer tool(const QString& name, const QJsonObject& arguments = {})
    {
        // Counted before the call, and whatever the outcome, because refused calls belong in the
        // activity log too.
        ++toolCalls;
        // Without an answer each step of this chain gives an empty value. The content check then
        // fails with the tool's name.
        const QJsonObject result
            = call(QStringLiteral("tools/call"), {{"name", name}, {"arguments", arguments}}).value("result").toObject();
        const QJsonArray content = result.value("content").toArray();
        EXPECT_EQ(content.size(), 1) << name.toStdString();
        // A missing flag is read as an error, so a successful answer has to state isError as
        // false.
        return {result.value("isError").toBool(true), content.at(0).toObject().value("text").toString()};
    }

    // A read tool's clips, checked to be an answer that succeeded.
    QJsonArray clips(const QString& name, const QJsonObject& arguments)
    {
        const ToolAnswer answer = tool(name, arguments);
        EXPECT_FALSE(answer.isError) << answer.text.toStdString();
        // The tool's text is itself a JSON array inside the JSON-RPC answer, so it's parsed a
        // second time.
        const QJsonDocument document = QJsonDocument::fromJson(answer.text.toUtf8());
        EXPECT_TRUE(document.isArray()) << answer.text.toStdString();
        return document.array();
    }

    // "name: count" of each board of a list_boards answer.
    QStringList boards()
    {
        QStringList list;
        // A board without a count shows as -1 and can't be confused with an empty one.
        for (const auto& value : clips(QStringLiteral("list_boards"), {}))
            list << QStringLiteral("%1: %2")
                        .arg(value.toObject().value("name").toString())
                        .arg(value.toObject().value("clips").toInt(-1));
        return list;
    }

    // The order of the answer is kept, so comparing these lists checks the sorting as well as the
    // selection.
    static QStringList ids(const QJsonArray& clips)
    {
        QStringList list;
        for (const auto& value : clips)
            list << value.toObject().value("id").toString();
        return list;
    }
};

TEST_F(McpEndToEndTest, AnAIApplicationReadsAndChangesTheHistoryThroughTheBridge)
{
    startApp();

    startBridge();

    // The initialize request opens an MCP session and so comes before any tool call. The name
    // given here, claude-code, isn't the one logged at the end, which comes from the secret.
    const QJsonObject initialized = call(
        QStringLiteral("initialize"),
        {{"protocolVersion", "2025-06-18"}, {"clientInfo", QJsonObject{{"name", "claude-code"}, {"version", "1"}}}});
    EXPECT_EQ(initialized.value("result").toObject().value("serverInfo").toObject().value("name").toString(), "pindra");

    QStringList toolNames;
    for (const auto& value : call(QStringLiteral("tools/list"), {}).value("result").toObject().value("tools").toArray())
        toolNames << value.toObject().value("name").toString();
    // The list is compared in order, so adding, renaming or moving a tool means changing this
    // line.
    EXPECT_EQ(toolNames, QStringList({"search_clips", "list_recent_clips", "get_clip", "list_boards", "save_clip",
                                      "pin_clip", "add_to_board", "delete_clip"}));

    // Newest first, without the sensitive clip and the clip on the locked board.
    const QJsonArray recent = clips(QStringLiteral("list_recent_clips"), {{"limit", 50}});
    EXPECT_EQ(ids(recent), QStringList({idText(invoice.id), idText(recipe.id), idText(address.id)}));
    // An empty list has already failed above. The guard only keeps at(0) from reading past its
    // end, and lets the rest of the test run.
    if (!recent.isEmpty()) {
        const QJsonObject first = recent.at(0).toObject();
        EXPECT_EQ(first.value("text").toString(), invoice.content);
        EXPECT_EQ(first.value("source_app").toString(), "Notes");
        EXPECT_EQ(first.value("type").toString(), "text");
    }
    EXPECT_EQ(ids(clips(QStringLiteral("list_recent_clips"), {{"limit", 1}})), QStringList{idText(invoice.id)});
    EXPECT_EQ(ids(clips(QStringLiteral("list_recent_clips"), {{"app", "Firefox"}})), QStringList{idText(recipe.id)});

    // Searches with filters; words of the hidden clips find nothing.
    EXPECT_EQ(ids(clips(QStringLiteral("search_clips"), {{"query", "invoice"}, {"type", "text"}, {"since", "hour"}})),
              QStringList{idText(invoice.id)});
    // An empty query leaves the choice to the filters. The secret and hidden clips also come from
    // Notes, so their absence here is due to their protection and not to the app filter.
    EXPECT_EQ(ids(clips(QStringLiteral("search_clips"), {{"query", ""}, {"app", "Notes"}})),
              QStringList({idText(invoice.id), idText(address.id)}));
    // The word vault occurs in both withheld clips, passphrase only in the secret one and surprise
    // only in the hidden one. Finding nothing is a normal answer that repeats the query, not an
    // error.
    for (const QString& query : {QStringLiteral("vault"), QStringLiteral("passphrase"), QStringLiteral("surprise")}) {
        const ToolAnswer none = tool(QStringLiteral("search_clips"), {{"query", query}});
        EXPECT_FALSE(none.isError);
        EXPECT_EQ(none.text, QStringLiteral("No clips matched \u201C%1\u201D.").arg(query));
    }
    // The word does match a clip, but one from Notes, so the filters must all hold together.
    const ToolAnswer wrongApp = tool(QStringLiteral("search_clips"), {{"query", "invoice"}, {"app", "Firefox"}});
    EXPECT_EQ(wrongApp.text, QStringLiteral("No clips matched \u201Cinvoice\u201D."));

    const QJsonArray one = clips(QStringLiteral("get_clip"), {{"id", idText(recipe.id)}});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0).toObject().value("text").toString(), recipe.content);
    // Hidden clips answer exactly as missing ones, for reads and writes.
    for (const QUuid& id : {secret.id, hidden.id, QUuid::createUuid()}) {
        for (const QString& name :
             {QStringLiteral("get_clip"), QStringLiteral("pin_clip"), QStringLiteral("delete_clip")}) {
            const ToolAnswer missing = tool(name, {{"id", idText(id)}});
            EXPECT_TRUE(missing.isError) << name.toStdString();
            EXPECT_EQ(missing.text, "No clip with that id.") << name.toStdString();
        }
    }

    // The locked board is not listed.
    EXPECT_EQ(boards(), QStringList{"Work: 0"});

    // Writes.
    const ToolAnswer saved = tool(QStringLiteral("save_clip"),
                                  {{"text", "  Meeting moved to 3pm  "}, {"board", "Work"}});
    // These have to stop the test, because the id used by the following steps is cut out of this
    // text.
    ASSERT_FALSE(saved.isError) << saved.text.toStdString();
    ASSERT_TRUE(saved.text.startsWith(QStringLiteral("Saved. Clip id: "))) << saved.text.toStdString();
    const QString savedId = saved.text.mid(QStringLiteral("Saved. Clip id: ").size());

    const ToolAnswer pinned = tool(QStringLiteral("pin_clip"), {{"id", savedId}});
    EXPECT_FALSE(pinned.isError);
    EXPECT_EQ(pinned.text, "Pinned.");

    // The board is found although its name is written in lower case, and the answer uses the
    // board's own spelling.
    const ToolAnswer added = tool(QStringLiteral("add_to_board"), {{"id", idText(address.id)}, {"board", "work"}});
    EXPECT_FALSE(added.isError);
    EXPECT_EQ(added.text, QStringLiteral("Added to \u201CWork\u201D."));
    // A locked board is treated as one that doesn't exist, and the list of existing boards in the
    // answer leaves it out.
    const ToolAnswer lockedTarget = tool(QStringLiteral("add_to_board"),
                                         {{"id", idText(address.id)}, {"board", "Private"}});
    EXPECT_TRUE(lockedTarget.isError);
    EXPECT_EQ(lockedTarget.text,
              QStringLiteral("No board called \u201CPrivate\u201D. Existing boards: \u201CWork\u201D."));

    const ToolAnswer deleted = tool(QStringLiteral("delete_clip"), {{"id", idText(recipe.id)}});
    EXPECT_FALSE(deleted.isError);
    EXPECT_EQ(deleted.text, "Moved to Trash. The user can restore it from there.");

    // Reads back the combined result of three steps: the text trimmed and the board set by
    // save_clip, the pin set by pin_clip.
    const QJsonArray savedClip = clips(QStringLiteral("get_clip"), {{"id", savedId}});
    ASSERT_EQ(savedClip.size(), 1);
    const QJsonObject savedObject = savedClip.at(0).toObject();
    EXPECT_EQ(savedObject.value("text").toString(), "Meeting moved to 3pm");
    EXPECT_EQ(savedObject.value("source_app").toString(), "Pindra");
    EXPECT_TRUE(savedObject.value("pinned").toBool());
    EXPECT_EQ(savedObject.value("board").toString(), "Work");
    // The saved clip and the address make two.
    EXPECT_EQ(boards(), QStringList{"Work: 2"});
    // A clip in the Trash answers like a missing one, although it can still be restored in the
    // application.
    EXPECT_EQ(tool(QStringLiteral("get_clip"), {{"id", idText(recipe.id)}}).text, "No clip with that id.");
    // The saved clip comes first because it is the newest, and the recipe has left the list.
    EXPECT_EQ(ids(clips(QStringLiteral("list_recent_clips"), {})),
              QStringList({savedId, idText(invoice.id), idText(address.id)}));

    // End of input ends the bridge.
    bridge.closeWriteChannel();
    ASSERT_TRUE(bridge.waitForFinished(kStepMs));
    EXPECT_EQ(bridge.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bridge.exitCode(), 0);

    ::kill(pid_t(app.processId()), SIGTERM);
    // SIGTERM asks the application to quit and leaves it time to save, which killing it outright
    // wouldn't. Saving may be slow, so it gets twice the usual time.
    ASSERT_TRUE(app.waitForFinished(kStepMs * 2));
    // A process that the signal itself had ended would be reported as a crash, so a normal exit
    // with code 0 shows that the application handled it.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // Both possible places are checked, so the test needn't know which of the two the application
    // chose.
    EXPECT_FALSE(QFile::exists(storeFolder() + QStringLiteral("/mcp.sock")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("runtime/pindra-mcp.sock"))));

    // What the AI application changed was written at quit.
    const AppPaths paths;
    // Opened only now that the application has exited, so what is read is what it left on disk and
    // nothing can still be writing to it.
    Stores reopened(paths);
    QHash<QUuid, ClipboardItem> byId;
    for (const ClipboardItem& item : reopened.manager->items())
        byId.insert(item.id, item);
    // QUuid reads an id with or without braces and in either case, so the text from the answer can
    // be used as it is.
    const QUuid newId = QUuid::fromString(savedId);
    ASSERT_TRUE(byId.contains(newId));
    EXPECT_TRUE(byId.value(newId).isPinned);
    EXPECT_EQ(byId.value(newId).collectionID, std::optional<QUuid>(workBoard));
    EXPECT_EQ(byId.value(address.id).collectionID, std::optional<QUuid>(workBoard));
    // Deleting through the tool only marks the clip, so it must still be in the stored history.
    EXPECT_TRUE(byId.value(recipe.id).isDeleted);
    EXPECT_TRUE(byId.value(secret.id).isSensitive);
    EXPECT_EQ(byId.value(hidden.id).collectionID, std::optional<QUuid>(lockedBoard));

    // Every call is in the activity log, under the label that was allowed.
    QFile log(storeFolder() + QStringLiteral("/ai-activity.json"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is stored encrypted, so it's read through the reopened store, which works on the
    // same home as the application did.
    const Result<QByteArray> plain = reopened.secureStore->decrypt(log.readAll());
    ASSERT_TRUE(plain.ok());
    const QJsonArray entries = QJsonDocument::fromJson(*plain).array();
    // One entry for each tools/call request, including the nine refused for a missing id and the
    // boards listings.
    EXPECT_EQ(entries.size(), toolCalls);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.toObject().value("client").toString(), "Claude");
}

// The bridge and the application keep to one line limit: a line over it
// gets the too-long message from whichever side meets it first, and the
// next request is answered as usual.
TEST_F(McpEndToEndTest, OverlongLinesGetTheTooLongMessageAndTheBridgeGoesOn)
{
    startApp();
    startBridge();
    call(QStringLiteral("initialize"),
         {{"protocolVersion", "2025-06-18"}, {"clientInfo", QJsonObject{{"name", "claude-code"}, {"version", "1"}}}});

    // A save_clip line of exactly `length` bytes whose text repeats `filler`.
    const auto saveLine = [](int id, qsizetype length, char filler) {
        const QByteArray head = R"({"jsonrpc":"2.0","id":)" + QByteArray::number(id)
                                + R"(,"method":"tools/call","params":{"name":"save_clip","arguments":{"text":")";
        const QByteArray tail = "\"}}}";
        return head + QByteArray(length - head.size() - tail.size(), filler) + tail;
    };
    const qsizetype limit = kMCPMaxRequestLine;
    struct Case {
        const char* name;
        qsizetype length;
        char filler;
        // The tool's own answer, or none for the bridge's JSON-RPC error.
        std::optional<QString> toolAnswer;
    };
    // At the limit the line reaches the application, whose tool then refuses the text itself. One
    // byte more, and the answer is a JSON-RPC error with no tool result. Four times the limit
    // shows that the rest of a long line is skipped too.
    const Case cases[] = {
        {"at the limit", limit, 'a', QStringLiteral("That text is too long to save as a clip.")},
        {"one over", limit + 1, 'a', std::nullopt},
        {"far over", limit * 4, 'a', std::nullopt},
        // Forwarded, each solidus takes two bytes: the bridge meets it first.
        {"at the limit, longer once forwarded", limit, '/', QStringLiteral("The request is too long.")},
    };
    // These ids start at 101, far from the small numbers that call gives out, so an answer to one
    // kind of request can't pass for the other.
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int longID = ++id;
        bridge.write(saveLine(longID, c.length, c.filler) + '\n');
        // Twice the usual time, since the line has to be written and read in full before an answer
        // can come.
        QDeadlineTimer deadline(kStepMs * 2);
        while (!bridge.canReadLine() && !deadline.hasExpired())
            bridge.waitForReadyRead(int(deadline.remainingTime()));
        ASSERT_TRUE(bridge.canReadLine()) << "no answer";
        const QJsonObject answer = QJsonDocument::fromJson(bridge.readLine()).object();
        // The two refusals have different shapes: a tool result flagged as an error, or an error
        // object beside the id. In both the id has to be that of the long line.
        if (c.toolAnswer) {
            EXPECT_EQ(answer.value("id").toInt(), longID);
            const QJsonObject result = answer.value("result").toObject();
            EXPECT_TRUE(result.value("isError").toBool());
            EXPECT_EQ(result.value("content").toArray().at(0).toObject().value("text").toString(), *c.toolAnswer);
        } else {
            EXPECT_EQ(answer.value("id").toInt(), longID);
            EXPECT_EQ(answer.value("error").toObject().value("message").toString(), "The request is too long.");
        }
        // The next request goes through to the application.
        EXPECT_EQ(boards(), QStringList{"Work: 0"});
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Needed before any test runs, because SetUp asks it for the path of this program.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
