/*
 * Paints a link's tile from the best picture at hand, with linkTileContent making the choice from
 * which images are null. The colour and size functions are free of widget state, and paintEvent
 * combines them with the tile's measurements. Site icon and symbol are both centred squares sized
 * from the shorter side.
 */
#include "content/views/LinkPreviewThumbnail.h"

#include "ui/ClipImage.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace pindra {

namespace {

constexpr qreal kIconShare = 0.62;
constexpr qreal kSymbolShare = 0.34;
// Small tiles keep a symbol that can still be made out.
constexpr qreal kSymbolFloor = 10;

} // namespace

LinkTileContent linkTileContent(const QImage& image, const QImage& icon)
{
    if (!image.isNull())
        return LinkTileContent::pageImage;
    if (!icon.isNull())
        return LinkTileContent::siteIcon;
    return LinkTileContent::tint;
}

// The hue must lie between 0 and 1, as fromHsvF expects. The result is opaque; paintEvent applies
// kLinkTintOpacity.
QColor linkTileTint(const LinkPreview& preview)
{
    return QColor::fromHsvF(float(preview.hue), 0.55f, 0.85f);
}

Color linkSymbolColor(const LinkPreview& preview)
{
    return Color(QColor::fromHsvF(float(preview.hue), 0.65f, 0.62f),
                 QColor::fromHsvF(float(preview.hue), 0.45f, 0.95f));
}

// A side of 64 gives 21.76 points. Below about 29.4 the floor takes over: a side of 20 would give
// 6.8 and gets 10.
qreal linkSymbolPoints(qreal side)
{
    return std::max(kSymbolShare * side, kSymbolFloor);
}

Color linkIconTileFill()
{
    return Color(Color::white().light(), QColor(38, 38, 41));
}

LinkPreviewThumbnail::LinkPreviewThumbnail(const LinkPreview& preview, qreal cornerRadius, bool showsMonogram,
                                           const QImage& image, const QImage& icon, QWidget* parent)
    : QWidget(parent)
    , m_preview(preview)
    , m_cornerRadius(cornerRadius)
    , m_showsMonogram(showsMonogram)
    , m_image(image)
    , m_icon(icon)
{
    setAccessibleName(preview.host.isEmpty() ? QStringLiteral("Link preview")
                                             : QStringLiteral("Link preview for %1").arg(preview.host));
}

void LinkPreviewThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    const QPainterPath shape = continuousRoundedRect(box, m_cornerRadius);
    painter.setClipPath(shape);
    switch (content()) {
    case LinkTileContent::pageImage:
        painter.drawImage(contentRect(m_image.size(), box, ContentMode::fill), m_image);
        break;
    case LinkTileContent::siteIcon: {
        painter.fillPath(shape, linkIconTileFill().resolved(this));
        // A tile of 64 by 64 gives an icon box of 39.68, starting 12.16 from the left and top.
        const qreal side = qMin(box.width(), box.height()) * kIconShare;
        const QRectF iconBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        painter.drawImage(contentRect(m_icon.size(), iconBox, ContentMode::fit), m_icon);
        break;
    }
    case LinkTileContent::tint: {
        QColor tint = linkTileTint(m_preview);
        tint.setAlphaF(float(kLinkTintOpacity));
        painter.fillPath(shape, tint);
        if (m_showsMonogram) {
            const qreal points = linkSymbolPoints(qMin(box.width(), box.height()));
            const qreal side = IconRegistry::sideForPointSize(points);
            const QRectF symbolBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
            const QColor ink = linkSymbolColor(m_preview).resolved(this);
            // When the registry reports that it painted nothing, the monogram is written in the
            // same ink and point size. m_showsMonogram governs the symbol as well as this
            // fallback.
            if (!IconRegistry::paint(painter, symbolBox, m_preview.linkKindSymbol(), ink)) {
                painter.setPen(ink);
                painter.setFont(systemFont(points, QFont::DemiBold));
                painter.drawText(box, Qt::AlignCenter, m_preview.monogram);
            }
        }
        break;
    }
    }
    // A faint edge keeps a white tile apart from a white page.
    painter.setClipping(false);
    // The pen is centred on the path, so with the clip still set the outer half of the edge would
    // be cut away.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 20), 0.5));
    painter.drawPath(shape);
}

} // namespace pindra
