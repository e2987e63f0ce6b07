#pragma once

#include <QEvent>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace pindra {

class Compositor;
class PanelChrome;

// A borderless panel that floats over other applications' windows on every
// desktop, above normal and full-screen windows, and still takes keyboard
// input. Used by the quick-access panels and the approval card.
//
// Under a compositor the panel is see-through around its surface, which
// leaves room for the shadow. Without one, see-through pixels would show as
// black: the panel is then opaque, its content drops the shadow room, and
// the window is cut to the rounded surface of its floating chrome.
class FloatingPanelWindow : public QWidget {
    Q_OBJECT
public:
    // `compositor` defaults to the one registered at start-up; without any,
    // the panel draws as on a compositing desktop.
    explicit FloatingPanelWindow(const QRect& contentRect, QWidget* parent = nullptr, Compositor* compositor = nullptr);

    // The hosted view; the panel keeps its own fixed size and the view fills it.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }

    // Drawn without a compositor.
    bool isOpaque() const { return m_opaque; }
    // Whether `widget` is drawn inside an opaque floating panel.
    static bool drawsOpaque(const QWidget* widget);
    // Whether the platform can make a whole window see-through. Qt's Wayland
    // plugin cannot (and warns at each try): panels do not fade there.
    static bool canFadeWindows();
    // Whether every edge of a panel's window shows on the screen wherever
    // it lies, because the compositor places it (Wayland): a shadow that a
    // window cuts off shows there as a grey band along the cut, so a panel
    // whose window is tighter than its shadow draws none.
    static bool cutShadowsShow();
    // The window's opacity, where the platform can set it; elsewhere nothing
    // is asked of it.
    void setPanelOpacity(qreal opacity);
    // Sent to every widget of the panel when it turns opaque or
    // see-through, and when new content comes in.
    static QEvent::Type surfaceModeEvent();

    // The size the window takes with its content laid out: at least its
    // own, and what the content needs.
    QSize panelSize();
    // The room between the window's edges and the panel's visible surface.
    QMargins surfaceMargins();

    // While hidden: does now what showing would do first (laying out the
    // content at its size, the screen reader's view of each widget), so
    // that a later show only maps the window. The content is held back
    // until then: Qt shows every child before it maps a window, so the
    // window is mapped first and its content shown right after, while the
    // window manager places it.
    void settleAhead();

    void setVisible(bool visible) override;

Q_SIGNALS:
    // The panel lost keyboard focus to another window (of any application).
    void resignedKey();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpaque(bool opaque);
    void announceSurfaceMode();
    PanelChrome* floatingChrome() const;
    void updateShape();
    void settleNow();
    void showHeldBackContent();

    QWidget* m_content = nullptr;
    // Hidden by settleAhead, shown as the window is first exposed.
    bool m_contentHeldBack = false;
    bool m_opaque = false;
    QPointer<PanelChrome> m_shapeSource;
    // The floating chrome last found in the content.
    mutable QPointer<PanelChrome> m_chrome;
};

} // namespace pindra
