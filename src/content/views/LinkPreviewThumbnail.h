#pragma once

#include "content/LinkPreview.h"
#include "ui/DesignTokens.h"

#include <QImage>
#include <QWidget>

namespace pindra {

// What the tile of a link draws.
enum class LinkTileContent { pageImage, siteIcon, tint };
LinkTileContent linkTileContent(const QImage& image, const QImage& icon);
// The tint of a link without pictures, from its host's hue; the tile shows it
// at kLinkTintOpacity over the surface.
QColor linkTileTint(const LinkPreview& preview);
inline constexpr qreal kLinkTintOpacity = 0.18;
// The kind symbol on the tinted tile: the host's hue, deep in light, bright
// in dark, so it reads on the faint tint.
Color linkSymbolColor(const LinkPreview& preview);
// The symbol's point size on a tile whose shorter side is `side`.
qreal linkSymbolPoints(qreal side);
// The neutral tile under a site icon.
Color linkIconTileFill();

// The tile of a link: the page's image when there is one, else the site's
// icon on a neutral background, else a tile tinted from the host that may
// carry the symbol of the kind of site. Fills the frame it is given.
class LinkPreviewThumbnail : public QWidget {
    Q_OBJECT
public:
    LinkPreviewThumbnail(const LinkPreview& preview, qreal cornerRadius, bool showsMonogram, const QImage& image = {},
                         const QImage& icon = {}, QWidget* parent = nullptr);

    const LinkPreview& preview() const { return m_preview; }
    LinkTileContent content() const { return linkTileContent(m_image, m_icon); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LinkPreview m_preview;
    qreal m_cornerRadius;
    bool m_showsMonogram;
    QImage m_image;
    QImage m_icon;
};

} // namespace pindra
