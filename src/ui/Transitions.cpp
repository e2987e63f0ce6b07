/*
 * Moves numbers and widgets in and out with the timing of an Animation. In each case a linear
 * clock runs from 0 to 1 and the Animation's own curve is applied to its value afterwards, so a
 * spring can pass its target. AnimatedValue holds one such move, and PresenceTransition builds on
 * it with the targets 0 and 1. transitionFrame() turns a presence into opacity, scale and offset;
 * paintFrame() draws with them, both for the effect that transitionIn() puts on a widget and for
 * the picture that transitionOut() leaves behind.
 */
#include "ui/Transitions.h"

#include "platform/Appearance.h"

#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace pindra {

namespace AnimationTimings {

Animation easeInOut(double seconds)
{
    return Animation::timingCurve(0.42, 0, 0.58, 1, seconds);
}

Animation easeOut(double seconds)
{
    // The first control point lies at the origin, so the motion lacks the slow start of easeInOut
    // and only slows at its end.
    Animation animation = Animation::timingCurve(0, 0, 0.58, 1, seconds);
    animation.kind = Animation::Kind::easeOut;
    return animation;
}

Animation standard()
{
    return easeInOut(0.35);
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

Animation springOrQuick(double response, double dampingFraction)
{
    // Without a shared Appearance the motion counts as not reduced.
    const Appearance* shared = Appearance::shared();
    return Animation::springOrQuick(response, dampingFraction, shared != nullptr && shared->reduceMotion());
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
        // The clock's value can also change while it is stopped, for instance when set by hand;
        // value() would then answer with the target, so nothing is reported.
        if (isRunning())
            Q_EMIT stepped(value());
    });
    connect(&m_run, &QVariantAnimation::finished, this, &AnimatedValue::ended);
}

void AnimatedValue::moveTo(qreal target, const Animation& timing, std::function<void()> done)
{
    // Read before the stop, because value() answers with m_to once the clock no longer runs. A
    // move from 0 to 1 turned back at 0.4 thus starts from 0.4 and does not jump to 1.
    const qreal start = value();
    m_run.stop();
    m_done = std::move(done);
    m_from = start;
    m_to = target;
    m_timing = timing;
    if (AnimationTimings::isInstant(timing)) {
        // The clock is stopped here, so value() already gives the target when the step is reported
        // and done runs, both before moveTo() returns.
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
    // A move from 1 to 0 whose curve gives 0.25 stands at 0.75; a curve value of 1.1 gives -0.1,
    // past the target.
    return m_from + (m_to - m_from) * m_timing.valueForProgress(m_run.currentValue().toReal());
}

void AnimatedValue::ended()
{
    Q_EMIT stepped(m_to);
    // Emptied before the call, so done may start a move of its own and the callback stored by that
    // move stays in place.
    if (auto done = std::exchange(m_done, nullptr))
        done();
}

PresenceTransition::PresenceTransition(bool present, QObject* parent)
    : QObject(parent)
    , m_value(present ? 1 : 0)
    , m_present(present)
{
    connect(&m_value, &AnimatedValue::stepped, this, &PresenceTransition::presenceChanged);
}

void PresenceTransition::setPresent(bool present, const Animation& timing)
{
    if (present == m_present)
        return;
    // Set before the move, since an instant timing emits settled from inside moveTo(). Turning
    // back halfway drops the earlier callback, so settled comes once, for the last direction.
    m_present = present;
    m_timing = timing;
    m_value.moveTo(present ? 1 : 0, timing, [this] { Q_EMIT settled(m_present); });
}

// With moveFromBottom, a presence of 0.25 and a height of 200, the opacity is 0.25 and offsetY is
// 150. At a presence of 1.1 the scale style gives 1.1, while opacity stays at 1 and a slide at
// offset 0.
TransitionFrame transitionFrame(TransitionStyle style, qreal presence, QSizeF size)
{
    TransitionFrame frame;
    frame.opacity = std::clamp<qreal>(presence, 0, 1);
    // A spring may overshoot: the scale follows it, the slide stops in place.
    switch (style) {
    case TransitionStyle::opacity:
        break;
    case TransitionStyle::scale:
        frame.scale = std::max<qreal>(presence, 0);
        break;
    case TransitionStyle::moveFromBottom:
        frame.offsetY = size.height() * (1 - std::clamp<qreal>(presence, 0, 1));
        break;
    case TransitionStyle::moveFromTop:
        frame.offsetY = -size.height() * (1 - std::clamp<qreal>(presence, 0, 1));
        break;
    case TransitionStyle::moveFromTrailing:
        // The trailing edge is the right one, or the left one in a right-to-left layout, where the
        // offset turns negative.
        frame.offsetX = size.width() * (1 - std::clamp<qreal>(presence, 0, 1))
                        * (QGuiApplication::layoutDirection() == Qt::RightToLeft ? -1 : 1);
        break;
    }
    return frame;
}

namespace {

// Draws a picture with the frame of a transition, clipped to its own box.
void paintFrame(QPainter& painter, const QPixmap& picture, QPointF origin, const QRectF& box, TransitionStyle style,
                qreal presence)
{
    const TransitionFrame frame = transitionFrame(style, presence, box.size());
    if (frame.opacity <= 0 || frame.scale <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before the translations, so the clip stays on the box while the picture slides through
    // it.
    painter.setClipRect(box);
    painter.setOpacity(painter.opacity() * frame.opacity);
    painter.translate(frame.offsetX, frame.offsetY);
    // Moving the centre to the origin, scaling and moving back keeps the centre of the box in
    // place.
    painter.translate(box.center());
    painter.scale(frame.scale, frame.scale);
    painter.translate(-box.center());
    painter.drawPixmap(origin, picture);
    painter.restore();
}

class TransitionEffect : public QGraphicsEffect {
public:
    TransitionEffect(TransitionStyle style, QObject* parent)
        : QGraphicsEffect(parent)
        , m_style(style)
    {
    }

    void setPresence(qreal presence)
    {
        m_presence = presence;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint origin;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        paintFrame(*painter, picture, origin, sourceBoundingRect(Qt::LogicalCoordinates), m_style, m_presence);
    }

private:
    TransitionStyle m_style;
    // Starts at 0, so the widget draws nothing until the run reports a presence.
    qreal m_presence = 0;
};

// What stays of a widget while it goes.
class TransitionGhost : public QWidget {
public:
    TransitionGhost(const QPixmap& picture, TransitionStyle style, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
        , m_style(style)
    {
        setObjectName(QStringLiteral("transitionGhost"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void setPresence(qreal presence)
    {
        m_presence = presence;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintFrame(painter, m_picture, QPointF(0, 0), QRectF(rect()), m_style, m_presence);
    }

private:
    QPixmap m_picture;
    TransitionStyle m_style;
    // Starts at 1, so the picture first looks just like the widget it replaces.
    qreal m_presence = 1;
};

// The run keeps linear time; the callers apply the timing's curve to it. A duration of 0 becomes 1
// ms, so the run does not already end inside start().
QVariantAnimation* makeRun(QObject* parent, const Animation& timing)
{
    auto* run = new QVariantAnimation(parent);
    run->setStartValue(0.0);
    run->setEndValue(1.0);
    run->setDuration(std::max(timing.durationMs, 1));
    return run;
}

} // namespace

QVariantAnimation* transitionIn(QWidget* widget, TransitionStyle style, const Animation& timing)
{
    if (widget == nullptr)
        return nullptr;
    QGraphicsEffect* existing = widget->graphicsEffect();
    // A widget holds one effect and setting another deletes the first, so a foreign effect is left
    // alone and the widget appears without a transition.
    if (existing != nullptr && dynamic_cast<TransitionEffect*>(existing) == nullptr)
        return nullptr;
    // Replacing a running entrance deletes its effect, which stops its run.
    auto* effect = new TransitionEffect(style, widget);
    widget->setGraphicsEffect(effect);
    QVariantAnimation* run = makeRun(widget, timing);
    QObject::connect(run, &QVariantAnimation::valueChanged, effect, [effect, timing](const QVariant& value) {
        effect->setPresence(timing.valueForProgress(value.toReal()));
    });
    // The run belongs to the widget, not to the effect, so it would outlive a replaced effect
    // without this.
    QObject::connect(effect, &QObject::destroyed, run, [run] {
        run->stop();
        run->deleteLater();
    });
    QObject::connect(run, &QVariantAnimation::finished, run, &QObject::deleteLater);
    QObject::connect(run, &QVariantAnimation::finished, effect, [widget, effect] {
        // The widget draws directly again.
        if (widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
    });
    run->start();
    return run;
}

QVariantAnimation* transitionOut(QWidget* widget, TransitionStyle style, const Animation& timing)
{
    if (widget == nullptr || widget->parentWidget() == nullptr || !widget->isVisible() || widget->size().isEmpty())
        return nullptr;
    // The picture is taken before anything else changes, and the ghost shares the widget's parent,
    // so the widget's geometry fits it unchanged.
    auto* ghost = new TransitionGhost(widget->grab(), style, widget->parentWidget());
    ghost->setGeometry(widget->geometry());
    ghost->show();
    ghost->raise();
    QVariantAnimation* run = makeRun(ghost, timing);
    QObject::connect(run, &QVariantAnimation::valueChanged, ghost, [ghost, timing](const QVariant& value) {
        // The curve runs forwards and the presence backwards: a curve value of 0.25 leaves 0.75.
        ghost->setPresence(1 - timing.valueForProgress(value.toReal()));
    });
    QObject::connect(run, &QVariantAnimation::finished, ghost, [ghost] {
        ghost->hide();
        ghost->deleteLater();
    });
    run->start();
    return run;
}

} // namespace pindra
