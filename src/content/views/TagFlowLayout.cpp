/*
 * Adapts Qt's layout interface to the row-wrapping arithmetic in TagFlow. The size questions and
 * the final placement all start from idealSizes(), so the height promised for a width agrees with
 * the rows later set. The layout owns its items, and adding or taking one invalidates it.
 */
#include "content/views/TagFlowLayout.h"

#include "content/TagFlow.h"

#include <QWidget>

#include <cmath>

namespace pindra {

TagFlowLayout::TagFlowLayout(qreal spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TagFlowLayout::~TagFlowLayout()
{
    // Deletes the layout items, not the widgets they stand for, which belong to their parent.
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TagFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* TagFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QSizeF> TagFlowLayout::idealSizes() const
{
    QList<QSizeF> sizes;
    sizes.reserve(m_items.size());
    // Hidden widgets take no room, nor spacing.
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int TagFlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal inner = width - margins.left() - margins.right();
    return int(std::ceil(TagFlow::sizeThatFits(idealSizes(), inner, m_spacing).height())) + margins.top()
           + margins.bottom();
}

QSize TagFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = TagFlow::sizeThatFits(idealSizes(), std::nullopt, m_spacing);
    return QSize(int(std::ceil(size.width())) + margins.left() + margins.right(),
                 int(std::ceil(size.height())) + margins.top() + margins.bottom());
}

QSize TagFlowLayout::minimumSize() const
{
    return QSize(0, 0);
}

void TagFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRectF bounds = QRectF(rect).marginsRemoved(QMarginsF(contentsMargins()));
    const QList<QRectF> frames = TagFlow::place(idealSizes(), bounds, m_spacing);
    // Counts frames, not items, since idealSizes() skips empty items and this loop must skip the
    // same ones. With a hidden second item of three, the first gets frame 0 and the third frame 1.
    qsizetype next = 0;
    for (QLayoutItem* item : std::as_const(m_items)) {
        if (!item->isEmpty())
            item->setGeometry(frames[next++].toAlignedRect());
    }
}

} // namespace pindra
