#include "ui/Transitions.h"

#include <algorithm>

namespace pindra {

namespace AnimationTimings {

Animation easeInOut(double seconds)
{
    return Animation::timingCurve(0.42, 0, 0.58, 1, seconds);
}

Animation easeOut(double seconds)
{
    Animation animation = Animation::timingCurve(0, 0, 0.58, 1, seconds);
    animation.kind = Animation::Kind::easeOut;
    return animation;
}

Animation standard()
{
    return easeInOut(0.35);
}

Animation spring(double response, double dampingFraction, bool reduceMotion)
{
    return reduceMotion ? Animation::dsQuick() : Animation::spring(response, dampingFraction);
}

Animation none()
{
    Animation animation;
    animation.durationMs = 0;
    animation.curve = QEasingCurve(QEasingCurve::Linear);
    return animation;
}

bool isInstant(const Animation& animation)
{
    return animation.durationMs <= 0;
}

} // namespace AnimationTimings

AnimatedValue::AnimatedValue(qreal start, QObject* parent)
    : QObject(parent)
    , m_from(start)
    , m_to(start)
{
    m_run.setStartValue(0.0);
    m_run.setEndValue(1.0);
    connect(&m_run, &QVariantAnimation::valueChanged, this, [this] {
        if (isRunning())
            Q_EMIT stepped(value());
    });
    connect(&m_run, &QVariantAnimation::finished, this, &AnimatedValue::ended);
}

void AnimatedValue::moveTo(qreal target, const Animation& timing, std::function<void()> done)
{
    const qreal start = value();
    m_run.stop();
    m_done = std::move(done);
    m_from = start;
    m_to = target;
    m_timing = timing;
    if (AnimationTimings::isInstant(timing)) {
        ended();
        return;
    }
    m_run.setDuration(timing.durationMs);
    m_run.start();
}

void AnimatedValue::jumpTo(qreal target)
{
    m_run.stop();
    m_done = nullptr;
    m_from = m_to = target;
}

void AnimatedValue::finish()
{
    if (isRunning())
        m_run.setCurrentTime(m_run.duration());
}

qreal AnimatedValue::value() const
{
    if (!isRunning())
        return m_to;
    return m_from + (m_to - m_from) * m_timing.valueForProgress(m_run.currentValue().toReal());
}

void AnimatedValue::ended()
{
    Q_EMIT stepped(m_to);
    if (auto done = std::exchange(m_done, nullptr))
        done();
}

} // namespace pindra
