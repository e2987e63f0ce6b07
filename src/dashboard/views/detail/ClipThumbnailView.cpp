/*
 * Paints a clip's small rounded picture: a symbol tile, an image, a colour swatch, a link tile or
 * a file icon. A `ClipThumbnailSpec` says which kind to draw, `clipThumbnailPictures` fetches the
 * images that kind needs, and `paintClipThumbnail` draws from the two without going back to the
 * manager. The widgets at the end keep what they were built with and call the same painting
 * functions that other painters can use.
 */
#include "dashboard/views/detail/ClipThumbnailView.h"

#include "content/views/LinkPreviewThumbnail.h"
#include "core/ClipboardManager.h"
#include "ui/ClipImage.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPaintEvent>

namespace pindra {

namespace {

constexpr qreal kTileRadius = 8;

} // namespace

void paintKindIconTile(QPainter& painter, const QRectF& rect, const QString& symbol, const std::optional<QColor>& tint,
                       const QString& appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint ? *tint : Color::dsHoverFill().resolved(appearance);
    // A tint fills the tile at 12% opacity, about 31 of 255, while the symbol below uses it
    // unchanged and so stands out on it.
    if (tint)
        fill.setAlphaF(0.12f);
    painter.fillPath(continuousRoundedRect(rect, kTileRadius), fill);
    const qreal side = IconRegistry::sideForPointSize(12);
    const QRectF symbolRect(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    IconRegistry::paint(painter, symbolRect, symbol, tint ? *tint : Color::secondaryLabelColor().resolved(appearance));
    painter.restore();
}

ClipThumbnailPictures clipThumbnailPictures(ClipboardManager& manager, const ClipboardItem& item,
                                            const ClipThumbnailSpec& spec)
{
    ClipThumbnailPictures pictures;
    switch (spec.kind) {
    // Only these two kinds need pictures; the others return both images null.
    case ClipThumbnailSpec::Kind::image:
        pictures.image = manager.thumbnail(item, 120);
        break;
    case ClipThumbnailSpec::Kind::linkTile:
        if (spec.imageName)
            pictures.image = manager.mediaImage(*spec.imageName);
        if (spec.iconName)
            pictures.icon = manager.mediaImage(*spec.iconName);
        break;
    default:
        break;
    }
    return pictures;
}

void paintClipThumbnail(QPainter& painter, const QRectF& rect, const ClipThumbnailSpec& spec,
                        const ClipThumbnailPictures& pictures, const QString& appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = continuousRoundedRect(rect, kTileRadius);
    switch (spec.kind) {
    case ClipThumbnailSpec::Kind::iconTile:
        paintKindIconTile(painter, rect, spec.symbol, spec.tint, appearance);
        break;
    case ClipThumbnailSpec::Kind::image:
        // Without a picture the clip falls back to its symbol tile, so the spec's symbol and tint
        // matter for this kind too.
        if (pictures.image.isNull()) {
            paintKindIconTile(painter, rect, spec.symbol, spec.tint, appearance);
        } else {
            // The fill mode can reach past the rectangle, so the clip trims the image to the
            // rounded shape; the final `restore` lifts it.
            painter.setClipPath(shape);
            painter.drawImage(contentRect(pictures.image.size(), rect, ContentMode::fill), pictures.image);
        }
        break;
    case ClipThumbnailSpec::Kind::colorSwatch: {
        painter.fillPath(shape, spec.color);
        // The border sits inside the edge.
        painter.setPen(QPen(QColor(0, 0, 0, 26), 1));
        // The 1-wide pen straddles its path, so the path moves in by half: a 40-wide rectangle
        // gives a 39-wide path of radius 7.5, and the stroke ends at the outer edge.
        painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius - 0.5));
        break;
    }
    case ClipThumbnailSpec::Kind::linkTile: {
        // The link's own tile draws itself; render it into the rectangle.
        LinkPreviewThumbnail tile(*spec.preview, kTileRadius, true, pictures.image, pictures.icon);
        tile.setProperty(appearanceProperty, appearance);
        tile.resize(rect.size().toSize());
        painter.translate(rect.topLeft());
        // `DrawChildren` without `DrawWindowBackground` keeps the widget's background from filling
        // the corners outside the rounded tile.
        tile.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        break;
    }
    case ClipThumbnailSpec::Kind::fileIcon: {
        static QFileIconProvider provider;
        const QIcon icon = provider.icon(QFileInfo(spec.filePath));
        icon.paint(&painter, rect.toRect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        break;
    }
    }
    painter.restore();
}

KindIconTile::KindIconTile(const QString& symbol, const std::optional<QColor>& tint, int side, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_tint(tint)
{
    setFixedSize(side, side);
}

void KindIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintKindIconTile(painter, QRectF(rect()), m_symbol, m_tint, appearanceName(this));
}

// Members are initialised in the order the class declares them, so `m_spec` has to be declared
// before `m_pictures`, which reads it. Both are taken once, so a changed clip needs a new view.
ClipThumbnailView::ClipThumbnailView(ClipboardManager& manager, const ClipboardItem& item, int side, bool masked,
                                     QWidget* parent)
    : QWidget(parent)
    , m_spec(clipThumbnail(item, masked))
    , m_pictures(clipThumbnailPictures(manager, item, m_spec))
{
    setFixedSize(side, side);
}

void ClipThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintClipThumbnail(painter, QRectF(rect()), m_spec, m_pictures, appearanceName(this));
}

} // namespace pindra
