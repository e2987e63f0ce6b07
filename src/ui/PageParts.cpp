/*
 * Draws the parts pages are built from (cards, text, icon tiles, chips, dots and rules) and sets
 * up their layouts and scroll areas. The widgets store adaptive colours and resolve them in
 * paintEvent(), so no resolved colour is kept from one paint to the next. Setters store the new
 * value and ask for a repaint, a new layout pass or both, depending on what the value affects.
 * PageText also keeps its wrapped heights by width, and whatever changes its line breaks must
 * clear them.
 */
#include "ui/PageParts.h"

#include "ui/ClampedText.h"
#include "ui/ConfirmationDialog.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/ScrollBars.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>

#include <cmath>

namespace pindra {

Color pageCardFill()
{
    // The first value is for the light appearance, the second for the dark one.
    return Color(Color::white().light(), Color::rgb(24, 24, 27));
}

Color pageCardStroke()
{
    return Color(Color::rgb(229, 231, 235), Color::rgb(46, 46, 50));
}

CardSurface::CardSurface(qreal radius, const Color& fill, const std::optional<Color>& stroke, qreal strokeWidth,
                         QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_stroke(stroke)
    , m_strokeWidth(strokeWidth)
{
}

CardSurface* CardSurface::pageCard(qreal radius, QWidget* parent)
{
    return new CardSurface(radius, pageCardFill(), pageCardStroke(), 0.8, parent);
}

CardSurface* CardSurface::borderedCard(qreal radius, QWidget* parent)
{
    return new CardSurface(radius, pageCardFill(), Color::dsBorder(), 1, parent);
}

void CardSurface::setFill(const Color& fill)
{
    m_fill = fill;
    update();
}

// An empty stroke or a width of 0 leaves the card without a line.
void CardSurface::setStroke(const std::optional<Color>& stroke, qreal width)
{
    m_stroke = stroke;
    m_strokeWidth = width;
    update();
}

void CardSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF bounds(rect());
    painter.fillPath(continuousRoundedRect(bounds, m_radius), m_fill.resolved(appearance));
    if (m_stroke && m_strokeWidth > 0) {
        // A pen is centred on its path, so the path moves in by half the line's width and the
        // corner shrinks with it. With width 0.8 and radius 12 the path lies 0.4 inside with a
        // corner of 11.6, and the line's outer edge meets the edge of the fill.
        const qreal half = m_strokeWidth / 2;
        painter.setPen(QPen(m_stroke->resolved(appearance), m_strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(bounds.adjusted(half, half, -half, -half), m_radius - half));
    }
}

PageText::PageText(const QString& text, const QFont& font, const Color& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(font);
    // The text is painted by hand, so this name is what a screen reader has to go by.
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PageText::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // These heights belong to the old text and must be gone before the layout asks again.
    m_heights.clear();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PageText::setColor(const Color& color)
{
    m_color = color;
    update();
}

// A maxLines of 0 or less sets no limit. The size policy is rebuilt so that its height-for-width
// flag agrees with hasHeightForWidth().
void PageText::setWrapping(bool wraps, int maxLines)
{
    m_wraps = wraps;
    m_maxLines = maxLines;
    m_heights.clear();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

void PageText::setSymbol(const std::optional<QString>& symbol)
{
    m_symbol = symbol;
    // A symbol narrows the room for the text, so lines may break elsewhere.
    m_heights.clear();
    updateGeometry();
    update();
}

// Width taken from the text by the symbol and its gap. A font 16 high gives 20, while the symbol
// is painted 13.6 wide, which leaves 6.4 before the text.
qreal PageText::symbolRoom() const
{
    if (!m_symbol)
        return 0;
    return QFontMetricsF(font()).height() + 4;
}

QSize PageText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The width is that of the whole text on one line, with a spare pixel so that rounding does
    // not cut it. A wrapping text states its height at a nominal width of 400; the height for the
    // real width comes from heightForWidth().
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + symbolRoom())) + 1,
                 m_wraps ? heightForWidth(400) : int(std::ceil(metrics.height())));
}

QSize PageText::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // Small enough for a layout to squeeze the text to the symbol and 20 pixels; a single line is
    // then cut with an ellipsis.
    return QSize(int(symbolRoom()) + 20, int(std::ceil(metrics.height())));
}

QString PageText::shownText(int width) const
{
    // The width goes below zero when the widget is narrower than the symbol's room.
    return QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, std::max(0, width));
}

int PageText::heightForWidth(int width) const
{
    if (!m_wraps)
        return int(std::ceil(QFontMetricsF(font()).height()));
    return m_heights.at(width, [this](int wide) { return measureHeight(wide); });
}

void PageText::changeEvent(QEvent* event)
{
    // Another font breaks the lines elsewhere, so the kept heights no longer hold.
    if (event->type() == QEvent::FontChange)
        m_heights.clear();
    QWidget::changeEvent(event);
}

// Must break lines as paintEvent() does, with the same width, flags and clampedLines() arguments,
// or the text would not fit the height given to it. The result is at least one line high, so an
// empty text keeps its place.
int PageText::measureHeight(int width) const
{
    const QFontMetricsF metrics(font());
    const int textWidth = std::max(1, width - int(symbolRoom()));
    if (m_maxLines > 0) {
        const qsizetype lines = clampedLines(m_text, font(), textWidth, m_maxLines, /*keepsLineBreaks=*/true).size();
        // Rounded up after multiplying: three lines spaced 16.5 apart take 49.5 and get 50.
        return std::max(int(std::ceil(metrics.lineSpacing() * lines)), int(std::ceil(metrics.height())));
    }
    // The 100000 is just a height no text should reach; the returned rectangle is as high as the
    // wrapped text.
    const QRect bounds = QFontMetrics(font()).boundingRect(QRect(0, 0, textWidth, 100000),
                                                           Qt::TextWordWrap | Qt::AlignLeft, m_text);
    return std::max(bounds.height(), int(std::ceil(metrics.height())));
}

void PageText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QColor color = m_color.resolved(this);
    painter.setPen(color);
    const QFontMetricsF metrics(font());
    qreal x = 0;
    if (m_symbol) {
        // Centred on the height of the first line, so the symbol stays at the top when the text
        // wraps.
        const qreal side = metrics.height() * 0.85;
        IconRegistry::paint(painter, QRectF(0, (metrics.height() - side) / 2, side, side), *m_symbol, color);
        x = symbolRoom();
    }
    const QRect area = rect().adjusted(int(x), 0, 0, 0);
    if (!m_wraps) {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shownText(area.width()));
        return;
    }
    if (m_maxLines <= 0) {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
        return;
    }
    // At most `m_maxLines` lines, and no more than the height holds; the
    // last one ends in "…" when the text goes on.
    const int fitting = std::max(1, int((height() + 1) / metrics.lineSpacing()));
    qreal y = 0;
    for (const QString& line :
         clampedLines(m_text, font(), area.width(), std::min(m_maxLines, fitting), /*keepsLineBreaks=*/true)) {
        // Drawing at a point places the baseline there, hence the ascent.
        painter.drawText(QPointF(area.left(), y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

IconTile::IconTile(const QString& symbol, qreal side, qreal radius, qreal symbolPoints, const Color& color,
                   QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_side(side)
    , m_radius(radius)
    , m_symbolPoints(symbolPoints)
    , m_color(color)
{
    // The 4 extra pixels lie to the right and below the tile, where the status dot sticks out; the
    // tile itself stays at the top left.
    setFixedSize(int(std::ceil(side)) + 4, int(std::ceil(side)) + 4);
}

void IconTile::setDot(const std::optional<Color>& dot)
{
    m_dot = dot;
    update();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF tile(0, 0, m_side, m_side);
    const QColor base = m_color.resolved(appearance);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, base.lighter(118));
    gradient.setColorAt(1, base);
    painter.fillPath(continuousRoundedRect(tile, m_radius), gradient);
    // The symbol is at least half as wide as the tile, however small its point size.
    const qreal glyph = std::max(IconRegistry::sideForPointSize(m_symbolPoints), m_side * 0.5);
    IconRegistry::paint(painter, QRectF(tile.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), m_symbol,
                        Qt::white);
    if (m_dot) {
        // The dot is 11 wide and passes the tile's corner by 3: on a tile of 32 it runs from 24 to
        // 35, inside the widget's 36.
        const QRectF dot(tile.right() - 11 + 3, tile.bottom() - 11 + 3, 11, 11);
        painter.setBrush(m_dot->resolved(appearance));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(dot);
        // A ring in the card's colour sets the dot off from the tile. It is 2 wide and moved in by
        // 1, so it covers the dot's rim and leaves 7 of the 11 pixels coloured.
        painter.setPen(QPen(pageCardFill().resolved(appearance), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
    }
}

TextChip::TextChip(const QString& text, const QFont& font, const Color& textColor, const Color& fill,
                   int horizontalInset, int verticalInset, std::optional<qreal> radius, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_textColor(textColor)
    , m_fill(fill)
    , m_horizontal(horizontalInset)
    , m_vertical(verticalInset)
    , m_radius(radius)
{
    setFont(font);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextChip::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// A height of 0 or less goes back to the one measured from the font and the vertical inset.
void TextChip::setFixedChipHeight(int height)
{
    m_height = height;
    updateGeometry();
}

QSize TextChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int height = m_height > 0 ? m_height : int(std::ceil(metrics.height())) + 2 * m_vertical;
    // A text 30.2 wide with an inset of 8 gives 31 + 16 = 47.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 2 * m_horizontal, height);
}

void TextChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF bounds(rect());
    // Without a radius the ends are fully round.
    const QPainterPath shape = m_radius ? continuousRoundedRect(bounds, *m_radius) : capsulePath(bounds);
    painter.fillPath(shape, m_fill.resolved(appearance));
    painter.setFont(font());
    painter.setPen(m_textColor.resolved(appearance));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

PageDot::PageDot(const Color& color, qreal side, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    // A fractional side is rounded up, so 6.5 makes a dot of 7.
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
}

void PageDot::setColor(const Color& color)
{
    m_color = color;
    update();
}

void PageDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.resolved(this));
    painter.drawEllipse(QRectF(rect()));
}

PageHairline::PageHairline(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    // Fixed at one pixel across the line and free to grow along it.
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void PageHairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::dsBorder().resolved(this));
}

} // namespace pindra

namespace pindra {

void setClearBase(QWidget* widget)
{
    // A fresh palette has no role set but the one below, so the others are inherited. It replaces
    // a palette set on the widget earlier.
    QPalette palette;
    palette.setColor(QPalette::All, QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
}

QVBoxLayout* bareColumn(QWidget* owner, int spacing)
{
    // Creating the layout with its owner installs it, so the owner must not have a layout yet.
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* bareRow(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void setSlimScrollBars(QAbstractScrollArea* area)
{
    styleScrollBar(area->verticalScrollBar());
    styleScrollBar(area->horizontalScrollBar());
}

} // namespace pindra

namespace pindra {

QAbstractScrollArea* pageScrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so its texts wrap instead of running out
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setClearBase(scroll);
    setClearBase(scroll->viewport());
    setSlimScrollBars(scroll);
    // Its controls take the focus (and scroll into view), not the area.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The area takes ownership of the content and turns on its background fill, so the fill has to
    // be turned off after this call.
    scroll->setWidget(content);
    // The area fills its widget unless told otherwise.
    content->setAutoFillBackground(false);
    return scroll;
}

void askToConfirm(QWidget* parent, const QString& title, const QString& message, const QString& destructiveTitle,
                  std::function<void(bool confirmed)> answered)
{
    ConfirmationDialog::ask(parent, ConfirmationQuestion::destructive(title, message, destructiveTitle),
                            std::move(answered));
}

FilledSurface::FilledSurface(const Color& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
}

void FilledSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color.resolved(this));
}

SymbolWell::SymbolWell(const QString& symbol, qreal side, qreal radius, qreal symbolPoints, const Color& symbolColor,
                       const Color& fill, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_radius(radius)
    , m_glyph(IconRegistry::sideForPointSize(symbolPoints))
    , m_symbolColor(symbolColor)
    , m_fill(fill)
{
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
    // Clicks pass through to the widget that holds the symbol.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF bounds(rect());
    painter.fillPath(continuousRoundedRect(bounds, m_radius), m_fill.resolved(appearance));
    IconRegistry::paint(painter, QRectF(bounds.center() - QPointF(m_glyph / 2, m_glyph / 2), QSizeF(m_glyph, m_glyph)),
                        m_symbol, m_symbolColor.resolved(appearance));
}

} // namespace pindra
