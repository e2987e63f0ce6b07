#include "mcp/views/MCPApprovalView.h"

#include "mcp/views/MCPApprovalPrompt.h"
#include "ui/DSPanel.h"
#include "ui/FloatingPanelWindow.h"

#include <QEvent>

#include <algorithm>

namespace pindra {

MCPApprovalView::MCPApprovalView(MCPApprovalViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    m_prompt = new MCPApprovalPrompt(m_model.content(),
                                     [this](MCPApprovalDecision decision) { m_model.answer(decision); });
    m_chrome = new PanelChrome(PanelChrome::Context::floating, kCornerRadius, m_prompt, this);
    // The view cuts the shadow off at the card's sides: where the window's
    // edges show, that would be a grey band.
    m_chrome->setShadowShown(!FloatingPanelWindow::cutShadowsShow());
    connect(&m_model, &MCPApprovalViewModel::changed, this, &MCPApprovalView::refresh);
    // Without a compositor the chrome keeps no shadow room.
    connect(m_chrome, &PanelChrome::chromeMarginsChanged, this, &MCPApprovalView::placeCard);
    placeCard();
}

void MCPApprovalView::refresh()
{
    m_prompt->setContent(m_model.content());
    placeCard();
}

void MCPApprovalView::placeCard()
{
    // The card is the full width; its shadow room lies outside the view and
    // is cut off by it, except below, where the card may grow.
    const QMargins margins = m_chrome->chromeMargins();
    const int cardHeight = m_prompt->heightForWidth(MCPApprovalPrompt::kWidth) > 0
                               ? m_prompt->heightForWidth(MCPApprovalPrompt::kWidth)
                               : m_prompt->sizeHint().height();
    m_chrome->setGeometry(-margins.left(), -margins.top(), kWidth + margins.left() + margins.right(),
                          cardHeight + margins.top() + margins.bottom());
    // Larger system fonts can make the card taller than the frame: the frame
    // grows with it rather than cutting off the answers.
    setFixedHeight(std::max(kHeight, cardHeight));
}

QRect MCPApprovalView::cardRect() const
{
    return m_chrome->surfaceRect().translated(m_chrome->pos()).toAlignedRect();
}

void MCPApprovalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.startTicking();
}

void MCPApprovalView::hideEvent(QHideEvent* event)
{
    m_model.stopTicking();
    QWidget::hideEvent(event);
}

bool MCPApprovalView::event(QEvent* event)
{
    // The prompt's new content is laid out after it came in: the frame takes
    // the card's height once it is known.
    if (event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::event(event);
}

void MCPApprovalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

} // namespace pindra
