#pragma once

#include "mcp/MCPApprovalCenter.h"
#include "mcp/views/MCPApprovalViewModel.h"
#include "ui/FloatingPanelWindow.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class QScreen;
class QVariantAnimation;

namespace pindra {

class MCPApprovalView;

// The floating approval panel: 360 × 240, 16 points from the right edge and
// 12 below the top of the screen's free area, above other windows on every
// desktop; it fades in without taking focus from the front application.
class MCPApprovalPanelHost final : public QObject, public MCPApprovalPanel {
    Q_OBJECT
public:
    static constexpr int kRightInset = 16;
    static constexpr int kTopInset = 12;
    static constexpr int kFadeInMs = 180;
    static constexpr int kFadeOutMs = 140;

    MCPApprovalPanelHost(MCPApprovalCenter& center, const Clock& clock, Scheduler& scheduler,
                         QObject* parent = nullptr);
    ~MCPApprovalPanelHost() override;

    void present() override;
    void hide() override;

    // The panel's frame on a screen whose free area is `available`.
    static QRect panelFrame(const QRect& available, int height = 240);

    FloatingPanelWindow* panel() const { return m_panel; }
    MCPApprovalView* view() const;
    MCPApprovalViewModel& model() { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // At the top right of the screen, as tall as the card's view.
    void place();
    void fade(qreal to, int durationMs, bool hideAtEnd);

    MCPApprovalViewModel m_model;
    QPointer<FloatingPanelWindow> m_panel;
    QPointer<QVariantAnimation> m_fade;
    // Bumped by every presentation, so a fade-out that ends after the panel
    // was presented again leaves it on screen.
    quint64 m_presentations = 0;
};

} // namespace pindra
