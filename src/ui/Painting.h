#pragma once

#include "ui/DesignTokens.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace pindra {

// A rounded rectangle with continuous (curvature-smoothed) corners: each
// corner starts a little further from the vertex than a circular arc would.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);
// Fills continuousRoundedRect(rect, radius) with `color`, as fillPath
// would, pixel for pixel. Small shapes painted over and over (list tiles,
// labels, menu rows) come from a kept picture of the shape at the same
// place within a pixel: a path of a hundred scanlines or more is filled by
// Qt on its thread pool while this thread waits.
void fillContinuousRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
// Draws `image` with its top left at `at`, as drawImage would, pixel for
// pixel. Under a clip of several rectangles Qt's raster engine hands a
// picture of a hundred clipped rows or more to its thread pool and waits;
// here it is drawn in bands small enough to stay on this thread.
void drawImageInBands(QPainter& painter, const QPointF& at, const QImage& image);
// A capsule: rounded ends of half the height (or width, if taller).
QPainterPath capsulePath(const QRectF& rect);
// True when `point` lies inside the capsule of `rect`.
bool capsuleContains(const QRectF& rect, const QPointF& point);

// The room a shadow takes around the shape that casts it.
QMargins shadowMargins(const DSShadow& shadow);
// Draws the blurred shadow of `shape` (blur radius, downward offset, colour
// resolved in `appearance`) under whatever is painted next.
void paintShadow(QPainter& painter, const QPainterPath& shape, const DSShadow& shadow, const QString& appearance);
// The same shadow as a picture to draw at `origin`, for callers that keep it
// between paints.
QImage shadowImage(const QPainterPath& shape, const DSShadow& shadow, const QString& appearance, QPointF* origin);
// shadowImage of continuousRoundedRect(QRectF(QPointF(0, 0), size), radius),
// the same picture: a large one is blurred small, its middle row and column
// repeated to the size.
QImage roundedRectShadowImage(const QSize& size, qreal radius, const DSShadow& shadow, const QString& appearance,
                              QPointF* origin);

// The size roundedRectShadowImage blurs for `size`: the same for every size
// at least that large each way, so a caller that keeps its picture
// (roundedRectShadowImage of this size) keeps it while the shape is resized.
QSize roundedRectShadowCore(const QSize& size, qreal radius, const DSShadow& shadow);
// Draws roundedRectShadowImage of `core` + `extra` at `at` from `image`, the
// one of `core`: in nine slices, its middle row and column stretched.
void drawStretchedShadow(QPainter& painter, const QPointF& at, const QImage& image, const QSize& extra);

// Linear mix of two colours, alpha included; t = 0 gives `from`.
QColor mixColors(const QColor& from, const QColor& to, qreal t);

// Paints a hidden top-level window once into its own backing store: that
// lays it out at its size, fills the caches of its shadows, text and icons
// and makes the store's memory (shared with the display server, faulted in
// page by page), so its first frame on screen only paints over them. The
// store reaches the screen only with that frame. Needs the native window.
void paintAheadWhileHidden(QWidget& window);

// A 0-to-1 progress that runs with an Animation and repaints its widget at
// each step. Main thread only.
class Transition : public QObject {
    Q_OBJECT

public:
    explicit Transition(QWidget* target);

    // Restarts from 0 with the timing of `animation`.
    void start(const Animation& animation);
    // Jumps to the end.
    void finish();
    bool isRunning() const;
    // Eased progress; 1 when not running.
    qreal value() const;

private:
    QWidget* m_target;
    QVariantAnimation m_animation;
    Animation m_timing;
};

// The heights a wrapping text widget measured at widths, kept until its text,
// font or wrapping changes: layouts ask for the same ones again and again,
// and each measure lays the whole text out.
class TextHeights {
public:
    int at(int width, const std::function<int(int)>& measure) const
    {
        for (const auto& [known, height] : m_known)
            if (known == width)
                return height;
        if (m_known.size() == kKept)
            m_known.erase(m_known.begin());
        const int height = measure(width);
        m_known.append({width, height});
        return height;
    }
    void clear() { m_known.clear(); }

private:
    static constexpr qsizetype kKept = 4;
    mutable QList<std::pair<int, int>> m_known;
};

// Plain text painted in a token colour and the system font: one line at its
// natural width, or wrapped and centred when `wraps` is set. Screen readers
// read its text, unless the caller gave it a name of its own.
class DSText : public QWidget {
    Q_OBJECT

public:
    DSText(const QString& text, const QFont& font, const Color& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const Color& color);
    Color color() const { return m_color; }
    // Wrapped onto as many centred lines as the width needs.
    void setWraps(bool wraps);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    Color m_color;
    TextHeights m_heights;
    // The accessible name this text last gave itself.
    QString m_ownName;
    bool m_wraps = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace pindra
