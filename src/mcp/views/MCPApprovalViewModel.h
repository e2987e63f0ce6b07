#pragma once

#include "mcp/MCPApprovalCenter.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QString>

namespace pindra {

// What the approval card shows for one request.
struct MCPApprovalPromptContent {
    QString client;
    QString summary;
    bool isWrite = false;
    qint64 queuedCount = 0;
    qint64 secondsLeft = 0;

    bool operator==(const MCPApprovalPromptContent&) const = default;

    enum class ButtonStyle { ghost, secondary, primary };
    enum class ButtonKey { none, cancel, defaultAction };
    struct Button {
        QString text;
        MCPApprovalDecision decision = MCPApprovalDecision::deny;
        ButtonStyle style = ButtonStyle::secondary;
        ButtonKey key = ButtonKey::none;
        // Tooltip; empty for none.
        QString help;

        bool operator==(const Button&) const = default;
    };

    // "<client> wants to read your clipboard" or "… change your clipboard".
    QString title() const;
    // "Answer to continue", or "<n> more waiting".
    QString waitingLine() const;
    // The line under the summary and its symbol.
    QString reassurance() const;
    QString reassuranceSymbol() const;
    // "<n>s", never below 0.
    QString countdown() const;
    // Deny first; the countdown and a flexible space follow it on the card,
    // then the others in this order. "For 1 Hour" is offered for reads only.
    QList<Button> buttons() const;
};

// The approval panel's state: the centre's request on screen and a clock
// that ticks once a second while the panel is shown, for the countdown.
class MCPApprovalViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kTickSeconds = 1.0;
    static constexpr double kCountdownSeconds = 60;
    // How long a card must have been fully shown before its answers count,
    // so that no program can click "Always" before a person could read it.
    static constexpr double kInputDelaySeconds = 0.5;

    MCPApprovalViewModel(MCPApprovalCenter& center, const Clock& clock, Scheduler& scheduler,
                         QObject* parent = nullptr);
    ~MCPApprovalViewModel() override;

    // The ticker runs between these two.
    void startTicking();
    void stopTicking();
    bool isTicking() const { return m_ticker != Scheduler::kNoTimer; }

    Date now() const { return m_now; }
    // Whole seconds left of the 60 counted from the request's arrival, never
    // below 0; 0 with nothing on screen.
    qint64 secondsLeft() const;
    // With nothing on screen: "An AI app", no summary, a read, 0 seconds.
    MCPApprovalPromptContent content() const;
    // Answers the request on screen; ignored until the card has been fully
    // shown for `kInputDelaySeconds`.
    void answer(MCPApprovalDecision decision);

    // The panel starts to show a card: answers wait again.
    void cardPresenting();
    // The card has faded in completely; answers count once the delay is over.
    void cardFullyShown();
    bool acceptsAnswers() const { return m_acceptsAnswers; }

Q_SIGNALS:
    void changed();

private:
    void tick();

    MCPApprovalCenter& m_center;
    const Clock& m_clock;
    Scheduler& m_scheduler;
    Date m_now;
    Scheduler::TimerId m_ticker = Scheduler::kNoTimer;
    bool m_acceptsAnswers = false;
    Scheduler::TimerId m_inputDelay = Scheduler::kNoTimer;
};

} // namespace pindra
