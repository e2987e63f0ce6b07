#include "content/views/LinkPreviewThumbnail.h"

#include "ui/ClipImage.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QPainter>

namespace pindra {

namespace {

constexpr qreal kIconShare = 0.62;
constexpr qreal kSymbolShare = 0.45;

} // namespace

LinkTileContent linkTileContent(const QImage& image, const QImage& icon)
{
    if (!image.isNull())
        return LinkTileContent::pageImage;
    if (!icon.isNull())
        return LinkTileContent::siteIcon;
    return LinkTileContent::tint;
}

QColor linkTileTint(const LinkPreview& preview)
{
    return QColor::fromHsvF(float(preview.hue), 0.55f, 0.85f);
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
        painter.fillPath(shape, Color::dsSubtleFill().resolved(this));
        const qreal side = qMin(box.width(), box.height()) * kIconShare;
        const QRectF iconBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        painter.drawImage(contentRect(m_icon.size(), iconBox, ContentMode::fit), m_icon);
        break;
    }
    case LinkTileContent::tint: {
        const QColor tint = linkTileTint(m_preview);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, tint.lighter(115));
        gradient.setColorAt(1, tint.darker(115));
        painter.fillPath(shape, gradient);
        if (m_showsMonogram) {
            const qreal side = qMin(box.width(), box.height()) * kSymbolShare;
            const QRectF symbolBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
            if (!IconRegistry::paint(painter, symbolBox, m_preview.linkKindSymbol(), Qt::white)) {
                painter.setPen(Qt::white);
                painter.setFont(systemFont(side * 0.8, QFont::Bold));
                painter.drawText(box, Qt::AlignCenter, m_preview.monogram);
            }
        }
        break;
    }
    }
}

} // namespace pindra
