#pragma once

#include "dashboard/detail/DetailPaneModel.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace pindra {

class ClipboardManager;

// A symbol on a rounded tile: the tint at 12 % behind it, or the neutral
// hover fill and the secondary label colour without a tint. `appearance`
// names the light or dark look.
void paintKindIconTile(QPainter& painter, const QRectF& rect, const QString& symbol, const std::optional<QColor>& tint,
                       const QString& appearance);

// The pictures a thumbnail needs from the history, looked up once.
struct ClipThumbnailPictures {
    QImage image; // an image clip's downscaled picture, or a link's page image
    QImage icon; // a link's site icon
};
ClipThumbnailPictures clipThumbnailPictures(ClipboardManager& manager, const ClipboardItem& item,
                                            const ClipThumbnailSpec& spec);

// Draws a clip's tile into `rect`, clipped to a rounded rectangle of radius
// 8, as list rows, grid cards and the detail header show it.
void paintClipThumbnail(QPainter& painter, const QRectF& rect, const ClipThumbnailSpec& spec,
                        const ClipThumbnailPictures& pictures, const QString& appearance);

// The kind tile as a widget of a fixed side.
class KindIconTile : public QWidget {
    Q_OBJECT
public:
    KindIconTile(const QString& symbol, const std::optional<QColor>& tint, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<QColor> m_tint;
};

// A clip's tile as a widget of a fixed side.
class ClipThumbnailView : public QWidget {
    Q_OBJECT
public:
    ClipThumbnailView(ClipboardManager& manager, const ClipboardItem& item, int side, bool masked = false,
                      QWidget* parent = nullptr);

    const ClipThumbnailSpec& spec() const { return m_spec; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipThumbnailSpec m_spec;
    ClipThumbnailPictures m_pictures;
};

} // namespace pindra
