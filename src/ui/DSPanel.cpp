/*
 * Draws a panel's surface, plays its entrance and builds its header and key hint rows. PanelChrome
 * lays its content inside margins that leave room for the shadow; the content's mask, the outline
 * and the cached surface picture all follow from those margins, and updateMargins() brings them up
 * to date together. PanelAppearModifier waits for the panel's first show, then runs a short
 * animation through a graphics effect and removes the effect again. The header and the hint bar
 * are rows with an optional widget at the trailing end, and the bar hides the hints that don't
 * fit.
 */
#include "ui/DSPanel.h"

#include "platform/Appearance.h"
#include "ui/FloatingPanelWindow.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace pindra {

// ---- PanelChrome

// Draws the outline over the content, which would otherwise cover it.
class PanelChrome::Outline : public QWidget {
public:
    explicit Outline(PanelChrome* chrome)
        : QWidget(chrome)
        , m_chrome(chrome)
    {
        // The outline lies over the whole chrome, so without this it would take the clicks meant
        // for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PanelChromeStyle s = PanelChrome::style(m_chrome->context(), m_chrome->cornerRadius());
        if (!s.outline)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred on the edge, not inset.
        painter.strokePath(continuousRoundedRect(m_chrome->surfaceRect(), s.cornerRadius),
                           QPen(s.outline->resolved(this), s.outlineWidth));
    }

private:
    PanelChrome* m_chrome;
};

// Only a floating panel gets rounded corners, an outline and a shadow, and only there does
// cornerRadius count. Any other context gets the two fills on a plain rectangle.
PanelChromeStyle PanelChrome::style(Context context, qreal cornerRadius)
{
    PanelChromeStyle s;
    s.fill = Color::dsPanelFill();
    s.material = thickMaterial();
    if (context == Context::floating) {
        s.clips = true;
        s.cornerRadius = cornerRadius;
        s.outline = Color::dsBorder();
        s.outlineWidth = 0.8;
        s.shadow = DSShadow::panel();
    }
    return s;
}

Color PanelChrome::thickMaterial()
{
    // An alpha of 235 out of 255 is about 92 percent, so a little of what lies behind shows
    // through. paintSurface() raises it to 255 when the window draws opaque.
    return Color(QColor(236, 236, 238, 235), QColor(40, 40, 44, 235));
}

PanelChrome::PanelChrome(Context context, qreal cornerRadius, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_cornerRadius(cornerRadius)
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(chromeMargins());
    layout->setSpacing(0);
    if (content != nullptr)
        layout->addWidget(content);
    if (context == Context::floating) {
        // Made after the content and raised, so that it is stacked above it. It is not in the
        // layout; resizeEvent() sets its geometry.
        m_outline = new Outline(this);
        m_outline->raise();
    }
}

// The room for the shadow, or none when no shadow is drawn. The layout and surfaceRect() both take
// their margins from here, which keeps the content and the painted surface on the same rectangle.
QMargins PanelChrome::chromeMargins() const
{
    const PanelChromeStyle s = style(m_context, m_cornerRadius);
    if (!s.shadow || !m_shadowShown || FloatingPanelWindow::drawsOpaque(this))
        return QMargins();
    return shadowMargins(*s.shadow);
}

void PanelChrome::setShadowShown(bool shown)
{
    if (shown == m_shadowShown)
        return;
    m_shadowShown = shown;
    updateMargins();
}

void PanelChrome::updateMargins()
{
    const QMargins margins = chromeMargins();
    if (layout() && layout()->contentsMargins() != margins) {
        layout()->setContentsMargins(margins);
        // Applies the new margins at once. clipContent() reads the content's position, and before
        // this it would still be the old one, leaving the mask shifted.
        layout()->activate();
        clipContent();
        Q_EMIT chromeMarginsChanged();
    }
    // The key holds size, appearance and pixel ratio but neither the shadow flag nor the opaque
    // mode, so a change of those has to drop the cached picture by hand.
    m_surfaceKey.clear();
    update();
}

bool PanelChrome::event(QEvent* event)
{
    // Both the margins and the cached picture depend on drawsOpaque(), so they are worked out anew
    // when the window's surface mode event arrives. The event still goes on to QWidget.
    if (event->type() == FloatingPanelWindow::surfaceModeEvent())
        updateMargins();
    return QWidget::event(event);
}

QRectF PanelChrome::surfaceRect() const
{
    return QRectF(rect()).marginsRemoved(chromeMargins().toMarginsF());
}

void PanelChrome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_outline != nullptr) {
        m_outline->setGeometry(rect());
        m_outline->raise();
    }
    clipContent();
}

void PanelChrome::clipContent()
{
    if (m_context == Context::floating && m_content != nullptr) {
        // The content is clipped to the same rounded surface.
        QPainterPath path = continuousRoundedRect(surfaceRect(), m_cornerRadius);
        // A mask is in the content's own coordinates. With the surface and the content both at
        // (20, 20) in the chrome, the path moves back to start at (0, 0).
        path.translate(-QPointF(m_content->geometry().topLeft()));
        m_content->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
}

// The surface with its shadow is painted into an image once and reused until the size, the
// appearance or the pixel ratio changes, or updateMargins() clears the key. Other repaints only
// copy the image.
void PanelChrome::paintEvent(QPaintEvent*)
{
    const QString appearance = appearanceName(this);
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(width()).arg(height()).arg(appearance).arg(ratio);
    if (key != m_surfaceKey) {
        // The image is sized in device pixels, rounded up so that no edge is lost: a width of 401
        // at a ratio of 1.25 is 501.25 and takes 502 pixels. With the ratio set on it, painting
        // stays in widget coordinates.
        m_surface = QImage(QSize(qCeil(width() * ratio), qCeil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
        m_surface.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, and the area around the surface must stay clear.
        m_surface.fill(Qt::transparent);
        QPainter surface(&m_surface);
        paintSurface(surface, appearance);
        m_surfaceKey = key;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_surface);
}

void PanelChrome::paintSurface(QPainter& painter, const QString& appearance) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelChromeStyle s = style(m_context, m_cornerRadius);
    const QRectF surface = surfaceRect();
    QPainterPath shape;
    if (s.clips)
        shape = continuousRoundedRect(surface, s.cornerRadius);
    else
        shape.addRect(surface);
    // Without a compositor nothing shows through: no shadow, and the
    // material's own colour under it at full strength.
    const bool opaque = FloatingPanelWindow::drawsOpaque(this);
    if (opaque) {
        // All of it: the window's own shape cuts the corners, and no
        // half-covered pixel along them may stay black.
        QColor base = s.material.resolved(appearance);
        base.setAlpha(255);
        painter.fillRect(rect(), base);
    }
    if (s.shadow && m_shadowShown && !opaque) {
        QPointF origin;
        const QImage shadow = shadowImage(shape, *s.shadow, appearance, &origin);
        if (!shadow.isNull())
            painter.drawImage(origin, shadow);
    }
    // The material goes first and the panel's fill over it, both in the same shape.
    painter.fillPath(shape, s.material.resolved(appearance));
    painter.fillPath(shape, s.fill.resolved(appearance));
}

// ---- PanelAppearModifier

PanelAppearState panelAppearState(bool shown, bool reduceMotion)
{
    if (shown)
        return {1, 1, 0};
    // Hidden is fully transparent, at 97 percent size and 4 points higher. With reduced motion
    // only the opacity differs from the shown state, so the panel fades in without moving.
    return {0, reduceMotion ? 1.0 : 0.97, reduceMotion ? 0.0 : -4.0};
}

Animation panelAppearAnimation(bool reduceMotion)
{
    // The curve rises steeply and settles slowly, so most of the change is over early in the 0.16
    // seconds, or 0.1 with reduced motion.
    return Animation::timingCurve(0.23, 1.0, 0.32, 1.0, reduceMotion ? 0.1 : 0.16);
}

// Draws the panel as a picture somewhere between its hidden and its shown state. setProgress()
// moves it along and asks for a repaint; at a progress of 0.5 with full motion the opacity is 0.5,
// the scale 0.985 and the offset -2.
class PanelAppearModifier::Effect : public QGraphicsEffect {
public:
    Effect(QPointF anchor, bool reduceMotion, QObject* parent)
        : QGraphicsEffect(parent)
        , m_anchor(anchor)
        , m_reduceMotion(reduceMotion)
    {
    }

    void setProgress(qreal progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        const PanelAppearState from = panelAppearState(false, m_reduceMotion);
        const PanelAppearState to = panelAppearState(true, m_reduceMotion);
        const qreal t = m_progress;
        const qreal opacity = from.opacity + (to.opacity - from.opacity) * t;
        const qreal scale = from.scale + (to.scale - from.scale) * t;
        const qreal offset = from.offsetY + (to.offsetY - from.offsetY) * t;
        QPoint origin;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin,
                                             QGraphicsEffect::PadToEffectiveBoundingRect);
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        // The anchor is a fraction of the panel's bounds: (0.5, 0) is the middle of the top edge,
        // which is x = 200 for bounds 400 wide starting at 0.
        const QPointF anchor(bounds.left() + m_anchor.x() * bounds.width(),
                             bounds.top() + m_anchor.y() * bounds.height());
        painter->save();
        painter->setOpacity(opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(0, offset);
        // Read from the last call up: the anchor moves to the origin, the picture is scaled there
        // and moved back, so the anchor point stays put. The vertical offset was set before the
        // scale and is not shrunk by it.
        painter->translate(anchor);
        painter->scale(scale, scale);
        painter->translate(-anchor);
        painter->drawPixmap(origin, picture);
        painter->restore();
    }

private:
    QPointF m_anchor;
    bool m_reduceMotion;
    // Starts hidden, so a paint that comes before the first animation step does not flash the
    // finished panel.
    qreal m_progress = 0;
};

PanelAppearModifier::PanelAppearModifier(QWidget* panel, QPointF anchor)
    : QObject(panel)
    , m_panel(panel)
    , m_anchor(anchor)
{
    panel->installEventFilter(this);
}

bool PanelAppearModifier::eventFilter(QObject* watched, QEvent* event)
{
    // The flag is set in appear(), so hiding the panel and showing it again does not replay the
    // entrance.
    if (watched == m_panel && event->type() == QEvent::Show && !m_shown)
        appear();
    return QObject::eventFilter(watched, event);
}

void PanelAppearModifier::appear()
{
    m_shown = true;
    const Appearance* appearance = Appearance::shared();
    // Without a shared Appearance the full motion is used.
    const bool reduceMotion = appearance != nullptr && appearance->reduceMotion();
    const Animation timing = panelAppearAnimation(reduceMotion);
    auto* effect = new Effect(m_anchor, reduceMotion, m_panel);
    m_panel->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(timing.durationMs);
    // The panel owns the effect and deletes it when another one is set, so the animation's
    // callbacks must not rely on a plain pointer.
    QPointer<Effect> guard(effect);
    connect(animation, &QVariantAnimation::valueChanged, this, [guard, timing](const QVariant& value) {
        // The animation keeps its default linear easing, so its value is the share of time gone
        // by; the timing curve is applied here, once.
        if (guard)
            guard->setProgress(timing.valueForProgress(value.toReal()));
    });
    connect(animation, &QVariantAnimation::finished, this, [this, guard, animation] {
        animation->deleteLater();
        // In place: the panel draws directly again.
        if (guard && m_panel->graphicsEffect() == guard)
            m_panel->setGraphicsEffect(nullptr);
    });
    animation->start();
}

// ---- DSPanelHeader

std::optional<QString> pastingIntoText(const std::optional<QString>& targetAppName)
{
    // A missing name and an empty one both give no text, so the header makes no label for them.
    // "Editor" gives "Pasting into Editor".
    if (!targetAppName || targetAppName->isEmpty())
        return std::nullopt;
    return QStringLiteral("Pasting into ") + *targetAppName;
}

OwnAppIcon::OwnAppIcon(int side, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
}

void paintOwnAppIcon(QPainter& painter, const QRectF& frame, const QWidget* on)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon icon = QApplication::windowIcon();
    // QIcon paints into whole pixels, so the frame is widened to the integer rectangle around it.
    // The widget passed in only serves to resolve the fallback symbol's colour.
    if (!icon.isNull())
        icon.paint(&painter, frame.toAlignedRect());
    else
        IconRegistry::paint(painter, frame, QStringLiteral("doc.on.clipboard"), Color::dsAccent().resolved(on));
}

void OwnAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOwnAppIcon(painter, QRectF(rect()), this);
}

DSPanelHeader::DSPanelHeader(const QString& title, const std::optional<QString>& targetAppName, QWidget* trailing,
                             QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 8);
    row->setSpacing(8);
    row->addWidget(new OwnAppIcon(20), 0, Qt::AlignVCenter);
    row->addWidget(new DSText(title, systemFont(13, QFont::DemiBold), Color::labelColor()), 0, Qt::AlignVCenter);
    if (const std::optional<QString> target = pastingIntoText(targetAppName)) {
        m_target = new DSText(*target, systemFont(11), Color::tertiaryLabelColor());
        row->addWidget(m_target, 0, Qt::AlignVCenter);
    }
    // At least 8 points wide, and it takes up the spare width, which pushes the trailing widget to
    // the far edge.
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    if (trailing != nullptr)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

QString DSPanelHeader::targetText() const
{
    return m_target != nullptr ? m_target->text() : QString();
}

// ---- DSKeycap

QSizeF keycapSize(const QSizeF& labelSize)
{
    // Adds 5 points on each side of the label, with a floor of 18 both ways: a label of 7 by 13
    // gives 18 by 18, one of 30 by 13 gives 40 by 18.
    return QSizeF(std::max(18.0, labelSize.width() + 10), std::max(18.0, labelSize.height()));
}

DSKeycap::DSKeycap(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
{
    setFont(systemFont(10, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize DSKeycap::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QSizeF size = keycapSize(QSizeF(metrics.horizontalAdvance(m_label), metrics.height()));
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void DSKeycap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF box(rect());
    painter.fillPath(continuousRoundedRect(box, 5), Color::dsSubtleFill().resolved(appearance));
    // Inset by half the line's width so that the stroke stays inside the box; the radius shrinks
    // by the same half to run parallel to the fill's edge.
    painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4.5),
                       QPen(Color::dsBorder().resolved(appearance), 1));
    painter.setFont(font());
    // Drawn this small, on its fill, only the secondary ink keeps 4.5:1.
    painter.setPen(Color::secondaryLabelColor().resolved(appearance));
    painter.drawText(box, Qt::AlignCenter, m_label);
}

// ---- DSKeyHintBar

QFont DSKeyHintBar::textFont()
{
    return systemFont(11);
}

DSKeyHintBar::DSKeyHintBar(const QList<DSKeyHint>& hints, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    for (const DSKeyHint& hint : hints) {
        // Keycap and text share one widget, so that fitHints() can hide or show them as a pair.
        auto* group = new QWidget;
        group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* pair = new QHBoxLayout(group);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        pair->addWidget(new DSKeycap(hint.keys), 0, Qt::AlignVCenter);
        pair->addWidget(new DSText(hint.label, textFont(), Color::tertiaryLabelColor()), 0, Qt::AlignVCenter);
        row->addWidget(group, 0, Qt::AlignVCenter);
        m_hints << group;
    }
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    if (trailing != nullptr) {
        // Held to its size hint, the width fitHints() sets aside for it.
        trailing->setSizePolicy(QSizePolicy::Fixed, trailing->sizePolicy().verticalPolicy());
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    m_trailing = trailing;
}

int DSKeyHintBar::shownHintCount() const
{
    // isHidden() tells whether the hint itself was hidden, even while the bar is off screen;
    // isVisible() would then count none.
    return int(std::count_if(m_hints.begin(), m_hints.end(), [](QWidget* hint) { return !hint->isHidden(); }));
}

void DSKeyHintBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHints();
}

// Shows the leading hints that fit whole. At a width of 300 the margins and the spacer leave 272,
// and a trailing widget of 60 with its spacing leaves 204. Of three hints 90 wide, the first
// leaves 114, the second needs 98 and leaves 16, and the third is hidden.
void DSKeyHintBar::fitHints()
{
    const QMargins margins = layout()->contentsMargins();
    const int spacing = static_cast<QBoxLayout*>(layout())->spacing();
    int room = width() - margins.left() - margins.right();
    // The least width of the spacer added in the constructor; the two numbers must stay equal.
    room -= 4;
    if (m_trailing)
        room -= m_trailing->sizeHint().width() + spacing;
    // The layout puts its spacing between shown widgets only; the spacer
    // before the trailing widget takes none.
    bool fits = true;
    bool first = true;
    for (QWidget* hint : std::as_const(m_hints)) {
        const int need = hint->sizeHint().width() + (first ? 0 : spacing);
        // Once one hint fails, the later ones are hidden too, even a shorter one that would fit,
        // so the row never skips a hint. A hidden hint still reports its size, so it comes back
        // when the bar grows.
        fits = fits && need <= room;
        if (fits) {
            room -= need;
            first = false;
        }
        hint->setHidden(!fits);
    }
}

DSKeyHintBar::DSKeyHintBar(const QList<DSKeyHint>& hints, const QString& trailingText, QWidget* parent)
    : DSKeyHintBar(hints, new DSText(trailingText, textFont(), Color::tertiaryLabelColor()), parent)
{
}

void DSKeyHintBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The hairline along the top edge.
    painter.fillRect(QRectF(0, 0, width(), 1), Color::dsBorder().resolved(this));
}

} // namespace pindra
