#pragma once

#include "ui/DesignTokens.h"

#include <QFont>
#include <QGraphicsEffect>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace pindra {

struct PasteShelfServices;

namespace ShelfPainting {

// Lays `text` out in `width`, at most `maxLines` lines (the last elided),
// and draws it from the top of `rect` when a painter is given. Returns the
// height used.
qreal drawText(QPainter* painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
               int maxLines, Qt::Alignment alignment = Qt::AlignLeft);
// One line, elided to `rect`, centred vertically in it.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment alignment = Qt::AlignLeft);
// Width of a one-line text.
qreal textWidth(const QString& text, const QFont& font);

// A symbol set in the system font at `pointSize`, centred on `center`.
void drawSymbol(QPainter& painter, const QPointF& center, const QString& symbol, qreal pointSize, const QColor& tint);

// An application's icon in a rounded `rect`; the grey "app.fill" when it
// has none.
void drawAppIcon(QPainter& painter, const QRectF& rect, const PasteShelfServices& services,
                 const std::optional<QString>& bundleID, const std::optional<QString>& appName,
                 const QString& appearance);

// The tile of a link without its fetched pictures: tinted from the host's
// hue, with the symbol of the kind of site when `showsSymbol`.
void drawLinkTile(QPainter& painter, const QRectF& rect, double hue, const QString& kindSymbol, qreal cornerRadius,
                  bool showsSymbol, const QString& appearance);

// The translucent materials the shelf stands on, lightest first.
Color ultraThinMaterial();
Color regularMaterial();

} // namespace ShelfPainting
} // namespace pindra

namespace pindra {

class Transition;

// The shadow of an overlay card and its entrance: it grows from
// `startScale` about its centre while it fades in.
class ShelfOverlayEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    ShelfOverlayEffect(QWidget* card, qreal cornerRadius, const DSShadow& shadow, qreal startScale);

    // Runs the entrance with `animation`.
    void enter(const Animation& animation);
    bool isEntering() const;

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QWidget* m_card;
    qreal m_radius;
    DSShadow m_shadow;
    qreal m_startScale;
    Transition* m_transition;
};

} // namespace pindra
