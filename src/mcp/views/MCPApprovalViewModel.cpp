/*
 * Turns the approval centre's current request into the words, buttons and countdown of the card,
 * and hands the chosen answer back to the centre. `content()` is built afresh on each call from
 * the centre and `m_now`, so a listener reads it again whenever `changed()` fires. `m_now` moves
 * when ticking starts and on each tick, not when it is read. Answers pass through a gate,
 * `m_acceptsAnswers`: a new current request closes it, and it opens again once `cardFullyShown()`
 * has been called and its delay has run out.
 */
#include "mcp/views/MCPApprovalViewModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

QString text(const char* source)
{
    // The placeholder is filled after translation, so a translation may put %1 wherever its
    // grammar needs it.
    return QCoreApplication::translate("MCPApprovalPrompt", source);
}

} // namespace

QString MCPApprovalPromptContent::title() const
{
    return isWrite ? text("%1 wants to change your clipboard").arg(client)
                   : text("%1 wants to read your clipboard").arg(client);
}

QString MCPApprovalPromptContent::waitingLine() const
{
    if (queuedCount < 1)
        return text("Answer to continue");
    return text("%1 more waiting").arg(queuedCount);
}

QString MCPApprovalPromptContent::reassurance() const
{
    return isWrite ? text("Deleted clips go to Trash, where you can restore them.")
                   : text("Passwords, keys and tokens are never shared.");
}

QString MCPApprovalPromptContent::reassuranceSymbol() const
{
    return isWrite ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("lock.shield");
}

QString MCPApprovalPromptContent::countdown() const
{
    return text("%1s").arg(std::max<qint64>(0, secondsLeft));
}

QList<MCPApprovalPromptContent::Button> MCPApprovalPromptContent::buttons() const
{
    using Decision = MCPApprovalDecision;
    QList<Button> list;
    list.append({text("Deny"), Decision::deny, ButtonStyle::ghost, ButtonKey::cancel, {}});
    if (!isWrite)
        list.append({text("For 1 Hour"), Decision::allowForHour, ButtonStyle::secondary, ButtonKey::none, {}});
    // A read gets Deny, For 1 Hour, Always and Allow Once; a write gets Deny, Always and Allow.
    // "Allow" on a write still carries `allowOnce`, so just its label differs.
    list.append({text("Always"), Decision::allowAlways, ButtonStyle::secondary, ButtonKey::none,
                 text("Don't ask again for %1. Revoke it in AI Tools.").arg(client)});
    list.append({isWrite ? text("Allow") : text("Allow Once"),
                 Decision::allowOnce,
                 ButtonStyle::primary,
                 ButtonKey::defaultAction,
                 {}});
    return list;
}

MCPApprovalViewModel::MCPApprovalViewModel(MCPApprovalCenter& center, const Clock& clock, Scheduler& scheduler,
                                           QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_clock(clock)
    , m_scheduler(scheduler)
    , m_now(clock.now())
{
    // Another request on the card is another card to read.
    connect(&m_center, &MCPApprovalCenter::currentChanged, this, &MCPApprovalViewModel::cardPresenting);
    // Connected after `cardPresenting`, and Qt calls slots in the order of connection: whoever
    // hears `changed()` finds the gate already closed for the new request.
    connect(&m_center, &MCPApprovalCenter::currentChanged, this, &MCPApprovalViewModel::changed);
    connect(&m_center, &MCPApprovalCenter::queuedCountChanged, this, &MCPApprovalViewModel::changed);
}

MCPApprovalViewModel::~MCPApprovalViewModel()
{
    // Both timer blocks hold a bare `this`, so neither may outlive the object.
    stopTicking();
    m_scheduler.cancel(m_inputDelay);
}

void MCPApprovalViewModel::cardPresenting()
{
    m_scheduler.cancel(m_inputDelay);
    m_inputDelay = Scheduler::kNoTimer;
    m_acceptsAnswers = false;
}

void MCPApprovalViewModel::cardFullyShown()
{
    // Closes the gate and drops a delay already running, so a second call starts the wait over
    // instead of leaving two timers.
    cardPresenting();
    m_inputDelay = m_scheduler.schedule(kInputDelaySeconds, [this] {
        m_inputDelay = Scheduler::kNoTimer;
        m_acceptsAnswers = true;
    });
}

void MCPApprovalViewModel::startTicking()
{
    // A second ticker would overwrite the id of the first, which could then no longer be
    // cancelled.
    if (isTicking())
        return;
    // The time stood still while the panel was hidden; it is brought up to date before the first
    // tick so the countdown does not open on an old value.
    m_now = m_clock.now();
    m_ticker = m_scheduler.scheduleRepeating(kTickSeconds, [this] { tick(); });
    Q_EMIT changed();
}

void MCPApprovalViewModel::stopTicking()
{
    m_scheduler.cancel(m_ticker);
    m_ticker = Scheduler::kNoTimer;
}

void MCPApprovalViewModel::tick()
{
    m_now = m_clock.now();
    Q_EMIT changed();
}

qint64 MCPApprovalViewModel::secondsLeft() const
{
    const auto& current = m_center.current();
    if (!current)
        return 0;
    // 12.3 s after arrival, 47.7 is cut to 47. A request that came 0.4 s after the last tick gives
    // 60.4, which still reads 60. At 75 s the result is -15, and the line below makes it 0.
    const double left = std::trunc(kCountdownSeconds - m_now.secondsSince(current->createdAt));
    return std::max<qint64>(0, qint64(left));
}

MCPApprovalPromptContent MCPApprovalViewModel::content() const
{
    MCPApprovalPromptContent content;
    const auto& current = m_center.current();
    content.client = current ? current->client : QCoreApplication::translate("MCPApprovalPrompt", "An AI app");
    content.summary = current ? current->summary : QString();
    content.isWrite = current ? current->isWrite : false;
    content.queuedCount = m_center.queuedCount();
    content.secondsLeft = secondsLeft();
    return content;
}

void MCPApprovalViewModel::answer(MCPApprovalDecision decision)
{
    // Clicks and keys that come before a person could have read the card,
    // synthetic ones above all, do nothing.
    if (!m_acceptsAnswers)
        return;
    // The decision goes to whatever request is current now; no request id travels with it.
    m_center.answer(decision);
}

} // namespace pindra
