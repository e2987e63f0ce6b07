#pragma once

#include "ui/DesignTokens.h"

#include <QObject>
#include <QSizeF>
#include <QVariantAnimation>

#include <functional>

class QWidget;

namespace pindra {

// Timings the panels name besides the design tokens' own.
namespace AnimationTimings {

// The standard curves over a duration in seconds.
Animation easeInOut(double seconds);
Animation easeOut(double seconds);
// The timing of a change that names no curve: an ease-in-out of 0.35 s.
Animation standard();
// No animation: the change shows at once.
Animation none();
bool isInstant(const Animation& animation);
// A spring, or the quick ease-out while the shared Appearance asks for
// reduced motion (read at the call).
Animation springOrQuick(double response, double dampingFraction);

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
    // The timing of the last move.
    const Animation& timing() const { return m_timing; }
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

// A view's presence between 0 (gone) and 1 (there), moved from wherever it
// stands, so a view can enter, leave, or turn back halfway. The view draws
// itself from presence(), e.g. through transitionFrame(). Main thread only.
class PresenceTransition : public QObject {
    Q_OBJECT

public:
    explicit PresenceTransition(bool present, QObject* parent = nullptr);

    // Heads for 1 (present) or 0; nothing when already there or on the way.
    void setPresent(bool present, const Animation& timing);
    // Where it is heading (or stands).
    bool isPresent() const { return m_present; }
    bool isRunning() const { return m_value.isRunning(); }
    // Jumps to the end of the current move.
    void finish() { m_value.finish(); }
    // The eased presence now; a spring may overshoot 1 for a moment.
    qreal presence() const { return m_value.value(); }
    // The timing of the last move, for checking which curve a change took.
    const Animation& timing() const { return m_timing; }
    // Runs from 0 to 1 over the move; tests drive it with setCurrentTime.
    QVariantAnimation& animation() { return m_value.clock(); }

Q_SIGNALS:
    void presenceChanged(qreal presence);
    // A move has ended, at 1 or at 0.
    void settled(bool present);

private:
    AnimatedValue m_value;
    Animation m_timing;
    bool m_present;
};

// How a view comes in and goes: a fade; a fade with a scale from nothing
// about its centre; a fade with a slide in from its own bottom, top or
// trailing edge.
enum class TransitionStyle { opacity, scale, moveFromBottom, moveFromTop, moveFromTrailing };

// The look of a view at `presence` (0: gone, 1: in place) in a box of `size`.
struct TransitionFrame {
    qreal opacity = 1;
    qreal scale = 1;
    qreal offsetY = 0;
    qreal offsetX = 0;
    bool operator==(const TransitionFrame&) const = default;
};
TransitionFrame transitionFrame(TransitionStyle style, qreal presence, QSizeF size);

// Plays `style` on `widget` as it comes in, with `timing`; afterwards the
// widget draws directly again. The animation is a child of the widget; none
// when the widget already carries an effect of its own.
QVariantAnimation* transitionIn(QWidget* widget, TransitionStyle style, const Animation& timing);

// Plays `style` backwards on a picture of `widget` left in its place above
// its siblings, so the widget itself may go at once. The picture (named
// "transitionGhost") takes no clicks and deletes itself at the end; the
// animation is its child. None when the widget is not on screen.
QVariantAnimation* transitionOut(QWidget* widget, TransitionStyle style, const Animation& timing);

} // namespace pindra
