/*
 * Drives the bridge with JSON-RPC requests and checks both the lines it writes and what it sends
 * to the application, which a fake listening on a local socket stands in for. The fixture records
 * output lines, launches and pauses in members, so no process is started and no time is spent
 * waiting. Requests go in through handle, reply or call, each built on the one before, and answers
 * of the fake have to be queued before the call that uses them. The last tests feed raw bytes
 * through the read loop instead, to cover splitting, dropping and refusing lines.
 */
#include "mcp/MCPBridge.h"

#include "FakeAppSocket.h"
#include "mcp/ToolCatalogue.h"
#include "support/CaseNames.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <fcntl.h>
#include <thread>

#include <rapidjson/document.h>

#include <memory>
#include <unistd.h>

namespace pindra {
namespace {

// A parse error is recorded without stopping the test. The caller then gets a null document, so
// looking up a member in it fails next.
rapidjson::Document parsed(const QByteArray& json)
{
    rapidjson::Document document;
    document.Parse(json.constData(), size_t(json.size()));
    EXPECT_FALSE(document.HasParseError()) << json.constData();
    return document;
}

class MCPBridgeTest : public testing::Test {
protected:
    // The callbacks capture this and touch launches, app, pauses and output later, when a request
    // runs, not during construction.
    MCPBridgeTest()
        : socketPath(folder.path() + QStringLiteral("/mcp.sock"))
        , client(MCPSocketClient::Options{socketPath, [this] { onLaunch(); },
                                          [this](std::chrono::milliseconds pause) { pauses.append(pause); }})
        , bridge([this](const QByteArray& line) { output.append(line); }, client, QStringLiteral("2.3.4"))
    {
    }

    // The output lines of one request.
    QList<QByteArray> handle(const QByteArray& json)
    {
        // Emptied first, so the returned lines belong to this request alone. Tests that call the
        // bridge directly have to do this themselves when they make more than one request.
        output.clear();
        bridge.handleJSONRPCRequest(parsed(json));
        return output;
    }
    // The one reply of a request, decoded.
    rapidjson::Document reply(const QByteArray& json)
    {
        const QList<QByteArray> lines = handle(json);
        EXPECT_EQ(lines.size(), 1) << json.constData();
        // With no line or several there is nothing definite to decode. The failure is already
        // recorded above, and the null document keeps first() from being called on an empty list.
        if (lines.size() != 1)
            return rapidjson::Document();
        EXPECT_TRUE(lines.first().endsWith('\n'));
        // Messages are separated by line feeds, so a second one inside a reply would cut it in two
        // for the client.
        EXPECT_EQ(lines.first().count('\n'), 1);
        return parsed(lines.first());
    }
    // A tools/call; the "text" and "isError" of its result.
    std::pair<QString, bool> call(const QByteArray& params = R"({"name":"get_clip","arguments":{"id":"1"}})")
    {
        // The params text is pasted in as it is and must be valid JSON. The id 9 belongs to this
        // outer request; the requests passed on to the application carry their own count, which
        // starts at 1.
        const rapidjson::Document answer = reply(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":)" + params
                                                 + "}");
        // A reference into answer, so the text is copied into a QString before answer goes away.
        const rapidjson::Value& result = answer["result"];
        // Exactly "content" and "isError": a failed tool call is still a result, not a JSON-RPC
        // error.
        EXPECT_EQ(result.MemberCount(), 2u);
        EXPECT_EQ(result["content"].Size(), 1u);
        EXPECT_STREQ(result["content"][0]["type"].GetString(), "text");
        return {QString::fromUtf8(result["content"][0]["text"].GetString()), result["isError"].GetBool()};
    }
    // Until this runs nothing listens at socketPath, which is how a test has an application that
    // isn't running.
    void startApp() { app = std::make_unique<test::FakeAppSocket>(socketPath); }
    void onLaunch()
    {
        ++launches;
        // When the flag is off the launch is counted but nothing starts to listen, so the client
        // uses up its attempts.
        if (appStartsOnLaunch) {
            startApp();
            app->reply(R"({"ok":true,"content":"started"})"
                       "\n");
        }
    }

    // Members are initialised in this order and depend on it: socketPath is built from folder,
    // client takes socketPath, and bridge takes client. The members the callbacks write to also
    // have to exist while client and bridge do, except that output is needed by the bridge alone.
    QTemporaryDir folder;
    QString socketPath;
    int launches = 0;
    bool appStartsOnLaunch = false;
    // Filled in place of sleeping; the entries show how often and how long the client would have
    // waited.
    QList<std::chrono::milliseconds> pauses;
    // Null while the application isn't running. Resetting it makes the application quit.
    std::unique_ptr<test::FakeAppSocket> app;
    MCPSocketClient client;
    QList<QByteArray> output;
    MCPBridge bridge;
};

TEST_F(MCPBridgeTest, InitializeNamesTheClientAndDescribesTheServer)
{
    // The label in use before a client has introduced itself.
    EXPECT_EQ(bridge.clientLabel(), QStringLiteral("An AI app"));
    const rapidjson::Document answer = reply(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","clientInfo":{"name":"claude-code","version":"1"}}})");
    EXPECT_STREQ(answer["jsonrpc"].GetString(), "2.0");
    EXPECT_EQ(answer["id"].GetInt(), 1);
    const rapidjson::Value& result = answer["result"];
    EXPECT_EQ(result.MemberCount(), 4u);
    EXPECT_STREQ(result["protocolVersion"].GetString(), "2024-11-05");
    // RapidJSON compares objects without regard to member order, so these two checks fix names and
    // values but not the layout.
    EXPECT_TRUE(result["capabilities"] == parsed(R"({"tools":{"listChanged":false}})"));
    EXPECT_TRUE(result["serverInfo"] == parsed(R"({"name":"pindra","title":"Pindra","version":"2.3.4"})"));
    EXPECT_STREQ(result["instructions"].GetString(),
                 "Pindra is the user's clipboard history. Use search_clips to find something the user copied earlier. "
                 "You can also save a new clip, pin one, put one on a board or move one to Trash. The user approves "
                 "every request in Pindra, so ask only for what you need.");
    // As given: only the application, which knows who set it up, names a
    // known client.
    EXPECT_EQ(bridge.clientLabel(), QStringLiteral("claude-code"));

    // An empty or missing name keeps the label; a later name replaces it.
    reply(R"({"id":2,"method":"initialize","params":{"clientInfo":{"name":""}}})");
    // Here clientInfo is text and not an object, so there is no name to take from it.
    reply(R"({"id":3,"method":"initialize","params":{"clientInfo":"Cursor"}})");
    EXPECT_EQ(bridge.clientLabel(), QStringLiteral("claude-code"));
    reply(R"({"id":4,"method":"initialize","params":{"clientInfo":{"name":"My Agent"}}})");
    EXPECT_EQ(bridge.clientLabel(), QStringLiteral("My Agent"));
}

TEST_F(MCPBridgeTest, InitializeEchoesTheProtocolVersionOrGivesItsOwn)
{
    // The document is a temporary that lives to the end of the full expression, long enough for
    // the comparison to read its text.
    EXPECT_STREQ(reply(R"({"id":1,"method":"initialize"})")["result"]["protocolVersion"].GetString(), "2025-06-18");
    // A version that is not text counts as missing and gets the bridge's own. The empty text in
    // the next check is text, so it is echoed: the value itself is not judged.
    EXPECT_STREQ(reply(R"({"id":1,"method":"initialize","params":{"protocolVersion":7}})")["result"]["protocolVersion"]
                     .GetString(),
                 "2025-06-18");
    EXPECT_STREQ(reply(R"({"id":1,"method":"initialize","params":{"protocolVersion":""}})")["result"]["protocolVersion"]
                     .GetString(),
                 "");
}

TEST_F(MCPBridgeTest, VersionFallsBackWhenTheApplicationHasNone)
{
    // A second bridge on the same client and the same output list. The list is still empty because
    // no request came before this one.
    MCPBridge unversioned([this](const QByteArray& line) { output.append(line); }, client, QString());
    unversioned.handleJSONRPCRequest(parsed(R"({"id":1,"method":"initialize"})"));
    ASSERT_EQ(output.size(), 1);
    EXPECT_STREQ(parsed(output.first())["result"]["serverInfo"]["version"].GetString(), "1.0");
}

TEST_F(MCPBridgeTest, PingAnswersAnEmptyResultWithTheSameId)
{
    // The id comes back with its type: text stays text, and an explicit null is answered as null.
    // A request with no id member at all gets no answer.
    EXPECT_EQ(handle(R"({"jsonrpc":"2.0","id":"a","method":"ping"})"),
              QList<QByteArray>{QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":\"a\",\"result\":{}}\n")});
    EXPECT_EQ(handle(R"({"id":null,"method":"ping"})"),
              QList<QByteArray>{QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":null,\"result\":{}}\n")});
}

TEST_F(MCPBridgeTest, RepliesEscapeTheSolidusAndKeepUtf8)
{
    EXPECT_EQ(handle("{\"id\":\"a/b \xC3\xA9\",\"method\":\"ping\"}"),
              QList<QByteArray>{"{\"jsonrpc\":\"2.0\",\"id\":\"a\\/b \xC3\xA9\",\"result\":{}}\n"});
}

TEST_F(MCPBridgeTest, NotificationsAreNeverAnswered)
{
    // None of these has an id, and that alone makes them notifications, even where the same method
    // with an id would be answered. The empty object is covered too.
    for (const char* json :
         {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
          R"({"method":"initialize","params":{"clientInfo":{"name":"cursor"}}})", R"({"method":"ping"})",
          R"({"method":"tools/call","params":{"name":"get_clip"}})", R"({"method":"resources/list"})", R"({})"})
        EXPECT_TRUE(handle(json).isEmpty()) << json;
    // Not even the label of an "initialize" without an id is taken.
    EXPECT_EQ(bridge.clientLabel(), QStringLiteral("An AI app"));
    // Nothing is listening, so a forwarded tools/call would have led to a launch. Zero shows that
    // it was dropped before the client was used.
    EXPECT_EQ(launches, 0);
}

TEST_F(MCPBridgeTest, OtherMethodsGetMethodNotFound)
{
    // Method names match by exact case, so "Ping" is unknown. A missing method and a numeric one
    // both count as an empty name, which leaves the message ending after the colon and space.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":7,"method":"resources/list"})", "Method not found: resources/list"},
        {R"({"id":7,"method":"Ping"})", "Method not found: Ping"},
        {R"({"id":7})", "Method not found: "},
        {R"({"id":7,"method":42})", "Method not found: "},
    };
    for (const auto& [json, message] : cases) {
        const rapidjson::Document answer = reply(json);
        EXPECT_EQ(answer["id"].GetInt(), 7);
        EXPECT_FALSE(answer.HasMember("result"));
        // The code JSON-RPC reserves for an unknown method.
        EXPECT_EQ(answer["error"]["code"].GetInt(), -32601);
        EXPECT_STREQ(answer["error"]["message"].GetString(), message);
    }
}

TEST_F(MCPBridgeTest, ToolsListServesTheCatalogueWithoutTheApplication)
{
    // The params are text here, and the list is served all the same.
    const rapidjson::Document answer = reply(R"({"id":3,"method":"tools/list","params":"x"})");
    EXPECT_EQ(answer["result"].MemberCount(), 1u);
    EXPECT_TRUE(answer["result"]["tools"] == toolCatalogue());
    // With no fake started, using the client would show up as a launch and pauses.
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(pauses.isEmpty());
}

// The secret the set-up wrote into the application's configuration goes
// with every call; a bridge without one sends none.
TEST_F(MCPBridgeTest, ASecretFromTheConfigurationGoesWithEveryCall)
{
    startApp();
    app->reply(R"({"id":1,"ok":true,"content":"one"})"
               "\n");
    // A client of its own, since the fixture's has no secret among its options. Launch and pause
    // do nothing because the fake is already listening.
    MCPSocketClient withSecret(MCPSocketClient::Options{socketPath, [] {}, [](std::chrono::milliseconds) {}, "s3cret"});
    EXPECT_TRUE(withSecret.forwardToolCall("Claude", "get_clip", parsed("{}")).ok);
    ASSERT_EQ(app->requests().size(), 1);
    // Compared as a whole line, which fixes the place of the secret between tool and arguments.
    // The requests of the next test, sent without a secret, have no such member at all, not an
    // empty one.
    EXPECT_EQ(app->requests()[0], R"({"id":1,"client":"Claude","tool":"get_clip","secret":"s3cret","arguments":{}})");
}

TEST_F(MCPBridgeTest, ToolCallsCarryTheRequestFieldsAndNumberedIds)
{
    startApp();
    app->reply(R"({"id":1,"ok":true,"content":"one"})"
               "\n");
    app->reply(R"({"id":2,"ok":true,"content":"two"})"
               "\n");
    app->reply(R"({"id":3,"ok":true,"content":"three"})"
               "\n");
    // Sets the label that appears as "client" in the three requests below.
    reply(R"({"id":1,"method":"initialize","params":{"clientInfo":{"name":"cursor"}}})");

    EXPECT_EQ(call(R"({"name":"search_clips","arguments":{"query":"a/b","limit":3}})"),
              std::make_pair(QStringLiteral("one"), false));
    // No name becomes an empty tool, and arguments that are not an object become an empty object.
    // The call is still forwarded, as is the unknown tool name after it.
    EXPECT_EQ(call(R"({"arguments":[1,2]})"), std::make_pair(QStringLiteral("two"), false));
    EXPECT_EQ(call(R"({"name":"made_up"})"), std::make_pair(QStringLiteral("three"), false));

    const QList<QByteArray> requests = app->requests();
    ASSERT_EQ(requests.size(), 3);
    // The ids run 1, 2, 3 although call() sends 9 each time.
    EXPECT_EQ(requests[0],
              R"({"id":1,"client":"cursor","tool":"search_clips","arguments":{"query":"a\/b","limit":3}})");
    EXPECT_EQ(requests[1], R"({"id":2,"client":"cursor","tool":"","arguments":{}})");
    EXPECT_EQ(requests[2], R"({"id":3,"client":"cursor","tool":"made_up","arguments":{}})");
    // The connection stays open between calls and is used again.
    EXPECT_EQ(app->connections(), 1);
    EXPECT_EQ(launches, 0);
}

struct AnswerCase {
    const char* answer;
    const char* text;
    bool isError;
};

// Brings the fixture and the parameter together, so that each answer runs against a fresh bridge
// and a fresh fake.
class ToolAnswerTest : public MCPBridgeTest, public testing::WithParamInterface<AnswerCase> { };

TEST_P(ToolAnswerTest, MapsTheApplicationsAnswerToAResult)
{
    startApp();
    app->reply(QByteArray(GetParam().answer) + '\n');
    EXPECT_EQ(call(), std::make_pair(QString::fromUtf8(GetParam().text), GetParam().isError));
}

// Success needs "ok" to be the boolean true; the text "true" counts as a refusal. Content that is
// missing or not text gives an empty success, and an error that is missing or not text gives the
// standard refusal. An answer that isn't a JSON object, such as an array, is reported as a lost
// connection.
INSTANTIATE_TEST_SUITE_P(
    Answers, ToolAnswerTest,
    testing::Values(AnswerCase{R"({"id":1,"ok":true,"content":"Found 2 clips."})", "Found 2 clips.", false},
                    AnswerCase{R"({"ok":true})", "", false}, AnswerCase{R"({"ok":true,"content":5})", "", false},
                    AnswerCase{R"({"ok":false,"error":"The user declined this request."})",
                               "The user declined this request.", true},
                    AnswerCase{R"({"ok":false})", "Pindra declined the request.", true},
                    AnswerCase{R"({"ok":"true","content":"x"})", "Pindra declined the request.", true},
                    AnswerCase{R"({"ok":false,"error":{}})", "Pindra declined the request.", true},
                    AnswerCase{R"({"error":"No clip with that id."})", "No clip with that id.", true},
                    AnswerCase{R"(not json)", "Lost the connection to Pindra. Try again.", true},
                    AnswerCase{R"([{"ok":true}])", "Lost the connection to Pindra. Try again.", true}),
    [](const auto& info) { return test::numberedCaseName(info.index, info.param.answer); });

TEST_F(MCPBridgeTest, ASecondAnswerInTheSameReadServesTheNextCall)
{
    startApp();
    // Both lines are queued as one reply, so the client can read past the first answer. It has to
    // keep the rest for the next call instead of throwing it away.
    app->reply(R"({"ok":true,"content":"first"})"
               "\n"
               R"({"ok":true,"content":"second"})"
               "\n");
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("first"), false));
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("second"), false));
    // The second request was sent although its answer was already here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->requests().size() == 2; }));
}

TEST_F(MCPBridgeTest, ABrokenConnectionIsReportedOnceThenMadeAgain)
{
    startApp();
    app->reply(R"({"ok":true,"content":"first"})"
               "\n");
    // Takes the place of the second answer: the fake closes the connection on that request. The
    // call is reported as failed and not sent again, so "third" is left for the next call.
    app->reply(test::FakeAppSocket::kCloseConnection);
    app->reply(R"({"ok":true,"content":"third"})"
               "\n");
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("first"), false));
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("Lost the connection to Pindra. Try again."), true));
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("third"), false));
    EXPECT_EQ(app->connections(), 2);
    // Ids go on counting across connections, failed calls included.
    EXPECT_TRUE(app->requests().last().startsWith(R"({"id":3,)"));
    // The fake went on listening, so connecting again worked without a launch.
    EXPECT_EQ(launches, 0);
}

TEST_F(MCPBridgeTest, AnApplicationThatQuitIsStartedAgainAfterTheLostCall)
{
    startApp();
    app->reply(R"({"ok":true,"content":"first"})"
               "\n");
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("first"), false));
    // The client still holds its end of the old connection. The next call finds it broken and
    // reports that without launching; the call after it finds nobody listening and launches once.
    app.reset();
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("Lost the connection to Pindra. Try again."), true));
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(call().first, QStringLiteral("Pindra isn't running and couldn't be opened. Open Pindra and try again."));
    EXPECT_EQ(launches, 1);
}

TEST_F(MCPBridgeTest, AnApplicationThatNeverListensFailsAfterFortyAttempts)
{
    EXPECT_EQ(call(),
              std::make_pair(QStringLiteral("Pindra isn't running and couldn't be opened. Open Pindra and try again."),
                             true));
    EXPECT_EQ(launches, 1);
    // Forty pauses of 250 ms make ten seconds of waiting, here merely recorded.
    EXPECT_EQ(pauses, QList<std::chrono::milliseconds>(40, std::chrono::milliseconds(250)));
    // The next call goes through the same steps.
    call();
    // A failed start is not remembered: another launch and another forty pauses, 80 in all.
    EXPECT_EQ(launches, 2);
    EXPECT_EQ(pauses.size(), 80);
}

TEST_F(MCPBridgeTest, AStartedApplicationIsUsedOnceItListens)
{
    appStartsOnLaunch = true;
    EXPECT_EQ(call(), std::make_pair(QStringLiteral("started"), false));
    EXPECT_EQ(launches, 1);
    // The fake listens before onLaunch returns, yet one pause is recorded, because the client
    // waits before it tries again.
    EXPECT_EQ(pauses, QList<std::chrono::milliseconds>{std::chrono::milliseconds(250)});
    // onLaunch is what creates the fake, so the pointer is still null if no launch happened.
    ASSERT_TRUE(app);
    EXPECT_EQ(app->requests().size(), 1);
}

class BridgeLoopTest : public MCPBridgeTest {
protected:
    // Runs the read loop over `input`; its exit status.
    int run(const QByteArray& input)
    {
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        // Written beside the loop: the input may be larger than the pipe holds.
        std::thread writer([&] {
            // Blocks while the pipe is full, until the loop has read some of it. Closing the end
            // afterwards gives the loop its end of input; without that it would wait forever.
            EXPECT_EQ(::write(pipe[1], input.constData(), size_t(input.size())), ssize_t(input.size()));
            ::close(pipe[1]);
        });
        output.clear();
        const int status = runMcpBridge(pipe[0], bridge);
        // The thread uses pipe and input by reference and has to finish before they go out of
        // scope.
        writer.join();
        ::close(pipe[0]);
        return status;
    }
};

TEST_F(BridgeLoopTest, AnswersEachObjectLineAndDropsTheRest)
{
    // Blank lines, plain text, a stray FF byte, an unclosed object, an array, a bare number,
    // numbers out of range and nesting too deep are dropped without an answer, and so is the
    // notification. Nesting 600 deep is refused even inside the params of a good ping. Ids 2, 3
    // and 4 are answered in spite of a carriage return, outer spaces and a missing last line feed.
    const QByteArray input = "\n"
                             "   \t \n"
                             "hello there\n"
                             "\xFF{\"id\":0,\"method\":\"ping\"}\n"
                             "{\"id\":1,\"method\":\"ping\"\n"
                             "[{\"id\":1,\"method\":\"ping\"}]\n"
                             "42\n"
                             // Crafted numbers and deep nesting once crashed the bridge.
                             "{\"jsonrpc\":\"2.0\",\"id\":0.1234567890123456789e-330,\"method\":\"ping\"}\n"
                             "{\"jsonrpc\":\"2.0\",\"id\":2e308,\"method\":\"ping\"}\n"
                             + QByteArray(100000, '[') + QByteArray(100000, ']')
                             + "\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"params\":"
                             + QByteArray(600, '[') + QByteArray(600, ']')
                             + "}\n"
                               "{\"method\":\"notifications/initialized\"}\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\r\n"
                               "  {\"id\":3,\"method\":\"ping\"}  \n"
                               "{\"id\":4,\"method\":\"ping\"}";
    // Bad lines do not change the exit status.
    EXPECT_EQ(run(input), 0);
    EXPECT_EQ(output, (QList<QByteArray>{"{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}\n",
                                         "{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":{}}\n",
                                         "{\"jsonrpc\":\"2.0\",\"id\":4,\"result\":{}}\n"}));
}

// A line longer than any request is answered with an error and skipped,
// whatever comes after it.
TEST_F(BridgeLoopTest, AnOverlongLineIsRefusedAndTheNextOneAnswered)
{
    // As long as the limit by itself, so a line that holds it is over the limit.
    const QByteArray filler(kMCPMaxRequestLine, 'a');
    const QByteArray atLimit = "{\"id\":9,\"method\":\"ping\",\"params\":{\"x\":\""
                               + QByteArray(kMCPMaxRequestLine - 48, 'a') + "\"}}";
    ASSERT_LE(atLimit.size(), kMCPMaxRequestLine);
    const QByteArray ping8 = "{\"id\":8,\"method\":\"ping\"}";
    const QByteArray tooLong = "{\"error\":{\"code\":-32600,\"message\":\"The request is too long.\"}}\n";
    // Inserts the two members right after the opening brace, so "7" gives a line that starts with
    // jsonrpc, then id 7, then the error. The id is raw JSON, which is why a text id is passed
    // with its quotes. It works on a copy, as insert changes the array in place.
    auto errorWith = [&](const QByteArray& id) {
        QByteArray line = tooLong;
        return line.insert(1, "\"jsonrpc\":\"2.0\",\"id\":" + id + ",");
    };
    struct Case {
        const char* name;
        QByteArray input;
        QList<QByteArray> expected;
    };
    // The id of a refused line is still returned if it stands at the top level ahead of the long
    // part. An "id" inside params is passed over, and one after the long part gives null. A
    // refused line at the end of input needs no line feed to be answered.
    const Case cases[] = {
        {"id first",
         "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"tools/call\",\"params\":{\"text\":\"" + filler + "\"}}\n" + ping8
             + "\n",
         {errorWith("7"), "{\"jsonrpc\":\"2.0\",\"id\":8,\"result\":{}}\n"}},
        {"text id, an inner id before it",
         "{\"params\":{\"id\":1},\"id\" : \"r-7\",\"method\":\"x\",\"t\":\"" + filler + "\"}\n" + ping8 + "\n",
         {errorWith("\"r-7\""), "{\"jsonrpc\":\"2.0\",\"id\":8,\"result\":{}}\n"}},
        {"id after the long part",
         "{\"t\":\"" + filler + "\",\"id\":7}\n" + ping8,
         {errorWith("null"), "{\"jsonrpc\":\"2.0\",\"id\":8,\"result\":{}}\n"}},
        {"no line feed at the end", "{\"id\":7,\"t\":\"" + filler + "\"}", {errorWith("7")}},
        {"a line at the limit is read", atLimit + "\n", {"{\"jsonrpc\":\"2.0\",\"id\":9,\"result\":{}}\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file, as a pipe could not take the whole input before the loop runs.
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write(c.input), c.input.size());
        // The loop reads through another descriptor and sees what has reached the file, not what
        // is still in this object's buffer.
        ASSERT_TRUE(file.flush());
        // A descriptor of its own starts at the beginning of the file, while the position of file
        // is at its end after the write.
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        output.clear();
        EXPECT_EQ(runMcpBridge(fd, bridge), 0);
        ::close(fd);
        // Stops here on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(output.size(), c.expected.size());
        for (qsizetype i = 0; i < output.size(); ++i)
            EXPECT_EQ(output[i].toStdString(), c.expected[i].toStdString());
    }
}

TEST_F(BridgeLoopTest, EndsAtOnceOnEmptyInput)
{
    EXPECT_EQ(run(QByteArray()), 0);
    EXPECT_TRUE(output.isEmpty());
}

} // namespace
} // namespace pindra
