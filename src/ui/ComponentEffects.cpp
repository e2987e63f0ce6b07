#include "ui/ComponentEffects.h"

#include "ui/Painting.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace pindra {

namespace {

// One box-blur pass over every channel of a premultiplied ARGB32 image,
// along rows or columns.
void boxBlur(QImage& image, int radius, bool horizontal)
{
    constexpr int channels = 4;
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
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

} // namespace

Color mixColor(const Color& from, const Color& to, qreal progress)
{
    return Color(mixColors(from.light(), to.light(), progress), mixColors(from.dark(), to.dark(), progress));
}

qreal mixValue(qreal from, qreal to, qreal progress)
{
    return from + (to - from) * progress;
}

QImage blurredImage(const QImage& image, qreal radius)
{
    QImage blurred = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes approximate a Gaussian of standard deviation radius / 2.
    const qreal sigma = radius * image.devicePixelRatio() / 2;
    const int box = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    for (int pass = 0; box > 0 && pass < 3; ++pass) {
        boxBlur(blurred, box, true);
        boxBlur(blurred, box, false);
    }
    return blurred;
}

ShapeShadowEffect::ShapeShadowEffect(std::function<ShadowedLook()> look, const QMarginsF& reach, QObject* parent)
    : QGraphicsEffect(parent)
    , m_look(std::move(look))
    , m_reach(reach)
{
}

QRectF ShapeShadowEffect::boundingRectFor(const QRectF& rect) const
{
    return rect.marginsAdded(m_reach);
}

void ShapeShadowEffect::draw(QPainter* painter)
{
    // A surface folded to nothing (a column sliding in from zero width) has
    // no picture to take: Qt would paint into an empty pixmap and complain.
    if (sourceBoundingRect(Qt::LogicalCoordinates).isEmpty())
        return;
    const ShadowedLook look = m_look();
    const QColor color = look.shadow.color.resolved(look.appearance);
    // No shadow and no lift (a sidebar row that is not selected): the
    // widget is drawn as it is, without a picture of it made first.
    if (color.alpha() == 0 && look.lift == 0) {
        drawSource(painter);
        return;
    }
    if (!m_kept || m_kept->radius != look.shadow.radius || m_kept->y != look.shadow.y || m_kept->color != color
        || m_kept->shape != look.shape) {
        m_kept = Kept{look.shape, look.shadow.radius, look.shadow.y, color, {}, {}};
        m_kept->image = shadowImage(look.shape, look.shadow, look.appearance, &m_kept->origin);
    }
    // A picture of the widget made first (the whole widget, every repaint)
    // would only be copied to where it would have been drawn.
    if (m_inPlace && look.lift == 0) {
        if (!m_kept->image.isNull())
            painter->drawImage(m_kept->origin, m_kept->image);
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    painter->save();
    if (!m_kept->image.isNull())
        painter->drawImage(m_kept->origin, m_kept->image);
    painter->drawPixmap(QPointF(offset) + QPointF(0, look.lift), source);
    painter->restore();
}

} // namespace pindra
