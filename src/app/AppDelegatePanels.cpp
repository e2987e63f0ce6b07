#include "app/AppDelegate.h"

#include "app/EditShortcutMonitor.h"
#include "panels/PasteNotice.h"
#include "ui/FloatingPanelWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace pindra {

FloatingPanelWindow* AppDelegate::makePanel(const QRect& frame, const QString& identifier, const QString& title)
{
    auto* panel = new FloatingPanelWindow(frame);
    panel->setObjectName(identifier);
    // What task lists, window switchers and screen readers name it by.
    panel->setWindowTitle(title);
    connect(panel, &FloatingPanelWindow::resignedKey, this, [this, panel] { windowDidResignKey(panel); });
    return panel;
}

bool AppDelegate::showNoticeInOpenPanel(const QString& text)
{
    const std::pair<FloatingPanelWindow*, void (AppDelegate::*)()> panels[] = {
        {m_cursorWindow, &AppDelegate::closeCursorPopup},
        {m_popover, &AppDelegate::closePopoverPanel},
        {m_fullScreenPopover, &AppDelegate::closeFullScreenPopover},
        {m_shelfWindow, &AppDelegate::closeShelf},
    };
    for (const auto& [panel, close] : panels) {
        if (!panel || !panel->isVisible())
            continue;
        auto* notice = panel->findChild<PasteNotice*>(QString(), Qt::FindDirectChildrenOnly);
        if (!notice)
            notice = new PasteNotice(panel);
        notice->showText(text);
        // Closed at the end unless it closed since; the notice goes with it,
        // so a panel opened again soon after does not show it still.
        QTimer::singleShot(kPanelNoticeMs, notice, [this, notice, panel = QPointer<FloatingPanelWindow>(panel), close] {
            notice->hide();
            if (panel && panel->isVisible())
                (this->*close)();
        });
        return true;
    }
    return false;
}

bool AppDelegate::isPopoverShown() const
{
    return m_popover && m_popover->isVisible();
}

void AppDelegate::closePopoverPanel()
{
    if (isPopoverShown())
        m_popover->hide();
}

void AppDelegate::showPopoverPanel(const QRect& frame)
{
    m_popover->setContentWidget(m_deps.views.makePopoverList([self = QPointer<AppDelegate>(this)] {
        if (self) {
            self->closePopoverPanel();
            self->openDashboard(DashboardCategory::all);
        }
    }));
    m_popover->setGeometry(frame);
    m_popover->setPanelOpacity(1.0);
    m_popover->show();
    m_popover->raise();
    m_popover->activateWindow();
}

void AppDelegate::togglePopover()
{
    if (!hasCompletedOnboarding())
        return;
    if (isPopoverShown()) {
        closePopoverPanel();
        return;
    }
    if (m_fullScreenPopover && m_fullScreenPopover->isVisible()) {
        closeFullScreenPopover();
        return;
    }
    recordPasteTarget();
    closeCursorPopup();
    // The compositor places it: at the top right of the output in use.
    if (const std::optional<WindowPlacement::Desk> desk = compositorDesk()) {
        showFullScreenPopover({desk->outputAvailable, desk->outputAvailable});
        placeThroughCompositor(m_fullScreenPopover, m_fullScreenPopover->geometry());
        return;
    }
    const QList<ScreenGeometry> screenList = screens();
    const std::optional<ScreenGeometry> screen = PanelPlacement::screenContaining(mousePosition(), screenList);
    if (!screen)
        return;
    // Nothing takes space on the screen: the front window is full screen
    // and would cover the popover.
    const bool fullScreen = screen->frame.height() == screen->available.height();
    std::optional<QRect> item;
    if (m_deps.statusItem && m_deps.statusItem->hasStatusItem())
        item = m_deps.statusItem->statusItemGeometry();
    if (!fullScreen && item && m_popover) {
        const std::optional<ScreenGeometry> itemScreen = PanelPlacement::screenContaining(item->center(), screenList);
        showPopoverPanel(PanelPlacement::popoverFrame(*item, itemScreen ? itemScreen->available : screen->available));
        return;
    }
    showFullScreenPopover(*screen);
}

void AppDelegate::showFullScreenPopover(const ScreenGeometry& screen)
{
    QWidget* list = m_deps.views.makePopoverList([self = QPointer<AppDelegate>(this)] {
        if (!self || !self->m_fullScreenPopover)
            return;
        self->closeFullScreenPopover();
        self->openDashboard(DashboardCategory::all);
    });
    if (!m_fullScreenPopover)
        m_fullScreenPopover = makePanel(QRect(QPoint(0, 0), PanelPlacement::kPopoverSize),
                                        QStringLiteral("PindraFullScreenPopoverWindow"), kClipListTitle);
    m_fullScreenPopover->setContentWidget(list);
    m_fullScreenPopover->setGeometry(PanelPlacement::fullScreenPopoverFrame(screen.frame));
    m_fullScreenPopover->setPanelOpacity(1.0);
    m_isFullScreenPopoverShown = true;
    m_fullScreenPopover->show();
    m_fullScreenPopover->raise();
    m_fullScreenPopover->activateWindow();
}

void AppDelegate::closeFullScreenPopover()
{
    if (!m_fullScreenPopover)
        return;
    m_isFullScreenPopoverShown = false;
    QPointer<FloatingPanelWindow> panel = m_fullScreenPopover;
    QPointer<AppDelegate> self(this);
    animate({panel, 0.1, PanelAnimation::Curve::easeIn, 0.0, std::nullopt}, [self, panel] {
        // Shown again meanwhile: stays.
        if (panel && !(self && self->m_isFullScreenPopoverShown))
            panel->hide();
    });
}

QWidget* AppDelegate::makeCursorPopupView()
{
    // The paste callbacks go to the application that was in front when the
    // popup opened, whatever becomes active later.
    const std::optional<RunningApplication> target = m_lastActiveApp;
    QPointer<AppDelegate> self(this);
    const PasteActions paste = m_deps.paste;
    CursorPopupCallbacks callbacks;
    callbacks.onSelect = [self, paste, target](const ClipboardItem& clip, bool plainText) {
        if (self)
            self->closeCursorPopup();
        if (paste.pasteItem)
            paste.pasteItem(clip, target, plainText);
    };
    callbacks.onPasteStack = [self, paste, target](const QList<ClipboardItem>& clips, StackSeparator separator) {
        if (self)
            self->closeCursorPopup();
        if (paste.paste)
            paste.paste(clips, separator, target);
    };
    callbacks.onPasteText = [self, paste, target](const QString& text, int caretOffset) {
        if (self)
            self->closeCursorPopup();
        if (paste.pasteText)
            paste.pasteText(text, target, caretOffset);
    };
    callbacks.onOpenSource = [self](const ClipboardItem& clip) {
        if (!self)
            return;
        self->closeCursorPopup();
        if (self->m_deps.clipSource)
            self->m_deps.clipSource->openClipSource(clip);
    };
    callbacks.onOpenDashboard = [self] {
        if (!self)
            return;
        self->closeCursorPopup();
        self->openDashboard(DashboardCategory::all);
    };
    callbacks.onCancel = [self] {
        if (self)
            self->closeCursorPopup();
    };
    return m_deps.views.makeCursorPopup(target, std::move(callbacks));
}

FloatingPanelWindow* AppDelegate::makeCursorPanel()
{
    FloatingPanelWindow* panel = makePanel(QRect(QPoint(0, 0), PanelPlacement::kCursorPopupSize),
                                           QStringLiteral("PindraCursorWindow"), kCursorPopupTitle);
    panel->setContentWidget(makeCursorPopupView());
    return panel;
}

void AppDelegate::prepareCursorPopupLater(double seconds)
{
    m_deps.scheduler.cancel(m_cursorPreparation);
    m_cursorPreparation = m_deps.scheduler.schedule(seconds, [self = QPointer<AppDelegate>(this)] {
        if (self) {
            self->m_cursorPreparation = Scheduler::kNoTimer;
            self->prepareCursorPopup();
        }
    });
}

void AppDelegate::prepareCursorPopup()
{
    if (m_preparedCursor || m_isCursorPopupOpen || !hasCompletedOnboarding())
        return;
    FloatingPanelWindow* panel = makeCursorPanel();
    // Its window is made and its content laid out now: the hot key only
    // places and maps it.
    panel->winId();
    panel->settleAhead();
    m_preparedCursor = panel;
    m_preparedCursorTarget = m_lastActiveApp;
    // Where the caret is can only be read at the hot key, but which of the
    // bus's applications to read it from can be found now.
    if (m_deps.caret)
        m_deps.caret->prepare(m_preparedCursorTarget);
}

void AppDelegate::dropPreparedCursorPopup()
{
    if (m_preparedCursor)
        m_preparedCursor->deleteLater();
    m_preparedCursor = nullptr;
}

void AppDelegate::showCursorPopup()
{
    if (!hasCompletedOnboarding())
        return;
    recordPasteTarget();
    if (m_cursorWindow) {
        m_cursorWindow->disconnect(this);
        m_cursorWindow->hide();
        m_cursorWindow->deleteLater();
    }
    m_deps.scheduler.cancel(m_cursorPreparation);
    m_cursorPreparation = Scheduler::kNoTimer;
    FloatingPanelWindow* panel = nullptr;
    if (m_preparedCursor && m_preparedCursorTarget == m_lastActiveApp) {
        panel = m_preparedCursor;
        m_preparedCursor = nullptr;
    } else {
        dropPreparedCursorPopup();
        panel = makeCursorPanel();
    }
    m_cursorWindow = panel;
    m_isCursorPopupOpen = true;
    ++m_cursorPopupGeneration;

    const std::optional<WindowPlacement::Desk> desk = compositorDesk();
    if (desk) {
        panel->setGeometry(cursorPopupFrameOnDesk(*desk, panel));
    } else {
        // The pointer is read once (a round trip to the display server): the
        // caret falls back to the same point the screen is chosen by.
        const QPoint mouse = mousePosition();
        const QRect caret = m_deps.caret ? m_deps.caret->caretRect(m_lastActiveApp, mouse) : QRect(mouse, QSize(1, 1));
        const QList<ScreenGeometry> screenList = screens();
        const std::optional<ScreenGeometry> screen = PanelPlacement::cursorPopupScreen(caret, mouse, screenList);
        const QRect available = screen ? screen->available
                                       : QRect(caret.topLeft() - QPoint(500, 500), QSize(1000, 1000));
        // The window's own size: around the panel it may keep room for a shadow.
        panel->setGeometry(
            PanelPlacement::cursorPopupFrame(caret, available, panel->panelSize(), panel->surfaceMargins()));
    }

    closePopoverPanel();
    closeShelf();

    // X11 gives the keyboard only to the active window: the popup takes the
    // focus, and the paste brings the recorded target back to the front.
    panel->setPanelOpacity(1.0);
    panel->show();
    panel->raise();
    panel->activateWindow();
    if (desk)
        placeThroughCompositor(panel, panel->geometry());
}

QRect AppDelegate::cursorPopupFrameOnDesk(const WindowPlacement::Desk& desk, FloatingPanelWindow* panel)
{
    const QSize size = panel->panelSize();
    const QMargins surface = panel->surfaceMargins();
    // The caret as the accessibility bus tells it within the focused
    // window, which the compositor places.
    std::optional<QRect> caret;
    if (m_deps.caret && desk.focusedWindow) {
        // The compositor knows the focused window's process where the
        // desktop's list of windows does not tell it.
        std::optional<RunningApplication> target = m_lastActiveApp;
        if (desk.focusedProcess > 0 && (!target || target->processIdentifier <= 0)) {
            target = target.value_or(RunningApplication{});
            target->processIdentifier = desk.focusedProcess;
        }
        // Our own windows would be asked from this very thread.
        const bool own = target && target->processIdentifier == QCoreApplication::applicationPid();
        if (const std::optional<QRect> inWindow = own ? std::nullopt : m_deps.caret->caretInWindow(target))
            caret = inWindow->translated(desk.focusedWindow->topLeft());
    }
    if (!caret && desk.pointer)
        caret = QRect(*desk.pointer, QSize(1, 1));
    if (!caret)
        return PanelPlacement::centred(size, desk.outputAvailable);
    return PanelPlacement::cursorPopupFrame(*caret, desk.outputAvailable, size, surface);
}

void AppDelegate::closeCursorPopup()
{
    if (!m_cursorWindow)
        return;
    if (!m_isCursorPopupOpen && !m_cursorWindow->isVisible())
        return;
    m_isCursorPopupOpen = false;
    const qint64 generation = ++m_cursorPopupGeneration;
    QPointer<FloatingPanelWindow> panel = m_cursorWindow;
    QPointer<AppDelegate> self(this);
    animate({panel, 0.08, PanelAnimation::Curve::easeIn, 0.0, std::nullopt}, [self, panel, generation] {
        // A popup opened meanwhile keeps showing. A closed one goes: its
        // lists share the history's, which would make each change of the
        // history copy every clip while it is hidden.
        if (self && panel && self->m_cursorPopupGeneration == generation) {
            panel->hide();
            // Let go of now, not while the next one opens.
            panel->disconnect(self);
            panel->deleteLater();
            self->prepareCursorPopupLater(kCursorPreparationAfterClose);
        }
    });
}

void AppDelegate::toggleShelf()
{
    if (m_isShelfShown && m_shelfWindow && m_shelfWindow->isVisible())
        closeShelf();
    else
        showShelf();
}

void AppDelegate::showShelf()
{
    recordPasteTarget();
    const QString targetName = m_lastActiveApp && m_lastActiveApp->localizedName
                                       && !m_lastActiveApp->localizedName->isEmpty()
                                   ? *m_lastActiveApp->localizedName
                                   : QStringLiteral("Active App");
    QPointer<AppDelegate> self(this);
    const PasteActions paste = m_deps.paste;
    ShelfCallbacks callbacks;
    callbacks.onPaste = [self, paste](const ClipboardItem& clip) {
        std::optional<RunningApplication> target;
        if (self) {
            self->closeShelf();
            target = self->m_lastActiveApp;
        }
        if (paste.pasteItem)
            paste.pasteItem(clip, target, false);
    };
    callbacks.onOpenDashboard = [self] {
        if (!self)
            return;
        self->closeShelf();
        self->openDashboard(DashboardCategory::all);
    };
    callbacks.onOpenSettings = [self] {
        if (!self)
            return;
        self->closeShelf();
        self->openDashboard(DashboardCategory::settings);
    };
    callbacks.onClose = [self] {
        if (self)
            self->closeShelf();
    };
    QWidget* content = m_deps.views.makeShelf(targetName, std::move(callbacks));

    const QList<ScreenGeometry> screenList = screens();
    if (!m_shelfWindow) {
        const QRect area = screenList.isEmpty() ? QRect(0, 0, 800, 600) : screenList.first().available;
        m_shelfWindow = makePanel(PanelPlacement::shelfShownFrame(area), QStringLiteral("PindraShelfWindow"),
                                  kShelfTitle);
    }
    m_shelfWindow->setContentWidget(content);
    closePopoverPanel();
    closeCursorPopup();

    // The compositor places it along the bottom of the output in use; it
    // moves no window by steps, so the shelf does not slide in.
    if (const std::optional<WindowPlacement::Desk> desk = compositorDesk()) {
        m_shelfWindow->setGeometry(PanelPlacement::shelfShownFrame(desk->outputAvailable));
        m_shelfWindow->setPanelOpacity(1.0);
        m_isShelfShown = true;
        m_shelfWindow->show();
        m_shelfWindow->raise();
        m_shelfWindow->activateWindow();
        placeThroughCompositor(m_shelfWindow, m_shelfWindow->geometry());
        return;
    }
    const std::optional<ScreenGeometry> screen = PanelPlacement::screenContaining(mousePosition(), screenList);
    const QRect available = screen ? screen->available : m_shelfWindow->geometry();
    m_shelfWindow->setGeometry(PanelPlacement::shelfHiddenFrame(available));
    m_shelfWindow->setPanelOpacity(0.0);
    m_isShelfShown = true;
    m_shelfWindow->show();
    m_shelfWindow->raise();
    m_shelfWindow->activateWindow();
    animate({m_shelfWindow, 0.22, PanelAnimation::Curve::easeOut, 1.0, PanelPlacement::shelfShownFrame(available)}, {});
}

void AppDelegate::closeShelf()
{
    if (!m_shelfWindow)
        return;
    m_isShelfShown = false;
    const QList<ScreenGeometry> screenList = screens();
    const std::optional<ScreenGeometry> screen = PanelPlacement::screenContaining(m_shelfWindow->geometry().center(),
                                                                                  screenList);
    const QRect available = screen ? screen->available : m_shelfWindow->geometry();
    QPointer<FloatingPanelWindow> panel = m_shelfWindow;
    QPointer<AppDelegate> self(this);
    animate({panel, 0.18, PanelAnimation::Curve::easeIn, 0.0, PanelPlacement::shelfHiddenFrame(available)},
            [self, panel] {
                // Shown again meanwhile: stays.
                if (panel && !(self && self->m_isShelfShown))
                    panel->hide();
            });
}

void AppDelegate::windowDidResignKey(QWidget* window)
{
    if (!window)
        return;
    if (window == m_shelfWindow.data())
        closeShelf();
    else if (window == m_cursorWindow.data())
        closeCursorPopup();
    else if (window == m_fullScreenPopover.data())
        closeFullScreenPopover();
    else if (window == m_popover)
        closePopoverPanel();
}

void AppDelegate::installEditShortcutMonitor()
{
    if (m_editShortcutMonitor || !qApp)
        return;
    m_editShortcutMonitor = new EditShortcutMonitor(this);
    qApp->installEventFilter(m_editShortcutMonitor);
}

} // namespace pindra
