/*
 * Builds demo scripts and plays them in a loop. The builder folds pauses into the step that
 * follows them; the player walks the script with `m_next`, running actions at once until a step
 * has a pause, then leaves the rest to one scheduler timer that re-enters `advance()`. At the end
 * a fresh script is asked of the model.
 */
#include "onboarding/DemoPlayer.h"

#include "platform/Scheduler.h"

#include <QPointer>
#include <QString>

namespace pindra {

void DemoScriptBuilder::run(std::function<void()> action)
{
    // Pauses add up until an action takes them: 0.5 and 0.2 before one `run` make a single step of
    // 0.7.
    m_steps << DemoStep{m_pending, std::move(action)};
    m_pending = 0;
}

void DemoScriptBuilder::type(const QString& text, double secondsPerCharacter, std::function<void(QChar)> append)
{
    for (const QChar character : text) {
        run([append, character] { append(character); });
        pause(secondsPerCharacter);
    }
}

DemoScript DemoScriptBuilder::finish()
{
    if (m_pending > 0)
        m_steps << DemoStep{m_pending, {}};
    m_pending = 0;
    // Leaves the builder empty, ready for another script.
    return std::exchange(m_steps, {});
}

DemoPlayer::DemoPlayer(DemoModel& model, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_scheduler(scheduler)
{
}

DemoPlayer::~DemoPlayer()
{
    stopTimer();
}

void DemoPlayer::start(bool reduceMotion)
{
    stopTimer();
    m_running = false;
    m_runs = 0;
    if (reduceMotion) {
        // No run begins, so `runCount()` stays 0.
        m_model.applyFinalState();
        return;
    }
    m_running = true;
    beginRun();
}

void DemoPlayer::cancel()
{
    if (!m_running)
        return;
    stopTimer();
    // Cleared before the actions run, so an action that calls `cancel()` again returns at once.
    m_running = false;
    // Every pause left returns at once: the run goes to its end.
    while (m_next < m_script.size()) {
        const DemoStep& step = m_script[m_next++];
        if (step.action)
            step.action();
    }
}

void DemoPlayer::beginRun()
{
    m_script = m_model.script();
    m_next = 0;
    ++m_runs;
    // A script without any pause would spin; it plays once.
    bool pauses = false;
    for (const DemoStep& step : std::as_const(m_script))
        pauses = pauses || step.pause > 0;
    if (!pauses) {
        for (const DemoStep& step : std::as_const(m_script)) {
            if (step.action)
                step.action();
        }
        m_running = false;
        return;
    }
    advance();
}

void DemoPlayer::advance()
{
    while (m_running) {
        if (m_next >= m_script.size()) {
            beginRun();
            return;
        }
        const DemoStep& step = m_script[m_next];
        if (step.pause > 0) {
            m_timer = m_scheduler.schedule(step.pause, [self = QPointer<DemoPlayer>(this)] {
                if (!self || !self->m_running)
                    return;
                self->m_timer = 0;
                // Copied, and the index moved on, before the action runs: the action may restart
                // the player, which replaces `m_script`, or cancel it, which must go on after this
                // step.
                const DemoStep due = self->m_script[self->m_next++];
                if (due.action)
                    due.action();
                self->advance();
            });
            return;
        }
        ++m_next;
        if (step.action)
            step.action();
    }
}

void DemoPlayer::stopTimer()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
}

} // namespace pindra
