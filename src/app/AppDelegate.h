#pragma once

#include "shell/BundleInfo.h"
#include "app/PanelPlacement.h"
#include "app/ShellActions.h"
#include "app/ShellViews.h"
#include "app/ShellWindow.h"
#include "core/ClipboardItem.h"
#include "dashboard/DashboardCategory.h"
#include "paste/Separators.h"
#include "platform/Scheduler.h"
#include "platform/WindowPlacement.h"
#include "platform/Workspace.h"
#include "ui/FloatingPanelWindow.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace pindra {

class ClipboardManager;
class EditShortcutMonitor;
class NotificationCenter;
class PasteEngine;
class Preferences;
class PrivacySettings;
class SnippetStore;
class UpdateController;

// The names of the application's command bus.
namespace CommandBus {
inline const QString toggleCursorPopup = QStringLiteral("ToggleCursorPopup");
inline const QString toggleShelf = QStringLiteral("ToggleShelf");
inline const QString showShelf = QStringLiteral("ShowShelf");
inline const QString togglePopover = QStringLiteral("TogglePopover");
inline const QString closePopover = QStringLiteral("ClosePopover");
inline const QString toggleIncognito = QStringLiteral("ToggleIncognito");
inline const QString toggleQuickSearch = QStringLiteral("ToggleQuickSearch");
inline const QString quickPasteRecent = QStringLiteral("QuickPasteRecent");
// User info of "QuickPasteRecent" posted for a call on the session bus.
inline const QString fromBusKey = QStringLiteral("fromBus");
inline const QString showOnboarding = QStringLiteral("ShowOnboarding");
inline const QString resetAllDataTriggered = QStringLiteral("ResetAllDataTriggered");
inline const QString menuBarVisibilityChanged = QStringLiteral("MenuBarVisibilityChanged");
inline const QString monitoringStateChanged = QStringLiteral("MonitoringStateChanged");
inline const QString pasteToActiveApp = QStringLiteral("PasteToActiveAppNotification");
inline const QString focusDashboardSearch = QStringLiteral("FocusDashboardSearch");
inline const QString showDashboardCategory = QStringLiteral("ShowDashboardCategory");
inline const QString themeChanged = QStringLiteral("ThemeChanged");
} // namespace CommandBus

// Whether the application shows itself as a regular one (its large windows
// in the taskbar, the application menus) or only in the tray.
enum class ActivationPolicy { regular, accessory };

// The panels' window titles.
inline const QString kCursorPopupTitle = QStringLiteral("Pindra Cursor Popup");
inline const QString kClipListTitle = QStringLiteral("Pindra Clip List");
inline const QString kShelfTitle = QStringLiteral("Pindra Paste Shelf");

// A fade or slide of a panel; `completion` runs once it has ended. Where
// windows cannot fade (Wayland) the fade is left out.
struct PanelAnimation {
    enum class Curve { easeIn, easeOut };
    QWidget* panel = nullptr;
    double duration = 0;
    Curve curve = Curve::easeIn;
    std::optional<double> opacity;
    std::optional<QRect> frame;
};
using PanelAnimator = std::function<void(const PanelAnimation& animation, std::function<void()> completion)>;
// Qt's property animations with the platform's ease-in and ease-out curves.
PanelAnimator propertyAnimator();

// Owns the shell: the windows, the floating panels, the command bus
// handlers, the launch sequence and the quit flushes. Main thread.
class AppDelegate final : public QObject, public ShellActions {
    Q_OBJECT
public:
    // How clips reach the application the user works in.
    struct PasteActions {
        std::function<void(const ClipboardItem&, const std::optional<RunningApplication>&, bool plainText)> pasteItem;
        std::function<void(const QList<ClipboardItem>&, StackSeparator, const std::optional<RunningApplication>&)>
            paste;
        std::function<void(const QString&, const std::optional<RunningApplication>&, int caretOffset)> pasteText;
        static PasteActions of(PasteEngine& engine);
    };

    struct Dependencies {
        ClipboardManager& manager;
        Preferences& preferences;
        Scheduler& scheduler;
        NotificationCenter& notifications;
        ShellViews& views;
        PasteActions paste;
        Workspace* workspace = nullptr;
        StatusItemHost* statusItem = nullptr;
        CaretLocating* caret = nullptr;
        ClipSourceOpening* clipSource = nullptr;
        UpdateController* updates = nullptr;
        PrivacySettings* privacy = nullptr;
        SnippetStore* snippets = nullptr;
        UrlOpener openUrl = {};
        // The desktop's bell.
        std::function<void()> beep = {};
        // The Control key is held down now, on any keyboard.
        std::function<bool()> isControlKeyDown = {};
        std::function<void()> purgePreviewFiles = {};
        std::function<QWidget*()> makeAboutView = {};
        // The settings' own window; without it "Settings…" opens the
        // dashboard's settings page.
        std::function<QWidget*()> makeSettingsView = {};
        // Optional services started at launch and stopped at quit.
        std::function<void()> startSnippetExpander = {};
        std::function<void()> startMcpServer = {};
        std::function<void()> stopMcpServer = {};
        // Ends the event loop; the quit flushes follow.
        std::function<void()> quitApplication = {};
        // The screens, the primary one first; default: the desktop's.
        std::function<QList<ScreenGeometry>()> screens = {};
        std::function<QPoint()> mousePosition = {};
        // The compositor's own placement (sway, Hyprland): panels and
        // windows are placed through it, on its outputs, once mapped.
        WindowPlacement* placement = nullptr;
        PanelAnimator animator = {};
        // How often the front application is looked at.
        double activeApplicationPollInterval = 0.5;
    };

    static inline const QString kOwnBundleIdentifier = QStringLiteral("com.pindra.app");
    static inline const QString kOnboardingKey = QStringLiteral("hasCompletedOnboarding");
    static inline const QString kSettingsTabKey = QStringLiteral("settings.tab");
    static inline const QString kDashboardFrameKey = QStringLiteral("PindraDashboardWindow");
    // Attempts of 0.03 s while the quick-paste hot key's Control is held.
    static constexpr int kQuickPasteAttempts = 30;
    static constexpr double kControlPollDelay = 0.03;
    // When the next cursor popup is made ahead: after the start or a
    // change, after a popup closed, and after another application came to
    // the front.
    static constexpr double kCursorPreparationDelay = 2.0;
    static constexpr double kCursorPreparationAfterClose = 0.05;
    static constexpr double kCursorPreparationAfterSwitch = 0.05;
    // A window is placed through the compositor once it is mapped: tried
    // at each of these steps until it is.
    static constexpr int kPlacementRetryMs = 25;
    static constexpr int kPlacementAttempts = 40;
    static constexpr int kPlacementConfirmMs = 300;

    explicit AppDelegate(Dependencies deps, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The tray item, which needs the shell's actions and so comes after it;
    // set before launching.
    void setStatusItemHost(StatusItemHost* host) { m_deps.statusItem = host; }

    // Launch and quit.
    void applicationDidFinishLaunching();
    void applicationShouldTerminate();
    void applicationWillTerminate();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Reopen with the shell's own answer to whether a window is visible.
    void reopen() { applicationShouldHandleReopen(hasVisibleWindows()); }
    bool hasVisibleWindows() const;
    // A search result of the application opened: the dashboard on that clip.
    bool continueSearchableItem(const QString& identifier);

    // Command bus handlers.
    void toggleCursorPopup() override;
    void toggleQuickSearch();
    void toggleIncognito() override;
    void closePopover();
    // From another program (`fromBus`) only a clip the intents would show
    // is pasted, and only while quick paste is on.
    void quickPasteRecent(const QVariant& position, bool fromBus = false);
    void pasteWhenControlReleased(const ClipboardItem& clip, const std::optional<RunningApplication>& target,
                                  int attemptsLeft);
    void handlePasteToActiveApp(const QVariant& object, const QVariantMap& userInfo);
    void handleResetAllData();
    void trackActiveApplication(const std::optional<RunningApplication>& application);
    void updateMenuBarStatusItem();

    // Windows.
    void openDashboard(DashboardCategory category);
    void showDashboard() override { openDashboard(DashboardCategory::all); }
    void showStats() override { openDashboard(DashboardCategory::stats); }
    void showSettings() override;
    void showFeedback() override;
    void showOnboarding();
    void completeOnboarding();
    void showAboutWindow() override;
    void checkForUpdates() override;
    void openHelp() override;
    void quit() override;
    void windowWillClose(QWidget* closing);
    QSize windowWillResize(QWidget* window, const QSize& proposed) const;

    // Floating panels.
    void togglePopover() override;
    void showFullScreenPopover(const ScreenGeometry& screen);
    void closeFullScreenPopover();
    void showCursorPopup();
    void closeCursorPopup();
    void toggleShelf();
    void showShelf();
    void closeShelf();
    // The open panel shows `text` (a paste's "Press Ctrl+V to paste") and
    // closes itself after kPanelNoticeMs; false when no panel is open.
    bool showNoticeInOpenPanel(const QString& text);
    static constexpr int kPanelNoticeMs = 1500;
    void windowDidResignKey(QWidget* window);
    void installEditShortcutMonitor();

    // State, for the tray item and tests.
    ActivationPolicy activationPolicy() const { return m_activationPolicy; }
    const std::optional<RunningApplication>& lastActiveApp() const { return m_lastActiveApp; }
    bool isCursorPopupOpen() const { return m_isCursorPopupOpen; }
    qint64 cursorPopupGeneration() const { return m_cursorPopupGeneration; }
    QWidget* dashboardWindow() const;
    QWidget* onboardingWindow() const;
    QWidget* aboutWindow() const;
    QWidget* settingsWindow() const;
    FloatingPanelWindow* popoverWindow() const { return m_popover; }
    FloatingPanelWindow* fullScreenPopoverWindow() const { return m_fullScreenPopover; }
    FloatingPanelWindow* cursorWindow() const { return m_cursorWindow; }
    // The cursor popup made ahead of the next hot key, if any.
    FloatingPanelWindow* preparedCursorWindow() const { return m_preparedCursor; }
    FloatingPanelWindow* shelfWindow() const { return m_shelfWindow; }
    bool isPopoverShown() const;

Q_SIGNALS:
    void activationPolicyChanged(ActivationPolicy policy);

private:
    bool hasCompletedOnboarding() const;
    void observe(const QString& name, const QVariant& object, const QVariantMap& userInfo);
    void setActivationPolicy(ActivationPolicy policy);
    void recordPasteTarget();
    std::optional<RunningApplication> frontmostApplication() const;
    static bool isOwnApplication(const RunningApplication& application);
    QList<ScreenGeometry> screens() const;
    QPoint mousePosition() const;
    // Where the compositor places windows through its IPC, what it says of
    // the output the user works on; else none.
    std::optional<WindowPlacement::Desk> compositorDesk() const;
    // Gives `frame` to the compositor for `window`, shown now, once it is
    // mapped.
    void placeThroughCompositor(QWidget* window, const QRect& frame);
    // Calls `place` with the window's title until the compositor has the
    // window mapped and placed, or gives up.
    void placeWhenMapped(QWidget* window, std::function<bool(WindowPlacement&, const QString&)> place);
    // A window of Pindra's own, just shown: where the compositor places
    // windows, floating at its own size (as far as the output holds it),
    // centred on the focused output.
    void floatCentred(QWidget* window);
    void animate(const PanelAnimation& animation, std::function<void()> completion);
    void closePopoverPanel();
    void showPopoverPanel(const QRect& frame);
    QWidget* makeCursorPopupView();
    // A hidden cursor popup for the last active application, its window
    // made: the hot key then only maps it when that application is still
    // the target. Made while no popup is open.
    FloatingPanelWindow* makeCursorPanel();
    // The cursor popup's frame where the compositor places it: at the caret
    // in the focused window, else at the pointer, else centred on the
    // output in use.
    QRect cursorPopupFrameOnDesk(const WindowPlacement::Desk& desk, FloatingPanelWindow* panel);
    void prepareCursorPopup();
    void prepareCursorPopupLater(double seconds);
    void dropPreparedCursorPopup();
    // `identifier` names the panel's object; `title` is its window's title.
    FloatingPanelWindow* makePanel(const QRect& frame, const QString& identifier, const QString& title);
    // Raises `window` and gives it the focus, unminimising it first.
    void bringForward(QWidget* window);
    void saveDashboardFrame();
    // The dashboard's window, hidden, at its restored frame.
    ShellWindow* makeDashboardWindow();
    // The one made ahead, laid out and painted off screen while hidden.
    void paintPreparedDashboard();
    void flushStores();

    Dependencies m_deps;
    FloatingPanelWindow* m_popover = nullptr;
    QPointer<ShellWindow> m_window;
    // Made while the start waits to open the dashboard; the opening takes it.
    QPointer<ShellWindow> m_preparedDashboard;
    QPointer<FloatingPanelWindow> m_shelfWindow;
    QPointer<FloatingPanelWindow> m_cursorWindow;
    QPointer<FloatingPanelWindow> m_preparedCursor;
    std::optional<RunningApplication> m_preparedCursorTarget;
    bool m_isCursorPopupOpen = false;
    qint64 m_cursorPopupGeneration = 0;
    bool m_isShelfShown = false;
    bool m_isFullScreenPopoverShown = false;
    EditShortcutMonitor* m_editShortcutMonitor = nullptr;
    QPointer<ShellWindow> m_onboardingWindow;
    std::optional<RunningApplication> m_lastActiveApp;
    QPointer<FloatingPanelWindow> m_fullScreenPopover;
    QPointer<QWidget> m_aboutWindow;
    QPointer<QWidget> m_settingsWindow;
    ActivationPolicy m_activationPolicy = ActivationPolicy::accessory;
    std::optional<std::optional<QString>> m_lastAvailableVersion;
    Scheduler::TimerId m_activePoll = Scheduler::kNoTimer;
    Scheduler::TimerId m_frameSave = Scheduler::kNoTimer;
    Scheduler::TimerId m_cursorPreparation = Scheduler::kNoTimer;
    bool m_launched = false;
};

} // namespace pindra
