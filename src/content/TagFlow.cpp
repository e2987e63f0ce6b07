/*
 * Flows items into rows from the left. sizeThatFits measures the height and place computes the
 * frames; both use the same wrapping test, so a change to one needs the same change in the other.
 */
#include "content/TagFlow.h"

#include <algorithm>

namespace pindra::TagFlow {

QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> proposedWidth, qreal spacing)
{
    const qreal width = proposedWidth.value_or(kUnspecifiedWidth);
    qreal x = 0;
    qreal rowHeight = 0;
    qreal finishedRows = 0;
    for (const QSizeF& size : sizes) {
        // x already includes the spacing after the previous item. With width 100, spacing 10 and
        // two items 50 wide, the second starts at 60 and would end at 110, so it wraps.
        if (x > 0 && x + size.width() > width) {
            finishedRows += rowHeight + spacing;
            x = 0;
            rowHeight = std::max<qreal>(size.height(), 0);
        } else {
            rowHeight = std::max(rowHeight, size.height());
        }
        x += size.width() + spacing;
    }
    return {width, finishedRows + rowHeight};
}

QList<QRectF> place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing)
{
    QList<QRectF> frames;
    frames.reserve(sizes.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x + size.width() > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        frames.append(QRectF(QPointF(x, y), size));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    return frames;
}

} // namespace pindra::TagFlow
