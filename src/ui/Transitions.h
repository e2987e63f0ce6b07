#pragma once

#include "ui/DesignTokens.h"

#include <QObject>
#include <QVariantAnimation>

#include <functional>

namespace pindra {

// Timings the panels name besides the design tokens' own.
namespace AnimationTimings {

// The standard curves over a duration in seconds.
Animation easeInOut(double seconds);
Animation easeOut(double seconds);
// The timing of a change that names no curve: an ease-in-out of 0.35 s.
Animation standard();
// A panel spring; under Reduce Motion the quick ease-out instead.
Animation spring(double response, double dampingFraction, bool reduceMotion);
// No animation: the change shows at once.
Animation none();
bool isInstant(const Animation& animation);

} // namespace AnimationTimings

// A number that moves to a target with the timing of an Animation and
// reports every step. A spring may overshoot the target on its way. Main
// thread only.
class AnimatedValue : public QObject {
    Q_OBJECT
public:
    explicit AnimatedValue(qreal start = 0, QObject* parent = nullptr);

    // Moves from where the value stands now to `target`, at once for an
    // instant timing. `done` runs once when the move ends; a newer move or
    // a jump drops it unrun.
    void moveTo(qreal target, const Animation& timing, std::function<void()> done = {});
    // Stands at `value` at once, without a step report.
    void jumpTo(qreal target);
    // Ends a running move at its target (its `done` runs).
    void finish();

    qreal value() const;
    qreal target() const { return m_to; }
    bool isRunning() const { return m_run.state() == QAbstractAnimation::Running; }
    // The linear clock under the move, for stepping it by hand.
    QVariantAnimation& clock() { return m_run; }

Q_SIGNALS:
    void stepped(qreal value);

private:
    void ended();

    QVariantAnimation m_run;
    Animation m_timing;
    qreal m_from;
    qreal m_to;
    std::function<void()> m_done;
};

} // namespace pindra
