/*
 * Runs the gate for tool calls in two settings. The first puts scripted approvals and tools around
 * it, so a test fixes the decision and the tool's outcome, then compares the answer, the recorded
 * requests and the log entry. The second wires in the real approval centre and tools over a
 * history, and there a call stays open until the test answers the card or advances the scheduler.
 * In both, an allowed call goes from handleToolCall to the approval, then to the tool, and comes
 * back through the completion callback.
 */
#include "mcp/MCPRequestGate.h"

#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"
#include "platform/fake/RecordingSounds.h"
#include "support/HistoryFixture.h"
#include "support/CaseNames.h"

namespace pindra {
namespace {

using Decision = MCPApprovalDecision;
using Outcome = MCPLogEntry::Outcome;

// Answers every request with the decision the test set, and remembers it.
class ScriptedApprovals final : public MCPApprovalRequester {
public:
    struct Asked {
        QString client;
        QString summary;
        bool isWrite = false;
    };
    // Completes inside the call unless held is set; then the completion is kept in pending and the
    // test must call it itself. There is one slot, so a second held request would replace the
    // first.
    void requestApproval(const MCPCaller& caller, const QString& summary, bool isWrite,
                         std::function<void(Decision)> completion) override
    {
        // Recorded before the completion runs, because the completion carries the gate on to the
        // tool and the log.
        asked.append({caller.label, summary, isWrite});
        if (held)
            pending = std::move(completion);
        else
            completion(decision);
    }
    Decision decision = Decision::allowOnce;
    bool held = false;
    std::function<void(Decision)> pending;
    QList<Asked> asked;
};

// Gives the preset outcome at once and notes each run as the tool's name, a space and the JSON
// arguments, such as get_clip {"id":"x"}. An empty ran therefore shows that the gate stopped
// before the tool.
class ScriptedTools final : public MCPToolRunner {
public:
    void runTool(const QString& tool, const MCPToolArguments& arguments,
                 std::function<void(MCPToolOutcome)> done) override
    {
        ran << tool + QLatin1Char(' ') + QString::fromUtf8(arguments.json());
        done(outcome);
    }
    // Success, text and clip count, in that order.
    MCPToolOutcome outcome{true, QStringLiteral("[]"), 3};
    QStringList ran;
};

class MCPRequestGateTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        QDir().mkpath(storeFolder());
        // Tests start with access on; the one about access being off switches it back.
        settings.setEnabled(true);
    }

    // The callback writes to locals by reference, so the gate has to answer before handleToolCall
    // returns. Use this only while approvals.held is false, or a later completion would write to a
    // dead stack frame.
    MCPToolResult call(const QString& tool, const QByteArray& arguments = "{}")
    {
        std::optional<MCPToolResult> result;
        int calls = 0;
        gate.handleToolCall({QStringLiteral("Claude (Terminal)"), std::nullopt}, tool, arguments,
                            [&](MCPToolResult answer) {
                                result = answer;
                                ++calls;
                            });
        // Counts the answers, so a gate that answers twice fails as well as one that never does.
        // The check is non-fatal because a fatal one cannot stand in a function that returns a
        // value.
        EXPECT_EQ(calls, 1);
        return result.value_or(MCPToolResult{});
    }

    InMemoryPreferences prefs;
    MCPSettings settings{prefs};
    ScriptedApprovals approvals;
    ScriptedTools tools;
    MCPLogStore log{{secureStore, executor, clock, storeFolder()}};
    // Declared last, so it is built after the objects it is given and destroyed before them. The
    // null is the history, so no summary here can name a stored clip.
    MCPRequestGate gate{{settings, approvals, tools, log, clock, nullptr}};
};

TEST_F(MCPRequestGateTest, AnUnknownNameIsRefusedWithoutAskingOrLogging)
{
    // Differs from search_clips in the case of its first letter alone, so names are matched
    // exactly. Access is on here, which shows that the refusal comes from the name.
    const MCPToolResult result = call(QStringLiteral("Search_clips"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, "Unknown tool Search_clips.");
    EXPECT_TRUE(approvals.asked.isEmpty());
    EXPECT_TRUE(tools.ran.isEmpty());
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(MCPRequestGateTest, WithAccessOffNothingIsAskedAndTheCallIsLogged)
{
    settings.setEnabled(false);
    const MCPToolResult result = call(QStringLiteral("list_recent_clips"), R"({"limit":3})");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, "AI access to Pindra is turned off. The user can turn it on in Pindra → AI Tools.");
    EXPECT_TRUE(approvals.asked.isEmpty());
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().first().outcome, Outcome::blockedOff);
    // The summary is made even for a blocked call, with the limit of 3 worked into the sentence,
    // so the log tells what was asked for.
    EXPECT_EQ(log.entries().first().request, "Read your 3 most recent clips");
    EXPECT_EQ(log.entries().first().clipCount, 0);
}

// One row: what the user decides and how the tool would end, then whether the tool runs, the
// logged outcome and count, and the answer. The refused rows set toolOk to true, so a tool run by
// mistake would show as "tool text" and a count of 3.
struct OutcomeCase {
    Decision decision;
    bool toolOk;
    bool ran;
    Outcome logged;
    qint64 clipCount;
    bool ok;
    const char* text;
};

class MCPRequestGateOutcomeTest : public MCPRequestGateTest, public ::testing::WithParamInterface<OutcomeCase> { };

TEST_P(MCPRequestGateOutcomeTest, DecisionAndToolGiveTheAnswerAndTheLogEntry)
{
    const OutcomeCase& c = GetParam();
    approvals.decision = c.decision;
    tools.outcome = c.toolOk ? MCPToolOutcome{true, "tool text", 3} : MCPToolOutcome{false, "No clip with that id.", 0};
    const MCPToolResult result = call(QStringLiteral("get_clip"), R"({"id":"x"})");

    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.text, QString::fromUtf8(c.text));
    // Checks the arguments too: they must reach the tool as they were sent.
    EXPECT_EQ(tools.ran, c.ran ? QStringList{R"(get_clip {"id":"x"})"} : QStringList());
    // Fatal, because first() on an empty list is undefined.
    ASSERT_EQ(log.entries().size(), 1);
    const MCPLogEntry& entry = log.entries().first();
    EXPECT_EQ(entry.outcome, c.logged);
    EXPECT_EQ(entry.clipCount, c.clipCount);
    EXPECT_EQ(entry.client, "Claude (Terminal)");
    EXPECT_EQ(entry.request, "Read one clip in full");
}

// allowOnce, allowForHour and allowAlways log the same outcome; a grant already in force logs
// allowedByGrant. A failing tool overrides both: with grantActive and toolOk false the entry is
// failed with a count of 0. "tool text" stands in four rows, so the test names need the row's
// index to differ.
INSTANTIATE_TEST_SUITE_P(
    Paths, MCPRequestGateOutcomeTest,
    ::testing::Values(
        OutcomeCase{Decision::deny, true, false, Outcome::denied, 0, false, "The user declined this request."},
        OutcomeCase{Decision::timeout, true, false, Outcome::timedOut, 0, false,
                    "The user didn't respond, so Pindra declined the request."},
        OutcomeCase{Decision::allowOnce, true, true, Outcome::allowed, 3, true, "tool text"},
        OutcomeCase{Decision::allowForHour, true, true, Outcome::allowed, 3, true, "tool text"},
        OutcomeCase{Decision::allowAlways, true, true, Outcome::allowed, 3, true, "tool text"},
        OutcomeCase{Decision::grantActive, true, true, Outcome::allowedByGrant, 3, true, "tool text"},
        OutcomeCase{Decision::allowOnce, false, true, Outcome::failed, 0, false, "No clip with that id."},
        OutcomeCase{Decision::grantActive, false, true, Outcome::failed, 0, false, "No clip with that id."}),
    [](const auto& info) { return test::numberedCaseName(info.index, info.param.text); });

TEST_F(MCPRequestGateTest, WritesAreAskedAsWritesAndLoggedWhenTheyFinish)
{
    approvals.held = true;
    std::optional<MCPToolResult> result;
    // Goes to the gate directly, as call() expects its answer before it returns and this one is
    // held.
    gate.handleToolCall({"Cursor", std::nullopt}, "save_clip", R"({"text":"note","pinned":true})",
                        [&](MCPToolResult answer) { result = answer; });
    ASSERT_EQ(approvals.asked.size(), 1);
    EXPECT_TRUE(approvals.asked.first().isWrite);
    EXPECT_EQ(approvals.asked.first().summary, "Save a new clip: “\u2068note\u2069” (pinned)");

    // Switching access off while the request waits does not cancel it.
    settings.setEnabled(false);
    clock.advance(42);
    approvals.pending(Decision::allowOnce);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    ASSERT_EQ(log.entries().size(), 1);
    // The clock moved by 42 between request and decision, and the entry carries the later time: it
    // is dated when the call ends, not when it arrives.
    EXPECT_EQ(log.entries().first().date, clock.now());
    EXPECT_EQ(log.entries().first().client, "Cursor");

    // call() needs immediate answers again, and access has to be back on, or the gate would block
    // the call before asking.
    approvals.held = false;
    settings.setEnabled(true);
    call("list_boards");
    EXPECT_FALSE(approvals.asked.last().isWrite);
}

// The gate with the real approval centre and tools over a history.
class MCPRequestGateEndToEndTest : public test::HistoryFixture {
protected:
    // Built in order of need: the tools take the manager, and the gate takes both. The pointers
    // are declared in the same order, so the gate is destroyed first and the manager last.
    void SetUp() override
    {
        QDir().mkpath(storeFolder());
        settings.setEnabled(true);
        manager = makeManager();
        tools = std::make_unique<MCPTools>(MCPTools::Dependencies{manager.get(), nullptr, clock});
        gate = std::make_unique<MCPRequestGate>(
            MCPRequestGate::Dependencies{settings, center, *tools, log, clock, manager.get()});
    }

    // A caller whose application was found, as the socket server names it.
    static MCPCaller known(const QString& label, const QString& appID = QStringLiteral("com.example.Claude"))
    {
        // The key is made from the label and the application's ID, so the same label under another
        // ID shares no grant.
        return {label, MCPCaller::grantKeyOf(label, appID)};
    }

    // The outer pointer is never null; the optional inside stays empty until the gate answers. The
    // callback shares ownership, so an answer may arrive after this function has returned.
    std::shared_ptr<std::optional<MCPToolResult>> call(const MCPCaller& caller, const QString& tool,
                                                       const QByteArray& arguments = "{}")
    {
        auto result = std::make_shared<std::optional<MCPToolResult>>();
        gate->handleToolCall(caller, tool, arguments, [result](MCPToolResult answer) { *result = answer; });
        return result;
    }
    std::shared_ptr<std::optional<MCPToolResult>> call(const QString& label, const QString& tool,
                                                       const QByteArray& arguments = "{}")
    {
        return call(known(label), tool, arguments);
    }

    InMemoryPreferences prefs;
    MCPSettings settings{prefs};
    RecordingSounds sounds;
    MCPApprovalCenter center{{prefs, clock, scheduler, &sounds}};
    MCPLogStore log{{secureStore, executor, clock, storeFolder()}};
    std::unique_ptr<ClipboardManager> manager;
    std::unique_ptr<MCPTools> tools;
    std::unique_ptr<MCPRequestGate> gate;
};

TEST_F(MCPRequestGateEndToEndTest, AnswersOnTheCardDecideAndAreLogged)
{
    auto unknown = call("Claude", "get_clip", R"({"id":"11111111-1111-4111-8111-111111111111"})");
    EXPECT_FALSE(*unknown) << "answered before the user";
    // The tool and the log have run by the time this returns, which is why the checks can follow
    // directly.
    center.answer(MCPApprovalDecision::allowOnce);
    ASSERT_TRUE(*unknown);
    EXPECT_EQ((*unknown)->text, "No clip with that id.");
    // Allowed by the user, yet logged as failed, since no clip has that id. The newest entry comes
    // first in entries().
    EXPECT_EQ(log.entries().first().outcome, Outcome::failed);
    EXPECT_EQ(log.entries().first().clipCount, 0);

    auto boards = call("Claude", "list_boards");
    center.answer(MCPApprovalDecision::allowAlways);
    ASSERT_TRUE(*boards);
    EXPECT_TRUE((*boards)->ok);
    EXPECT_EQ(log.entries().first().outcome, Outcome::allowed);
    EXPECT_EQ(log.entries().first().clipCount, 0);

    // The "Always" given for list_boards covers this caller's other tools too, writes included.
    auto saved = call("Claude", "save_clip", R"({"text":"from the AI"})");
    ASSERT_TRUE(*saved) << "always allowed: no card";
    EXPECT_TRUE((*saved)->ok);
    EXPECT_EQ(log.entries().first().outcome, Outcome::allowedByGrant);
    EXPECT_EQ(log.entries().first().clipCount, 1);
    EXPECT_EQ(manager->items().first().content, "from the AI");

    // Another label means another key, so the grant above does not reach this call and a card
    // appears.
    auto ignored = call("Cursor", "delete_clip", "{\"id\":\"" + uuidText(manager->items().first().id).toUtf8() + "\"}");
    EXPECT_EQ(center.current()->summary, "Move the clip “\u2068from the AI\u2069” to Trash");
    // Runs out the card's time limit without an answer; the clip must then be left as it was.
    scheduler.advance(60);
    ASSERT_TRUE(*ignored);
    EXPECT_EQ((*ignored)->text, "The user didn't respond, so Pindra declined the request.");
    EXPECT_EQ(log.entries().first().outcome, Outcome::timedOut);
    EXPECT_FALSE(manager->items().first().isDeleted);
    // One entry for each of the four calls: failed, allowed, allowedByGrant, timedOut.
    EXPECT_EQ(log.entries().size(), 4);
}

TEST_F(MCPRequestGateEndToEndTest, PermissionsNeedTheSameCallingApplication)
{
    // Answered "Always" for Claude started by its own application.
    auto first = call("Claude", "list_boards");
    center.answer(MCPApprovalDecision::allowAlways);
    ASSERT_TRUE(*first);

    struct Case {
        const char* name;
        MCPCaller caller;
    };
    const QList<Case> table{
        // Any program can call itself "Claude": without a calling
        // application nothing remembered applies.
        {"no calling application", MCPCaller{"Claude", std::nullopt}},
        // The same label from another application's entry.
        {"another application", known("Claude", "org.example.Impostor")},
    };
    // Both rows get "Always" after their card, but the first has no key, so the second alone can
    // leave a permission behind.
    for (const auto& row : table) {
        auto asked = call(row.caller, "list_boards");
        EXPECT_FALSE(*asked) << row.name << ": the card is shown";
        ASSERT_TRUE(center.current()) << row.name;
        EXPECT_EQ(center.current()->client, "Claude") << row.name << ": the card reads as before";
        center.answer(MCPApprovalDecision::allowAlways);
        ASSERT_TRUE(*asked) << row.name;
    }
    // "Always" without a calling application was not remembered.
    auto again = call(MCPCaller{"Claude", std::nullopt}, "list_boards");
    EXPECT_FALSE(*again);
    center.answer(MCPApprovalDecision::allowForHour);
    auto hour = call(MCPCaller{"Claude", std::nullopt}, "list_boards");
    EXPECT_FALSE(*hour) << "nor is a one-hour grant";
    center.answer(MCPApprovalDecision::deny);
    QStringList labels;
    for (const auto& permission : center.permissions())
        labels << permission.label();
    // Two permissions with the same label, one per application. The answers given to the caller
    // without a key added none.
    EXPECT_EQ(labels, (QStringList{"Claude", "Claude"}));

    auto still = call("Claude", "save_clip", R"({"text":"x"})");
    EXPECT_TRUE(*still) << "the first application keeps its permission";
}

} // namespace
} // namespace pindra
