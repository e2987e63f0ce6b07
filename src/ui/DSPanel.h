#pragma once

#include "ui/DesignTokens.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace pindra {

class DSText;

// What a panel's surface draws in each context.
struct PanelChromeStyle {
    Color fill;
    // The thick backdrop behind the fill (a translucent stand-in for the
    // desktop's blurred material).
    Color material;
    // Floating panels only: clip to the rounded rectangle, outline it and cast a shadow.
    bool clips = false;
    qreal cornerRadius = 0;
    std::optional<Color> outline;
    qreal outlineWidth = 0;
    std::optional<DSShadow> shadow;
};

// The surface of a quick-access panel around its content: `floating` for a
// panel standing alone on the screen (rounded, outlined, shadowed; give its
// window a translucent background), `embedded` for content inside a host that
// draws the outline (square corners, nothing else).
class PanelChrome : public QWidget {
    Q_OBJECT

public:
    enum class Context { floating, embedded };

    PanelChrome(Context context, qreal cornerRadius, QWidget* content, QWidget* parent = nullptr);

    static PanelChromeStyle style(Context context, qreal cornerRadius);
    static Color thickMaterial();

    Context context() const { return m_context; }
    qreal cornerRadius() const { return m_cornerRadius; }
    QWidget* content() const { return m_content; }
    // The room around the content kept for the shadow (floating only, and
    // none in a panel drawn without a compositor or without its shadow).
    QMargins chromeMargins() const;
    // A panel whose window would cut the shadow off where that shows (see
    // FloatingPanelWindow::cutShadowsShow) goes without it: on by default.
    void setShadowShown(bool shown);
    // The panel's surface inside the widget.
    QRectF surfaceRect() const;

Q_SIGNALS:
    // The shadow room came or went.
    void chromeMarginsChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Outline;

    void clipContent();
    // Takes the room the shadow needs now.
    void updateMargins();

    Context m_context;
    bool m_shadowShown = true;
    qreal m_cornerRadius;
    QWidget* m_content;
    Outline* m_outline = nullptr;
    void paintSurface(QPainter& painter, const QString& appearance) const;

    // The blurred shadow and the rounded fills are costly, and the chrome
    // repaints under every changed or hovered row: the drawn surface is kept
    // until the size, the pixel ratio or the appearance changes.
    QImage m_surface;
    QString m_surfaceKey;
};

// How far a panel has come in: opacity, scale around the anchor and
// vertical offset (negative is up).
struct PanelAppearState {
    qreal opacity = 1;
    qreal scale = 1;
    qreal offsetY = 0;

    bool operator==(const PanelAppearState&) const = default;
};

PanelAppearState panelAppearState(bool shown, bool reduceMotion);
// The curve (0.23, 1) (0.32, 1): 0.1 s under Reduce Motion, else 0.16 s.
Animation panelAppearAnimation(bool reduceMotion);

// Fades, scales and slides a panel in the first time it is shown: grows from
// 97 % around `anchor` (a unit point, (0.5, 0) for the top centre) and drops
// 4 points into place; under Reduce Motion it only fades. Owned by the panel.
class PanelAppearModifier : public QObject {
    Q_OBJECT

public:
    PanelAppearModifier(QWidget* panel, QPointF anchor);

    bool isShown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Effect;

    void appear();

    QWidget* m_panel;
    QPointF m_anchor;
    bool m_shown = false;
};

// "Pasting into <name>" when a target application is named, else nothing.
std::optional<QString> pastingIntoText(const std::optional<QString>& targetAppName);

// Paints the application's own icon into `frame`; the clipboard symbol in the
// accent colour while the application has no window icon.
void paintOwnAppIcon(QPainter& painter, const QRectF& frame, const QWidget* on);

// The application's own icon at a fixed side (paintOwnAppIcon).
class OwnAppIcon : public QWidget {
public:
    explicit OwnAppIcon(int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The header of a quick-access panel: the application's icon, a title, where
// a paste will go, and an optional trailing widget at the right end.
class DSPanelHeader : public QWidget {
    Q_OBJECT

public:
    DSPanelHeader(const QString& title, const std::optional<QString>& targetAppName, QWidget* trailing = nullptr,
                  QWidget* parent = nullptr);

    // Empty when no paste target is shown.
    QString targetText() const;

private:
    DSText* m_target = nullptr;
};

// Size of a key cap around a label: 5 points either side, at least 18 x 18.
QSizeF keycapSize(const QSizeF& labelSize);

// One key cap label, such as "Enter" or "Ctrl+1".
class DSKeycap : public QWidget {
    Q_OBJECT

public:
    explicit DSKeycap(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
};

struct DSKeyHint {
    QString keys;
    QString label;
};

// The bottom bar of key hints: key caps with their labels, then a trailing
// widget at the right, under a hairline. Hints and the trailing widget keep
// their full width; the space between them shrinks first.
class DSKeyHintBar : public QWidget {
    Q_OBJECT

public:
    DSKeyHintBar(const QList<DSKeyHint>& hints, QWidget* trailing, QWidget* parent = nullptr);
    // A trailing text in the bar's own text style.
    DSKeyHintBar(const QList<DSKeyHint>& hints, const QString& trailingText, QWidget* parent = nullptr);

    // The bar's text defaults: 11 points regular, tertiary label colour.
    static QFont textFont();
    // The hints shown: as many whole ones as fit from the first, so none is
    // cut off at the bar's edge.
    int shownHintCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHints();

    QList<QWidget*> m_hints;
    QWidget* m_trailing = nullptr;
};

} // namespace pindra
