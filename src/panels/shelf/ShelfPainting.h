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

// The translucent materials the shelf stands on, lightest first.
Color ultraThinMaterial();
Color regularMaterial();

} // namespace ShelfPainting
} // namespace pindra

namespace pindra {

class AnimatedValue;

// The shadow of an overlay card and its comings and goings: it grows from
// `startScale` about its centre while it fades in, and shrinks back while
// it fades out.
class ShelfOverlayEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    ShelfOverlayEffect(QWidget* card, qreal cornerRadius, const DSShadow& shadow, qreal startScale);

    // Comes in with `animation`, from wherever a leaving card stands.
    void enter(const Animation& animation);
    // Goes out with `animation`, then runs `gone` once (at once for an
    // instant timing). The card takes no clicks while it goes.
    void leave(const Animation& animation, std::function<void()> gone);
    // Ends a running entrance or exit where it is heading.
    void finish();
    bool isEntering() const;
    bool isLeaving() const { return m_leaving; }
    // 0: gone, 1: fully in (a spring may overshoot on the way).
    qreal presence() const;
    AnimatedValue& presenceValue() { return *m_presence; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QWidget* m_card;
    qreal m_radius;
    DSShadow m_shadow;
    qreal m_startScale;
    AnimatedValue* m_presence;
    bool m_leaving = false;
};

} // namespace pindra
