#pragma once

#include "ui/DesignTokens.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QMarginsF>
#include <QPainterPath>

#include <functional>
#include <optional>

namespace pindra {

// A design colour part way from one look to the next (both appearances).
Color mixColor(const Color& from, const Color& to, qreal progress);
qreal mixValue(qreal from, qreal to, qreal progress);

// The image blurred by `radius` (in device-independent pixels, about twice
// the standard deviation, as the shadow radii read).
QImage blurredImage(const QImage& image, qreal radius);

// What a ShapeShadowEffect draws at a given moment.
struct ShadowedLook {
    QPainterPath shape; // in the widget's coordinates
    DSShadow shadow;
    qreal lift = 0; // negative: up
    QString appearance;
};

// Draws a widget over the shadow of a shape of its own and, when asked,
// moved up or down, so that the shadow and the lift may leave the widget's
// rectangle without taking part in its layout or its hit testing. The look
// is asked for at every draw, so it may follow a running transition; the
// blurred shadow is kept until its shape, blur or colour changes, since the
// widget above it repaints far more often than it moves.
class ShapeShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // `reach`: the most the shadow and the lift ever leave the rectangle.
    ShapeShadowEffect(std::function<ShadowedLook()> look, const QMarginsF& reach, QObject* parent = nullptr);

    QRectF boundingRectFor(const QRectF& rect) const override;
    // Without a lift, draws the widget in place over its shadow rather than
    // through a picture of it made on every draw. For widgets drawn whole by
    // themselves (a sidebar row): Qt draws some nested surfaces, such as a
    // scrolled area under effects of its own, only into the picture.
    void setDrawnInPlace(bool inPlace) { m_inPlace = inPlace; }

protected:
    void draw(QPainter* painter) override;

private:
    std::function<ShadowedLook()> m_look;
    QMarginsF m_reach;
    bool m_inPlace = false;
    struct Kept {
        QPainterPath shape;
        qreal radius = 0;
        qreal y = 0;
        QColor color;
        QImage image;
        QPointF origin;
    };
    std::optional<Kept> m_kept;
};

} // namespace pindra
