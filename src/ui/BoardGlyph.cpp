/*
 * Turns a board's icon text and colour text into something painted, either alone or on a rounded
 * tile. The free functions decide between symbol and text, derive colours and sizes, and draw; the
 * two widgets hold the inputs and call those functions on each paint, so a new value needs only a
 * repaint. Measuring and painting both go through the same content decision and the same font,
 * which keeps the size hint in step with what is drawn.
 */
#include "ui/BoardGlyph.h"

#include "content/ColorParsing.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindra {

namespace {

const QString clipboardEmoji = QString::fromUcs4(U"\U0001F4CB", 1);

} // namespace

bool isSystemSymbolName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // A name the registry maps to a file still counts as no symbol when that file is not on disk.
    // The disk is asked on each call, and painting a glyph gets here too.
    const std::optional<QString> file = IconRegistry::iconFile(name);
    return file && QFile::exists(*file);
}

BoardGlyphContent boardGlyphContent(const QString& icon, qreal size)
{
    if (isSystemSymbolName(icon))
        return {true, icon, size};
    // A symbol keeps the asked size, while text gets one point more: size 15 gives a 15 point
    // symbol or 16 point text.
    return {false, icon.isEmpty() ? clipboardEmoji : icon, size + 1};
}

QColor boardTint(const QString& colorHex)
{
    if (const std::optional<ColorValue> parsed = parseColor(colorHex))
        return parsed->toQColor();
    return Color::dsAccent().light();
}

BoardIconTileLook boardIconTileLook(const QString& colorHex, qreal side)
{
    BoardIconTileLook look;
    look.cornerRadius = 0.24 * side;
    look.glyphSize = 0.45 * side;
    look.tint = boardTint(colorHex);
    look.fill = look.tint;
    // The share is taken of the tint's own alpha, so a tint at 0.5 gives a fill at 0.08 and not
    // 0.16.
    look.fill.setAlphaF(float(look.tint.alphaF() * 0.16));
    look.border = look.tint;
    look.border.setAlphaF(float(look.tint.alphaF() * 0.25));
    return look;
}

QFont boardGlyphFont(qreal pointSize)
{
    QFont font = systemFont(pointSize);
    // Emoji need a colour face; the system font rarely has one.
    QStringList families = font.families();
    // setFamilies below replaces the whole list, so the plain family must be put in first or the
    // emoji face would be the only one left.
    if (families.isEmpty())
        families.append(font.family());
    families.append(QStringLiteral("Noto Color Emoji"));
    font.setFamilies(families);
    return font;
}

QSizeF boardGlyphSize(const QString& icon, qreal size)
{
    const BoardGlyphContent content = boardGlyphContent(icon, size);
    if (content.isSymbol) {
        const qreal side = IconRegistry::sideForPointSize(content.pointSize);
        return {side, side};
    }
    // Text is measured with the enlarged size from the content, the same one paintBoardGlyph draws
    // with.
    const QFontMetricsF metrics(boardGlyphFont(content.pointSize));
    return {metrics.horizontalAdvance(content.text), metrics.height()};
}

void paintBoardGlyph(QPainter& painter, const QRectF& rect, const QString& icon, const QColor& color, qreal size,
                     const QColor& textColor)
{
    const BoardGlyphContent content = boardGlyphContent(icon, size);
    if (content.isSymbol) {
        const qreal side = IconRegistry::sideForPointSize(content.pointSize);
        // Symbols are centred at their own side and are not shrunk to the rect, whereas text is
        // cut to its width.
        const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        IconRegistry::paint(painter, target, content.text, color);
        return;
    }
    painter.save();
    const QFont font = boardGlyphFont(content.pointSize);
    painter.setFont(font);
    painter.setPen(textColor);
    // An icon name this desktop has no symbol for is drawn as text; cut at
    // its end, not in its middle.
    const QString text = QFontMetricsF(font).elidedText(content.text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

BoardGlyph::BoardGlyph(const QString& icon, const Color& color, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BoardGlyph::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    // The size hint depends on the icon, so the layout must be asked again; setColor changes no
    // size and only repaints.
    updateGeometry();
    update();
}

void BoardGlyph::setColor(const Color& color)
{
    m_color = color;
    update();
}

QSize BoardGlyph::sizeHint() const
{
    const QSizeF size = boardGlyphSize(m_icon, m_size);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void BoardGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBoardGlyph(painter, rect(), m_icon, m_color.resolved(this), m_size, Color::labelColor().resolved(this));
}

BoardIconTile::BoardIconTile(const QString& icon, const QString& colorHex, qreal side, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_colorHex(colorHex)
    , m_side(side)
{
    // Rounded up so a fractional side is not cut off: 27.5 takes 28 pixels, while painting still
    // uses 27.5.
    const int pixels = int(std::ceil(side));
    setFixedSize(pixels, pixels);
}

void BoardIconTile::setIcon(const QString& icon)
{
    m_icon = icon;
    update();
}

void BoardIconTile::setColorHex(const QString& colorHex)
{
    m_colorHex = colorHex;
    update();
}

QSize BoardIconTile::sizeHint() const
{
    const int pixels = int(std::ceil(m_side));
    return {pixels, pixels};
}

void BoardIconTile::paintEvent(QPaintEvent*)
{
    const BoardIconTileLook look = boardIconTileLook(m_colorHex, m_side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, m_side, m_side);
    painter.fillPath(continuousRoundedRect(tile, look.cornerRadius), look.fill);
    // The border lies inside the edge, so the tile keeps its size.
    const qreal half = look.borderWidth / 2;
    const QRectF inner = tile.adjusted(half, half, -half, -half);
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half width as the rect, so both curves share their centres. A
    // side of 40 has radius 9.6; with a 1 point border the inner rect is 39 wide with radius 9.1.
    painter.drawPath(continuousRoundedRect(inner, look.cornerRadius - half));
    paintBoardGlyph(painter, tile, m_icon, look.tint, look.glyphSize, Color::labelColor().resolved(this));
}

} // namespace pindra
