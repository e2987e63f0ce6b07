/*
 * Supplies the shapes, shadows, colour mixing, animation timing and plain label that other widgets
 * paint with. A shadow starts as an alpha mask of its shape, goes through three box blurs in each
 * direction and is tinted into an image that shadowImage() keeps for the next paint. Shadows of
 * rounded rectangles blur a small core and repeat its middle to reach the full size. Small rounded
 * fills are kept as pictures too. Both stores belong to the painting thread and match on exact
 * values, so a changed size, colour or position within a pixel makes a new picture.
 */
#include "ui/Painting.h"

#include "ui/AccessibleRole.h"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace pindra {

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    // The smoothed corner reaches 1.28 radii along each edge; where the side
    // is too short it shrinks back to a circular arc.
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    // With radius 10 in a 100 by 40 rectangle the extent is 12.8, the ratio 1.28 and the pull 12.8
    // * 0.3 = 3.84. At a height of 20 the extent is held to 10, the ratio is 1 and the pull 4.48,
    // a circular arc.
    const qreal extent = std::min(radius * 1.28, half);
    const qreal ratio = extent / radius;
    // Control-point pull: 0.448 of the extent draws a circular arc, less a
    // flatter, continuous corner.
    const qreal pull = extent * (ratio <= 1 ? 0.448 : 0.448 - (ratio - 1) / 0.28 * 0.148);
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Clockwise from the end of the top-left corner. Both control points of a corner lie on its
    // edges, at the pull's distance from the sharp corner.
    path.moveTo(l + extent, t);
    path.lineTo(r - extent, t);
    path.cubicTo(r - pull, t, r, t + pull, r, t + extent);
    path.lineTo(r, b - extent);
    path.cubicTo(r, b - pull, r - pull, b, r - extent, b);
    path.lineTo(l + extent, b);
    path.cubicTo(l + pull, b, l, b - pull, l, b - extent);
    path.lineTo(l, t + extent);
    path.cubicTo(l, t + pull, l + pull, t, l + extent, t);
    path.closeSubpath();
    return path;
}

namespace {

// One kept picture: the shape's size and corner, its colour and where it
// lies within a device pixel.
struct KeptTileKey {
    qreal width;
    qreal height;
    qreal radius;
    QRgba64 color;
    qreal partX;
    qreal partY;
    // Exact comparison, even of the fractions: a tiny difference costs a new tile but cannot pick
    // a wrong one.
    bool operator==(const KeptTileKey&) const = default;
};

struct KeptTile {
    KeptTileKey key;
    QImage image;
};

// Tiles kept at most; past it they are all made again.
constexpr size_t kKeptTiles = 64;
// Larger shapes are filled directly: their pictures would take memory.
constexpr qreal kKeptTileArea = 360 * 40;

} // namespace

void fillContinuousRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    const QTransform device = painter.deviceTransform();
    // The picture holds finished pixels, so it can stand in for the fill just where the painter
    // moves without scaling or turning, blends normally at full opacity and smooths edges on the
    // raster engine. Anything else is filled directly.
    const bool kept = color.alpha() > 0 && rect.width() * rect.height() <= kKeptTileArea
                      && device.type() <= QTransform::TxTranslate && painter.opacity() == 1
                      && painter.compositionMode() == QPainter::CompositionMode_SourceOver
                      && painter.testRenderHint(QPainter::Antialiasing) && painter.paintEngine()
                      && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (!kept) {
        painter.fillPath(continuousRoundedRect(rect, radius), color);
        return;
    }
    // Coverage depends only on where the shape lies within a pixel; the
    // picture is that coverage of the colour, and drawn over the device it
    // blends as the fill does.
    const QPointF origin = device.map(rect.topLeft());
    // Rounding down keeps the fraction from 0 up to 1 on both sides of zero: 12.25 splits into 12
    // and 0.25, -3.25 into -4 and 0.75.
    const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
    const KeptTileKey key{rect.width(),   rect.height(),          radius,
                          color.rgba64(), origin.x() - whole.x(), origin.y() - whole.y()};
    thread_local std::vector<KeptTile> tiles;
    auto found = std::find_if(tiles.begin(), tiles.end(), [&key](const KeptTile& tile) { return tile.key == key; });
    if (found == tiles.end()) {
        if (tiles.size() >= kKeptTiles)
            tiles.clear();
        // Room for the fraction as well: a width of 30 starting at 0.25 needs 31 pixels.
        QImage image(int(std::ceil(key.partX + key.width)), int(std::ceil(key.partY + key.height)),
                     QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the corners are not painted over.
        image.fill(Qt::transparent);
        {
            // This painter has to end before the image is moved into the list.
            QPainter tile(&image);
            tile.setRenderHint(QPainter::Antialiasing);
            tile.fillPath(continuousRoundedRect(QRectF(QPointF(key.partX, key.partY), rect.size()), radius), color);
        }
        tiles.push_back({key, std::move(image)});
        // Clearing or growing the vector invalidates the earlier iterator, so it is taken anew.
        found = tiles.end() - 1;
    }
    painter.save();
    painter.resetTransform();
    // What is left is the offset of a child widget within its window.
    const QTransform redirection = painter.deviceTransform();
    // The painter adds the redirection itself, so it is taken off here: for device pixel 50 in a
    // child offset by 40 the picture is drawn at 10.
    painter.drawImage(whole - QPointF(redirection.dx(), redirection.dy()), found->image);
    painter.restore();
}

// Draws the image as horizontal strips, each with few enough spans to stay under the size at which
// Qt splits a fill. The result is the same as one drawImage() call.
void drawImageInBands(QPainter& painter, const QPointF& at, const QImage& image)
{
    // Qt splits a fill of 96 spans (a row's run inside the clip) or more.
    constexpr int kBandSpans = 64;
    QPaintEngine* engine = painter.paintEngine();
    const QTransform device = painter.deviceTransform();
    // The span count below holds for unscaled pictures on the raster engine; in other cases the
    // picture is drawn whole.
    if (image.isNull() || !engine || engine->type() != QPaintEngine::Raster || device.type() > QTransform::TxTranslate
        || image.devicePixelRatio() != 1) {
        painter.drawImage(at, image);
        return;
    }
    // An unscaled picture lands on whole device pixels, from this row down.
    const QPointF origin = device.map(at);
    const int top = qRound(origin.y());
    const QRect target(qRound(origin.x()), top, image.width(), image.height());
    // An empty system clip means that none is set, so the whole target counts as visible.
    QRegion clip = engine->systemClip();
    if (clip.isEmpty())
        clip = target;
    if (painter.hasClipping())
        clip &= device.map(painter.clipRegion());
    // Also keeps y - top inside the span table filled below.
    clip &= target;
    if (clip.isEmpty())
        return;
    // Spans each row of the picture meets.
    std::vector<int> spans(size_t(target.height()), 0);
    // The rectangles of a region do not overlap, so each adds one span to every row it covers.
    for (const QRect& rect : clip) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            ++spans[size_t(y - top)];
    }
    int row = 0;
    while (row < target.height()) {
        if (spans[size_t(row)] == 0) {
            ++row;
            continue;
        }
        int end = row;
        int count = 0;
        // Rows join the band while the total stays within 64: at 3 spans a row the band ends after
        // 21 rows with 63, as one more would make 66.
        while (end < target.height() && spans[size_t(end)] > 0 && count + spans[size_t(end)] <= kBandSpans)
            count += spans[size_t(end++)];
        // A single row of more spans than a band holds goes alone.
        end = std::max(end, row + 1);
        // Position and source move down by the same whole number of rows, so the strips join
        // without a gap.
        painter.drawImage(QPointF(at.x(), at.y() + row), image, QRectF(0, row, image.width(), end - row));
        row = end;
    }
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Follows the outline and not the bounding box. In a capsule of 100 by 20 at the origin the end
// centres are at x 10 and 90 with radius 10; the point (2, 2) is 11.3 from the left one and so
// outside.
bool capsuleContains(const QRectF& rect, const QPointF& point)
{
    if (!rect.contains(point))
        return false;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    // The straight middle part, then the two round ends.
    if (rect.width() >= rect.height()) {
        const qreal cy = rect.center().y();
        const qreal leftCentre = rect.left() + radius;
        const qreal rightCentre = rect.right() - radius;
        if (point.x() >= leftCentre && point.x() <= rightCentre)
            return true;
        // Beyond the straight part, the distance to the nearer end's centre decides.
        const qreal cx = point.x() < leftCentre ? leftCentre : rightCentre;
        return std::hypot(point.x() - cx, point.y() - cy) <= radius;
    }
    const qreal cx = rect.center().x();
    const qreal topCentre = rect.top() + radius;
    const qreal bottomCentre = rect.bottom() - radius;
    if (point.y() >= topCentre && point.y() <= bottomCentre)
        return true;
    const qreal cy = point.y() < topCentre ? topCentre : bottomCentre;
    return std::hypot(point.x() - cx, point.y() - cy) <= radius;
}

QMargins shadowMargins(const DSShadow& shadow)
{
    // A radius of 8 with an offset of 3 gives 8 left and right, 5 above and 11 below. An offset
    // larger than the blur leaves 0 above.
    const int blur = int(std::ceil(shadow.radius));
    const int y = int(std::ceil(shadow.y));
    return QMargins(blur, std::max(0, blur - y), blur, blur + y);
}

namespace {

// A Gaussian of sigma radius/2 is made of three box passes of this radius.
int shadowBoxRadius(const DSShadow& shadow)
{
    // Three boxes of width w have a variance of (w * w - 1) / 4 together, so w is the root of 4 *
    // sigma * sigma + 1 and the radius half of w - 1. Shadow radius 8 gives sigma 4, w 8.06 and
    // 3.53, rounded to 4; shadow radius 1 gives 0, no blur.
    const qreal sigma = shadow.radius / 2;
    return std::max(0, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

// One horizontal box-blur pass over the alpha channel, written transposed so
// that two calls blur both directions.
void boxBlurTransposed(const float* in, float* out, int width, int height, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        const float* row = in + size_t(y) * width;
        float sum = 0;
        // The window around the first pixel; positions past an end repeat the end value.
        for (int x = -radius; x <= radius; ++x)
            sum += row[std::clamp(x, 0, width - 1)];
        for (int x = 0; x < width; ++x) {
            // Row y of the input becomes column y of the output, so the next call has to swap
            // width and height. The two buffers must be different.
            out[size_t(x) * height + y] = sum * scale;
            // The window slides by adding the value that enters and dropping the one that leaves,
            // so the cost does not grow with the radius.
            sum += row[std::min(x + radius + 1, width - 1)] - row[std::max(x - radius, 0)];
        }
    }
}

} // namespace

void paintShadow(QPainter& painter, const QPainterPath& shape, const DSShadow& shadow, const QString& appearance)
{
    QPointF origin;
    const QImage image = shadowImage(shape, shadow, appearance, &origin);
    // A clear colour or an empty shape gives no image, and then origin was not set.
    if (!image.isNull())
        painter.drawImage(origin, image);
}

namespace {

// Shadows drawn lately, by their exact shape: a control repaints its shadow
// on every hover or click, and blurring it again each time costs more than
// the rest of its paint. Bounded by pixels so big shapes do not pile up.
class KeptShadows {
public:
    struct Shadow {
        QPainterPath shape;
        qreal radius = 0;
        qreal y = 0;
        QRgb color = 0;
        QImage image;
        QPointF origin;
    };

    // The pointer holds until the next find() or keep(), as both move entries about.
    const Shadow* find(const QPainterPath& shape, const DSShadow& shadow, QRgb color)
    {
        for (auto at = m_kept.begin(); at != m_kept.end(); ++at) {
            // The path comes last, as comparing it costs more than comparing three numbers.
            if (at->radius == shadow.radius && at->y == shadow.y && at->color == color && at->shape == shape) {
                // Moves the match to the front and the ones before it back by one, which keeps the
                // list in order of last use.
                std::rotate(m_kept.begin(), at, at + 1);
                return &m_kept.front();
            }
        }
        return nullptr;
    }
    void keep(Shadow shadow)
    {
        // Counted before the move below, which empties the image.
        const qsizetype pixels = qsizetype(shadow.image.width()) * shadow.image.height();
        // One picture may take a quarter of the budget, 32768 pixels; a shadow of 200 by 200 is
        // over that and is blurred at each paint.
        if (pixels > kPixels / 4)
            return;
        m_kept.insert(m_kept.begin(), std::move(shadow));
        m_pixels += pixels;
        // The shadows unused for longest are at the back and go first.
        while (m_pixels > kPixels || m_kept.size() > kCount) {
            m_pixels -= qsizetype(m_kept.back().image.width()) * m_kept.back().image.height();
            m_kept.pop_back();
        }
    }

private:
    // 131072 pixels, or 512 KiB at four bytes each.
    static constexpr qsizetype kPixels = 128 * 1024;
    static constexpr size_t kCount = 32;
    std::vector<Shadow> m_kept;
    qsizetype m_pixels = 0;
};

QImage blurredShadow(const QPainterPath& shape, const DSShadow& shadow, const QColor& color, QPointF* origin);

} // namespace

QImage shadowImage(const QPainterPath& shape, const DSShadow& shadow, const QString& appearance, QPointF* origin)
{
    // The resolved colour is part of the match, so light and dark shadows of one shape are
    // separate entries.
    const QColor color = shadow.color.resolved(appearance);
    if (color.alpha() == 0 || shape.isEmpty())
        return {};
    // Painting is on the main thread; another thread keeps its own.
    thread_local KeptShadows kept;
    const QRgb rgba = color.rgba();
    if (const KeptShadows::Shadow* found = kept.find(shape, shadow, rgba)) {
        *origin = found->origin;
        return found->image;
    }
    KeptShadows::Shadow made{shape, shadow.radius, shadow.y, rgba, {}, {}};
    made.image = blurredShadow(shape, shadow, color, &made.origin);
    *origin = made.origin;
    // A second handle on the same pixels, taken because keep() is given the first.
    QImage image = made.image;
    if (!image.isNull())
        kept.keep(std::move(made));
    return image;
}

namespace {

QImage blurredShadow(const QPainterPath& shape, const DSShadow& shadow, const QColor& color, QPointF* origin)
{
    const int box = shadowBoxRadius(shadow);
    // Each of the three passes spreads the shape by the box radius, and 2 pixels are spare: a box
    // of 4 needs 14 on each side. Less would cut the blur off at the image's edge.
    const int pad = box * 3 + 2;
    const QRectF bounds = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    const int width = int(std::ceil(bounds.width()));
    const int height = int(std::ceil(bounds.height()));
    if (width <= 0 || height <= 0)
        return {};

    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        // Puts the padded bounds at pixel 0; their position comes back through origin.
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    // Not cleared: every value is written before it is read.
    const size_t count = size_t(width) * height;
    const std::unique_ptr<float[]> a(new float[count]);
    const std::unique_ptr<float[]> b(box > 0 ? new float[count] : nullptr);
    // Taken line by line, as scan lines are padded to a multiple of four bytes.
    for (int y = 0; y < height; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            a[size_t(y) * width + x] = line[x];
    }
    if (box > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            // The first call blurs along the rows into a turned buffer, the second blurs the other
            // direction and turns it back. The result is therefore in the first buffer, the right
            // way round, as it also is when no blur is needed.
            boxBlurTransposed(a.get(), b.get(), width, height, box);
            boxBlurTransposed(b.get(), a.get(), height, width, box);
        }
    }
    // The colour at each of its alphas, premultiplied once.
    const int opacity = color.alpha();
    std::array<QRgb, 256> shades{};
    for (int alpha = 0; alpha <= opacity; ++alpha)
        shades[size_t(alpha)] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const float* values = a.get() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            // Running sums of floats can drift just past the ends, and the table index must not go
            // beyond the colour's alpha. With an alpha of 64, half coverage picks shade 32.
            const float coverage = std::clamp(values[x] / 255.0f, 0.0f, 1.0f);
            line[x] = shades[size_t(std::lround(coverage * opacity))];
        }
    }
    *origin = bounds.topLeft() + QPointF(0, shadow.y);
    return result;
}

} // namespace

QSize roundedRectShadowCore(const QSize& size, qreal radius, const DSShadow& shadow)
{
    // Columns (and rows) far enough from the corners that every box pass
    // over them only meets equal values blur to equal values: a middle
    // that wide shows all there is, and a longer one repeats it.
    const int box = shadowBoxRadius(shadow);
    // Corner reach plus the spread of the passes: radius 10 with a box of 4 gives 13 + 24 + 4 =
    // 41, so a side of 83 with one middle column. A shape of 300 by 40 shrinks to 83 by 40.
    const int keep = int(std::ceil(radius * 1.28)) + 6 * box + 4;
    const int side = 2 * keep + 1;
    return {std::min(size.width(), side), std::min(size.height(), side)};
}

// Paints the shadow of a larger rectangle from the picture of its core; extra is how much wider
// and higher the full size is. Negative extras count as 0.
void drawStretchedShadow(QPainter& painter, const QPointF& at, const QImage& image, const QSize& extra)
{
    if (image.isNull())
        return;
    const int extraX = std::max(extra.width(), 0);
    const int extraY = std::max(extra.height(), 0);
    if (extraX == 0 && extraY == 0) {
        drawImageInBands(painter, at, image);
        return;
    }
    // The slices of roundedRectShadowImage: up to the middle, the middle
    // repeated, after it; only the repeats are scaled (from one pixel).
    struct Slice {
        // Start in the target, start in the picture and length in the target.
        int to;
        int from;
        int length;
        bool repeated;
    };
    const auto slices = [](int size, int extra) {
        // A size of 83 with 217 extra gives 42 pixels at 0, column 41 repeated from 42 to 258 and
        // the last 41 pixels at 259, 300 in all.
        const int middle = size / 2;
        return std::array<Slice, 3>{Slice{0, 0, middle + 1, false}, Slice{middle + 1, middle, extra, true},
                                    Slice{middle + 1 + extra, middle + 1, size - middle - 1, false}};
    };
    // Rounded once for all slices, so that neighbours meet without a gap or an overlap.
    const QPoint origin(qRound(at.x()), qRound(at.y()));
    for (const Slice& row : slices(image.height(), extraY)) {
        for (const Slice& column : slices(image.width(), extraX)) {
            // A direction with nothing extra has an empty middle slice.
            if (row.length <= 0 || column.length <= 0)
                continue;
            const QRect target(origin + QPoint(column.to, row.to), QSize(column.length, row.length));
            const QRect source(column.from, row.from, column.repeated ? 1 : column.length,
                               row.repeated ? 1 : row.length);
            painter.drawImage(target, image, source);
        }
    }
}

QImage roundedRectShadowImage(const QSize& size, qreal radius, const DSShadow& shadow, const QString& appearance,
                              QPointF* origin)
{
    // The core's origin holds for the full size too, as the top-left corner is the same in both.
    const QSize small = roundedRectShadowCore(size, radius, shadow);
    const QImage made = shadowImage(continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(small)), radius), shadow,
                                    appearance, origin);
    if (made.isNull() || small == size)
        return made;
    const int extraWidth = size.width() - small.width();
    const int extraHeight = size.height() - small.height();
    const int middleX = made.width() / 2;
    const int middleY = made.height() / 2;
    QImage result(made.width() + extraWidth, made.height() + extraHeight, made.format());
    for (int y = 0; y < result.height(); ++y) {
        // Rows past the middle repeat it and then go on from the core. With a middle of 55 and 100
        // extra rows, row 120 reads 55 and row 160 reads 60.
        const int from = y <= middleY ? y : std::max(middleY, y - extraHeight);
        const auto* in = reinterpret_cast<const QRgb*>(made.constScanLine(from));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        std::copy(in, in + middleX + 1, out);
        // The three parts fill the row completely, which matters because the new image starts with
        // undefined pixels.
        std::fill(out + middleX + 1, out + middleX + 1 + extraWidth, in[middleX]);
        std::copy(in + middleX + 1, in + made.width(), out + middleX + 1 + extraWidth);
    }
    return result;
}

// Values of t outside 0 to 1 give an end colour unchanged. In between, red, green, blue and alpha
// are mixed separately, without premultiplying.
QColor mixColors(const QColor& from, const QColor& to, qreal t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

// A child of its target, so it is destroyed with it and the callbacks can use m_target unchecked.
Transition::Transition(QWidget* target)
    : QObject(target)
    , m_target(target)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { m_target->update(); });
    // Once the run has ended value() returns 1, and this repaint shows that final state.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { m_target->update(); });
}

void Transition::start(const Animation& animation)
{
    // A running transition begins again from 0 with the new timing.
    m_animation.stop();
    m_timing = animation;
    // A duration of 0 or less becomes 1 ms, so the run still starts and finishes.
    m_animation.setDuration(std::max(1, animation.durationMs));
    m_animation.start();
    m_target->update();
}

void Transition::finish()
{
    m_animation.stop();
    // Stopping midway does not emit finished(), so the repaint is asked for here.
    m_target->update();
}

bool Transition::isRunning() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

qreal Transition::value() const
{
    // At rest, and before the first start, the transition counts as complete, so painting code can
    // use the value at any time.
    if (!isRunning())
        return 1.0;
    return m_timing.valueForProgress(m_animation.currentValue().toReal());
}

DSText::DSText(const QString& text, const QFont& font, const Color& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A label, not a bare panel: screen readers read it in place.
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    // Remembers the name given here, so setText() can tell it from one set by a caller.
    m_ownName = text;
}

void DSText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_heights.clear();
    // A name the caller set stays.
    if (accessibleName() == m_ownName) {
        setAccessibleName(text);
        m_ownName = text;
    }
    updateGeometry();
    update();
}

void DSText::setColor(const Color& color)
{
    m_color = color;
    update();
}

void DSText::setWraps(bool wraps)
{
    m_wraps = wraps;
    m_heights.clear();
    QSizePolicy policy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                       wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    // Turning wrapping on resets the alignment, so setAlignment() has to come after it. Turning it
    // off leaves the alignment alone.
    if (wraps)
        m_alignment = Qt::AlignHCenter | Qt::AlignTop;
    updateGeometry();
}

void DSText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize DSText::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text) + 1, metrics.height());
}

QSize DSText::minimumSizeHint() const
{
    if (!m_wraps)
        return sizeHint();
    // Wrapped text may be made as narrow as the layout likes; it grows downwards instead.
    return QSize(0, QFontMetrics(font()).height());
}

int DSText::heightForWidth(int width) const
{
    if (!m_wraps)
        return sizeHint().height();
    return m_heights.at(width, [this](int wide) {
        // The alignment used here does not affect the height, so it need not match m_alignment.
        return QFontMetrics(font())
            .boundingRect(QRect(0, 0, std::max(1, wide), 100000), Qt::TextWordWrap | Qt::AlignHCenter, m_text)
            .height();
    });
}

void DSText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_heights.clear();
    QWidget::changeEvent(event);
}

void DSText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.resolved(this));
    painter.drawText(rect(), int(m_alignment) | (m_wraps ? Qt::TextWordWrap : 0), m_text);
}

// Renders a hidden window into its backing store, so a picture is ready when the window is shown.
// It does nothing for a visible window or one without a store yet.
void paintAheadWhileHidden(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store || window.isVisible())
        return;
    const QRegion all(window.rect());
    // The store must have the window's size before painting begins, and the drawing must lie
    // between beginPaint() and endPaint(). Nothing is flushed to the screen here.
    store->resize(window.size());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice())
        window.render(device, QPoint(), all);
    store->endPaint();
}

} // namespace pindra
