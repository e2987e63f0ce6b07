#pragma once

#include "mcp/views/MCPApprovalViewModel.h"

#include <QWidget>

namespace pindra {

class MCPApprovalPrompt;
class PanelChrome;

// The root of the approval panel: the card of the request on screen, in
// its floating chrome, hanging from the top of a 360 × 240 frame whose rest
// stays transparent (taller only when the card needs more room). The
// countdown ticks while the view is shown.
class MCPApprovalView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 240;
    static constexpr qreal kCornerRadius = 16;

    explicit MCPApprovalView(MCPApprovalViewModel& model, QWidget* parent = nullptr);

    MCPApprovalPrompt* prompt() const { return m_prompt; }
    // The card's surface inside the view.
    QRect cardRect() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void placeCard();

    MCPApprovalViewModel& m_model;
    MCPApprovalPrompt* m_prompt = nullptr;
    PanelChrome* m_chrome = nullptr;
};

} // namespace pindra
