#pragma once

#include "ui/DesignTokens.h"
#include "ui/Painting.h"

#include <QAbstractButton>
#include <QPointer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace pindra {

class Transition;

// One radial glow of the dashboard backdrop: from its colour at the centre
// to clear at `endRadius`.
struct BackdropGlow {
    Color color;
    QPointF center; // unit point of the backdrop
    qreal endRadius = 0;
};
// The glows back to front; they follow the width only.
QList<BackdropGlow> backdropGlows(qreal width);
LinearGradient backdropGradient();
void paintDashboardBackdrop(QPainter& painter, const QRectF& rect, const QString& appearance);

// The backdrop behind the whole dashboard window.
class DashboardShell : public QWidget {
    Q_OBJECT
public:
    explicit DashboardShell(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The backdrop drawn once for the size and appearance: every repaint of
    // the cards above repaints the part of it below them, and its glows cost
    // far more to draw than to copy.
    QImage m_backdrop;
    QString m_backdropAppearance;
};

// The look of the dashboard's content card.
struct CardChromeLook {
    qreal cornerRadius = 12;
    Color stroke; // dsInkFaint at 50 %
    qreal strokeWidth = 1;
    QColor shadowColor; // sRGB (0.1, 0.25, 0.5) at 12 %
    qreal shadowRadius = 12;
    qreal shadowY = 4;
};
CardChromeLook dashboardCardChromeLook();
// The fill the dashboard gives its card: white, dsGray950 in dark.
Color dashboardCardFill();

// A card's rounded rim, painted once as a picture just large enough to hold
// both corners each way: a larger card stretches its straight middle row and
// column, so the frames of a resize (a column leaving beside the card) or a
// whole repaint allocate, fill and stroke nothing.
class KeptCardRim {
public:
    explicit KeptCardRim(qreal radius)
        : m_radius(radius)
    {
    }

    // The card less its corners and a rim `edge` wide: there a card of
    // `radius` is plain fill. A continuous corner bends over more than its
    // radius, so twice the radius is left at each.
    static QRegion plainPart(const QRect& card, qreal radius, int edge)
    {
        const int r = int(std::ceil(2 * radius));
        return QRegion(card.adjusted(r, edge, -r, -edge)).united(QRegion(card.adjusted(edge, r, -edge, -r)));
    }
    QRegion plainPart(const QRect& card, int edge) const { return plainPart(card, m_radius, edge); }

    // Draws what `paint` paints over a card of `size` (its top left at the
    // origin), as `paint` would at that size, and true; false where the
    // slices would not be whole pixels (more than one device pixel a point).
    // The picture is painted again when `color` or `second` changes.
    template <typename Paint>
    bool draw(QPainter& painter, const QSize& size, const QColor& color, Paint paint, const QColor& second = {})
    {
        if (painter.device()->devicePixelRatioF() != 1)
            return false;
        // Far enough from each edge that a continuous corner and the stroke
        // along it are behind: the middle there is straight.
        const int keep = int(std::ceil(2 * m_radius)) + 3;
        const int side = 2 * keep + 1;
        const QSize core(std::min(size.width(), side), std::min(size.height(), side));
        if (m_image.isNull() || m_image.size() != core || m_color != color || m_second != second) {
            m_image = QImage(core, QImage::Format_ARGB32_Premultiplied);
            m_image.fill(Qt::transparent);
            QPainter keepPainter(&m_image);
            keepPainter.setRenderHint(QPainter::Antialiasing);
            paint(keepPainter, QRect(QPoint(0, 0), core));
            m_color = color;
            m_second = second;
        }
        drawStretchedShadow(painter, QPointF(0, 0), m_image, size - core);
        return true;
    }

private:
    qreal m_radius;
    QImage m_image;
    QColor m_color;
    QColor m_second;
};

// The rounded card holding the dashboard's content area.
class DashboardCardChrome : public QWidget {
    Q_OBJECT
public:
    explicit DashboardCardChrome(const Color& fill, QWidget* content = nullptr, QWidget* parent = nullptr);
    ~DashboardCardChrome() override;

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // The widget behind the card, in the card's parent, that draws its shadow.
    QWidget* shadow() const { return m_shadow; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();
    void placeShadow();

    Color m_fill;
    QPointer<QWidget> m_content;
    QWidget* m_border;
    QPointer<QWidget> m_shadow;
    std::unique_ptr<KeptCardRim> m_corners;
};

// What the caller says of one sidebar row.
struct NavRowFields {
    QString title;
    QString icon; // symbol name or emoji
    std::optional<Color> iconTint;
    qint64 count = 0;
    std::optional<QString> accessory; // symbol name of a mark after the title
    std::optional<QString> accessoryHelp;
    bool isSelected = false;
    bool isTargeted = false;
    bool operator==(const NavRowFields&) const = default;
};

struct NavRowLook {
    Color fill;
    Color border;
    qreal borderWidth = 0.5;
    Color shadowColor;
    Color iconColor;
    QFont::Weight titleWeight = QFont::Normal;
};
NavRowLook navRowLook(const NavRowFields& fields, bool hovering);
// "" below 1, the number up to 999, then thousands with one decimal ("2.5k").
QString navRowCountText(qint64 count);

// One row of the dashboard sidebar. Selection and drop targeting come from
// the caller; the row keeps only its hover flag and never changes them.
class DSNavRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    DSNavRow(NavRowFields fields, std::function<void()> action, QWidget* parent = nullptr);

    const NavRowFields& fields() const { return m_fields; }
    void setFields(NavRowFields fields);
    bool hovering() const { return m_hovering; }
    // Where the accessory mark is drawn; empty without one.
    QRectF accessoryRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    struct Layout {
        QRectF icon;
        QRectF title;
        QRectF accessory;
        QRectF count;
    };
    Layout layoutContent() const;
    // What a paint draws, kept while the fields and the size stay: measuring
    // and cutting the title shaped it anew on every repaint.
    struct Drawn {
        QSize size;
        NavRowFields fields;
        Layout layout;
        QFont titleFont;
        QString title;
        QFont countFont;
        QString count;
    };
    const Drawn& drawn();
    void applyFields(bool resized = true);

    NavRowFields m_fields;
    std::function<void()> m_action;
    bool m_hovering = false;
    std::optional<Drawn> m_drawn;
};

// What the caller says of one rail button.
struct RailButtonFields {
    QString title;
    QString icon;
    std::optional<QString> selectedIcon;
    bool isSelected = false;
    bool isTargeted = false;
    std::optional<Color> badgeColor;
    std::optional<QString> help;
};

struct RailButtonLook {
    QString symbol;
    QFont::Weight symbolWeight = QFont::Medium;
    Color symbolColor;
    Color fill;
    Color shadowColor;
    Color border;
    qreal scale = 1.0;
    QFont::Weight captionWeight = QFont::Medium;
    Color captionColor;
};
RailButtonLook railButtonLook(const RailButtonFields& fields, bool hovering);
// The tooltip and accessibility label: `help`, else the title.
QString railButtonHelp(const RailButtonFields& fields);

// One button of the dashboard's icon rail; hover and selection changes are
// animated with the responsive motion.
class RailButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 64;

    RailButton(RailButtonFields fields, std::function<void()> action, QWidget* parent = nullptr);

    const RailButtonFields& fields() const { return m_fields; }
    void setFields(RailButtonFields fields);
    bool hovering() const { return m_hovering; }
    // The transition under way (its timing); none when idle.
    std::optional<Animation> runningAnimation() const;
    QRectF tileRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void nextCheckState() override;

private:
    RailButtonLook displayedLook() const;
    void animate(const RailButtonLook& from);

    RailButtonFields m_fields;
    std::function<void()> m_action;
    bool m_hovering = false;
    RailButtonLook m_from;
    Transition* m_transition;
    std::optional<Animation> m_timing;
};

} // namespace pindra
