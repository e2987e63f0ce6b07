/*
 * Runs a plain 0-to-1 clock and, at each read, maps it through the move's timing onto the stretch
 * from the starting presence to the target.
 */
#include "ui/PresenceTransition.h"

#include <algorithm>

namespace pindra {

ScaleFadeLook scaleFadeLook(qreal presence)
{
    // A spring's overshoot may grow the view a little, never make it more
    // than opaque or turn it inside out.
    return {std::max<qreal>(0, presence), std::clamp<qreal>(presence, 0, 1)};
}

PresenceTransition::PresenceTransition(bool present, QObject* parent)
    : QObject(parent)
    , m_present(present)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { Q_EMIT presenceChanged(presence()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // The animation has stopped by now, so this sends exactly 0 or 1, wherever the curve
        // ended.
        Q_EMIT presenceChanged(presence());
        Q_EMIT settled(m_present);
    });
}

void PresenceTransition::setPresent(bool present, const Animation& timing)
{
    if (present == m_present)
        return;
    // Read before the fields below change, since presence() depends on them: turned back at 0.6,
    // the new move goes from 0.6 to 0 and stands at 0.3 when half eased.
    m_from = presence();
    m_present = present;
    m_timing = timing;
    // start() does nothing while running, hence the stop; a move cut short here sends no settled.
    m_animation.stop();
    m_animation.setDuration(std::max(1, timing.durationMs));
    m_animation.start();
}

bool PresenceTransition::isRunning() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void PresenceTransition::finish()
{
    // Reaching the end time stops the animation, so listeners still get the last presenceChanged
    // and settled.
    if (isRunning())
        m_animation.setCurrentTime(m_animation.duration());
}

qreal PresenceTransition::presence() const
{
    const qreal to = m_present ? 1 : 0;
    if (!isRunning())
        return to;
    return m_from + (to - m_from) * m_timing.valueForProgress(m_animation.currentValue().toReal());
}

} // namespace pindra
