/*
 * Defines how the design's buttons measure, look and react, and the widget that draws them. The
 * free functions hold no state: they map a style and a state to a size, a look or a hit area, and
 * DSButton calls them whenever it lays out or paints. The widget remembers two states, m_fromState
 * and m_shownState; events lead to stateChanged(), which moves them and may start m_transition,
 * and paintEvent() blends the two looks by the transition's value. The shadow's room is part of
 * the widget's box, so painting and hit testing work on frameRect(), not rect().
 */
#include "ui/DSButtons.h"

#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pindra {

DSButtonMetrics buttonMetrics(DSButtonSize size)
{
    switch (size) {
    case DSButtonSize::small:
        return {11, 10, 6, 24};
    case DSButtonSize::regular:
        return {12, 14, 10, 30};
    case DSButtonSize::large:
        return {14, 20, 16, 38};
    }
    // A value outside the enumerators is measured as regular.
    return {12, 14, 10, 30};
}

QFont buttonFont(DSButtonSize size)
{
    return systemFont(buttonMetrics(size).fontSize, QFont::DemiBold);
}

// Besides the outline, this decides the hit area, whether fullWidth is honoured, and whether
// pressing or hovering is animated.
bool DSButtonStyle::isCapsule() const
{
    return kind != DSButtonKind::ghost && kind != DSButtonKind::icon;
}

// Gives the finished look of one resting state; the blending between two states happens in
// paintEvent(). Fields a kind does not set keep the defaults of DSButtonLook.
DSButtonLook buttonLook(const DSButtonStyle& style, const DSButtonState& state)
{
    DSButtonLook look;
    switch (style.kind) {
    case DSButtonKind::primary:
        look.foreground = Color::adaptive(Color::white(), Color::dsGray975());
        look.fill = state.pressed ? Color::adaptive(Color::dsGray800(), Color::dsGray200())
                                  : Color::adaptive(Color::dsGray975(), Color::white());
        look.shadow = DSShadow{Color::black().opacity(0.12), 3, 1};
        look.opacity = state.enabled ? 1.0 : 0.4;
        look.scale = state.pressed ? 0.98 : 1.0;
        break;
    case DSButtonKind::accent:
        look.foreground = Color::white();
        look.fill = state.pressed ? Color::dsAccentDeep() : Color::dsAccent();
        // Disabled, it fades as the primary does and casts no glow.
        look.shadow = state.enabled ? std::optional(DSShadow{Color::dsAccent().opacity(0.3), 6, 2}) : std::nullopt;
        look.opacity = state.enabled ? 1.0 : 0.4;
        look.scale = state.pressed ? 0.98 : 1.0;
        break;
    case DSButtonKind::secondary:
        look.foreground = Color::labelColor();
        // Hovering and pressing share one fill, so pressing a button already under the pointer
        // changes nothing visible here.
        look.fill = state.pressed || state.hovering ? Color::adaptive(Color::dsGray100(), Color::dsGray900())
                                                    : Color::adaptive(Color::white(), Color::dsGray950());
        look.stroke = Color::adaptive(Color::dsGray200(), Color::dsGray800());
        look.shadow = DSShadow::control();
        look.opacity = state.enabled ? 1.0 : 0.4;
        break;
    case DSButtonKind::destructive:
        look.foreground = Color::dsRed();
        look.fill = Color::dsRed().opacity(state.pressed ? 0.16 : 0.08);
        look.stroke = Color::dsRed().opacity(0.22);
        look.opacity = state.enabled ? 1.0 : 0.4;
        break;
    case DSButtonKind::ghost:
    case DSButtonKind::icon:
        // An explicit tint outranks the hover colour, so a tinted icon button shows hovering by
        // its fill alone.
        if (style.tint)
            look.foreground = *style.tint;
        else if (style.kind == DSButtonKind::icon && state.hovering)
            look.foreground = Color::labelColor();
        else
            look.foreground = Color::secondaryLabelColor();
        // Pressed is tested before hovering because a button held by the mouse is normally both.
        look.fill = state.pressed ? Color::dsHoverFill() : state.hovering ? Color::dsSubtleFill() : Color::clear();
        look.capsule = false;
        look.cornerRadius = 8;
        break;
    }
    return look;
}

// Capsules fade on press and release, the other kinds on hover. Every other change lands at once:
// the secondary fill, for example, switches without a fade when the pointer enters.
bool buttonChangeAnimates(const DSButtonStyle& style, const DSButtonState& from, const DSButtonState& to)
{
    if (style.isCapsule())
        return from.pressed != to.pressed;
    return from.hovering != to.hovering;
}

bool buttonHitTest(const DSButtonStyle& style, const QRectF& frame, const QPointF& point)
{
    // The corners outside a capsule's round ends do not take clicks; ghost and icon buttons take
    // them in the full rectangle, rounded corners included.
    if (style.isCapsule())
        return capsuleContains(frame, point);
    return frame.contains(point);
}

QSizeF buttonFrameSize(const DSButtonStyle& style, const QSizeF& labelSize)
{
    const DSButtonMetrics metrics = buttonMetrics(style.size);
    switch (style.kind) {
    case DSButtonKind::icon:
        // A square of the style's own side; neither the label nor the size class affects it.
        return QSizeF(style.side, style.side);
    case DSButtonKind::ghost:
        return QSizeF(labelSize.width() + 2 * metrics.ghostPadding, metrics.height);
    default:
        return QSizeF(labelSize.width() + 2 * metrics.capsulePadding, metrics.height);
    }
}

QMargins buttonShadowMargins(const DSButtonStyle& style)
{
    // Taken from a default state, not the current one, so the box depends on the style alone. An
    // accent button that loses its glow when disabled keeps its size and does not shift its
    // neighbours.
    const std::optional<DSShadow> shadow = buttonLook(style, {}).shadow;
    if (!shadow)
        return QMargins();
    // The shadow's room shared evenly above and below, so the frame stands
    // in the middle of the box and buttons of any style laid side by side
    // line up; the box keeps its height, and the faint end of a shadow cast
    // downwards may be cut by a pixel or two.
    const QMargins room = shadowMargins(*shadow);
    // With room for 2 above and 5 below, top becomes 7 / 2 = 3 and the bottom 7 - 3 = 4: an odd
    // pixel goes below and the sum stays 7.
    const int top = (room.top() + room.bottom()) / 2;
    return QMargins(room.left(), top, room.right(), room.top() + room.bottom() - top);
}

namespace {

// The gap between symbol and text. labelSize() and paintEvent() both add it and must agree, or the
// label would no longer be centred.
constexpr qreal symbolSpacing = 5;

} // namespace

DSButton::DSButton(const QString& text, const DSButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent)
    , m_transition(new Transition(this))
{
    setText(text);
    setStyle(style);
    setCursor(Qt::ArrowCursor);
    installKeyboardActivation();
    // isDown() changes along with these signals, so mouse and keyboard presses reach
    // stateChanged() the same way.
    connect(this, &QAbstractButton::pressed, this, &DSButton::stateChanged);
    connect(this, &QAbstractButton::released, this, &DSButton::stateChanged);
}

void DSButton::setStyle(const DSButtonStyle& style)
{
    m_style = style;
    setFont(labelFont());
    setSizePolicy(style.fullWidth && style.isCapsule() ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    // Both states are made equal and the transition is ended, so the new style appears at once
    // instead of blending from a state that belonged to the old one.
    m_shownState = state();
    m_fromState = m_shownState;
    m_transition->finish();
    updateGeometry();
    update();
}

void DSButton::setSymbol(const QString& symbolName)
{
    m_symbol = symbolName;
    // The symbol counts towards the label's width, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

DSButtonState DSButton::state() const
{
    return DSButtonState{m_hovering, isDown(), isEnabled()};
}

namespace {

// A symbol as tall as the label's capitals: the font holds a desktop point
// size, the registry takes the design size.
qreal symbolSide(const QFont& font)
{
    // Converts from 72 to 96 units per inch: a font of 9 points gives 9 * 96 / 72 = 12. The font
    // must be sized in points, as pointSizeF() returns -1 for one sized in pixels.
    return IconRegistry::sideForPointSize(font.pointSizeF() * 96.0 / 72.0);
}

} // namespace

// Icon buttons use one fixed font whatever their size class; it also sets how large their symbol
// is drawn.
QFont DSButton::labelFont() const
{
    if (m_style.kind == DSButtonKind::icon)
        return systemFont(12, QFont::Medium);
    return buttonFont(m_style.size);
}

QSizeF DSButton::labelSize() const
{
    const QFontMetricsF metrics(labelFont());
    qreal width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty()) {
        const qreal side = symbolSide(labelFont());
        // The gap counts only when both parts are there. A text 40.3 wide with a symbol of 12
        // needs 40.3 + 12 + 5 = 57.3, rounded up below to 58 so that nothing is cut off.
        width += side + (text().isEmpty() ? 0 : symbolSpacing);
    }
    return QSizeF(std::ceil(width), metrics.height());
}

// The visible frame plus the shadow's room. frameRect() takes the same margins off again, so the
// two must keep using the same function.
QSize DSButton::sizeHint() const
{
    const QSizeF frame = buttonFrameSize(m_style, labelSize());
    const QMargins margins = buttonShadowMargins(m_style);
    return QSize(int(std::ceil(frame.width())) + margins.left() + margins.right(),
                 int(std::ceil(frame.height())) + margins.top() + margins.bottom());
}

QSize DSButton::minimumSizeHint() const
{
    // Equal to the preferred size, so a layout does not squeeze the label.
    return sizeHint();
}

QRectF DSButton::frameRect() const
{
    return QRectF(rect()).marginsRemoved(buttonShadowMargins(m_style).toMarginsF());
}

bool DSButton::hitButton(const QPoint& pos) const
{
    // A pixel position names the pixel's top left corner; adding half a pixel tests its centre,
    // which treats both ends of a capsule alike.
    return buttonHitTest(m_style, frameRect(), QPointF(pos) + QPointF(0.5, 0.5));
}

void DSButton::enterEvent(QEnterEvent* event)
{
    // The flag changes before stateChanged(), which reads it through state(). Hovering covers the
    // whole widget, including the shadow's margins where a click does not count.
    m_hovering = true;
    stateChanged();
    QAbstractButton::enterEvent(event);
}

void DSButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    stateChanged();
    QAbstractButton::leaveEvent(event);
}

void DSButton::changeEvent(QEvent* event)
{
    // Enabling or disabling emits neither pressed nor released, so the new state has to be picked
    // up here.
    if (event->type() == QEvent::EnabledChange)
        stateChanged();
    QAbstractButton::changeEvent(event);
}

void DSButton::focusInEvent(QFocusEvent* event)
{
    // Any way of getting the focus except a mouse click shows the ring, including focus set by
    // code with another reason.
    m_focusRing = event->reason() != Qt::MouseFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void DSButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void DSButton::mousePressEvent(QMouseEvent* event)
{
    // A click on a button focused from the keyboard hands it to the pointer.
    if (m_focusRing) {
        // A button that already has the focus gets no new focusInEvent() from the click, so the
        // ring would otherwise stay.
        m_focusRing = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void DSButton::stateChanged()
{
    const DSButtonState next = state();
    // Several events can report the same state; stopping here keeps a repeat from restarting a
    // running transition.
    if (next == m_shownState)
        return;
    if (buttonChangeAnimates(m_style, m_shownState, next)) {
        // The old target becomes the start of the blend before the new one replaces it; the other
        // way round both would be equal and nothing would fade.
        m_fromState = m_shownState;
        m_shownState = next;
        m_transition->start(Animation::dsQuick());
    } else {
        // An unanimated change lands at once; a running transition keeps
        // going towards the new state.
        if (!m_transition->isRunning())
            m_fromState = next;
        m_shownState = next;
    }
    update();
}

void DSButton::paintEvent(QPaintEvent*)
{
    // setDown() from outside changes the state without a signal: show it as is.
    if (!(state() == m_shownState) && !m_transition->isRunning())
        m_fromState = m_shownState = state();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString appearance = appearanceName(this);
    const qreal t = m_transition->value();
    const DSButtonLook from = buttonLook(m_style, m_fromState);
    const DSButtonLook to = buttonLook(m_style, m_shownState);

    const QRectF frame = frameRect();
    const qreal scale = from.scale + (to.scale - from.scale) * t;
    // Opacity, shadow, stroke and outline come from the target look straight away; only scale,
    // fill and ink are blended by t.
    painter.setOpacity(to.opacity);
    // Moving the centre to the origin and back makes the button shrink around its middle. At 0.98
    // a frame 100 wide draws in by 1 on each side.
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());

    const QPainterPath shape = to.capsule ? capsulePath(frame) : continuousRoundedRect(frame, to.cornerRadius);
    if (to.shadow)
        paintShadow(painter, shape, *to.shadow, appearance);
    painter.fillPath(shape, mixColors(from.fill.resolved(appearance), to.fill.resolved(appearance), t));
    if (to.stroke) {
        // The pen is 1 wide and centred on its path, so half a pixel of inset keeps the line
        // inside the frame. The corner radius shrinks by the same half to stay parallel to the
        // fill's edge.
        const QRectF inset = frame.adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath edge = to.capsule ? capsulePath(inset) : continuousRoundedRect(inset, to.cornerRadius - 0.5);
        painter.strokePath(edge, QPen(to.stroke->resolved(appearance), 1));
    }

    const QColor ink = mixColors(from.foreground.resolved(appearance), to.foreground.resolved(appearance), t);
    const QSizeF label = labelSize();
    const QFont font = labelFont();
    // Symbol and text are centred as one block; x then moves right past each part as it is drawn.
    qreal x = frame.center().x() - label.width() / 2;
    const qreal side = symbolSide(font);
    if (!m_symbol.isEmpty() && !m_symbolTrailing) {
        IconRegistry::paint(painter, QRectF(x, frame.center().y() - side / 2, side, side), m_symbol, ink);
        x += side + symbolSpacing;
    }
    if (!text().isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(x, frame.top(), frame.right() - x, frame.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        // Leaves x at the place of a trailing symbol. Without text x has not moved, so a lone
        // symbol stays centred on either setting.
        x += QFontMetricsF(font).horizontalAdvance(text()) + symbolSpacing;
    }
    if (!m_symbol.isEmpty() && m_symbolTrailing)
        IconRegistry::paint(painter, QRectF(x, frame.center().y() - side / 2, side, side), m_symbol, ink);

    if (showsFocusRing()) {
        // The look's opacity must not fade the ring. The scaling still applies, so the ring stays
        // around a pressed button.
        painter.setOpacity(1);
        const FocusRingShape shape = to.capsule ? FocusRingShape::pill(frame)
                                                : FocusRingShape::rounded(frame, to.cornerRadius);
        paintFocusRing(painter, shape, appearance,
                       m_style.kind == DSButtonKind::accent ? FocusRingGround::accent : FocusRingGround::surface);
    }
}

void DSButton::setSymbolTrailing(bool trailing)
{
    m_symbolTrailing = trailing;
    // The label is equally wide with the symbol on either side, so a repaint is enough and the
    // layout need not be told.
    update();
}

} // namespace pindra
