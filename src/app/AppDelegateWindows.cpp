/*
 * Creates, reuses and closes the application's top-level windows. The methods that show a window
 * build one when its tracked pointer is empty, bring it to the front, and ask for it to be floated
 * and centred only on that first opening. The dashboard, settings and onboarding windows report
 * closing through windowWillClose, which drops the pointer, deletes the window later and then
 * settles the activation policy. The dashboard's frame makes a round trip through the preferences
 * as text: saveDashboardFrame writes it, parseFrame reads it back when the next dashboard is made.
 */
#include "app/AppDelegate.h"

#include "app/ShellWindow.h"
#include "shell/UpdateController.h"
#include "core/ClipboardManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "ui/FloatingPanelWindow.h"
#include "ui/Painting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

namespace pindra {

namespace {

// Reads "x y width height", so "-1200 40 900 700" gives a frame on a screen left of the main one.
// Repeated spaces are skipped, but three or five parts, or a part such as "10.5", give no frame at
// all instead of a partly filled one. The numbers themselves are not checked for sense here.
std::optional<QRect> parseFrame(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void AppDelegate::bringForward(QWidget* window)
{
    // Only the minimized bit is removed, so a window that was maximized before it was minimized
    // comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    bringToFront(window);
    // A window manager may take Qt's own activation request for focus
    // stealing and only mark the window; asked as a pager asks, it raises
    // and focuses it.
    if (m_deps.workspace) {
        RunningApplication own;
        own.processIdentifier = QCoreApplication::applicationPid();
        // The native id exists only once the window has a platform window; winId() creates one if
        // needed.
        own.windowID = window->winId();
        m_deps.workspace->activate(own);
    }
}

QWidget* AppDelegate::dashboardWindow() const
{
    return m_window.data();
}
QWidget* AppDelegate::onboardingWindow() const
{
    return m_onboardingWindow.data();
}
QWidget* AppDelegate::aboutWindow() const
{
    return m_aboutWindow.data();
}
QWidget* AppDelegate::settingsWindow() const
{
    return m_settingsWindow.data();
}

void AppDelegate::setActivationPolicy(ActivationPolicy policy)
{
    // The signal goes out only on a real change, so callers may set the same policy on each
    // opening. The field is written before the signal, and a slot that asks for the policy sees
    // the new value.
    if (m_activationPolicy == policy)
        return;
    m_activationPolicy = policy;
    Q_EMIT activationPolicyChanged(policy);
}

void AppDelegate::openDashboard(DashboardCategory category)
{
    setActivationPolicy(ActivationPolicy::regular);
    // Read before m_window is filled, because both the building below and the centring after the
    // window is shown depend on it.
    const bool opening = !m_window;
    if (opening) {
        // A dashboard made in advance is taken over if there is one. Its old pointer is then
        // cleared, so paintPreparedDashboard no longer touches the window now in use. m_window has
        // to be set before saveDashboardFrame, which does nothing without it.
        m_window = m_preparedDashboard ? m_preparedDashboard.data() : makeDashboardWindow();
        m_preparedDashboard.clear();
        saveDashboardFrame();
    }
    closePopoverPanel();
    closeFullScreenPopover();
    closeShelf();
    closeCursorPopup();
    bringToFront(m_window);
    // A tiling compositor would squeeze it into a tile narrower than its
    // least size.
    if (opening)
        floatCentred(m_window);
    // On the next turn of the event loop, so a new dashboard sees it.
    QTimer::singleShot(0, this, [self = QPointer<AppDelegate>(this), category] {
        if (self)
            self->m_deps.notifications.post(CommandBus::showDashboardCategory, QVariant::fromValue(category));
    });
}

// Returns a complete but hidden window, so it can serve both at once and as a dashboard prepared
// ahead. It does not set m_window; that is left to the caller.
ShellWindow* AppDelegate::makeDashboardWindow()
{
    auto* window = new ShellWindow;
    window->setObjectName(kDashboardFrameKey);
    window->setWindowTitle(QStringLiteral("Pindra"));
    window->setCentralWidget(m_deps.views.makeDashboard(DashboardCategory::all));
    window->setMinimumSize(PanelPlacement::kDashboardMinimumSize);
    window->resize(PanelPlacement::kDashboardSize);
    const QList<ScreenGeometry> screenList = screens();
    const std::optional<QRect> saved = parseFrame(m_deps.preferences.text(kDashboardFrameKey));
    // Fitted to the screen it opens on: a frame saved on a larger
    // screen would leave the list's bottom and its buttons off this one.
    const QSize size = saved ? PanelPlacement::dashboardResize(saved->size()) : PanelPlacement::kDashboardSize;
    window->setGeometry(PanelPlacement::restoredWindowFrame(saved, QRect(QPoint(0, 0), size), screenList));
    connect(window, &ShellWindow::willClose, this, [this, window] { windowWillClose(window); });
    // Connected after the geometry is set, so the initial placing starts no save. Each change
    // cancels the waiting save and starts the 0.5 delay again: changes at 0, 0.2 and 0.4 end in
    // one write at 0.9.
    connect(window, &ShellWindow::frameChanged, this, [this] {
        m_deps.scheduler.cancel(m_frameSave);
        m_frameSave = m_deps.scheduler.schedule(0.5, [this] {
            // The timer has run, so its handle is forgotten before anything can try to cancel it.
            m_frameSave = Scheduler::kNoTimer;
            saveDashboardFrame();
        });
    });
    if (m_deps.statusItem)
        m_deps.statusItem->installMainMenu(window);
    // Styles and fonts are resolved now rather than when it is shown.
    window->ensurePolished();
    return window;
}

void AppDelegate::paintPreparedDashboard()
{
    ShellWindow* window = m_preparedDashboard;
    if (!window || window->isVisible())
        return;
    // Its native window now, so showing it only maps it.
    window->winId();
    paintAheadWhileHidden(*window);
}

// Stores geometry(), which leaves out the window manager's frame, to match the setGeometry() that
// restores it; with frameGeometry() the window would shift a little at each reopening. The order
// of the four numbers must stay the one parseFrame expects.
void AppDelegate::saveDashboardFrame()
{
    if (!m_window)
        return;
    const QRect frame = m_window->geometry();
    m_deps.preferences.setValue(
        kDashboardFrameKey,
        QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
}

void AppDelegate::showSettings()
{
    // Without a factory for the settings view, the dashboard's settings category takes the place
    // of a separate window.
    if (!m_deps.makeSettingsView) {
        openDashboard(DashboardCategory::settings);
        return;
    }
    setActivationPolicy(ActivationPolicy::regular);
    const bool opening = !m_settingsWindow;
    if (opening) {
        auto* window = new ShellWindow;
        window->setObjectName(QStringLiteral("PindraSettingsWindow"));
        window->setWindowTitle(QStringLiteral("Pindra Settings"));
        QWidget* view = m_deps.makeSettingsView();
        window->setCentralWidget(view);
        window->setMinimumSize(view->minimumSize());
        const QSize size = PanelPlacement::kSettingsSize;
        const QList<ScreenGeometry> screenList = screens();
        const QRect area = screenList.isEmpty() ? QRect(QPoint(0, 0), size) : screenList.first().available;
        // Room for the window manager's frame on small screens.
        const QSize room = area.size() - QSize(16, 64);
        // The wanted size is cut to the room, but the room counts as at least the view's minimum.
        // On an available area of 1024 by 600 the room is 1008 by 536, so a wanted height of 600
        // becomes 536, or 560 if the view needs at least 560.
        window->setGeometry(PanelPlacement::centred(size.boundedTo(room.expandedTo(view->minimumSize())), area));
        connect(window, &ShellWindow::willClose, this, [this, window] { windowWillClose(window); });
        if (m_deps.statusItem)
            m_deps.statusItem->installMainMenu(window);
        m_settingsWindow = window;
    }
    closePopoverPanel();
    closeFullScreenPopover();
    bringToFront(m_settingsWindow);
    if (opening)
        floatCentred(m_settingsWindow);
}

void AppDelegate::showFeedback()
{
    // Written first, so the preference already names the tab when showSettings builds a view.
    m_deps.preferences.setValue(kSettingsTabKey, QStringLiteral("feedback"));
    showSettings();
}

void AppDelegate::showOnboarding()
{
    setActivationPolicy(ActivationPolicy::regular);
    const bool opening = !m_onboardingWindow;
    if (opening) {
        auto* window = new ShellWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                    | Qt::CustomizeWindowHint);
        window->setObjectName(QStringLiteral("PindraOnboardingWindow"));
        window->setWindowTitle(QStringLiteral("Pindra"));
        // The view's callback holds a guarded pointer, so finishing after the delegate is gone
        // does nothing.
        window->setCentralWidget(m_deps.views.makeOnboarding([self = QPointer<AppDelegate>(this)] {
            if (self)
                self->completeOnboarding();
        }));
        window->setFixedSize(PanelPlacement::kOnboardingSize);
        const QList<ScreenGeometry> screenList = screens();
        if (!screenList.isEmpty())
            window->setGeometry(PanelPlacement::centred(PanelPlacement::kOnboardingSize, screenList.first().available));
        connect(window, &ShellWindow::willClose, this, [this, window] { windowWillClose(window); });
        if (m_deps.statusItem)
            m_deps.statusItem->installMainMenu(window);
        m_onboardingWindow = window;
    }
    bringToFront(m_onboardingWindow);
    if (opening)
        floatCentred(m_onboardingWindow);
}

// The finished state is stored before the window goes. Closing may already lead to windowWillClose
// and empty the pointer, and clearing it once more changes nothing. The dashboard follows after a
// short delay instead of within this call, which may come from the onboarding view itself.
void AppDelegate::completeOnboarding()
{
    m_deps.preferences.setValue(kOnboardingKey, true);
    if (m_onboardingWindow)
        m_onboardingWindow->close();
    m_onboardingWindow.clear();
    updateMenuBarStatusItem();
    m_deps.scheduler.schedule(0.15, [self = QPointer<AppDelegate>(this)] {
        if (self)
            self->openDashboard(DashboardCategory::all);
    });
}

// Unlike the other windows this is a plain QWidget with no link to windowWillClose, and it neither
// sets nor holds the activation policy.
void AppDelegate::showAboutWindow()
{
    const bool opening = !m_aboutWindow;
    if (opening) {
        QWidget* content = m_deps.makeAboutView ? m_deps.makeAboutView() : new QWidget;
        auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                | Qt::CustomizeWindowHint);
        window->setObjectName(QStringLiteral("PindraAboutWindow"));
        window->setWindowTitle(QStringLiteral("About Pindra"));
        // Closing only hides the window, so m_aboutWindow stays valid and the next call shows the
        // same one again.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The parent takes ownership of the content, which then lives as long as the window.
        content->setParent(window);
        content->setGeometry(QRect(QPoint(0, 0), PanelPlacement::kAboutSize));
        window->setFixedSize(PanelPlacement::kAboutSize);
        const QList<ScreenGeometry> screenList = screens();
        if (!screenList.isEmpty())
            window->setGeometry(PanelPlacement::centred(PanelPlacement::kAboutSize, screenList.first().available));
        m_aboutWindow = window;
    }
    bringToFront(m_aboutWindow);
    if (opening)
        floatCentred(m_aboutWindow);
}

void AppDelegate::checkForUpdates()
{
    if (m_deps.updates)
        m_deps.updates->checkForUpdates();
}

void AppDelegate::openHelp()
{
    if (m_deps.openUrl)
        openAddress(m_deps.openUrl, kProductWebSite);
}

// Runs while the closing window is still emitting its signal, hence deleteLater() and not a direct
// delete. Pointers are cleared before the policy test at the end, or the closing window would
// count as open. A null argument only repeats that test.
void AppDelegate::windowWillClose(QWidget* closing)
{
    if (closing) {
        if (closing == m_onboardingWindow.data()) {
            m_onboardingWindow.clear();
            closing->deleteLater();
        } else if (closing == m_settingsWindow.data()) {
            m_settingsWindow.clear();
            closing->deleteLater();
        } else if (closing == m_window.data()) {
            // Must come before m_window is cleared, since the frame is read through it. The
            // waiting save is then cancelled because this one has replaced it.
            saveDashboardFrame();
            m_deps.scheduler.cancel(m_frameSave);
            m_frameSave = Scheduler::kNoTimer;
            m_window.clear();
            closing->deleteLater();
            m_deps.manager.relockBoards();
        }
    }
    // With settings still open, closing the dashboard leaves the policy alone. Once all three are
    // gone it becomes accessory only if the menu bar icon is shown; without the icon it stays
    // regular.
    if (!m_window && !m_onboardingWindow && !m_settingsWindow)
        setActivationPolicy(m_deps.manager.showMenuBarIcon() ? ActivationPolicy::accessory : ActivationPolicy::regular);
}

QSize AppDelegate::windowWillResize(QWidget* window, const QSize& proposed) const
{
    // Only the dashboard's size is adjusted; other windows get the proposed size back. The first
    // test keeps a null window from matching an empty m_window.
    if (m_window && window == m_window.data())
        return PanelPlacement::dashboardResize(proposed);
    return proposed;
}

} // namespace pindra
