/*
 * Draws two building blocks of the search views: a button that is one tinted symbol, and an effect
 * that grows and fades a widget. Both settle their look when they paint: the button resolves its
 * colours for the current appearance, the effect reads its transition's value. The effect starts
 * nothing itself, so its user runs the transition and sets the direction.
 */
#include "search/views/SearchViewWidgets.h"

#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QPainter>

namespace pindra {

SymbolButton::SymbolButton(const QString& symbol, qreal pointSize, Color tint, QSize frame, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_pointSize(pointSize)
    , m_tint(std::move(tint))
    , m_frame(frame)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF box(rect());
    if (m_background) {
        const QColor fill = m_background().resolved(appearance);
        if (fill.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(box);
        }
    }
    const qreal side = IconRegistry::sideForPointSize(m_pointSize);
    const QRectF symbolRect(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    IconRegistry::paint(painter, symbolRect, m_symbol, m_tint.resolved(appearance));
}

GrowEffect::GrowEffect(Transition* progress, qreal fromScale, QObject* parent)
    : QGraphicsEffect(parent)
    , m_progress(progress)
    , m_fromScale(fromScale)
{
}

void GrowEffect::setLeaving(bool leaving)
{
    m_leaving = leaving;
    update();
}

void GrowEffect::draw(QPainter* painter)
{
    qreal value = m_progress->value();
    // Leaving plays the same progress backwards, and a stopped transition counts as 0 so that
    // nothing is drawn any more.
    if (m_leaving)
        value = m_progress->isRunning() ? 1 - value : 0;
    if (value <= 0)
        return;
    if (value >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF box(offset, picture.deviceIndependentSize());
    // From 0.85 at value 0.5 the scale is 0.85 + 0.15 × 0.5 = 0.925, at half the opacity.
    const qreal scale = m_fromScale + (1 - m_fromScale) * value;
    painter->save();
    painter->setOpacity(painter->opacity() * std::clamp(value, 0.0, 1.0));
    // The slide comes before the scaling, so its distance is not scaled.
    painter->translate(0, -m_fromHeights * box.height() * (1 - value));
    painter->translate(box.center());
    painter->scale(scale, scale);
    painter->translate(-box.center());
    painter->drawPixmap(box.topLeft(), picture);
    painter->restore();
}

} // namespace pindra
