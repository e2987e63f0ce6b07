/*
 * Shows the approval card in a floating window at the top right of the primary screen, and fades
 * it in and out. present() drops a hidden window, builds a new one if there is none, places it,
 * tells the model and starts the fade-in. hide() starts a fade-out that hides the window at its
 * end. Both use fade(), where a new fade stops the one before it. While the window is visible, a
 * resize of the card comes back through eventFilter to place().
 */
#include "mcp/views/MCPApprovalPanelHost.h"

#include "mcp/views/MCPApprovalView.h"
#include "ui/FloatingPanelWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVariantAnimation>

namespace pindra {

MCPApprovalPanelHost::MCPApprovalPanelHost(MCPApprovalCenter& center, const Clock& clock, Scheduler& scheduler,
                                           QObject* parent)
    : QObject(parent)
    , m_model(center, clock, scheduler)
{
}

// The panel has no parent, so it is deleted here. This runs before the members are destroyed,
// while the model that the card refers to is still alive.
MCPApprovalPanelHost::~MCPApprovalPanelHost()
{
    delete m_panel.data();
}

// Adds the width to x because QRect::right() is one less than the true edge. A free area of 1920
// wide at (0, 25) puts a panel 360 wide at x = 1920 - 360 - 16 = 1544 and y = 25 + 12 = 37.
QRect MCPApprovalPanelHost::panelFrame(const QRect& available, int height)
{
    return QRect(available.x() + available.width() - MCPApprovalView::kWidth - kRightInset, available.y() + kTopInset,
                 MCPApprovalView::kWidth, height);
}

// The cast holds because build() puts nothing but an MCPApprovalView into the panel. Null until
// the first presentation.
MCPApprovalView* MCPApprovalPanelHost::view() const
{
    return m_panel ? static_cast<MCPApprovalView*>(m_panel->contentWidget()) : nullptr;
}

void MCPApprovalPanelHost::build()
{
    // The position is provisional; present() calls place() before the window is shown.
    m_panel = new FloatingPanelWindow(QRect(0, 0, MCPApprovalView::kWidth, MCPApprovalView::kHeight));
    // Shown without taking focus from the front application; a click into
    // it gives it the keys.
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setWindowTitle(QStringLiteral("Pindra"));
    auto* view = new MCPApprovalView(m_model);
    view->installEventFilter(this);
    m_panel->setContentWidget(view);
}

void MCPApprovalPanelHost::present()
{
    ++m_presentations;
    // A hidden panel is replaced, so a new presentation starts with a fresh card. One still
    // visible, even halfway through its fade-out, is used again.
    if (m_panel && !m_panel->isVisible()) {
        delete m_panel.data();
        m_panel = nullptr;
    }
    if (!m_panel)
        build();
    place();
    m_model.cardPresenting();
    // Set before show(), so the card does not flash at full strength before the fade-in begins.
    m_panel->setPanelOpacity(0);
    m_panel->show();
    m_panel->raise();
    fade(1, kFadeInMs, false);
}

void MCPApprovalPanelHost::place()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    // Without any screen the panel keeps its last place; the request still
    // waits for its time-out.
    const int height = view() ? view()->height() : MCPApprovalView::kHeight;
    // The panel's least size follows a card that became shorter before the
    // panel may take its height.
    if (m_panel->layout())
        m_panel->layout()->activate();
    if (screen)
        m_panel->setGeometry(panelFrame(screen->availableGeometry(), height));
    else
        m_panel->resize(MCPApprovalView::kWidth, height);
}

bool MCPApprovalPanelHost::eventFilter(QObject* watched, QEvent* event)
{
    // A card shown with another request takes that request's height.
    if (event->type() == QEvent::Resize && m_panel && watched == m_panel->contentWidget() && m_panel->isVisible())
        place();
    return QObject::eventFilter(watched, event);
}

// Does nothing before the first presentation or once the panel is hidden. During a fade-out the
// panel still counts as visible, so a second call fades again from the opacity reached.
void MCPApprovalPanelHost::hide()
{
    if (!m_panel || !m_panel->isVisible())
        return;
    fade(0, kFadeOutMs, true);
}

void MCPApprovalPanelHost::fade(qreal to, int durationMs, bool hideAtEnd)
{
    // An animation stopped before its end does not emit finished, so the replaced fade neither
    // hides the panel nor reports the card as shown.
    if (m_fade)
        m_fade->stop();
    auto* animation = new QVariantAnimation(this);
    // Starts from the present opacity: a hide() at 0.5 of the fade-in goes from 0.5 to 0 without a
    // jump.
    animation->setStartValue(m_panel->windowOpacity());
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    QPointer<FloatingPanelWindow> panel = m_panel;
    connect(animation, &QVariantAnimation::valueChanged, this, [panel](const QVariant& value) {
        if (panel)
            panel->setPanelOpacity(value.toReal());
    });
    const quint64 presentation = m_presentations;
    connect(animation, &QVariantAnimation::finished, this, [this, panel, hideAtEnd, presentation] {
        if (!panel || presentation != m_presentations)
            return;
        // The model hears that the card is fully shown only when a fade-in runs to its end.
        if (hideAtEnd)
            panel->hide();
        else
            m_model.cardFullyShown();
    });
    m_fade = animation;
    // The animation deletes itself when it stops, which also clears the guarded m_fade.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace pindra
