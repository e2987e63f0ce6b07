#pragma once

#include "ui/DesignTokens.h"

#include <QObject>
#include <QVariantAnimation>

namespace pindra {

// How a view that enters and leaves with a scale and a fade looks at a
// presence between 0 (gone: no size, transparent) and 1 (fully there).
struct ScaleFadeLook {
    qreal scale = 1;
    qreal opacity = 1;
};
ScaleFadeLook scaleFadeLook(qreal presence);

// A view's presence, moved between 0 (gone) and 1 (there) with the timing of
// an Animation from wherever it stands, so a view can enter, leave, or turn
// back halfway. The view draws itself from presence(). Main thread only.
class PresenceTransition : public QObject {
    Q_OBJECT

public:
    explicit PresenceTransition(bool present, QObject* parent = nullptr);

    // Heads for 1 (present) or 0; nothing when already there or on the way.
    void setPresent(bool present, const Animation& timing);
    // Where it is heading (or stands).
    bool isPresent() const { return m_present; }
    bool isRunning() const;
    // Jumps to the end of the current move.
    void finish();
    // The eased presence now; a spring may overshoot 1 for a moment.
    qreal presence() const;
    // The timing of the last move, for checking which curve a change took.
    const Animation& timing() const { return m_timing; }
    // Runs from 0 to 1 over the move; tests drive it with setCurrentTime.
    QVariantAnimation& animation() { return m_animation; }

Q_SIGNALS:
    void presenceChanged(qreal presence);
    // A move has ended, at 1 or at 0.
    void settled(bool present);

private:
    QVariantAnimation m_animation;
    Animation m_timing;
    qreal m_from = 0;
    bool m_present;
};

} // namespace pindra
