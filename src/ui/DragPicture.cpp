/*
 * Builds the pixmap in memory: the entry point passes a callback that paints only the tile, while
 * the shared helper cuts the text, sizes the pixmap, draws fill and border, calls back for the
 * mark and adds the text last.
 */
#include "ui/DragPicture.h"

#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pindra::DragPicture {

namespace {

constexpr qreal kHeight = 28;
constexpr qreal kTile = 18;
constexpr qreal kPadding = 6;

// The pill around a leading mark of `markWidth` and `text`.
QPixmap pill(const QWidget* on, qreal markWidth, const QString& text,
             const std::function<void(QPainter&, const QRectF&)>& paintMark)
{
    const QFont font = systemFont(12, QFont::Medium);
    const QFontMetricsF metrics(font);
    // An 18 wide mark leaves 220 - 18 - 18 - 2 = 182 for text. The width below adds up the same
    // terms, so both must change together to stay within 220.
    const qreal room = kMaximumWidth - 3 * kPadding - markWidth - 2;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    const qreal width = std::ceil(3 * kPadding + markWidth + metrics.horizontalAdvance(shown)) + 2;
    const qreal ratio = on ? on->devicePixelRatioF() : 1.0;
    // Allocated in device pixels; setting the ratio before the painter opens keeps all drawing
    // below in logical units.
    QPixmap picture(QSize(int(width * ratio), int(kHeight * ratio)));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(on);
    // Half a pixel in, so the border, centred on the path, isn't cut at the edge.
    const QPainterPath shape = continuousRoundedRect(QRectF(0.5, 0.5, width - 1, kHeight - 1), kHeight / 2 - 4);
    painter.fillPath(shape, Color::adaptive(Color::white(), Color::dsGray900()).resolved(appearance));
    painter.strokePath(shape, QPen(Color::dsBorder().resolved(appearance), 1));
    paintMark(painter, QRectF(kPadding + 2, (kHeight - kTile) / 2, markWidth, kTile));
    painter.setFont(font);
    painter.setPen(Color::labelColor().resolved(appearance));
    painter.drawText(QRectF(2 * kPadding + 2 + markWidth, 0, room + 1, kHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    return picture;
}

} // namespace

QPixmap forClip(const QString& symbol, const QColor& tint, const QString& title, const QWidget* on)
{
    // Capturing by reference holds because the callback runs before pill returns.
    return pill(on, kTile, title, [&](QPainter& painter, const QRectF& tile) {
        painter.fillPath(continuousRoundedRect(tile, 5), tint);
        const qreal glyph = 11;
        IconRegistry::paint(painter, QRectF(tile.center().x() - glyph / 2, tile.center().y() - glyph / 2, glyph, glyph),
                            symbol, Qt::white);
    });
}

} // namespace pindra::DragPicture
