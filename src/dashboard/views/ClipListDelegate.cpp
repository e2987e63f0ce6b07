/*
 * Paints clips as list rows or grid cards and tells which clickable part lies under a point. paint
 * turns model roles into a ClipPaintState, and paintClip then picks paintRow or paintCard.
 * Painting and hit testing share rowCells, cardBands and partRect, so a part added or moved there
 * changes for both. Text goes through one static cache of fitted lines, and symbols, shadows and
 * blurred previews through static caches of their own. None of these caches is locked, so painting
 * and measuring have to stay on one thread.
 */
#include "dashboard/views/ClipListDelegate.h"

#include "dashboard/views/detail/ClipThumbnailView.h"

#include "content/ColorParsing.h"
#include "content/LinkPreview.h"
#include "content/SyntaxHighlighter.h"
#include "core/ClipClassification.h"
#include "core/ClipboardManager.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/ClipListLayout.h"
#include "dashboard/ClipListTexts.h"
#include "dashboard/views/DashboardClipList.h"
#include "platform/Clock.h"
#include "ui/ClipCardChrome.h"
#include "ui/ClipImage.h"
#include "ui/ComponentEffects.h"
#include "ui/DSButtons.h"
#include "ui/DSSelection.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"

#include <QCache>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

// List row columns, in points.
constexpr int kRowPadding = 10;
constexpr int kRowSpacing = 12;
constexpr int kTileSide = 30;
constexpr int kSourceWidth = 170;
// A minimum, not the final width: dateColumnWidth widens the column when the measured texts need
// more.
constexpr int kDateWidth = 96;
constexpr int kSizeWidth = 64;
// Holds the two 24-point buttons and the 2-point gap between them, 50 in all, which leaves 10
// points to spare.
constexpr int kTrailingWidth = 60;
// The narrowest a row's title column gets while other cells could give way.
constexpr int kMinTitleWidth = 100;
constexpr int kButtonSide = 24;
// Grid card.
constexpr int kCardPadding = 14;
constexpr int kCardTileSide = 34;
// Taller than the 34-point tile, so a link image makes the header band 24 points higher and the
// preview that much lower.
constexpr int kLinkImageHeight = 58;
constexpr int kFooterHeight = 16;
constexpr int kCardSpacing = 12;
// The "Show" capsule of a masked clip.
constexpr qreal kShowHeight = 20;

// Declared ahead because showWidth needs it before its definition further down.
qreal symbolSide(qreal pointSize);

QFont showFont()
{
    return systemFont(10, QFont::DemiBold);
}

qreal showWidth()
{
    // Padding, the eye symbol, a gap, the word and padding again. Rounding up here means that the
    // cast to int in partRect cuts nothing off.
    return std::ceil(8 + symbolSide(10) + 4 + QFontMetricsF(showFont()).horizontalAdvance(QStringLiteral("Show")) + 8);
}

QFont dotsFont()
{
    QFont font = systemFont(13, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

// How many characters `lines` lines of `width` could hold at most: none is
// narrower than a fifth of the line height. Shaping costs by the length, so
// a long text is cut to this before it is laid out.
qsizetype characterBound(const QFontMetricsF& metrics, qreal width, int lines = 1)
{
    // With a line height of 20 and a width of 100, one line gives 100 / 4 + 8 = 33 characters. The
    // lower limit of 1 keeps a tiny or zero font height from dividing by almost nothing, and the 8
    // is slack for short widths.
    return qsizetype(lines * width / std::max<qreal>(1, metrics.height() * 0.2)) + 8;
}

// What is measured of a text: a long one is cut to what `width` could
// hold before it is shaped.
QString measuredPart(const QString& text, const QFontMetricsF& metrics, qreal width, Qt::TextElideMode mode)
{
    // Cutting the tail early is right just for an ellipsis at the end; a middle or left cut needs
    // the real end of the text.
    if (mode != Qt::ElideRight)
        return text;
    const qsizetype bound = characterBound(metrics, width);
    if (text.size() <= bound)
        return text;
    // A cut between the two halves of a surrogate pair would leave a broken character, so it moves
    // back by one. For a width of zero or more the bound is at least 8, which keeps n - 1 a valid
    // index.
    qsizetype n = bound;
    if (text[n - 1].isHighSurrogate())
        --n;
    // The ellipsis shows that text was dropped even where the shortened part happens to fit the
    // width.
    return text.left(n) + QChar(0x2026);
}

// The text cut to fit `width`.
QString fitted(const QString& text, const QFontMetricsF& metrics, qreal width, Qt::TextElideMode mode)
{
    // Callers that ask for no cut get the text unchanged, however long it is, and clip it
    // themselves when drawing.
    if (mode == Qt::ElideNone)
        return text;
    return metrics.elidedText(measuredPart(text, metrics, width, mode), mode, width);
}

// A font's key, kept for the few fonts rows are drawn in: making it spells
// the whole font out, and every line drawn asks for it.
const QString& fontKey(const QFont& font)
{
    // A linear search is enough for so short a list. The returned reference points into it and
    // holds until the next call that adds or removes a font, so callers copy the key at once.
    static QList<std::pair<QFont, QString>> keys;
    for (const auto& [known, key] : std::as_const(keys)) {
        if (known == font)
            return key;
    }
    // At 16 fonts the one added first goes, whether or not it was used lately.
    if (keys.size() >= 16)
        keys.removeFirst();
    keys.append({font, font.key()});
    return keys.last().second;
}

// A line shaped once, as QPainter::drawText would shape it at its baseline:
// the glyphs of each font with their places, the baseline at 0.
struct ShapedLine {
    // Left empty when the layout gives no line, in which case drawing it paints nothing.
    QList<QGlyphRun> runs;
    // What the shaping depends on beyond the kept line's key.
    qreal dpiX = 0;
    // Both resolutions are 0 when there is no paint device; drawKept compares them by the same
    // convention.
    qreal dpiY = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// Text that one QTextLayout line lays out as drawText draws it: no line or
// paragraph breaks and no tabs, whose stops a layout places differently.
bool shapesAsOneLine(const QString& text)
{
    // Texts that fail this test are never shaped for keeping and go through drawText each time. An
    // empty text passes.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x2028 || u == 0x2029;
    });
}

// Lays the text out on a single unwrapped line and moves its glyphs so that the baseline is at 0,
// which lets drawKept place the same glyphs at any origin. The resolution and direction are stored
// along with them so that a later drawing can tell whether they still apply.
ShapedLine shapeLine(const QString& text, const QFont& font, QPaintDevice* device, Qt::LayoutDirection direction)
{
    ShapedLine shaped;
    shaped.dpiX = device ? device->logicalDpiX() : 0;
    shaped.dpiY = device ? device->logicalDpiY() : 0;
    shaped.direction = direction;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    // AlignAbsolute keeps left meaning left in a right-to-left layout, where Qt would otherwise
    // mirror it and shift the glyphs away from x = 0.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout.endLayout();
    if (!line.isValid())
        return shaped;
    // The layout measures glyph positions from the top of the line. With an ascent of 12, a glyph
    // sitting on the baseline at y = 12 moves to y = 0.
    const qreal ascent = line.ascent();
    shaped.runs = line.glyphRuns();
    for (QGlyphRun& run : shaped.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position.ry() -= ascent;
        run.setPositions(positions);
    }
    return shaped;
}

// The lines of the rows drawn lately. A row drawn again with the same
// texts (a key typed in the search, the hover, a scroll back) shapes none
// of them again: shaping is most of a row's cost, and far more with an
// emoji, whose font is read again for each measure. A line is measured
// only once something asks how wide it is, and kept shaped for drawing
// once it is drawn again.
struct FittedLineCache {
    // On reaching this many lines the cache is emptied whole, which needs no bookkeeping of use
    // and costs one round of fitting again.
    static constexpr qsizetype kLimit = 4096;
    struct Key {
        QString font;
        qreal width = 0;
        Qt::TextElideMode mode = Qt::ElideRight;
        // What of the text is measured.
        QString text;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.font, key.width, int(key.mode), key.text);
        }
    };
    // The fitted text is made at once, the rest on demand: advance stays empty until a caller
    // needs the width, and shaped until the second drawing.
    struct Kept {
        QString text;
        std::optional<qreal> advance;
        bool drawn = false;
        std::optional<ShapedLine> shaped;
    };
    // Since the key holds just the measured part, two long texts that differ only beyond it share
    // one entry; they would be cut to the same line anyway.
    QHash<Key, Kept> lines;

    // Returns the kept line, fitting the text first if it is new. The reference points into the
    // hash, and a later call may rehash or clear it, so finish with one line before looking up
    // another.
    Kept& find(const QString& text, const QFont& font, qreal width, Qt::TextElideMode mode)
    {
        const QFontMetricsF metrics(font);
        // Everything the line depends on: what of the text is measured, the
        // font (size, weight and spacing), the width and the cut.
        Key key{fontKey(font), width, mode, mode == Qt::ElideNone ? text : measuredPart(text, metrics, width, mode)};
        const auto found = lines.find(key);
        if (found != lines.end())
            return *found;
        // Cleared before the insertion, so the entry about to be returned survives.
        if (lines.size() >= kLimit)
            lines.clear();
        return *lines.insert(std::move(key), {fitted(text, metrics, width, mode), std::nullopt, false, std::nullopt});
    }
};

FittedLineCache& fittedLineCache()
{
    static FittedLineCache cache;
    return cache;
}

// The kept line drawn with its baseline at `origin`, as drawText draws it.
// A line is shaped to be kept when it is drawn a second time: most lines of
// a list that changes under each key are drawn once.
void drawKept(QPainter& painter, const QPointF& origin, FittedLineCache::Kept& kept)
{
    // The first call draws with drawText and marks the line, the second shapes and keeps it, and
    // later ones reuse the glyphs. The caller must already have set the painter's font to the one
    // the line was fitted in, because shaping reads it from the painter.
    if (!kept.drawn || !shapesAsOneLine(kept.text)) {
        kept.drawn = true;
        painter.drawText(origin, kept.text);
        return;
    }
    QPaintDevice* device = painter.device();
    const qreal dpiX = device ? device->logicalDpiX() : 0;
    const qreal dpiY = device ? device->logicalDpiY() : 0;
    // The same line may be drawn on a screen and into an image of another resolution, or after the
    // layout direction has changed. Old glyphs would then sit in the wrong places, so the line is
    // shaped anew and replaces them.
    if (!kept.shaped || kept.shaped->dpiX != dpiX || kept.shaped->dpiY != dpiY
        || kept.shaped->direction != painter.layoutDirection())
        kept.shaped = shapeLine(kept.text, painter.font(), device, painter.layoutDirection());
    // drawText paints nothing without a pen, and the kept glyphs have to behave alike.
    if (painter.pen().style() == Qt::NoPen)
        return;
    // drawText starts the line at its x in 26.6 fixed point, cut towards
    // zero; each glyph is placed from there.
    const QPointF start(qreal(int(origin.x() * 64)) / 64, origin.y());
    // An origin at x = 10.01 gives 640 / 64, so the glyphs start at exactly 10.0.
    for (const QGlyphRun& run : std::as_const(kept.shaped->runs))
        painter.drawGlyphRun(start, run);
}

// One line in the rectangle, cut with an ellipsis when it is too long.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, Qt::TextElideMode elide = Qt::ElideRight)
{
    if (rect.width() <= 0 || text.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    // This reference stays in use to the end of the function, so no other line may be looked up in
    // between.
    FittedLineCache::Kept& kept = fittedLineCache().find(text, font, rect.width(), elide);
    qreal x = rect.left();
    // A left-aligned line skips the measuring altogether, which is why the advance is filled in
    // here and not in find. If both flags are set, right wins.
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        if (!kept.advance)
            kept.advance = metrics.horizontalAdvance(kept.text);
        x = alignment & Qt::AlignRight ? rect.right() - *kept.advance : rect.center().x() - *kept.advance / 2;
    }
    // The line is centred vertically whatever the vertical flags say. With a centre of 20, an
    // ascent of 12 and a descent of 4 the baseline is 24, so the text spans 12 to 28.
    const qreal baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    // Set before drawKept, which draws and shapes with the painter's current font. Both settings
    // remain on the painter after the call.
    painter.setFont(font);
    painter.setPen(color);
    if (kept.text.isEmpty())
        return;
    if (elide != Qt::ElideNone) {
        drawKept(painter, QPointF(x, baseline), kept);
        return;
    }
    // Uncut text stays inside its rectangle.
    painter.save();
    // Intersecting keeps a clip set by the caller, such as that of a card's preview, in force.
    painter.setClipRect(rect, Qt::IntersectClip);
    drawKept(painter, QPointF(x, baseline), kept);
    painter.restore();
}

// Wraps `text` into at most `maxLines` lines of the rectangle's width, the
// last one cut with an ellipsis; returns the height used.
qreal drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                  int maxLines)
{
    // Nothing is drawn and no height used, so callers that place text below simply move up.
    if (rect.width() <= 0 || maxLines <= 0)
        return 0;
    const QFontMetricsF metrics(font);
    // The bound covers all the lines together, so a very long clip is never laid out whole just to
    // show two or three lines.
    qsizetype bound = characterBound(metrics, rect.width(), maxLines);
    QString flat = text;
    if (bound < text.size()) {
        // A text cut here always ends in an ellipsis, even if what is left
        // happens to fit.
        if (text[bound - 1].isHighSurrogate())
            --bound;
        flat = text.left(bound) + QChar(0x2026);
    }
    flat.replace(u'\t', u' ');
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    // Where a shown line starts in the text, how long it is and how far below the rectangle's top
    // it lies. The painting pass below works from these once the layout is finished.
    struct Cut {
        qsizetype start;
        qsizetype length;
        qreal y;
    };
    QList<Cut> cuts;
    bool more = false;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        if (y + line.height() > rect.height() + 0.5 && lines > 0) {
            more = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        cuts.append({line.textStart(), line.textLength(), y});
        y += line.height();
        ++lines;
    }
    // When the loop stops at maxLines, one further line is asked for merely to learn whether any
    // text is left over.
    more = more || layout.createLine().isValid();
    layout.endLayout();
    painter.setPen(color);
    painter.setFont(font);
    for (int i = 0; i < cuts.size(); ++i) {
        const Cut& cut = cuts[i];
        const bool last = i == cuts.size() - 1;
        // The layout broke this line at a word, with no ellipsis. Fitting everything from its
        // start onwards instead fills the width and ends in one; simplified turns line breaks in
        // the rest into spaces.
        if (last && more) {
            // The last line shown takes the rest, cut with an ellipsis.
            const QString rest = flat.mid(cut.start).simplified();
            const QString elided = fitted(rest, metrics, rect.width(), Qt::ElideRight);
            painter.drawText(QPointF(rect.left(), rect.top() + cut.y + metrics.ascent()), elided);
            continue;
        }
        // The cuts were recorded in the order the lines were created, so index i means the same
        // line in both.
        layout.lineAt(i).draw(&painter, rect.topLeft());
    }
    // Counts the lines actually shown, so callers can put the next text right beneath them.
    return y;
}

qreal symbolSide(qreal pointSize)
{
    // Kept per point size because the same few sizes are asked for on each row, both in painting
    // and in partRect.
    static QHash<qreal, qreal> sides;
    const auto found = sides.constFind(pointSize);
    if (found != sides.cend())
        return *found;
    return *sides.insert(pointSize, IconRegistry::sideForPointSize(pointSize));
}

// A tinted symbol of `side` points centred on `centre`; each size and tint
// is drawn from its picture once.
void paintSymbolAt(QPainter& painter, const QPointF& centre, qreal side, const QString& symbol, const QColor& tint)
{
    // Each picture counts as 1, so up to 512 are kept. The cache owns them, and since one always
    // fits the limit, the pointer is still valid after the insertion.
    static QCache<QString, QPixmap> pictures(512);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The pixel ratio belongs to the key, or a symbol made for an ordinary screen would be
    // stretched on a dense one. The tint is spelled with its alpha, so faded tints get pictures of
    // their own.
    const QString key = symbol + u'/' + QString::number(side) + u'/' + QString::number(tint.rgba(), 16) + u'/'
                        + QString::number(ratio);
    QPixmap* picture = pictures.object(key);
    if (!picture) {
        picture = new QPixmap(IconRegistry::pixmap(symbol, side, tint, ratio));
        pictures.insert(key, picture);
    }
    // A null picture is kept as well, so a symbol that gave none is not asked for again on each
    // paint.
    if (!picture->isNull())
        painter.drawPixmap(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)), *picture,
                           QRectF(picture->rect()));
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, qreal pointSize, const QColor& tint)
{
    paintSymbolAt(painter, rect.center(), symbolSide(pointSize), symbol, tint);
}

void paintKindTile(QPainter& painter, const QRectF& rect, const ClipboardItem& item)
{
    const KindTileStyle style = kindTileStyle(item);
    // Radius and symbol scale with the tile: a 30-point tile gets a corner of 8.1 and a symbol of
    // 12.6 points, a 34-point one about 9.2 and 14.3.
    const qreal side = rect.width();
    QColor fill = style.tint;
    fill.setAlphaF(0.12f);
    fillContinuousRoundedRect(painter, rect, side * 0.27, fill);
    paintSymbol(painter, rect, style.symbol, side * 0.42, style.tint);
}

void paintCheckboxTile(QPainter& painter, const QRectF& rect, bool checked, const QString& appearance)
{
    // Both fills are partly transparent, so the tile beneath stays faintly visible.
    const Color fill = checked ? Color::dsAccent().opacity(0.18)
                               : Color(Color::white().light(), Color::dsGray950().dark()).opacity(0.85);
    painter.fillPath(continuousRoundedRect(rect, rect.width() * 0.27), fill.resolved(appearance));
    const DSCheckbox::Look look = DSCheckbox::look(checked);
    // The box is always 16 points wide and centred, whatever the tile's size; the check mark's
    // points below are offsets within it.
    const QRectF box(rect.center() - QPointF(8, 8), QSizeF(16, 16));
    painter.fillPath(continuousRoundedRect(box, 4), look.fill.resolved(appearance));
    // The 1-point line is centred on its path, so an inset of half a point keeps it inside the
    // filled box. The radius shrinks by the same half, from 4 to 3.5.
    painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5),
                       QPen(look.stroke.resolved(appearance), 1));
    if (look.checkmark) {
        QPainterPath check;
        check.moveTo(box.left() + 4.4, box.top() + 8.3);
        check.lineTo(box.left() + 6.9, box.top() + 10.8);
        check.lineTo(box.left() + 11.6, box.top() + 5.4);
        painter.strokePath(check, QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

// The checkbox over a tile: it fades in and out with the pointer, and
// stays while any clip is ticked.
void paintCheckboxOver(QPainter& painter, const QRectF& tile, const ClipPaintState& state, const QString& appearance)
{
    // An active multiple selection shows the box at full strength on unhovered clips too;
    // otherwise its opacity follows the hover fade.
    const qreal opacity = state.multiSelectionActive ? 1 : std::clamp<qreal>(state.hoverAmount, 0, 1);
    if (opacity <= 0)
        return;
    painter.save();
    // Multiplied so that an opacity already set on the painter still counts: 0.5 there and 0.5
    // here give 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    paintCheckboxTile(painter, tile, state.checked, appearance);
    painter.restore();
}

void paintIconButton(QPainter& painter, const QRectF& rect, const QString& symbol, bool hovering,
                     const QString& appearance, qreal pointSize = 12, std::optional<Color> foreground = {})
{
    const DSButtonLook look = buttonLook(DSButtonStyle::icon(kButtonSide), {hovering, false, true});
    painter.fillPath(continuousRoundedRect(rect, look.cornerRadius), look.fill.resolved(appearance));
    // A given foreground replaces the look's own colour, so it also stays the same while the
    // pointer is over the button.
    paintSymbol(painter, rect, symbol, pointSize, (foreground ? *foreground : look.foreground).resolved(appearance));
}

void paintShowButton(QPainter& painter, const QRectF& box, const QString& appearance)
{
    painter.fillPath(capsulePath(box), Color::dsSubtleFill().resolved(appearance));
    painter.strokePath(capsulePath(box.adjusted(0.5, 0.5, -0.5, -0.5)),
                       QPen(Color::dsBorder().resolved(appearance), 1));
    const QColor foreground = Color::secondaryLabelColor().resolved(appearance);
    const qreal icon = symbolSide(10);
    const qreal text = QFontMetricsF(showFont()).horizontalAdvance(QStringLiteral("Show"));
    // Symbol, gap and word are centred as one group. In a box 60 wide with a 12-point symbol and a
    // 24-point word, (60 - 40) / 2 leaves 10 points on each side.
    qreal x = box.left() + (box.width() - icon - 4 - text) / 2;
    paintSymbolAt(painter, QPointF(x + icon / 2, box.center().y()), icon, QStringLiteral("eye"), foreground);
    x += icon + 4;
    painter.setFont(showFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Show"));
}

// The card's three bands.
struct CardBands {
    QRect header;
    QRect preview;
    QRect footer;
};

// The header hangs from the top, the footer stands on the bottom and the preview gets what is
// between. A 200 by 180 card without a link image has its header at 14 to 48, its preview at 60 to
// 138 and its footer at 150 to 166.
CardBands cardBands(const QRect& rect, bool linkImage)
{
    const QRect inner = rect.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    CardBands bands;
    bands.header = QRect(inner.left(), inner.top(), inner.width(), linkImage ? kLinkImageHeight : kCardTileSide);
    // QRect::bottom() is one less than top plus height, hence the added 1, here and for the header
    // below.
    bands.footer = QRect(inner.left(), inner.bottom() + 1 - kFooterHeight, inner.width(), kFooterHeight);
    const int top = bands.header.bottom() + 1 + kCardSpacing;
    // On a card too low for all three bands the preview shrinks to nothing instead of getting a
    // negative height.
    bands.preview = QRect(inner.left(), top, inner.width(), std::max(0, bands.footer.top() - kCardSpacing - top));
    return bands;
}

// The stored value counts just when it is a bare name. One with a slash, as a web address has, is
// left out, so linkImage never asks the manager for it.
bool cardHasLinkImage(const ClipboardItem& item)
{
    return item.type == ClipboardType::link && item.extras->linkMetadataImageUrl
           && !item.extras->linkMetadataImageUrl->isEmpty() && !item.extras->linkMetadataImageUrl->contains(u'/');
}

} // namespace

// Stores the measured width with the kept line, so drawing the same line right-aligned or centred
// later does not measure it again.
FittedLine ClipListDelegate::fittedLine(const QString& text, const QFont& font, qreal width, Qt::TextElideMode mode)
{
    FittedLineCache::Kept& kept = fittedLineCache().find(text, font, width, mode);
    if (!kept.advance)
        kept.advance = QFontMetricsF(font).horizontalAdvance(kept.text);
    return {kept.text, *kept.advance};
}

// Leaves the width unmeasured, which makes it the cheaper call when just the cut text is needed.
QString ClipListDelegate::fittedText(const QString& text, const QFont& font, qreal width, Qt::TextElideMode mode)
{
    return fittedLineCache().find(text, font, width, mode).text;
}

// Gives the same result as fittedLine but neither reads nor fills the cache.
FittedLine ClipListDelegate::freshFittedLine(const QString& text, const QFont& font, qreal width,
                                             Qt::TextElideMode mode)
{
    FittedLine line;
    line.text = fitted(text, QFontMetricsF(font), width, mode);
    line.advance = QFontMetricsF(font).horizontalAdvance(line.text);
    return line;
}

void ClipListDelegate::drawFittedLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                                      const QColor& color, Qt::Alignment alignment, Qt::TextElideMode mode)
{
    drawLine(painter, rect, text, font, color, alignment, mode);
}

// Affects every delegate, since they share the one cache. Symbols, shadows, blurred previews and
// the icons of each delegate are kept elsewhere and stay.
void ClipListDelegate::forgetFittedLines()
{
    fittedLineCache().lines.clear();
}

ClipListDelegate::ClipListDelegate(Services services, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_services(std::move(services))
{
}

// The width is whatever the view offers. The height is that of a list row; a grid has to give its
// cards their height by itself.
QSize ClipListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), ClipListGeometry::kRowHeight};
}

// The entry point for item views. Hovering is all or nothing here, with no fade, and state without
// a model role, such as inTrash or hoveredPart, keeps its default.
void ClipListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto item = index.data(DashboardClipListModel::ClipRole).value<ClipboardItem>();
    ClipPaintState state;
    state.selected = index.data(DashboardClipListModel::SelectedRole).toBool();
    state.checked = index.data(DashboardClipListModel::CheckedRole).toBool();
    state.masked = index.data(DashboardClipListModel::MaskedRole).toBool();
    state.hovering = option.state & QStyle::State_MouseOver;
    state.hoverAmount = state.hovering ? 1 : 0;
    // The height alone decides between row and card, so a rectangle as high as a card is painted
    // as one.
    state.grid = option.rect.height() >= ClipListGeometry::kCardHeight;
    paintClip(*painter, option.rect, item, state, option.widget);
}

QImage ClipListDelegate::linkImage(const ClipboardItem& item) const
{
    if (!cardHasLinkImage(item))
        return {};
    return m_services.manager.mediaImage(*item.extras->linkMetadataImageUrl);
}

// Lays a row out from its width alone; paintRow, paintColumnHeader and partRect all use it. With a
// 96-point date column, a width of 800 keeps all cells and a title of 300. At 500 Source goes and
// the title gets 182; at 400 Size goes too and it gets 158.
ClipListDelegate::RowCells ClipListDelegate::rowCells(const QRect& rect, bool wideColumns)
{
    // Room for the title and the optional cells, each with its spacing.
    const int room = rect.width() - 2 * kRowPadding - kTileSide - 2 * kRowSpacing - kTrailingWidth;
    bool source = wideColumns;
    bool size = wideColumns;
    bool date = true;
    // Captures the flags by reference, so each pass of the loop below sees what the pass before
    // gave up.
    const auto titleWidth = [&] {
        return room - (source ? kSourceWidth + kRowSpacing : 0) - (size ? kSizeWidth + kRowSpacing : 0)
               - (date ? dateColumnWidth() + kRowSpacing : 0);
    };
    // A narrow list gives up Source, then Size, then the date before the
    // title gets too narrow to read.
    for (bool* cell : {&source, &size, &date}) {
        if (titleWidth() < kMinTitleWidth)
            *cell = false;
    }
    // A cell that was given up keeps its default empty rectangle, and the painting code tests for
    // that instead of asking about the columns.
    RowCells cells;
    const int left = rect.left() + kRowPadding;
    const int right = rect.left() + rect.width() - kRowPadding;
    const int cy = rect.top() + rect.height() / 2;
    cells.tile = QRect(left, cy - kTileSide / 2, kTileSide, kTileSide);
    cells.trailing = QRect(right - kTrailingWidth, rect.top(), kTrailingWidth, rect.height());
    // Cells are placed from right to left, edge being the right limit of the next one. Each shown
    // cell moves it by its own width and a spacing, so a missing cell leaves no gap.
    int edge = cells.trailing.left() - kRowSpacing;
    if (size) {
        cells.size = QRect(edge - kSizeWidth, rect.top(), kSizeWidth, rect.height());
        edge = cells.size.left() - kRowSpacing;
    }
    if (date) {
        cells.date = QRect(edge - dateColumnWidth(), rect.top(), dateColumnWidth(), rect.height());
        edge = cells.date.left() - kRowSpacing;
    }
    if (source) {
        cells.source = QRect(edge - kSourceWidth, rect.top(), kSourceWidth, rect.height());
        edge = cells.source.left() - kRowSpacing;
    }
    const int titleLeft = cells.tile.right() + 1 + kRowSpacing;
    // The title takes what remains, down to zero in a list too narrow even after all three cells
    // are gone.
    cells.title = QRect(titleLeft, rect.top(), std::max(0, edge - titleLeft), rect.height());
    return cells;
}

int ClipListDelegate::dateColumnWidth()
{
    // Measured once, in the font the cells are drawn in.
    static const int width = [] {
        const QFontMetricsF metrics(systemFont(12));
        // A fixed moment makes the measured texts independent of the day the program runs.
        const QDateTime noon(QDate(2025, 1, 1), QTime(12, 0));
        ClipboardItem code;
        code.isOneTimeCode = true;
        qreal widest = 0;
        const auto measure = [&](Date captured, Date now) {
            code.timestamp = captured;
            widest = std::max(widest, metrics.horizontalAdvance(dateCellText(code, now)));
        };
        const Date now = Date::fromDateTime(noon);
        // The ages lie at the edges of an hour, a day and a week: one second short of each, plus
        // now and exactly one day.
        for (double age : {0.0, 3599.0, 86399.0, 86400.0, 604799.0})
            measure(now.addingSeconds(-age), now);
        // A date in every month of the year, on a day of two digits.
        for (int month = 1; month <= 12; ++month) {
            // Month names differ in width, so each is tried. All these days lie in the year before
            // the fixed now.
            const Date captured = Date::fromDateTime(QDateTime(QDate(2024, month, 28), QTime(12, 0)));
            measure(captured, now);
        }
        // A widest text of 97.3 gives 98 + 2 = 100. Narrower results fall back to the 96-point
        // minimum.
        return std::max(kDateWidth, int(std::ceil(widest)) + 2);
    }();
    return width;
}

// The names say what a click will do, not the present state, so a ticked checkbox is called
// "Deselect".
QString ClipListDelegate::partName(ClipListPart part, const ClipPaintState& state)
{
    switch (part) {
    case ClipListPart::checkbox:
        return state.checked ? QStringLiteral("Deselect") : QStringLiteral("Select");
    case ClipListPart::hoverButton:
        return state.inTrash ? QStringLiteral("Restore") : QStringLiteral("Copy");
    case ClipListPart::moreButton:
        return QStringLiteral("More actions");
    case ClipListPart::showButton:
        return QStringLiteral("Show");
    case ClipListPart::none:
        break;
    }
    return QString();
}

// An empty rectangle means that the part is not shown in this state. Painting skips such a part
// and partAt cannot hit it, so visibility rules belong here and not in the callers.
QRect ClipListDelegate::partRect(ClipListPart part, const QRect& rect, const ClipboardItem& item,
                                 const ClipPaintState& state)
{
    const bool checkboxShown = state.hovering || state.multiSelectionActive;
    if (!state.grid) {
        const RowCells cells = rowCells(rect, state.wideColumns);
        const int cy = rect.top() + rect.height() / 2;
        // QRect::right() names the last column inside, so 1 is added to get the edge from which
        // the buttons are measured.
        const int right = cells.trailing.right() + 1;
        switch (part) {
        case ClipListPart::checkbox:
            return checkboxShown ? cells.tile : QRect();
        case ClipListPart::moreButton:
            return QRect(right - kButtonSide, cy - kButtonSide / 2, kButtonSide, kButtonSide);
        case ClipListPart::hoverButton:
            // Sits left of the More button with 2 points between them, starting 50 points from the
            // right edge.
            return state.hovering ? QRect(right - 2 * kButtonSide - 2, cy - kButtonSide / 2, kButtonSide, kButtonSide)
                                  : QRect();
        case ClipListPart::showButton: {
            if (!state.masked)
                return {};
            const int width = int(showWidth());
            const int dots = int(std::ceil(QFontMetricsF(dotsFont()).horizontalAdvance(sensitiveDots)));
            // The button follows the dots by 8 points but is pulled left where the column is
            // short. With a column of 100 and a button of 60 it starts at most 40 points in and so
            // ends at the column's edge.
            const int x = cells.title.left() + std::max(0, std::min(dots, cells.title.width() - width - 8)) + 8;
            const int titleTop = cy - 16;
            // The title line is 17 high and the button 20, so the integer division gives -1 and
            // the button starts one point above the line. paintRow uses the same top, cy - 16.
            return QRect(x, titleTop + (17 - int(kShowHeight)) / 2, width, int(kShowHeight));
        }
        case ClipListPart::none:
            break;
        }
        return {};
    }
    const CardBands bands = cardBands(rect, cardHasLinkImage(item));
    // Centred on the tile's 34 points and not on the header band, so a taller link image does not
    // move it: (34 - 24) / 2 puts it 5 points down.
    const QRect more(bands.header.right() + 1 - kButtonSide, bands.header.top() + (kCardTileSide - kButtonSide) / 2,
                     kButtonSide, kButtonSide);
    switch (part) {
    case ClipListPart::checkbox:
        return checkboxShown ? QRect(bands.header.topLeft(), QSize(kCardTileSide, kCardTileSide)) : QRect();
    case ClipListPart::moreButton:
        return more;
    case ClipListPart::hoverButton:
        // Cards copy by double click or the menus; only the Trash restores.
        return state.inTrash && state.hovering ? more.translated(-kButtonSide - 8, 0) : QRect();
    case ClipListPart::showButton: {
        if (!state.masked)
            return {};
        const int width = int(showWidth());
        return QRect(bands.preview.center().x() - width / 2, bands.preview.center().y() - int(kShowHeight) / 2, width,
                     int(kShowHeight));
    }
    case ClipListPart::none:
        break;
    }
    return {};
}

ClipListPart ClipListDelegate::partAt(const QPoint& point, const QRect& rect, const ClipboardItem& item,
                                      const ClipPaintState& state)
{
    // The first part in this order that holds the point wins, so Show takes precedence where it
    // meets another part. Hidden parts have empty rectangles, which contain no point.
    for (ClipListPart part :
         {ClipListPart::showButton, ClipListPart::checkbox, ClipListPart::hoverButton, ClipListPart::moreButton}) {
        if (partRect(part, rect, item, state).contains(point))
            return part;
    }
    return ClipListPart::none;
}

void ClipListDelegate::paintClip(QPainter& painter, const QRect& rect, const ClipboardItem& item,
                                 const ClipPaintState& state, const QWidget* widget) const
{
    // The helpers change font, pen and clip freely; this pair keeps that from reaching the next
    // item the view paints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (state.grid)
        paintCard(painter, rect, item, state, widget);
    else
        paintRow(painter, rect, item, state, widget);
    painter.restore();
}

void ClipListDelegate::paintColumnHeader(QPainter& painter, const QRect& rect, bool wideColumns,
                                         const QWidget* widget) const
{
    const QString appearance = appearanceName(widget);
    const QFont font = systemFont(11, QFont::DemiBold);
    const QColor color = Color::tertiaryLabelColor().resolved(appearance);
    // The text sits 10 points from the top and 6 from the rule.
    const QRect band(rect.left(), rect.top() + 10, rect.width(), rect.height() - 17);
    // Using the rows' own layout keeps each heading above its column and drops it together with
    // that column in a narrow list.
    const RowCells cells = rowCells(QRect(rect.left(), band.top(), rect.width(), band.height()), wideColumns);
    drawLine(painter, cells.title, QStringLiteral("Content"), font, color);
    if (!cells.source.isEmpty())
        drawLine(painter, cells.source, QStringLiteral("Source"), font, color);
    if (!cells.size.isEmpty())
        drawLine(painter, cells.size, QStringLiteral("Size"), font, color);
    if (!cells.date.isEmpty())
        drawLine(painter, cells.date, QStringLiteral("Date"), font, color);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Color::dsBorder().resolved(appearance));
}

void ClipListDelegate::paintSectionHeader(QPainter& painter, const QRect& rect, const QString& title, qsizetype count,
                                          const QWidget* widget) const
{
    const QString appearance = appearanceName(widget);
    const QFont titleFont = systemFont(11, QFont::DemiBold);
    const QFont countFont = systemFont(11, QFont::Medium);
    const QRectF band(rect.left() + 10, rect.top() + 14, rect.width() - 20, rect.height() - 20);
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
    // The extra point keeps rounding from cutting the title with an ellipsis in a box of exactly
    // its own width.
    drawLine(painter, QRectF(band.left(), band.top(), titleWidth + 1, band.height()), title, titleFont,
             Color::secondaryLabelColor().resolved(appearance));
    const QString number = QLocale().toString(qint64(count));
    // The count starts 6 points after the title and gets the remaining width. If a long title
    // leaves none, drawLine skips it.
    drawLine(painter, QRectF(band.left() + titleWidth + 6, band.top(), band.width() - titleWidth - 6, band.height()),
             number, countFont, Color::tertiaryLabelColor().resolved(appearance));
}

// ---- Row

void ClipListDelegate::paintRow(QPainter& painter, const QRect& rect, const ClipboardItem& item,
                                const ClipPaintState& state, const QWidget* widget) const
{
    const QString appearance = appearanceName(widget);
    // The hover fill gives way to the selected one as it fades in.
    const qreal selected = std::clamp<qreal>(state.selectionAmount.value_or(state.selected || state.checked ? 1 : 0), 0,
                                             1);
    // At full hover and a selection of 0.25, the hover fill is painted at 0.75, so the two never
    // add up to more than one full fill.
    const qreal hovered = std::clamp<qreal>(state.hoverAmount, 0, 1) * (1 - selected);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect), 8);
    if (hovered > 0)
        painter.fillPath(shape, listRowFill(false, false, true).opacity(hovered).resolved(appearance));
    if (selected > 0)
        painter.fillPath(shape, listRowFill(true, false, false).opacity(selected).resolved(appearance));
    // The separator starts under the title column.
    painter.fillRect(QRect(rect.left() + kRowPadding + kTileSide + kRowSpacing, rect.bottom(),
                           rect.width() - kRowPadding - kTileSide - kRowSpacing, 1),
                     Color::dsBorder().resolved(appearance));

    const RowCells cells = rowCells(rect, state.wideColumns);
    const int cy = rect.top() + rect.height() / 2;

    // Tile, and the checkbox over it.
    if (item.type == ClipboardType::image || item.type == ClipboardType::file) {
        // The clip rounds the picture's corners and is undone before the checkbox, which has a
        // shape of its own.
        painter.save();
        painter.setClipPath(continuousRoundedRect(QRectF(cells.tile), 8));
        paintThumbnail(painter, QRectF(cells.tile), item, appearance);
        painter.restore();
    } else {
        paintKindTile(painter, QRectF(cells.tile), item);
    }
    paintCheckboxOver(painter, QRectF(cells.tile), state, appearance);

    // Title over subtitle.
    const QFont titleFont = systemFont(13, QFont::Medium);
    const QFont subtitleFont = systemFont(11);
    const qreal titleHeight = 17;
    const QRectF titleLine(cells.title.left(), cy - 16, cells.title.width(), titleHeight);
    if (state.masked) {
        // Taken from partRect so that the dots end 8 points before the very rectangle that answers
        // clicks.
        const QRect show = partRect(ClipListPart::showButton, rect, item, state);
        const qreal room = show.left() - 8 - titleLine.left();
        // As many whole dots as there is room for.
        const QFontMetricsF dots(dotsFont());
        // With room for 50 points and dots of 9 each, 5 are drawn. At least one is asked for,
        // though drawLine paints none if the room is zero.
        const qsizetype fit = qsizetype(room / std::max<qreal>(1, dots.horizontalAdvance(sensitiveDots.left(1))));
        drawLine(painter, QRectF(titleLine.left(), titleLine.top(), room, titleHeight),
                 sensitiveDots.left(std::clamp<qsizetype>(fit, 1, sensitiveDots.size())), dotsFont(),
                 Color::tertiaryLabelColor().resolved(appearance), Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideNone);
        paintShowButton(painter, QRectF(show), appearance);
    } else {
        // Joins the lines of a multi-line clip and folds runs of blanks, so the title is a single
        // line that can be shaped and kept.
        const QString title = displayTitle(item).simplified();
        // The pin's width and its 5-point gap are reserved before the cut, so the symbol never
        // falls outside the column.
        const qreal pin = item.isPinned ? symbolSide(10) + 5 : 0;
        // Cut to what can fit before it is measured: a long clip's text would
        // otherwise be laid out whole on every paint.
        const qreal room = std::max<qreal>(0, titleLine.width() - pin);
        const QString shown = fittedText(title, titleFont, room, Qt::ElideRight);
        // The text is already cut to the room, so a second cut is switched off; with it, rounding
        // could add another ellipsis.
        drawLine(painter, titleLine, shown, titleFont, Color::labelColor().resolved(appearance),
                 Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideNone);
        if (item.isPinned) {
            const qreal side = symbolSide(10);
            // Same text, font, width and mode as the call above, so this finds the same kept line
            // and adds just its width. The pin thus follows the visible text, not the uncut title.
            const qreal x = titleLine.left() + fittedLine(title, titleFont, room, Qt::ElideRight).advance + 5;
            paintSymbolAt(painter, QPointF(x + side / 2, titleLine.center().y()), side, QStringLiteral("pin.fill"),
                          Color::dsAmber().resolved(appearance));
        }
    }
    drawLine(painter, QRectF(cells.title.left(), cy + 3, cells.title.width(), 14), listRowSubtitle(item, state.masked),
             subtitleFont, Color::tertiaryLabelColor().resolved(appearance));

    const QFont cellFont = systemFont(12);
    if (!cells.source.isEmpty()) {
        // The icon is 16 points wide and the name starts 22 points in, which leaves a gap of 6.
        paintAppIcon(painter, QRectF(cells.source.left(), cy - 8, 16, 16), item, appearance);
        drawLine(painter,
                 QRectF(cells.source.left() + 22, cells.source.top(), cells.source.width() - 22, cells.source.height()),
                 item.sourceDisplayName(), cellFont, Color::secondaryLabelColor().resolved(appearance));
    }
    if (!cells.date.isEmpty()) {
        drawLine(painter, cells.date, dateCellText(item, m_services.clock.now()), cellFont,
                 Color::secondaryLabelColor().resolved(appearance));
    }
    if (!cells.size.isEmpty()) {
        drawLine(painter, cells.size, sizeText(item, m_services.manager.mediaURL()), cellFont,
                 Color::tertiaryLabelColor().resolved(appearance));
    }

    const QRect hover = partRect(ClipListPart::hoverButton, rect, item, state);
    if (!hover.isEmpty()) {
        paintIconButton(painter, QRectF(hover),
                        state.inTrash ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("doc.on.doc"),
                        state.hoveredPart == ClipListPart::hoverButton, appearance);
    }
    // Drawn without testing the rectangle, because partRect returns one for this button in any
    // state.
    paintIconButton(painter, QRectF(partRect(ClipListPart::moreButton, rect, item, state)), QStringLiteral("ellipsis"),
                    state.hoveredPart == ClipListPart::moreButton, appearance, 13, Color::tertiaryLabelColor());
}

// ---- Card

void ClipListDelegate::paintCard(QPainter& painter, const QRect& rect, const ClipboardItem& item,
                                 const ClipPaintState& state, const QWidget* widget) const
{
    const QString appearance = appearanceName(widget);
    const qreal amount = std::clamp<qreal>(state.hoverAmount, 0, 1);
    const bool selected = state.selected || state.checked;
    // Halfway in, the card takes the hovered shadow; its border and lift
    // follow the fade.
    ClipCardLook look = clipCardLook(selected, item.isPinned, amount >= 0.5);
    const ClipCardLook rest = clipCardLook(selected, item.isPinned, false);
    const ClipCardLook hovered = clipCardLook(selected, item.isPinned, true);
    // Blended separately for light and dark, so the result is still a colour that resolves for
    // either appearance.
    look.border = Color(
        mixColors(rest.border.resolved(lightAppearanceName), hovered.border.resolved(lightAppearanceName), amount),
        mixColors(rest.border.resolved(darkAppearanceName), hovered.border.resolved(darkAppearanceName), amount));
    look.lift = hovered.lift * amount;
    // Select all and Clear move cards into and out of the selected look.
    const qreal chosen = std::clamp<qreal>(state.selectionAmount.value_or(selected ? 1 : 0), 0, 1);
    // Needed just in the middle of a transition; at either end the look chosen above is already
    // the right one.
    if (chosen != (selected ? 1 : 0)) {
        const auto mixed = [](const Color& from, const Color& to, qreal t) {
            return Color(mixColors(from.resolved(lightAppearanceName), to.resolved(lightAppearanceName), t),
                         mixColors(from.resolved(darkAppearanceName), to.resolved(darkAppearanceName), t));
        };
        const ClipCardLook off = clipCardLook(false, item.isPinned, false);
        const ClipCardLook on = clipCardLook(true, item.isPinned, false);
        // A card that is not selected keeps its hover-blended border as the starting point, so the
        // hover fade is not lost. For a selected card look.border is already the selected colour,
        // so the plain one is taken instead.
        const Color offBorder = selected ? off.border : look.border;
        look.fill = mixed(off.fill, on.fill, chosen);
        look.border = mixed(offBorder, on.border, chosen);
        // From a width of 1 to one of 2, a quarter of the way gives 1.25.
        look.borderWidth = off.borderWidth + (on.borderWidth - off.borderWidth) * chosen;
    }
    const QRectF card = QRectF(rect).translated(0, look.lift);
    const QPainterPath shape = continuousRoundedRect(card, ClipCardChrome::kCornerRadius);

    // The shadow of a card of this size and state, drawn once.
    const QString key
        = QStringLiteral("%1x%2/%3/%4").arg(rect.width()).arg(rect.height()).arg(amount >= 0.5).arg(appearance);
    // Shared by every list: cards of a size look the same everywhere.
    static QCache<QString, QImage> shadows(64);
    // The cache owns the images. Each counts as 1 of 64, so a new one is not dropped by its own
    // insertion and may be used right after it.
    QImage* shadow = shadows.object(key);
    QPointF origin;
    if (!shadow) {
        QPointF at;
        auto* made = new QImage(
            shadowImage(continuousRoundedRect(QRectF(QPointF(0, 0), card.size()), ClipCardChrome::kCornerRadius),
                        DSShadow{look.shadowColor, look.shadowRadius, look.shadowY}, appearance, &at));
        // A shadow reaches beyond its card, so its image has an offset. Stored as text inside the
        // image, the offset lives and dies with the cached picture and needs no second table.
        made->setText(QStringLiteral("x"), QString::number(at.x()));
        made->setText(QStringLiteral("y"), QString::number(at.y()));
        shadows.insert(key, made);
        shadow = made;
    }
    origin = QPointF(shadow->text(QStringLiteral("x")).toDouble(), shadow->text(QStringLiteral("y")).toDouble());
    painter.drawImage(card.topLeft() + origin, *shadow);

    painter.fillPath(shape, look.fill.resolved(appearance));
    // Half the border's width is taken off each side and off the radius, so the line's outer edge
    // falls on the card's edge and not outside it.
    const qreal inset = look.borderWidth / 2;
    painter.strokePath(
        continuousRoundedRect(card.adjusted(inset, inset, -inset, -inset), ClipCardChrome::kCornerRadius - inset),
        QPen(look.border.resolved(appearance), look.borderWidth));

    painter.save();
    // Bands and part rectangles come from the unlifted rectangle; moving the painter makes the
    // contents rise together with the card.
    painter.translate(0, look.lift);
    const QImage link = linkImage(item);
    const CardBands bands = cardBands(rect, !link.isNull());

    // Header: tile (and checkbox), link image or room, pin, Restore, More.
    const QRectF tile(bands.header.left(), bands.header.top(), kCardTileSide, kCardTileSide);
    paintKindTile(painter, tile, item);
    paintCheckboxOver(painter, tile, state, appearance);
    const QRect more = partRect(ClipListPart::moreButton, rect, item, state);
    // The right limit for whatever comes next. More, Restore and the pin each move it left by
    // their width and 8 points, and the link image gets what remains before it.
    qreal trailing = more.left() - 8;
    const QRect restore = partRect(ClipListPart::hoverButton, rect, item, state);
    if (!restore.isEmpty())
        trailing = restore.left() - 8;
    if (item.isPinned) {
        const qreal side = symbolSide(11);
        paintSymbolAt(painter, QPointF(trailing - side / 2, more.center().y()), side, QStringLiteral("pin.fill"),
                      Color::dsAmber().resolved(appearance));
        trailing -= side + 8;
    }
    if (!link.isNull()) {
        // The width is held at zero when the buttons and the pin leave no room beside the tile.
        const QRectF box(tile.right() + 8, bands.header.top(), std::max<qreal>(0, trailing - tile.right() - 8),
                         kLinkImageHeight);
        painter.save();
        const QPainterPath clip = continuousRoundedRect(box, 8);
        // Rounds the corners and cuts off whatever part of the picture reaches beyond the box.
        painter.setClipPath(clip);
        painter.drawImage(contentRect(link.size(), box, ContentMode::fill), link);
        painter.restore();
        painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5),
                           QPen(Color::dsBorder().resolved(appearance), 1));
    }
    if (!restore.isEmpty()) {
        paintIconButton(painter, QRectF(restore), QStringLiteral("arrow.uturn.backward"),
                        state.hoveredPart == ClipListPart::hoverButton, appearance);
    }
    paintIconButton(painter, QRectF(more), QStringLiteral("ellipsis"), state.hoveredPart == ClipListPart::moreButton,
                    appearance, 13, Color::tertiaryLabelColor());

    // Preview, or the mask over it.
    const QRectF preview(bands.preview);
    if (state.masked) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The readable preview is not painted at all here; just its blurred picture reaches the
        // screen, with the button on top.
        painter.drawImage(preview.topLeft(), blurredPreview(item, preview.size(), appearance, ratio));
        paintShowButton(painter, QRectF(partRect(ClipListPart::showButton, rect, item, state)), appearance);
    } else {
        painter.save();
        // The point of slack on each side spares soft edges that fall on the border of the area.
        painter.setClipRect(preview.adjusted(-1, -1, 1, 1));
        paintCardPreview(painter, preview, item, appearance);
        painter.restore();
    }

    // Footer: source and age.
    const QRectF footer(bands.footer);
    paintAppIcon(painter, QRectF(footer.left(), footer.top(), 16, 16), item, appearance);
    const QFont footerFont = systemFont(12);
    const QString age = relativeTimeText(item, m_services.clock.now());
    // The age is measured first and shown whole, with a point against rounding. The source name
    // gets the rest: in a footer of 172 with an age of 30 that is 172 - 22 - 30 - 6 = 114.
    const qreal ageWidth = QFontMetricsF(footerFont).horizontalAdvance(age) + 1;
    drawLine(painter, QRectF(footer.right() - ageWidth, footer.top(), ageWidth, footer.height()), age, footerFont,
             Color::tertiaryLabelColor().resolved(appearance), Qt::AlignRight | Qt::AlignVCenter);
    drawLine(painter, QRectF(footer.left() + 22, footer.top(), footer.width() - 22 - ageWidth - 6, footer.height()),
             item.sourceDisplayName(), footerFont, Color::secondaryLabelColor().resolved(appearance));
    painter.restore();
}

QImage ClipListDelegate::blurredPreview(const ClipboardItem& item, const QSizeF& size, const QString& appearance,
                                        qreal ratio) const
{
    // Blurring costs more than drawing, so each picture is made once.
    static QCache<QString, QImage> pictures(32 * 1024 * 1024);
    // The content's hash and the title are in the key so that an edited clip does not keep showing
    // its old picture under the same id.
    const QString key = uuidText(item.id) + u'/' + QString::number(qHash(item.content), 16) + u'/'
                        + item.extras->title.value_or(QString()) + u'/' + QString::number(size.width()) + u'x'
                        + QString::number(size.height()) + u'/' + appearance + u'/' + QString::number(ratio);
    if (const QImage* found = pictures.object(key))
        return *found;
    // The image is made in device pixels: 150 by 80 points at a ratio of 2 become 300 by 160.
    // Setting the ratio on it lets the painting code go on working in points.
    QImage picture((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds arbitrary memory, which would show through wherever the preview paints
    // nothing.
    picture.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the picture before
        // the blur reads it.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(QRectF(QPointF(0, 0), size));
        paintCardPreview(painter, QRectF(QPointF(0, 0), size), item, appearance);
    }
    // As the panels' full mask blurs what it hides.
    auto* blurred = new QImage(blurredImage(picture, SensitiveMask::kBlurRadius));
    // QCache deletes an object at once if it costs more than the whole limit, so the result is
    // copied before the insertion. QImage shares its pixels, which makes the copy cheap.
    const QImage result = *blurred;
    pictures.insert(key, blurred, int(std::min<qsizetype>(blurred->sizeInBytes(), INT_MAX)));
    return result;
}

// Serves both the plain preview and the hidden one, which blurredPreview paints off screen. The
// area's origin is therefore not always the card's, and everything here is placed relative to it.
void ClipListDelegate::paintCardPreview(QPainter& painter, const QRectF& area, const ClipboardItem& item,
                                        const QString& appearance) const
{
    const QColor label = Color::labelColor().resolved(appearance);
    const QColor secondary = Color::secondaryLabelColor().resolved(appearance);
    const QFont headlineFont = systemFont(14, QFont::DemiBold);
    QRectF rest = area;
    // A title of the clip's own takes 18 points and a gap of 6 off the top; the preview for the
    // type then works in what is left.
    if (item.extras->title) {
        drawLine(painter, QRectF(rest.left(), rest.top(), rest.width(), 18), item.extras->title->simplified(),
                 headlineFont, label);
        rest.setTop(rest.top() + 18 + 6);
    }
    switch (item.type) {
    case ClipboardType::text: {
        const TextCardPreview text = textCardPreview(item.content);
        const qreal used = drawWrapped(painter, rest, text.headline, headlineFont, label, 2);
        if (!text.body.isEmpty()) {
            // The body starts 6 points below the headline's real height, so it moves up when the
            // headline needs one line instead of two.
            drawWrapped(painter, rest.adjusted(0, used + 6, 0, 0), text.body, systemFont(12), secondary, 3);
        }
        break;
    }
    case ClipboardType::image: {
        const QImage image = m_services.manager.thumbnail(item, 480);
        // Without a picture the area stays empty, border included.
        if (image.isNull())
            break;
        painter.save();
        painter.setClipPath(continuousRoundedRect(rest, 8));
        painter.drawImage(contentRect(image.size(), rest, ContentMode::fill), image);
        painter.restore();
        painter.strokePath(continuousRoundedRect(rest.adjusted(0.5, 0.5, -0.5, -0.5), 7.5),
                           QPen(Color::dsBorder().resolved(appearance), 1));
        break;
    }
    case ClipboardType::color: {
        // Content that does not parse as a colour still gets a card: a grey swatch and its text,
        // without the line naming the nearest colour.
        const std::optional<ColorValue> color = parseColor(item.content);
        const QRectF swatch(rest.left(), rest.top(), 52, 52);
        const QPainterPath swatchShape = continuousRoundedRect(swatch, 10);
        painter.fillPath(swatchShape, color ? color->toQColor() : QColor(142, 142, 147));
        painter.strokePath(continuousRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 9.5),
                           QPen(QColor(0, 0, 0, 26), 1));
        const qreal x = swatch.right() + 12;
        const QRectF texts(x, rest.top(), rest.right() - x, 52);
        // Two lines make 36 points and start 8 below the swatch's top; a single line of 18 starts
        // 17 below it. Either way the text is centred on the swatch.
        const qreal textHeight = color ? 18 + 3 + 15 : 18;
        const qreal top = texts.top() + (52 - textHeight) / 2;
        drawLine(painter, QRectF(x, top, texts.width(), 18), item.content.toUpper(),
                 monospacedSystemFont(14, QFont::DemiBold), label);
        if (color) {
            drawLine(painter, QRectF(x, top + 21, texts.width(), 15),
                     nearestColorName(color->red, color->green, color->blue), systemFont(12), secondary);
        }
        break;
    }
    case ClipboardType::link: {
        const qreal used = drawWrapped(painter, rest, displayTitle(item), headlineFont, label, 2);
        // Placed by the height the title really used, so the host stays 6 points beneath a title
        // of one or two lines.
        const QRectF hostLine(rest.left(), rest.top() + used + 6, rest.width(), 16);
        const qreal side = symbolSide(12);
        paintSymbolAt(painter, QPointF(hostLine.left() + side / 2, hostLine.center().y()), side,
                      QStringLiteral("arrow.up.right.square"), secondary);
        drawLine(painter, hostLine.adjusted(side + 6, 0, 0, 0), displayHost(item.content), systemFont(12), secondary);
        break;
    }
    case ClipboardType::code: {
        const QRectF box = rest;
        painter.fillPath(continuousRoundedRect(box, 8), Color::dsSubtleFill().resolved(appearance));
        // Just an excerpt is highlighted, so the cost does not grow with the whole clip. A clip
        // without a language is treated as "text".
        const HighlightedCode code = highlightCode(codeCardExcerpt(item.content), item.language.value_or("text"));
        QFont font = monospacedSystemFont(11.5);
        QList<QTextLayout::FormatRange> formats;
        for (const HighlightRun& run : code.runs) {
            const TokenStyle style = tokenStyle(run.kind);
            QTextCharFormat format;
            // Tokens whose style has no colour of their own take the normal label colour.
            format.setForeground(style.foreground ? *style.foreground : label);
            if (style.bold)
                format.setFontWeight(QFont::DemiBold);
            formats.append({int(run.start), int(run.length), format});
        }
        // Lines as the code has them, at most five, each cut at the box.
        const QRectF inner = box.adjusted(10, 10, -10, -10);
        const QFontMetricsF metrics(font);
        const QStringList lines = code.text.split(u'\n');
        qreal y = inner.top();
        // Where the current line starts in the whole text. The runs count from the start of the
        // text, but each line has its own layout and needs them counted from its own start.
        qsizetype offset = 0;
        painter.save();
        painter.setClipRect(inner);
        // Stops after five lines, or earlier when the next one would pass the bottom of the box by
        // more than a point.
        for (int i = 0; i < lines.size() && i < 5 && y + metrics.height() <= inner.bottom() + 1; ++i) {
            QTextLayout line(lines[i], font);
            QList<QTextLayout::FormatRange> lineFormats;
            for (const QTextLayout::FormatRange& range : formats) {
                // A run covering 5 to 15 and a line covering 8 to 12 overlap from 8 to 12, which
                // becomes start 0 and length 4 in the line. A token spanning several lines, such
                // as a block comment, is split this way.
                const qsizetype from = std::max<qsizetype>(range.start, offset);
                const qsizetype to = std::min<qsizetype>(range.start + range.length, offset + lines[i].size());
                if (from < to)
                    lineFormats.append({int(from - offset), int(to - from), range.format});
            }
            line.setFormats(lineFormats);
            line.beginLayout();
            QTextLine text = line.createLine();
            // So wide that the line does not wrap; the clip set above cuts it at the box.
            text.setLineWidth(1e6);
            line.endLayout();
            painter.setPen(label);
            line.draw(&painter, QPointF(inner.left(), y));
            y += metrics.height() + 2;
            // The added 1 stands for the newline that split removed; without it the colours would
            // slip by one more character on each line.
            offset += lines[i].size() + 1;
        }
        painter.restore();
        break;
    }
    case ClipboardType::file: {
        const QRectF thumb(rest.left(), rest.top(), 40, 40);
        painter.save();
        painter.setClipPath(continuousRoundedRect(thumb, 8));
        paintThumbnail(painter, thumb, item, appearance);
        painter.restore();
        const qreal x = thumb.right() + 10;
        const QRectF texts(x, rest.top(), rest.right() - x, rest.height());
        // Wrapped to the column beside the thumbnail, so a long name uses its second line before
        // it is cut.
        const qreal used = drawWrapped(painter, texts, displayTitle(item), headlineFont, label, 2);
        // Cut in the middle, which keeps both the beginning and the end of the detail readable.
        drawLine(painter, QRectF(x, texts.top() + used + 2, texts.width(), 14), fileCardDetail(item), systemFont(11),
                 Color::tertiaryLabelColor().resolved(appearance), Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideMiddle);
        break;
    }
    }
}

// ---- Pictures

void ClipListDelegate::paintThumbnail(QPainter& painter, const QRectF& rect, const ClipboardItem& item,
                                      const QString& appearance) const
{
    const auto iconTile = [&](const QString& symbol, std::optional<QColor> tint) {
        paintKindIconTile(painter, rect, symbol, tint, appearance);
    };
    // Tested ahead of the type, so an address gets the envelope even when the clip is an image or
    // a file.
    if (isEmailAddress(item.content)) {
        iconTile(QStringLiteral("envelope"), QColor(0x8B, 0x5C, 0xF6));
        return;
    }
    if (item.type == ClipboardType::image) {
        // A smaller thumbnail than the 480 asked for by the card preview, since it fills just a
        // tile.
        const QImage image = m_services.manager.thumbnail(item, 120);
        if (image.isNull())
            iconTile(QStringLiteral("photo"), std::nullopt);
        else
            painter.drawImage(contentRect(image.size(), rect, ContentMode::fill), image);
        return;
    }
    const QStringList paths = item.filePaths();
    // The first of several files stands for them all. If it no longer exists, or has no icon, the
    // folder tile below is used.
    if (!paths.isEmpty() && QFileInfo::exists(paths.first())) {
        const QIcon icon = fileIcon(paths.first());
        if (!icon.isNull()) {
            icon.paint(&painter, rect.toAlignedRect());
            return;
        }
    }
    iconTile(QStringLiteral("folder"), QColor(0x10, 0xB9, 0x81));
}

// Asks the system once for each path and keeps the answer as long as the delegate lives, so an
// icon that changes later is not noticed.
QIcon ClipListDelegate::fileIcon(const QString& path) const
{
    const auto found = m_fileIcons.constFind(path);
    if (found != m_fileIcons.cend())
        return *found;
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    m_fileIcons.insert(path, icon);
    return icon;
}

QIcon ClipListDelegate::appIcon(const ClipboardItem& item) const
{
    // The newline keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise make
    // the same key.
    const QString key = item.sourceAppBundleID.value_or(QString()) + u'\n' + item.sourceAppName.value_or(QString());
    const auto found = m_appIcons.constFind(key);
    if (found != m_appIcons.cend())
        return *found;
    QIcon icon;
    if (m_services.appIcons && (item.sourceAppBundleID || item.sourceAppName))
        icon = m_services.appIcons(item.sourceAppBundleID, item.sourceAppName.value_or(QString()));
    // An empty icon is kept too, so an application without one is not looked up again on each
    // paint.
    m_appIcons.insert(key, icon);
    return icon;
}

void ClipListDelegate::paintAppIcon(QPainter& painter, const QRectF& rect, const ClipboardItem& item,
                                    const QString& appearance) const
{
    const QIcon icon = appIcon(item);
    if (icon.isNull()) {
        paintSymbol(painter, rect, QStringLiteral("app.fill"), 12, Color::tertiaryLabelColor().resolved(appearance));
        return;
    }
    painter.save();
    // A 16-point icon gets a corner of about 3.5; below roughly 11 points of width the minimum of
    // 2.5 takes over.
    painter.setClipPath(continuousRoundedRect(rect, std::max(rect.width() * 0.22, 2.5)));
    icon.paint(&painter, rect.toAlignedRect());
    painter.restore();
}

} // namespace pindra
