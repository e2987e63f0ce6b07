#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace pindra {

// Sets small items left to right at their ideal sizes and wraps them into
// further rows when a row is full, like words in a paragraph. `spacing` lies
// between neighbours in a row and between rows. An item wider than the room
// goes on a row of its own at the leading edge and overflows; no row is ever
// empty.
namespace TagFlow {

// Width used when the width is left open.
inline constexpr qreal kUnspecifiedWidth = 300;

// The size the flow needs: the proposed (or default) width, and the height
// of its rows.
QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> proposedWidth, qreal spacing);
// The frame of each item inside `bounds`, in order.
QList<QRectF> place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing);

} // namespace TagFlow
} // namespace pindra
