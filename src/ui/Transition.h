#pragma once

#include "ui/DesignTokens.h"

#include <QObject>

#include <optional>

class QVariantAnimation;
class QWidget;

namespace pindra {

// Blends of design colours and numbers, for looks in transition.
QColor mixColor(const QColor& from, const QColor& to, qreal progress);
Color mixColor(const Color& from, const Color& to, qreal progress);
qreal mixValue(qreal from, qreal to, qreal progress);

// A 0-to-1 progress run with a design animation, repainting `target` at each
// step. Idle it stands at 1.
class Transition : public QObject {
    Q_OBJECT
public:
    explicit Transition(QWidget* target);

    void start(const Animation& animation);
    qreal progress() const;
    // The timing of the transition under way; none when idle.
    std::optional<Animation> running() const;

Q_SIGNALS:
    // Each step, and once more when the transition ends.
    void advanced();

private:
    QWidget* m_target;
    QVariantAnimation* m_animation;
    std::optional<Animation> m_running;
};

} // namespace pindra
