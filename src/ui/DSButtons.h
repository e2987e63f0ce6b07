#pragma once

#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QFont>
#include <QMargins>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace pindra {

class Transition;

enum class DSButtonSize { small, regular, large };

struct DSButtonMetrics {
    qreal fontSize = 12;
    // Leading and trailing padding of the capsule styles and of the ghost style.
    int capsulePadding = 14;
    int ghostPadding = 10;
    // Fixed height of every sized style.
    int height = 30;
};

DSButtonMetrics buttonMetrics(DSButtonSize size);
// Semibold system font at the size's point size.
QFont buttonFont(DSButtonSize size);

enum class DSButtonKind { primary, accent, secondary, destructive, ghost, icon };

// How a button looks: its kind and the caller's options.
struct DSButtonStyle {
    DSButtonKind kind = DSButtonKind::primary;
    bool fullWidth = false;
    DSButtonSize size = DSButtonSize::regular;
    std::optional<Color> tint; // ghost and icon only
    qreal side = 28; // icon only: width and height

    static DSButtonStyle primary(bool fullWidth, DSButtonSize size)
    {
        return {DSButtonKind::primary, fullWidth, size, {}, 0};
    }
    static DSButtonStyle accent(bool fullWidth, DSButtonSize size)
    {
        return {DSButtonKind::accent, fullWidth, size, {}, 0};
    }
    static DSButtonStyle secondary(bool fullWidth, DSButtonSize size)
    {
        return {DSButtonKind::secondary, fullWidth, size, {}, 0};
    }
    static DSButtonStyle destructive(bool fullWidth, DSButtonSize size)
    {
        return {DSButtonKind::destructive, fullWidth, size, {}, 0};
    }
    static DSButtonStyle ghost(DSButtonSize size, std::optional<Color> tint = std::nullopt)
    {
        return {DSButtonKind::ghost, false, size, tint, 0};
    }
    static DSButtonStyle icon(qreal side, std::optional<Color> tint = std::nullopt)
    {
        return {DSButtonKind::icon, false, DSButtonSize::regular, tint, side};
    }

    bool isCapsule() const;
};

struct DSButtonState {
    bool hovering = false;
    bool pressed = false;
    bool enabled = true;

    bool operator==(const DSButtonState&) const = default;
};

// Everything a style paints for one state.
struct DSButtonLook {
    Color foreground;
    Color fill;
    std::optional<Color> stroke; // width 1, inside the shape
    std::optional<DSShadow> shadow;
    qreal opacity = 1;
    qreal scale = 1;
    // Capsule for the capsule styles, else a rounded rectangle of this radius.
    bool capsule = true;
    qreal cornerRadius = 0;
};

DSButtonLook buttonLook(const DSButtonStyle& style, const DSButtonState& state);
// Whether going from one state to the other is animated (with dsQuick):
// the capsule styles animate their pressed flag, ghost and icon their hover.
bool buttonChangeAnimates(const DSButtonStyle& style, const DSButtonState& from, const DSButtonState& to);
// Whether a click at `point` reaches the button whose frame is `frame`: the
// capsule for the capsule styles, the whole rectangle for ghost and icon.
bool buttonHitTest(const DSButtonStyle& style, const QRectF& frame, const QPointF& point);
// The frame a label of `labelSize` gets (before stretching a full-width button).
QSizeF buttonFrameSize(const DSButtonStyle& style, const QSizeF& labelSize);
// Room kept around the frame for the style's shadow.
QMargins buttonShadowMargins(const DSButtonStyle& style);

// A button drawn in one of the design system's styles: a text, a symbol, or
// a symbol followed by a text.
class DSButton : public QAbstractButton {
    Q_OBJECT

public:
    DSButton(const QString& text, const DSButtonStyle& style, QWidget* parent = nullptr);

    void setStyle(const DSButtonStyle& style);
    DSButtonStyle buttonStyle() const { return m_style; }
    // A symbol before the text (or alone, for the icon style).
    void setSymbol(const QString& symbolName);
    QString symbol() const { return m_symbol; }
    // The symbol after the text instead of before it ("Continue →").
    void setSymbolTrailing(bool trailing);

    bool isHovering() const { return m_hovering; }
    // Whether the focus ring shows: focus that came from the keyboard (or
    // from code), not from a click.
    bool showsFocusRing() const { return m_focusRing && hasFocus(); }
    DSButtonState state() const;
    // The button's drawn frame inside the widget (the rest is shadow room).
    QRectF frameRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSizeF labelSize() const;
    QFont labelFont() const;
    void stateChanged();

    DSButtonStyle m_style;
    QString m_symbol;
    bool m_symbolTrailing = false;
    bool m_hovering = false;
    bool m_focusRing = false;
    DSButtonState m_shownState;
    DSButtonState m_fromState;
    Transition* m_transition;
};

} // namespace pindra
