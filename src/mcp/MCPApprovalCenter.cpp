/*
 * Decides whether a tool call may run, either passing it at once when a remembered permission
 * covers it or queueing it until the user answers or its time runs out. A request moves from the
 * queue into the single current slot in showNext; answer empties that slot, reports the decision
 * and pulls the next one. Permissions are checked on arrival and again when a request's turn
 * comes, so one answer can release others already waiting. Completions run synchronously inside
 * these calls and may ask again, so the state is put in order before one is invoked.
 */
#include "mcp/MCPApprovalCenter.h"

#include <QPointer>

#include <algorithm>

namespace pindra {

namespace {
MCPApprovalCenter* g_shared = nullptr;
} // namespace

MCPApprovalCenter::MCPApprovalCenter(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_preferences(deps.preferences)
    , m_clock(deps.clock)
    , m_scheduler(deps.scheduler)
    , m_sounds(deps.sounds)
{
    // Anything but an array of texts reads as nobody.
    const QStringList stored = m_preferences.textArray(QLatin1String(kAlwaysAllowedKey)).value_or(QStringList());
    m_alwaysAllowed = QSet<QString>(stored.cbegin(), stored.cend());
}

MCPApprovalCenter::~MCPApprovalCenter()
{
    m_scheduler.cancel(m_timeout);
    if (g_shared == this)
        g_shared = nullptr;
}

MCPApprovalCenter* MCPApprovalCenter::shared()
{
    return g_shared;
}

void MCPApprovalCenter::setShared(MCPApprovalCenter* center)
{
    g_shared = center;
}

void MCPApprovalCenter::requestApproval(const MCPCaller& caller, const QString& summary, bool isWrite,
                                        std::function<void(Decision)> completion)
{
    if (isGranted(caller.grantKey, isWrite)) {
        completion(Decision::grantActive);
        return;
    }
    m_queue.push_back({Request{QUuid::createUuid(), caller.label, summary, isWrite, m_clock.now(), caller.grantKey},
                       std::move(completion)});
    setQueuedCount(qint64(m_queue.size()));
    showNext();
}

bool MCPApprovalCenter::isGranted(const std::optional<QString>& grantKey, bool isWrite) const
{
    // A caller whose application is unknown could be any program.
    if (!grantKey)
        return false;
    if (m_alwaysAllowed.contains(*grantKey))
        return true;
    // An hour grant covers reads only, so a write stops here even while the grant is live: it
    // needs an always-allowed application or a new answer.
    if (isWrite)
        return false;
    const auto grant = m_grants.constFind(*grantKey);
    // The end itself lies outside the grant: one given at 10:00:00 still covers 10:59:59 but not
    // 11:00:00.
    return grant != m_grants.cend() && *grant > m_clock.now();
}

void MCPApprovalCenter::showNext()
{
    if (m_current)
        return;
    if (m_queue.empty()) {
        setQueuedCount(0);
        hidePanel();
        return;
    }
    // Taken off the queue before its completion can run, because a completion that calls
    // requestApproval comes back into this method and must not meet the same entry.
    Pending next = std::move(m_queue.front());
    m_queue.pop_front();
    setQueuedCount(qint64(m_queue.size()));
    if (isGranted(next.request.grantKey, next.request.isWrite)) {
        // An earlier answer allowed its application: it runs without being shown.
        next.completion(Decision::grantActive);
        showNext();
        return;
    }
    m_current = std::move(next.request);
    m_currentCompletion = std::move(next.completion);
    Q_EMIT currentChanged();
    presentPanel();
    // Each shown request gets its own 60 seconds; the timer goes with the centre.
    m_scheduler.cancel(m_timeout);
    QPointer<MCPApprovalCenter> self(this);
    m_timeout = m_scheduler.schedule(kTimeoutSeconds, [self] {
        if (!self)
            return;
        // This timer has already fired, so its id is dropped before answer would cancel it.
        self->m_timeout = Scheduler::kNoTimer;
        self->answer(Decision::timeout);
    });
}

void MCPApprovalCenter::answer(Decision decision)
{
    if (!m_current)
        return;
    m_scheduler.cancel(m_timeout);
    m_timeout = Scheduler::kNoTimer;
    const Request request = *m_current;
    // Without a key the answer lets this request run and is not remembered.
    if (decision == Decision::allowAlways && request.grantKey) {
        m_alwaysAllowed.insert(*request.grantKey);
        Q_EMIT alwaysAllowedChanged();
        saveAlwaysAllowed();
    }
    // For a write, this choice lets the one request run and stores nothing. A new grant for the
    // same key replaces the earlier end.
    if (decision == Decision::allowForHour && !request.isWrite && request.grantKey) {
        m_grants.insert(*request.grantKey, m_clock.now().addingSeconds(kGrantSeconds));
        Q_EMIT grantsChanged();
    }
    // The request leaves the screen before its caller hears the answer, so
    // a caller that asks again at once queues behind the others.
    std::function<void(Decision)> completion = std::move(m_currentCompletion);
    m_currentCompletion = nullptr;
    m_current.reset();
    Q_EMIT currentChanged();
    // With B waiting, a caller of A that asks for C here makes the queue B, C, and the nested
    // showNext already shows B; the call below then finds a current request and returns.
    completion(decision);
    showNext();
}

void MCPApprovalCenter::presentPanel()
{
    if (m_panel)
        m_panel->present();
    // On every presentation, whatever the sound preference says.
    if (m_sounds)
        m_sounds->play(QLatin1String(kPresentSound));
}

void MCPApprovalCenter::hidePanel()
{
    if (m_panel)
        m_panel->hide();
}

void MCPApprovalCenter::setQueuedCount(qint64 count)
{
    if (m_queuedCount == count)
        return;
    m_queuedCount = count;
    Q_EMIT queuedCountChanged();
}

QList<MCPApprovalCenter::Permission> MCPApprovalCenter::permissions() const
{
    QStringList always(m_alwaysAllowed.cbegin(), m_alwaysAllowed.cend());
    std::sort(always.begin(), always.end());
    QList<Permission> rows;
    for (const QString& client : always)
        rows.append({client, std::nullopt});
    QList<Permission> granted;
    const Date now = m_clock.now();
    for (auto it = m_grants.cbegin(); it != m_grants.cend(); ++it) {
        // Ended grants stay in m_grants and are filtered here, so readers of grants() must compare
        // the end themselves. The second test lists an application once when it holds both kinds.
        if (*it > now && !m_alwaysAllowed.contains(it.key()))
            granted.append({it.key(), *it});
    }
    std::sort(granted.begin(), granted.end(), [](const Permission& a, const Permission& b) {
        if (*a.until != *b.until)
            return *a.until > *b.until;
        // Equal ends: a fixed order all the same.
        return a.client < b.client;
    });
    return rows + granted;
}

void MCPApprovalCenter::revoke(const QString& client)
{
    // Both stores are tried, since an hour given for a read can be followed by an always given for
    // a write. A request already on screen still waits for its answer.
    if (m_grants.remove(client) > 0)
        Q_EMIT grantsChanged();
    if (m_alwaysAllowed.remove(client)) {
        Q_EMIT alwaysAllowedChanged();
        saveAlwaysAllowed();
    }
}

void MCPApprovalCenter::saveAlwaysAllowed()
{
    QStringList sorted(m_alwaysAllowed.cbegin(), m_alwaysAllowed.cend());
    // QSet has no defined order; sorting makes the same set store the same list.
    std::sort(sorted.begin(), sorted.end());
    QVariantList stored;
    for (const QString& client : sorted)
        stored.append(client);
    m_preferences.setValue(QLatin1String(kAlwaysAllowedKey), stored);
}

void MCPApprovalCenter::resetPermissions()
{
    m_grants.clear();
    m_alwaysAllowed.clear();
    // Signalled once both stores are empty, so a listener to either sees the final state.
    Q_EMIT grantsChanged();
    Q_EMIT alwaysAllowedChanged();
    saveAlwaysAllowed();
}

} // namespace pindra
