#pragma once

#include "mcp/MCPToolCall.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <optional>

namespace pindra {

// The answer to one request for approval. The three allows and grantActive
// let the request run; deny and timeout refuse it.
enum class MCPApprovalDecision { allowOnce, allowForHour, allowAlways, deny, timeout, grantActive };

// Asks whether a tool call may run; the request gate calls it.
class MCPApprovalRequester {
public:
    virtual ~MCPApprovalRequester() = default;
    // `completion` is called exactly once, on the main thread, possibly
    // before this returns.
    virtual void requestApproval(const MCPCaller& caller, const QString& summary, bool isWrite,
                                 std::function<void(MCPApprovalDecision)> completion)
        = 0;
};

// The floating panel that shows the request on screen; the card's library
// provides it.
class MCPApprovalPanel {
public:
    virtual ~MCPApprovalPanel() = default;
    // Places the panel at the top right of the screen and fades it in; also
    // when it is already shown.
    virtual void present() = 0;
    // Fades the panel out, if it is shown.
    virtual void hide() = 0;
};

// Holds each AI request until the user answers it: one at a time on screen,
// the others waiting in arrival order, each shown one timing out after 60
// seconds. Remembers one-hour grants (reads only, in memory) and
// applications that are always allowed ("mcpAlwaysAllowed"), both under the
// callers' grant keys; a caller without one is always asked. Main thread only.
class MCPApprovalCenter final : public QObject, public MCPApprovalRequester {
    Q_OBJECT
public:
    using Decision = MCPApprovalDecision;

    static constexpr auto kAlwaysAllowedKey = "mcpAlwaysAllowed";
    static constexpr double kTimeoutSeconds = 60;
    static constexpr double kGrantSeconds = 3600;
    static constexpr auto kPresentSound = "Tink";

    struct Request {
        QUuid id;
        QString client;
        QString summary;
        bool isWrite = false;
        Date createdAt;
        // None: no permission is remembered for this caller.
        std::optional<QString> grantKey;
    };

    // One remembered permission: `until` is empty for an always-allowed
    // application, the grant's end for a one-hour grant. `client` is the
    // grant key, which `revoke` takes.
    struct Permission {
        QString client;
        std::optional<Date> until;

        // The caller's label, as the card showed it.
        QString label() const { return MCPCaller::labelOfGrantKey(client); }

        bool operator==(const Permission&) const = default;
    };

    struct Dependencies {
        Preferences& preferences;
        const Clock& clock;
        Scheduler& scheduler;
        // None: presentations are silent.
        Sounds* sounds = nullptr;
    };

    explicit MCPApprovalCenter(Dependencies deps, QObject* parent = nullptr);
    ~MCPApprovalCenter() override;

    // The instance the application registered; null before that.
    static MCPApprovalCenter* shared();
    static void setShared(MCPApprovalCenter* center);

    // The panel is made by the card's library after the centre; none: the
    // requests still wait, time out and play the sound.
    void setPanel(MCPApprovalPanel* panel) { m_panel = panel; }

    void requestApproval(const MCPCaller& caller, const QString& summary, bool isWrite,
                         std::function<void(Decision)> completion) override;
    // Whether a request would run now without asking; never without a key.
    bool isGranted(const std::optional<QString>& grantKey, bool isWrite) const;
    // Answers the request on screen; nothing when none is shown.
    void answer(Decision decision);

    const std::optional<Request>& current() const { return m_current; }
    qint64 queuedCount() const { return m_queuedCount; }
    const QHash<QString, Date>& grants() const { return m_grants; }
    const QSet<QString>& alwaysAllowed() const { return m_alwaysAllowed; }

    // Always-allowed applications (sorted), then live grants (latest end first).
    QList<Permission> permissions() const;
    void revoke(const QString& client);
    // Stores the always-allowed applications, sorted, under "mcpAlwaysAllowed".
    void saveAlwaysAllowed();
    // Erasing all data: no grants, nobody always allowed, stored at once.
    // Requests waiting or shown stay as they are.
    void resetPermissions();

Q_SIGNALS:
    void currentChanged();
    void queuedCountChanged();
    void grantsChanged();
    void alwaysAllowedChanged();

private:
    struct Pending {
        Request request;
        std::function<void(Decision)> completion;
    };

    void showNext();
    void presentPanel();
    void hidePanel();
    void setQueuedCount(qint64 count);

    Preferences& m_preferences;
    const Clock& m_clock;
    Scheduler& m_scheduler;
    Sounds* m_sounds = nullptr;
    MCPApprovalPanel* m_panel = nullptr;

    std::optional<Request> m_current;
    std::function<void(Decision)> m_currentCompletion;
    qint64 m_queuedCount = 0;
    QHash<QString, Date> m_grants;
    QSet<QString> m_alwaysAllowed;
    std::deque<Pending> m_queue;
    Scheduler::TimerId m_timeout = Scheduler::kNoTimer;
};

} // namespace pindra
