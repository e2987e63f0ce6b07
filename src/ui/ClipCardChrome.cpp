/*
 * Draws a rounded card around a content widget, with a look worked out from three flags: selected,
 * pinned and hovered. The card paints the fill beneath the content, an overlay child paints the
 * border above it, and a graphics effect adds the shadow and the lift. All three read
 * displayedLook, so they stay in step. A hover change animates from m_from to the look for the
 * current flags, while selection and pinning set m_from to the new look and so jump. Resizing fits
 * the content, the overlay and the mask to the card.
 */
#include "ui/ClipCardChrome.h"

#include "ui/ComponentEffects.h"
#include "ui/Painting.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace pindra {

namespace {

// Draws the card's border over its content, never taking the pointer.
class CardBorderOverlay : public QWidget {
public:
    // A separate child is needed because a widget's own painting lies beneath its children, so the
    // content would cover a border drawn by the card.
    explicit CardBorderOverlay(ClipCardChrome* card)
        : QWidget(card)
        , m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ClipCardLook look = m_card->displayedLook();
        const QColor color = look.border.resolved(this);
        if (color.alpha() == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so the path moves in by half the width to stay inside
        // the widget. A width of 1.5 gives an inset of 0.75 and a radius of 14 - 0.75 = 13.25.
        const qreal half = look.borderWidth / 2;
        QPen pen(color, look.borderWidth);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half),
                                               ClipCardChrome::kCornerRadius - half));
    }

private:
    ClipCardChrome* m_card;
};

} // namespace

// Selection outranks pinning for the fill and hovering for the border, while the shadow follows
// hovering alone. A selected card under the pointer thus keeps its accent border and gets the
// larger shadow, but does not lift.
ClipCardLook clipCardLook(bool isSelected, bool isPinned, bool hovering)
{
    ClipCardLook look;
    if (isSelected)
        look.fill = Color::dsAccentTint();
    else if (isPinned)
        look.fill = Color::dsAmber().opacity(0.06);
    else
        look.fill = Color(Color::white().light(), Color::dsGray950().dark());

    if (isSelected) {
        look.border = Color::dsAccent().opacity(0.55);
        look.borderWidth = 1.5;
    } else if (hovering) {
        look.border = Color(Color::dsGray300().light(), Color::dsGray700().dark());
    } else {
        look.border = Color(Color::dsGray200().light(), Color::dsGray800().dark());
    }

    if (hovering) {
        look.shadowColor = Color::black().opacity(0.08);
        look.shadowRadius = 10;
        look.shadowY = 4;
    } else {
        look.shadowColor = Color::black().opacity(0.04);
        look.shadowRadius = 4;
        look.shadowY = 1;
    }
    look.lift = hovering && !isSelected ? -1 : 0;
    return look;
}

ClipCardChrome::ClipCardChrome(bool isSelected, bool isPinned, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_selected(isSelected)
    , m_pinned(isPinned)
    , m_transition(new Transition(this))
    , m_border(new CardBorderOverlay(this))
{
    m_from = clipCardLook(m_selected, m_pinned, false);
    // The shadow and the lift follow the look drawn, transitions included;
    // the larger hover shadow and the lift bound how far they reach.
    QMarginsF reach(shadowMargins(DSShadow{Color::black(), 10, 4}));
    // One more pixel on top for the lift of -1. These margins and the 10 and 4 above must keep up
    // with the largest values in clipCardLook, or the effect could be cut off at the edge.
    reach.setTop(reach.top() + 1);
    setGraphicsEffect(new ShapeShadowEffect(
        [this] {
            const ClipCardLook look = displayedLook();
            return ShadowedLook{shape(), DSShadow{look.shadowColor, look.shadowRadius, look.shadowY}, look.lift,
                                appearanceName(this)};
        },
        reach, this));
    setContent(content);
}

void ClipCardChrome::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // With m_from equal to the new target there is nothing left to mix, so a hover transition
    // still running also lands at its end.
    m_selected = selected;
    // Not animated by the card.
    m_from = clipCardLook(m_selected, m_pinned, m_hovering);
    refresh();
}

void ClipCardChrome::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    m_from = clipCardLook(m_selected, m_pinned, m_hovering);
    refresh();
}

void ClipCardChrome::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // The old content is detached, not deleted; whoever holds it decides what becomes of it.
    if (m_content)
        m_content->setParent(nullptr);
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        // setParent hides a widget, so it has to be shown again.
        m_content->show();
    }
    // A newly added child lies on top of its siblings and would hide the border.
    m_border->raise();
    updateGeometry();
}

QPainterPath ClipCardChrome::shape() const
{
    return continuousRoundedRect(rect(), kCornerRadius);
}

ClipCardLook ClipCardChrome::displayedLook() const
{
    // The target comes from the flags as they are now, and m_from is where the transition began.
    // Once the transition has reached 1, m_from no longer matters.
    ClipCardLook to = clipCardLook(m_selected, m_pinned, m_hovering);
    const qreal t = m_transition->value();
    if (t >= 1)
        return to;
    to.fill = mixColor(m_from.fill, to.fill, t);
    to.border = mixColor(m_from.border, to.border, t);
    to.borderWidth = mixValue(m_from.borderWidth, to.borderWidth, t);
    to.shadowColor = mixColor(m_from.shadowColor, to.shadowColor, t);
    to.shadowRadius = mixValue(m_from.shadowRadius, to.shadowRadius, t);
    to.shadowY = mixValue(m_from.shadowY, to.shadowY, t);
    to.lift = mixValue(m_from.lift, to.lift, t);
    return to;
}

std::optional<Animation> ClipCardChrome::runningAnimation() const
{
    // m_timing keeps its last value after the transition ends, so it is reported just while one
    // runs.
    return m_transition->isRunning() ? m_timing : std::nullopt;
}

QSize ClipCardChrome::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QSize();
}

QSize ClipCardChrome::minimumSizeHint() const
{
    return m_content ? m_content->minimumSizeHint() : QSize();
}

void ClipCardChrome::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    // Must be read before the flag changes: it captures the look on screen, so a pointer leaving
    // halfway through reverses from there without a jump.
    m_from = displayedLook();
    m_hovering = hovering;
    m_timing = Animation::dsResponsive();
    m_transition->start(*m_timing);
    refresh();
    // Sent last, so a receiver that asks hovering() or displayedLook() sees the new state.
    Q_EMIT hoveringChanged(m_hovering);
}

bool ClipCardChrome::event(QEvent* event)
{
    if (event->type() == QEvent::Enter)
        setHovering(true);
    else if (event->type() == QEvent::Leave)
        setHovering(false);
    return QWidget::event(event);
}

void ClipCardChrome::resizeEvent(QResizeEvent*)
{
    if (m_content)
        m_content->setGeometry(rect());
    m_border->setGeometry(rect());
    // Only the rounded shape is hit; the mask is grown by a pixel so the
    // antialiased edge is not cut off.
    QPainterPathStroker grow;
    // A stroke 2 wide reaches 1 pixel to each side of the outline, which gives the growth wanted.
    grow.setWidth(2);
    const QPainterPath outline = shape().united(grow.createStroke(shape()));
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    refresh();
}

void ClipCardChrome::refresh()
{
    update();
    // The overlay is a widget of its own and is asked to repaint along with the card.
    m_border->update();
}

void ClipCardChrome::paintEvent(QPaintEvent*)
{
    const ClipCardLook look = displayedLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(), look.fill.resolved(this));
}

} // namespace pindra
