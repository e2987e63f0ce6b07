/*
 * Takes a tool call from an application through a fixed order of checks and answers it through
 * `done`. The name must be in the catalogue, access must be on, and the approval center must
 * decide before the tool runner is reached. The approval and the tool both answer through
 * callbacks, so the later steps may run long after handleToolCall has returned. From the access
 * check on, an outcome is logged before the answer is given, as long as the gate still exists.
 */
#include "mcp/MCPRequestGate.h"

#include "core/ClipboardManager.h"
#include "mcp/MCPLogStore.h"
#include "mcp/MCPRequestSummary.h"
#include "mcp/MCPSettings.h"
#include "mcp/ToolCatalogue.h"

namespace pindra {

namespace {

// Exact, case-sensitive: the first definition whose name is this text.
bool isCatalogueTool(const QString& tool)
{
    // Compared as UTF-8 bytes with the stored length, so a name holding a null character is not
    // cut short and taken for a shorter one.
    const QByteArray name = tool.toUtf8();
    for (const rapidjson::Value& definition : toolCatalogue().GetArray()) {
        const auto found = definition.FindMember("name");
        if (found != definition.MemberEnd() && found->value.IsString()
            && QByteArrayView(found->value.GetString(), qsizetype(found->value.GetStringLength())) == name)
            return true;
    }
    return false;
}

} // namespace

const QString MCPRequestGate::kAccessOffText = QStringLiteral(
    "AI access to Pindra is turned off. The user can turn it on in Pindra \u2192 AI Tools.");
const QString MCPRequestGate::kDeniedText = QStringLiteral("The user declined this request.");
const QString MCPRequestGate::kTimedOutText = QStringLiteral(
    "The user didn't respond, so Pindra declined the request.");

MCPRequestGate::MCPRequestGate(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_settings(deps.settings)
    , m_approvals(deps.approvals)
    , m_tools(deps.tools)
    , m_log(deps.log)
    , m_clock(deps.clock)
    , m_history(deps.history)
{
}

QString MCPRequestGate::unknownToolText(const QString& tool)
{
    return QStringLiteral("Unknown tool ") + tool + QLatin1Char('.');
}

void MCPRequestGate::finish(const QString& client, const QString& summary, MCPLogEntry::Outcome outcome,
                            qint64 clipCount)
{
    MCPLogEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = m_clock.now();
    entry.client = client;
    entry.request = summary;
    entry.outcome = outcome;
    entry.clipCount = clipCount;
    m_log.append(entry);
}

void MCPRequestGate::handleToolCall(const MCPCaller& caller, const QString& tool, const QByteArray& argumentsJson,
                                    std::function<void(MCPToolResult)> done)
{
    const QString& client = caller.label;
    // Comes before the summary and the log, so a name the application made up reaches neither the
    // user nor the log.
    if (!isCatalogueTool(tool)) {
        done({false, unknownToolText(tool)});
        return;
    }
    // The same parsed arguments go into the summary and later into the tool, so what runs is what
    // the user was asked about.
    const MCPToolArguments arguments(argumentsJson);
    // Made before the wait, so the log keeps the wording of the request even if the clip changes
    // or goes in the meantime.
    const QString summary = approvalSummary(tool, arguments, m_history.data());
    // Read once: switching access off later does not cancel a waiting request.
    if (!m_settings.isEnabled()) {
        finish(client, summary, MCPLogEntry::Outcome::blockedOff, 0);
        done({false, kAccessOffText});
        return;
    }
    const bool isWrite = writeToolNames().contains(tool);
    // The answer can come after the gate is destroyed; the guarded pointer then reads null, where
    // a captured `this` would dangle.
    QPointer<MCPRequestGate> self(this);
    m_approvals.requestApproval(
        caller, summary, isWrite,
        [self, client, tool, arguments, summary, done = std::move(done)](MCPApprovalDecision decision) mutable {
            // Without the gate there is no log or tool runner to reach, but the caller still gets
            // its answer.
            if (!self) {
                done({false, kTimedOutText});
                return;
            }
            if (decision == MCPApprovalDecision::deny) {
                self->finish(client, summary, MCPLogEntry::Outcome::denied, 0);
                done({false, kDeniedText});
                return;
            }
            if (decision == MCPApprovalDecision::timeout) {
                self->finish(client, summary, MCPLogEntry::Outcome::timedOut, 0);
                done({false, kTimedOutText});
                return;
            }
            // Every decision other than deny and timeout gets here and runs the tool, so a new
            // decision that must not run it needs a branch above.
            const bool byGrant = decision == MCPApprovalDecision::grantActive;
            self->m_tools.runTool(tool, arguments,
                                  [self, client, summary, byGrant, done = std::move(done)](MCPToolOutcome outcome) {
                                      // Failure outranks the grant: a tool that fails under an
                                      // active grant is logged as failed, one that succeeds as
                                      // allowedByGrant.
                                      const auto logged = !outcome.ok ? MCPLogEntry::Outcome::failed
                                                          : byGrant   ? MCPLogEntry::Outcome::allowedByGrant
                                                                      : MCPLogEntry::Outcome::allowed;
                                      // Checked again because the gate may go while the tool runs;
                                      // the result is then delivered without a log entry.
                                      if (self)
                                          self->finish(client, summary, logged, outcome.clipCount);
                                      done({outcome.ok, outcome.text});
                                  });
        });
}

} // namespace pindra
