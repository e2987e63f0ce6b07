/*
 * Makes soft shadows and blurred pictures on the CPU. A shape is drawn as a coverage mask, blurred
 * by repeated box passes, then filled with a colour to give the shadow image; blurredImage runs
 * the same blur over a whole picture. ShapeShadowEffect paints such a shadow beneath a widget or
 * item, and can shift the source while the shadow stays. Radii and offsets are in logical units
 * and are scaled by the device pixel ratio just before blurring.
 */
#include "ui/ShapeShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pindra {

namespace {

// One box-blur pass over every byte channel of an image, along rows or
// columns (Alpha8: one channel; premultiplied ARGB32: four).
void boxBlur(QImage& image, int radius, bool horizontal)
{
    const int channels = image.depth() / 8;
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // A copy of the line, since the results overwrite the image while the old values are still
    // being subtracted.
    std::vector<int> source(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        for (int channel = 0; channel < channels; ++channel) {
            const auto at = [&](int i) -> uchar* {
                const int x = horizontal ? i : line;
                const int y = horizontal ? line : i;
                return image.scanLine(y) + x * channels + channel;
            };
            for (int i = 0; i < length; ++i)
                source[size_t(i)] = *at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? source[size_t(i)] : 0;
            for (int i = 0; i < length; ++i) {
                *at(i) = uchar(sum / window);
                const int out = i - radius;
                const int in = i + radius + 1;
                if (out >= 0)
                    sum -= source[size_t(out)];
                if (in < length)
                    sum += source[size_t(in)];
            }
        }
    }
}

// Three box passes approximate a Gaussian of standard deviation radius / 2.
void gaussianBlur(QImage& image, qreal radius)
{
    const qreal sigma = radius / 2;
    // Three boxes of radius r have a combined variance of r * (r + 1); solving that for sigma
    // squared gives this formula. Radius 10 means sigma 5, so (sqrt(101) - 1) / 2 = 4.52, rounded
    // to 5. Below a radius of about 1.7 pixels the result is 0 and the image stays as it is.
    const int box = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    if (box <= 0)
        return;
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, box, true);
        boxBlur(image, box, false);
    }
}

} // namespace

QImage shapeShadowImage(const QPainterPath& shape, const QColor& color, qreal radius, QPointF* origin,
                        qreal devicePixelRatio)
{
    // The blur cannot write outside the image, so room is added around the shape: 11 units on each
    // side for a radius of 10.
    const qreal margin = std::ceil(std::max<qreal>(radius, 0)) + 1;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    if (origin != nullptr)
        *origin = bounds.topLeft();
    // At least one pixel, as an image of size zero could not be painted on.
    const QSize pixels = (bounds.size() * devicePixelRatio).toSize().expandedTo(QSize(1, 1));
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(Qt::transparent);
    {
        // The block ends the painter before the blur touches the pixels.
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(devicePixelRatio, devicePixelRatio);
        // Applied after the scale, so the shift is in logical units and puts the corner of the
        // enlarged bounds on pixel 0, 0.
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    gaussianBlur(alpha, radius * devicePixelRatio);
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    {
        QPainter p(&shadow);
        // Keeps the fill only as far as the mask covers it: a colour at half alpha under half
        // coverage ends at a quarter.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    // Set only now: during the composition both images need ratio 1 to match pixel for pixel.
    shadow.setDevicePixelRatio(devicePixelRatio);
    return shadow;
}

void paintShapeShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, qreal y)
{
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    QPointF origin;
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = shapeShadowImage(shape, color, radius, &origin, ratio);
    // y moves the finished image, so it has no part in the blur.
    painter.drawImage(origin + QPointF(0, y), image);
}

QImage blurredImage(const QImage& image, qreal radius)
{
    // Premultiplied, so that transparent pixels add no colour to their neighbours. The caller's
    // image is untouched, as writing detaches the copy.
    QImage blurred = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    gaussianBlur(blurred, radius * image.devicePixelRatio());
    return blurred;
}

ShapeShadowEffect::ShapeShadowEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void ShapeShadowEffect::setShadow(const QPainterPath& shape, const QColor& color, qreal radius, qreal y)
{
    // Equal values end here, so a caller may repeat them without causing a repaint.
    if (shape == m_shape && color == m_color && radius == m_radius && y == m_y)
        return;
    m_shape = shape;
    m_color = color;
    m_radius = radius;
    m_y = y;
    updateBoundingRect();
    update();
}

void ShapeShadowEffect::setLift(qreal dy)
{
    if (dy == m_lift)
        return;
    m_lift = dy;
    updateBoundingRect();
    update();
}

// Has to cover all that draw paints, or traces would be left behind. For a shape 100 by 40 at the
// origin, radius 10 and y 4, the shadow runs from -11, -7 to 111, 55.
QRectF ShapeShadowEffect::boundingRectFor(const QRectF& rect) const
{
    const qreal grow = std::ceil(m_radius) + 1;
    QRectF shadow = m_shape.boundingRect().adjusted(-grow, -grow + m_y, grow, grow + m_y);
    return rect.united(rect.translated(0, m_lift)).united(shadow);
}

void ShapeShadowEffect::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    painter->save();
    // The shadow goes first, to lie beneath the source. It follows m_shape alone; the lift moves
    // only the pixmap.
    paintShapeShadow(*painter, m_shape, m_color, m_radius, m_y);
    painter->drawPixmap(QPointF(offset) + QPointF(0, m_lift), source);
    painter->restore();
}

} // namespace pindra
