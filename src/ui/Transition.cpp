/*
 * Blends colours and numbers by a progress, and runs the 0-to-1 animation that gives a widget's
 * painting that progress. start() keeps the Animation and runs it; each step repaints the target,
 * then emits advanced(). The end clears m_running first, so the last repaint and signal already
 * find progress() at 1.
 */
#include "ui/Transition.h"

#include <QVariantAnimation>
#include <QWidget>

namespace pindra {

QColor mixColor(const QColor& from, const QColor& to, qreal progress)
{
    if (progress <= 0)
        return from;
    if (progress >= 1)
        return to;
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [&](float x, float y) { return float(x + (y - x) * progress); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

Color mixColor(const Color& from, const Color& to, qreal progress)
{
    return Color(mixColor(from.light(), to.light(), progress), mixColor(from.dark(), to.dark(), progress));
}

// Unlike the colour blend this is not clamped: from 10 to 20 at 1.2 gives 22, so an overshoot
// survives.
qreal mixValue(qreal from, qreal to, qreal progress)
{
    return from + (to - from) * progress;
}

Transition::Transition(QWidget* target)
    : QObject(target)
    , m_target(target)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] {
        m_target->update();
        Q_EMIT advanced();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_running.reset();
        m_target->update();
        Q_EMIT advanced();
    });
}

void Transition::start(const Animation& animation)
{
    m_animation->stop();
    m_running = animation;
    // A duration of 0 becomes 1 ms, so every start still ends through finished.
    m_animation->setDuration(qMax(1, animation.durationMs));
    m_animation->setEasingCurve(animation.curve);
    m_animation->start();
    m_target->update();
}

qreal Transition::progress() const
{
    if (!m_running)
        return 1.0;
    return m_animation->currentValue().toReal();
}

std::optional<Animation> Transition::running() const
{
    return m_running;
}

} // namespace pindra
