#include "ui/FloatingPanelWindow.h"

#include "platform/Compositor.h"
#include "ui/AppIcon.h"
#include "ui/AppearancePalette.h"
#include "ui/DSPanel.h"
#include "ui/Painting.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace pindra {

FloatingPanelWindow::FloatingPanelWindow(const QRect& contentRect, QWidget* parent, Compositor* compositor)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The window keeps its alpha channel either way: a compositor may start
    // or stop while it exists.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A panel lives too briefly to stand in a task switcher, where the
    // large sizes would show.
    AppIcon::useSmallWindowIcon(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setGeometry(contentRect);
    if (!compositor)
        compositor = Compositor::shared();
    if (compositor) {
        m_opaque = !compositor->isCompositing();
        connect(compositor, &Compositor::compositingChanged, this,
                [this](bool compositing) { setOpaque(!compositing); });
    }
}

QEvent::Type FloatingPanelWindow::surfaceModeEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool FloatingPanelWindow::canFadeWindows()
{
    static const bool can = !QGuiApplication::platformName().startsWith(u"wayland");
    return can;
}

bool FloatingPanelWindow::cutShadowsShow()
{
    static const bool show = QGuiApplication::platformName().startsWith(u"wayland");
    return show;
}

void FloatingPanelWindow::setPanelOpacity(qreal opacity)
{
    if (canFadeWindows())
        setWindowOpacity(opacity);
}

bool FloatingPanelWindow::drawsOpaque(const QWidget* widget)
{
    const auto* panel = widget ? qobject_cast<const FloatingPanelWindow*>(widget->window()) : nullptr;
    return panel && panel->isOpaque();
}

void FloatingPanelWindow::setContentWidget(QWidget* content)
{
    if (m_content == content)
        return;
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    m_contentHeldBack = false;
    if (m_content) {
        m_content->setParent(this);
        layout()->addWidget(m_content);
    }
    announceSurfaceMode();
}

void FloatingPanelWindow::setOpaque(bool opaque)
{
    if (opaque == m_opaque)
        return;
    const bool sized = floatingChrome() != nullptr;
    const QMargins before = surfaceMargins();
    m_opaque = opaque;
    announceSurfaceMode();
    if (sized) {
        // The shadow room comes or goes around a surface that stays put.
        const QMargins after = surfaceMargins();
        const QSize content = layout() ? layout()->totalMinimumSize() : size();
        setGeometry(QRect(pos() + QPoint(before.left() - after.left(), before.top() - after.top()), content));
    }
}

void FloatingPanelWindow::announceSurfaceMode()
{
    // Content built before it came into the panel learns its mode here (the
    // content it replaced may linger until deleted, and is left alone).
    QList<QWidget*> widgets;
    if (m_content)
        widgets = QList<QWidget*>{m_content} + m_content->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        QEvent event(surfaceModeEvent());
        QCoreApplication::sendEvent(widget, &event);
    }
    // The content's sizes changed deep down: every layout reads them again.
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        if ((*it)->layout())
            (*it)->layout()->invalidate();
        (*it)->updateGeometry();
    }
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    updateShape();
    update();
}

QSize FloatingPanelWindow::panelSize()
{
    if (!layout())
        return size();
    layout()->activate();
    return size().expandedTo(layout()->totalMinimumSize());
}

QMargins FloatingPanelWindow::surfaceMargins()
{
    PanelChrome* chrome = floatingChrome();
    if (!chrome)
        return {};
    if (layout())
        layout()->activate();
    const QMargins room = chrome->chromeMargins();
    const QPoint origin = chrome->mapTo(this, QPoint(0, 0));
    return room + QMargins(origin.x(), origin.y(), 0, 0);
}

namespace {

// What QWidget sends itself as it shows, in the same order: a widget's own
// move and resize before its children's, which its layout places then.
// False when none was waiting.
bool sendPendingGeometry(QWidget* widget)
{
    bool sent = false;
    if (widget->testAttribute(Qt::WA_PendingMoveEvent)) {
        QMoveEvent event(widget->pos(), widget->pos());
        QCoreApplication::sendEvent(widget, &event);
        widget->setAttribute(Qt::WA_PendingMoveEvent, false);
        sent = true;
    }
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent event(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &event);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        sent = true;
    }
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow())
            sent = sendPendingGeometry(childWidget) || sent;
    }
    return sent;
}

} // namespace

void FloatingPanelWindow::settleAhead()
{
    // Its palette too: the first show would set it, which goes through every
    // widget of the content just before the window is mapped.
    refreshAppearancePalette(*this);
    // Found now, for the placement that the show asks for.
    floatingChrome();
    settleNow();
    if (m_content && !isVisible() && m_content->isVisibleTo(this)) {
        // Hidden, it keeps its place and size in the layout: the window's
        // size and the content's geometry stay as settled.
        QSizePolicy policy = m_content->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_content->setSizePolicy(policy);
        m_content->hide();
        m_contentHeldBack = true;
    }
    // Layouts it asked for run as the events come; whatever they move is
    // placed once those are through.
    QTimer::singleShot(0, this, [this] { settleNow(); });
}

void FloatingPanelWindow::settleNow()
{
    if (isVisible())
        return;
    ensurePolished();
    // A widget placed anew may ask its layout to run again, which places
    // others: a few rounds until nothing moves.
    for (int round = 0; round < 4; ++round) {
        for (QWidget* widget : QList<QWidget*>{this} + findChildren<QWidget*>())
            QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        if (layout())
            layout()->activate();
        const bool sentAny = sendPendingGeometry(this);
        if (!sentAny)
            break;
    }
    if (QAccessible::isActive()) {
        QAccessible::queryAccessibleInterface(this);
        for (QWidget* widget : findChildren<QWidget*>())
            QAccessible::queryAccessibleInterface(widget);
    }
}

void FloatingPanelWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible || !m_contentHeldBack || !isVisible())
        return;
    // The window manager maps the window sooner while this thread is free
    // (a millisecond, with the content shown here): the content shows as the
    // window is first exposed, before its first paint. A window kept off the
    // screen is never exposed.
    QWindow* window = windowHandle();
    if (window && window->isVisible() && !window->isExposed())
        window->installEventFilter(this);
    else
        showHeldBackContent();
}

void FloatingPanelWindow::showHeldBackContent()
{
    if (QWindow* window = windowHandle())
        window->removeEventFilter(this);
    if (!m_contentHeldBack || !isVisible())
        return;
    m_contentHeldBack = false;
    if (m_content)
        m_content->show();
}

PanelChrome* FloatingPanelWindow::floatingChrome() const
{
    if (!m_content)
        return nullptr;
    // The one found last time, while it is still inside the content: the
    // search walks every widget of the content, on each placement.
    if (m_chrome && (m_chrome == m_content || m_content->isAncestorOf(m_chrome)))
        return m_chrome;
    QList<PanelChrome*> chromes = m_content->findChildren<PanelChrome*>();
    if (auto* own = qobject_cast<PanelChrome*>(m_content))
        chromes.prepend(own);
    for (PanelChrome* chrome : chromes) {
        if (chrome->context() == PanelChrome::Context::floating) {
            m_chrome = chrome;
            return chrome;
        }
    }
    return nullptr;
}

void FloatingPanelWindow::updateShape()
{
    PanelChrome* chrome = m_opaque ? floatingChrome() : nullptr;
    if (chrome != m_shapeSource) {
        if (m_shapeSource)
            m_shapeSource->removeEventFilter(this);
        m_shapeSource = chrome;
        if (chrome)
            chrome->installEventFilter(this);
    }
    if (!chrome) {
        clearMask();
        return;
    }
    // The surface's rounded corners, cut out of the window: nothing around
    // them could be drawn see-through.
    QPainterPath path = continuousRoundedRect(chrome->surfaceRect(), chrome->cornerRadius());
    path.translate(QPointF(chrome->mapTo(this, QPoint(0, 0))));
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void FloatingPanelWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        Q_EMIT resignedKey();
    QWidget::changeEvent(event);
}

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

} // namespace

void FloatingPanelWindow::showEvent(QShowEvent* event)
{
    // Without layer-shell a panel is an ordinary Wayland window: one of a
    // fixed size floats, where tiling compositors (sway) would stretch it
    // over a tile. It keeps that size while shown.
    if (onWayland() && windowHandle()) {
        windowHandle()->setMinimumSize(size());
        windowHandle()->setMaximumSize(size());
    }
    QWidget::showEvent(event);
}

void FloatingPanelWindow::hideEvent(QHideEvent* event)
{
    if (onWayland() && windowHandle()) {
        windowHandle()->setMinimumSize(minimumSize());
        windowHandle()->setMaximumSize(maximumSize());
    }
    QWidget::hideEvent(event);
}

void FloatingPanelWindow::resizeEvent(QResizeEvent* event)
{
    // A size given while shown meets the fixed size of the window, which
    // keeps the old one: the window takes the new one as its fixed size.
    // The compositor's own resizes (spontaneous) are left as they come.
    if (onWayland() && isVisible() && !event->spontaneous() && windowHandle()
        && windowHandle()->size() != event->size()) {
        windowHandle()->setMinimumSize(event->size());
        windowHandle()->setMaximumSize(event->size());
        windowHandle()->resize(event->size());
    }
    QWidget::resizeEvent(event);
    updateShape();
}

bool FloatingPanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_shapeSource && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updateShape();
    // The expose goes on to paint the window, content and all.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        showHeldBackContent();
    return QWidget::eventFilter(watched, event);
}

} // namespace pindra
