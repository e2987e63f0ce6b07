#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainterPath>

namespace pindra {

// A soft shadow of `shape`: the shape filled with `color`, blurred by
// `radius` (about twice the standard deviation, as the design's shadow
// radii read). The image covers the shape's bounds grown by the blur;
// `origin` receives where its top-left corner belongs.
QImage shapeShadowImage(const QPainterPath& shape, const QColor& color, qreal radius, QPointF* origin,
                        qreal devicePixelRatio = 1.0);
// Paints that shadow moved down by `y`. A clear colour paints nothing.
void paintShapeShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, qreal y);

// The image blurred by `radius` (in device-independent pixels); its edges
// fade towards transparent.
QImage blurredImage(const QImage& image, qreal radius);

// Draws a widget with a shadow of a shape of its own (in widget
// coordinates) and, optionally, moved up or down, so the shadow and the lift
// may leave the widget's rectangle without taking part in its layout.
class ShapeShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ShapeShadowEffect(QObject* parent = nullptr);

    void setShadow(const QPainterPath& shape, const QColor& color, qreal radius, qreal y);
    // Moves the drawn widget by `dy` (negative: up); hit testing is unchanged.
    void setLift(qreal dy);

    QColor shadowColor() const { return m_color; }
    qreal shadowRadius() const { return m_radius; }
    qreal shadowY() const { return m_y; }
    qreal lift() const { return m_lift; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QPainterPath m_shape;
    QColor m_color = Qt::transparent;
    qreal m_radius = 0;
    qreal m_y = 0;
    qreal m_lift = 0;
};

} // namespace pindra
