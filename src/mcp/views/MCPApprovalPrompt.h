#pragma once

#include "mcp/views/MCPApprovalViewModel.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace pindra {

class ClampedText;
class DSButton;
class DSText;
class SymbolView;

// The approval card: who asks, whether to read or to change the history,
// the request itself, the seconds left and the answers. It never talks to
// the approval centre; a pressed button calls `onAnswer` with its decision.
// Return answers "allow once" and Escape "deny" once its window has focus.
class MCPApprovalPrompt : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kTitleLines = 3;
    static constexpr int kSummaryLines = 3;
    // The title beside the icon; the summary inside its well.
    static constexpr int kTitleWidth = kWidth - 16 * 2 - 37 - 7;
    static constexpr int kSummaryWidth = kWidth - 16 * 2 - 10 * 2;

    MCPApprovalPrompt(const MCPApprovalPromptContent& content, std::function<void(MCPApprovalDecision)> onAnswer,
                      QWidget* parent = nullptr);

    void setContent(const MCPApprovalPromptContent& content);
    const MCPApprovalPromptContent& content() const { return m_content; }

    // The buttons in their order on the card.
    const QList<DSButton*>& buttons() const { return m_buttons; }
    QString countdownText() const;
    QString titleText() const;
    QString waitingText() const;

private:
    class CountdownText;
    class Icon;

    void rebuildButtons();

    MCPApprovalPromptContent m_content;
    std::function<void(MCPApprovalDecision)> m_onAnswer;
    ClampedText* m_title = nullptr;
    DSText* m_waiting = nullptr;
    ClampedText* m_summary = nullptr;
    SymbolView* m_reassuranceIcon = nullptr;
    DSText* m_reassurance = nullptr;
    CountdownText* m_countdown = nullptr;
    QWidget* m_buttonRow = nullptr;
    QList<DSButton*> m_buttons;
};

} // namespace pindra
