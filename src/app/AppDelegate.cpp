/*
 * Runs the application's shell: it starts the parts at launch, opens and closes the windows,
 * routes posted commands, and flushes the stores on the way out. Commands reach observe() by name,
 * whether a hot key, a menu or the bus posted them, and go on to the window and paste methods. A
 * poll of the frontmost application keeps m_lastActiveApp, the target for pastes from Pindra's own
 * windows, and has the cursor popup made ahead again when that target changes. Delayed steps go
 * through the scheduler and check that the delegate still exists. Window placement is retried
 * through the compositor where there is one.
 */
#include "app/AppDelegate.h"

#include "app/EditShortcutMonitor.h"
#include "app/ShellWindow.h"
#include "shell/UpdateController.h"
#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "mcp/MCPTools.h"
#include "panels/cursor/CursorPasteModel.h"
#include "shell/ShortcutRegistrar.h"
#include "paste/PasteEngine.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "snippets/SnippetStore.h"
#include "ui/FloatingPanelWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace pindra {

// Gives no start values, so each animation runs from the panel's present opacity or geometry. The
// group is a child of the panel: if the panel is destroyed first, the animation goes with it and
// the completion does not run.
PanelAnimator propertyAnimator()
{
    return [](const PanelAnimation& animation, std::function<void()> completion) {
        // The platform's ease-in and ease-out timing functions.
        QEasingCurve curve(QEasingCurve::BezierSpline);
        if (animation.curve == PanelAnimation::Curve::easeIn)
            curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
        else
            curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        auto* group = new QParallelAnimationGroup(animation.panel);
        // Durations come in seconds and Qt wants whole milliseconds: 0.25 becomes 250, and any
        // fraction of a millisecond is cut off.
        const int milliseconds = int(animation.duration * 1000.0);
        // Where windows cannot fade, the opacity is left out and a requested move still runs.
        if (animation.opacity && FloatingPanelWindow::canFadeWindows()) {
            auto* fade = new QPropertyAnimation(animation.panel, "windowOpacity", group);
            fade->setDuration(milliseconds);
            fade->setEasingCurve(curve);
            fade->setEndValue(*animation.opacity);
            group->addAnimation(fade);
        }
        if (animation.frame) {
            auto* move = new QPropertyAnimation(animation.panel, "geometry", group);
            move->setDuration(milliseconds);
            move->setEasingCurve(curve);
            move->setEndValue(*animation.frame);
            group->addAnimation(move);
        }
        // Reached when no frame was asked for and the fade was absent or not possible. The
        // completion still runs, on a later turn as after a real animation, so callers never see
        // it run inside their own call.
        if (group->animationCount() == 0) {
            delete group;
            QTimer::singleShot(0, animation.panel, [completion = std::move(completion)] {
                if (completion)
                    completion();
            });
            return;
        }
        QObject::connect(group, &QAbstractAnimation::finished, group, [completion = std::move(completion)] {
            if (completion)
                completion();
        });
        group->start(QAbstractAnimation::DeleteWhenStopped);
    };
}

// The three actions hold the engine by reference, so it must outlive every copy of them.
AppDelegate::PasteActions AppDelegate::PasteActions::of(PasteEngine& engine)
{
    PasteActions actions;
    actions.pasteItem = [&engine](const ClipboardItem& item, const std::optional<RunningApplication>& target,
                                  bool plainText) { engine.pasteItem(item, target, plainText); };
    actions.paste = [&engine](const QList<ClipboardItem>& items, StackSeparator separator,
                              const std::optional<RunningApplication>& target) {
        engine.paste(items, separator, target);
    };
    actions.pasteText = [&engine](const QString& text, const std::optional<RunningApplication>& target,
                                  int caretOffset) { engine.pasteText(text, target, caretOffset); };
    return actions;
}

AppDelegate::AppDelegate(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    // animate() calls the animator without checking it, so one must be set from here on.
    if (!m_deps.animator)
        m_deps.animator = propertyAnimator();
}

AppDelegate::~AppDelegate()
{
    // Cancelled before the windows are deleted, so that none of the three can fire during the
    // teardown.
    m_deps.scheduler.cancel(m_activePoll);
    m_deps.scheduler.cancel(m_frameSave);
    m_deps.scheduler.cancel(m_cursorPreparation);
    // Windows going away now must not call back into a half-destroyed shell.
    const QList<QObject*> windows{
        m_window.data(),       m_preparedDashboard.data(), m_onboardingWindow.data(),  m_settingsWindow.data(),
        m_cursorWindow.data(), m_shelfWindow.data(),       m_fullScreenPopover.data(), m_popover};
    // Cuts the connections from each window to this object, and leaves those to other receivers
    // alone. It must come before the first delete, since closing or destroying one window may send
    // signals.
    for (QObject* window : windows) {
        if (window)
            window->disconnect(this);
    }
    // Windows already gone read as null here, and deleting null does nothing.
    delete m_window.data();
    delete m_preparedDashboard.data();
    delete m_onboardingWindow.data();
    delete m_aboutWindow.data();
    delete m_settingsWindow.data();
    delete m_cursorWindow.data();
    delete m_preparedCursor.data();
    delete m_shelfWindow.data();
    delete m_fullScreenPopover.data();
    delete m_popover;
    // The application object may be gone before the delegate, and then there is no filter left to
    // remove.
    if (m_editShortcutMonitor && qApp)
        qApp->removeEventFilter(m_editShortcutMonitor);
}

// MARK: - Launch and quit

void AppDelegate::applicationDidFinishLaunching()
{
    // A second launch would make another popover and connect every signal twice, so that one
    // toggle command would open and close at once.
    if (m_launched)
        return;
    m_launched = true;

    // The popover: a panel under the tray item. Its clip list is made each
    // time it opens, so none is made here to hold up the first window.
    m_popover = makePanel(QRect(QPoint(0, 0), PanelPlacement::kPopoverSize), QStringLiteral("PindraPopoverWindow"),
                          kClipListTitle);

    updateMenuBarStatusItem();
    if (m_deps.statusItem)
        m_deps.statusItem->buildMainMenu();
    installEditShortcutMonitor();

    connect(&m_deps.notifications, &NotificationCenter::posted, this, &AppDelegate::observe);

    // Nothing on X11 keeps a window out of screen captures; the setting's
    // hider is asked again whenever one of our windows takes the focus, so
    // a desktop that offers it covers new windows too.
    if (m_deps.privacy) {
        // Null under a plain QCoreApplication, which has no windows to take the focus.
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(gui, &QGuiApplication::focusWindowChanged, this,
                    [this](QWindow*) { m_deps.privacy->applyScreenCaptureHiding(); });
        }
    }

    // Gives the first paste a target before the poll has run. Pindra itself is never stored, or
    // its own window would receive the paste.
    if (std::optional<RunningApplication> front = frontmostApplication(); front && !isOwnApplication(*front))
        m_lastActiveApp = front;
    if (m_deps.workspace) {
        m_activePoll = m_deps.scheduler.scheduleRepeating(m_deps.activeApplicationPollInterval,
                                                          [this] { trackActiveApplication(frontmostApplication()); });
    }

    if (m_deps.updates) {
        m_deps.updates->start();
        connect(m_deps.updates, &UpdateController::availableVersionChanged, this, [this] {
            // m_lastAvailableVersion is an optional inside an optional: the outer one is empty
            // until a version state has been seen, the inner one when no update is available. So
            // the first "no update" still counts as news, and a second one is skipped.
            const std::optional<QString> version = m_deps.updates->availableVersion();
            if (m_lastAvailableVersion && *m_lastAvailableVersion == version)
                return;
            m_lastAvailableVersion = version;
            updateMenuBarStatusItem();
        });
        // The current value once, right after subscribing.
        m_deps.scheduler.schedule(0, [self = QPointer<AppDelegate>(this)] {
            if (!self)
                return;
            self->m_lastAvailableVersion = self->m_deps.updates->availableVersion();
            self->updateMenuBarStatusItem();
        });
    }

    if (m_deps.startSnippetExpander)
        m_deps.startSnippetExpander();
    if (m_deps.startMcpServer)
        m_deps.startMcpServer();

    // A popup reads a few settings and the boards once, when it is made: the
    // one made ahead is made again after a change of those. Any other
    // setting it reads, and the history, it follows itself; letting go of a
    // popup over a long history and making it again is not free.
    const auto remakePreparedCursor = [this] {
        // With no popup made ahead there is nothing out of date, and one being waited for will
        // read the new values when it is made.
        if (m_preparedCursor) {
            dropPreparedCursorPopup();
            prepareCursorPopupLater(kCursorPreparationDelay);
        }
    };
    // The set of keys is taken once, when the lambda is made, and then tested for each changed
    // setting.
    connect(&m_deps.preferences.changes(), &PreferenceChanges::changed, this,
            [remakePreparedCursor, readWhenMade = CursorPasteModel::settingsReadWhenMade()](const QString& key) {
                if (readWhenMade.contains(key))
                    remakePreparedCursor();
            });
    // The loop needs signals with the same parameters, as all entries of the list must have one
    // type; a signal with others needs its own connect().
    for (auto signal : {&ClipboardManager::collectionsChanged, &ClipboardManager::unlockedBoardIDsChanged,
                        &ClipboardManager::monitoringStateChanged})
        connect(&m_deps.manager, signal, this, remakePreparedCursor);

    // The steps below run on later turns, when the delegate may be gone; they reach it through
    // this pointer, which then reads as null.
    QPointer<AppDelegate> self(this);
    if (hasCompletedOnboarding()) {
        // After the dashboard's first frame.
        prepareCursorPopupLater(kCursorPreparationDelay);
        // Its window is made and painted once during the wait, so the
        // opening only shows it; the painting on a turn of its own, the bus
        // answered in between.
        m_deps.scheduler.schedule(0, [self] {
            // The dashboard may have been opened before this turn came, and a second one made
            // ahead would then never be used.
            if (!self || self->m_window || self->m_preparedDashboard)
                return;
            self->m_preparedDashboard = self->makeDashboardWindow();
            self->m_deps.scheduler.schedule(0, [self] {
                if (!self)
                    return;
                self->paintPreparedDashboard();
                // The cursor popup too, before the dashboard shows: a hot key
                // pressed as soon as it answers would else make it then.
                self->m_deps.scheduler.schedule(0, [self] {
                    if (self)
                        self->prepareCursorPopup();
                });
            });
        });
        // Leaves time for the turns above to make and paint the window. If they are late, the
        // dashboard is opened all the same.
        m_deps.scheduler.schedule(0.2, [self] {
            if (self)
                self->openDashboard(DashboardCategory::all);
        });
    } else {
        m_deps.scheduler.schedule(0.3, [self] {
            if (self)
                self->showOnboarding();
        });
    }
}

// Returns only when the writes are done, because the process may end right after. Background work
// is waited for first, as it may still change the history; then the pending save is dropped in
// favour of one made now.
void AppDelegate::flushStores()
{
    ClipboardManager& manager = m_deps.manager;
    manager.waitForBackgroundWork();
    manager.cancelPendingSave();
    // Nothing changed: the files already hold it all.
    manager.saveChangesNow();
    if (m_deps.snippets) {
        // Saved only when a change is waiting, but writes are waited for in either case: an
        // earlier save may still be on its way to disk.
        if (m_deps.snippets->isSavePending())
            m_deps.snippets->save();
        m_deps.snippets->waitForWrites();
    }
}

void AppDelegate::applicationShouldTerminate()
{
    flushStores();
    if (m_deps.purgePreviewFiles)
        m_deps.purgePreviewFiles();
}

// The dashboard's frame is saved while the window still exists. The stores are flushed again to
// catch what changed after applicationShouldTerminate().
void AppDelegate::applicationWillTerminate()
{
    if (m_window)
        saveDashboardFrame();
    flushStores();
    if (m_deps.stopMcpServer)
        m_deps.stopMcpServer();
    if (m_deps.purgePreviewFiles)
        m_deps.purgePreviewFiles();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows) {
        // Elsewhere the system's activation brings the open window forward;
        // here the shell does it.
        const QList<QWidget*> windows{m_window.data(), m_onboardingWindow.data(), m_aboutWindow.data()};
        // The first visible window in the order dashboard, onboarding, about is raised, and no
        // other, so that they do not compete for the focus.
        for (QWidget* window : windows) {
            if (window && window->isVisible()) {
                bringForward(window);
                break;
            }
        }
        return true;
    }
    if (hasCompletedOnboarding())
        openDashboard(DashboardCategory::all);
    else
        showOnboarding();
    return true;
}

// Windows made ahead are left out on purpose: the user has not opened them, and counting them
// would keep a second start from opening the dashboard.
bool AppDelegate::hasVisibleWindows() const
{
    const QList<QWidget*> windows{
        m_window.data(), m_onboardingWindow.data(),  m_aboutWindow.data(),  m_settingsWindow.data(),
        m_popover,       m_fullScreenPopover.data(), m_cursorWindow.data(), m_shelfWindow.data()};
    return std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w && w->isVisible(); });
}

bool AppDelegate::continueSearchableItem(const QString& identifier)
{
    const QUuid id = QUuid::fromString(identifier);
    // Text that is not a UUID is turned down before anything opens. A well-formed id is accepted
    // even if no clip has it, as the history is not looked at here.
    if (id.isNull())
        return false;
    openDashboard(DashboardCategory::all);
    // The selection is asked for after a pause, so that the dashboard just opened is there to
    // answer it.
    m_deps.scheduler.schedule(0.3, [self = QPointer<AppDelegate>(this), id] {
        if (self)
            self->m_deps.manager.setUniqueSelectionRequest(id);
    });
    return true;
}

// MARK: - Command bus

void AppDelegate::observe(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    // A name not listed here is ignored. The bus mark is read with value(), so a hot key's post
    // without it gives false.
    if (name == CommandBus::toggleCursorPopup)
        toggleCursorPopup();
    else if (name == CommandBus::toggleShelf)
        toggleShelf();
    else if (name == CommandBus::showShelf)
        showShelf();
    else if (name == CommandBus::togglePopover)
        togglePopover();
    else if (name == CommandBus::closePopover)
        closePopover();
    else if (name == CommandBus::toggleIncognito)
        toggleIncognito();
    else if (name == CommandBus::toggleQuickSearch)
        toggleQuickSearch();
    else if (name == CommandBus::quickPasteRecent)
        quickPasteRecent(object, userInfo.value(CommandBus::fromBusKey).toBool());
    else if (name == CommandBus::showOnboarding)
        showOnboarding();
    else if (name == CommandBus::resetAllDataTriggered)
        handleResetAllData();
    else if (name == CommandBus::menuBarVisibilityChanged || name == CommandBus::monitoringStateChanged)
        updateMenuBarStatusItem();
    else if (name == CommandBus::pasteToActiveApp)
        handlePasteToActiveApp(object, userInfo);
}

bool AppDelegate::hasCompletedOnboarding() const
{
    // A setting never stored counts as not completed, so a new user gets the onboarding.
    return m_deps.preferences.boolean(kOnboardingKey).value_or(false);
}

void AppDelegate::toggleCursorPopup()
{
    if (!hasCompletedOnboarding())
        return;
    // The flag alone is not enough: a popup marked open but no longer visible is shown again, so
    // the key does not seem dead once.
    if (m_isCursorPopupOpen && m_cursorWindow && m_cursorWindow->isVisible())
        closeCursorPopup();
    else
        showCursorPopup();
}

void AppDelegate::toggleQuickSearch()
{
    if (!hasCompletedOnboarding())
        return;
    openDashboard(DashboardCategory::all);
    // The search field can take the focus only once the dashboard is up, hence the short wait
    // before the post.
    m_deps.scheduler.schedule(0.15, [self = QPointer<AppDelegate>(this)] {
        if (self)
            self->m_deps.notifications.post(CommandBus::focusDashboardSearch);
    });
}

void AppDelegate::toggleIncognito()
{
    m_deps.manager.togglePause();
}

void AppDelegate::closePopover()
{
    closePopoverPanel();
    closeFullScreenPopover();
}

namespace {

std::optional<qint64> positionOf(const QVariant& value)
{
    // Goes by the stored type, since QVariant would gladly convert others: the text "3" or a bool
    // gives no position. Fractions are cut towards zero, so 2.9 becomes 2.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(value.toDouble());
    default:
        return std::nullopt;
    }
}

} // namespace

void AppDelegate::quickPasteRecent(const QVariant& position, bool fromBus)
{
    // Counts from 0: the bus's position 3 arrives as 2 and means the third newest clip. A value
    // that is no number is dropped without a beep.
    const std::optional<qint64> index = positionOf(position);
    if (!index)
        return;
    // Any program on the session bus can call this, and the paste goes out
    // with the consent the user gave Pindra to send keys.
    if (fromBus && !ShortcutRegistrar::isQuickPasteEnabled(m_deps.preferences))
        return;
    QList<ClipboardItem> clips;
    for (const ClipboardItem& clip : m_deps.manager.visibleItems()) {
        if (!clip.isDeleted)
            clips.append(clip);
    }
    // Newest first. Clips with equal times keep the manager's order, so a number does not switch
    // between them from one press to the next.
    std::stable_sort(clips.begin(), clips.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp > b.timestamp; });
    // Tested before at(), which must not be given an index out of range. With four clips, 0 to 3
    // paste and 4 beeps.
    if (*index >= 0 && *index < clips.size()) {
        // The numbering stays the user's; a clip the intents would not show
        // (sensitive, on a locked board) is not pasted for another program.
        if (fromBus && !MCPTools::isShared(clips.at(*index), MCPTools::lockedBoardIDs(m_deps.manager.collections()))) {
            if (m_deps.beep)
                m_deps.beep();
            return;
        }
        // The target is read now and carried through the wait, so a change of focus before Control
        // is released does not redirect the paste.
        pasteWhenControlReleased(clips.at(*index), frontmostApplication(), kQuickPasteAttempts);
        return;
    }
    if (m_deps.beep)
        m_deps.beep();
}

void AppDelegate::pasteWhenControlReleased(const ClipboardItem& clip, const std::optional<RunningApplication>& target,
                                           int attemptsLeft)
{
    // Without a way to ask, Control counts as released and the paste goes out at once.
    const bool controlDown = m_deps.isControlKeyDown && m_deps.isControlKeyDown();
    // The hot key's own Control, if still held, would mix with the keys the paste sends, so it is
    // polled every kControlPollDelay. With 2 attempts left there are at most two more waits; at 0
    // the clip is pasted even with the key down.
    if (controlDown && attemptsLeft >= 1) {
        m_deps.scheduler.schedule(kControlPollDelay, [self = QPointer<AppDelegate>(this), clip, target, attemptsLeft] {
            if (self)
                self->pasteWhenControlReleased(clip, target, attemptsLeft - 1);
        });
        return;
    }
    if (m_deps.paste.pasteItem)
        m_deps.paste.pasteItem(clip, target, false);
}

void AppDelegate::handlePasteToActiveApp(const QVariant& object, const QVariantMap& userInfo)
{
    const QVariant plainValue = userInfo.value(QStringLiteral("plainText"));
    // Only a real bool counts; the text "true" leaves the formatting in place.
    const bool plainText = plainValue.metaType().id() == QMetaType::Bool && plainValue.toBool();
    // The kind of paste follows from the type posted: one clip, a list of clips, or text. Anything
    // else falls through all three tests and does nothing.
    if (object.metaType() == QMetaType::fromType<ClipboardItem>()) {
        if (m_deps.paste.pasteItem)
            m_deps.paste.pasteItem(object.value<ClipboardItem>(), m_lastActiveApp, plainText);
        return;
    }
    // Empty means "not a list of clips", which differs from a list with no clips: an empty list
    // still reaches the paste action.
    std::optional<QList<ClipboardItem>> clips;
    if (object.metaType() == QMetaType::fromType<QList<ClipboardItem>>()) {
        clips = object.value<QList<ClipboardItem>>();
    } else if (object.metaType().id() == QMetaType::QVariantList) {
        QList<ClipboardItem> items;
        const QVariantList values = object.toList();
        // A mixed list is refused as a whole, since leaving out the entries that are no clips
        // would paste less than was asked for.
        const bool allClips = std::all_of(values.begin(), values.end(), [](const QVariant& v) {
            return v.metaType() == QMetaType::fromType<ClipboardItem>();
        });
        if (allClips) {
            for (const QVariant& value : values)
                items.append(value.value<ClipboardItem>());
            clips = items;
        }
    }
    if (clips) {
        const QVariant separatorValue = userInfo.value(QStringLiteral("separator"));
        // A separator sent with the post wins; if it is missing or of another type, the user's
        // saved one is used.
        const StackSeparator separator = separatorValue.metaType() == QMetaType::fromType<StackSeparator>()
                                             ? separatorValue.value<StackSeparator>()
                                             : SavedSeparators::stack(m_deps.preferences);
        if (m_deps.paste.paste)
            m_deps.paste.paste(*clips, separator, m_lastActiveApp);
        return;
    }
    if (object.metaType().id() == QMetaType::QString) {
        if (m_deps.paste.pasteText)
            m_deps.paste.pasteText(object.toString(), m_lastActiveApp, 0);
    }
}

void AppDelegate::handleResetAllData()
{
    updateMenuBarStatusItem();
    if (m_window)
        m_window->close();
    // Cleared by hand because close() need not destroy the window. A pointer still set would make
    // the old window look like one to use again.
    m_window.clear();
    if (m_onboardingWindow)
        m_onboardingWindow->close();
    m_onboardingWindow.clear();
    if (m_settingsWindow)
        m_settingsWindow->close();
    closeShelf();
    closeCursorPopup();
    closeFullScreenPopover();
    closePopoverPanel();
    // The pause lets the closing windows finish before the onboarding comes up.
    m_deps.scheduler.schedule(0.1, [self = QPointer<AppDelegate>(this)] {
        if (self)
            self->showOnboarding();
    });
}

bool AppDelegate::isOwnApplication(const RunningApplication& application)
{
    // An application without an identifier compares as different, and so can be a paste target.
    return application.bundleIdentifier == std::optional<QString>(kOwnBundleIdentifier);
}

std::optional<RunningApplication> AppDelegate::frontmostApplication() const
{
    if (!m_deps.workspace)
        return std::nullopt;
    return m_deps.workspace->frontmostApplication();
}

void AppDelegate::trackActiveApplication(const std::optional<RunningApplication>& application)
{
    // With Pindra in front, or nothing known, the last target stays. That is how a paste from one
    // of its windows finds the application used before.
    if (!application || isOwnApplication(*application))
        return;
    m_lastActiveApp = application;
    // The popup made ahead pastes to the application it was made for: the
    // hot key would drop it and make another while the user waits. It is
    // made again for this one now, while nobody waits.
    if (m_preparedCursor && m_preparedCursorTarget != m_lastActiveApp) {
        dropPreparedCursorPopup();
        prepareCursorPopupLater(kCursorPreparationAfterSwitch);
    }
}

void AppDelegate::recordPasteTarget()
{
    // The poll may be a whole interval behind; this reads the front application now.
    trackActiveApplication(frontmostApplication());
}

void AppDelegate::updateMenuBarStatusItem()
{
    if (m_deps.statusItem)
        m_deps.statusItem->updateMenuBarStatusItem();
}

void AppDelegate::quit()
{
    if (m_deps.quitApplication)
        m_deps.quitApplication();
    else
        QCoreApplication::quit();
}

// MARK: - Geometry

QList<ScreenGeometry> AppDelegate::screens() const
{
    if (m_deps.screens)
        return m_deps.screens();
    // The primary screen comes first, whatever order Qt lists them in: with A and B connected and
    // B primary, the result is B, A. Without a primary screen Qt's order is kept.
    QList<ScreenGeometry> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.append({primary->geometry(), primary->availableGeometry()});
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.append({screen->geometry(), screen->availableGeometry()});
    }
    return result;
}

QPoint AppDelegate::mousePosition() const
{
    return m_deps.mousePosition ? m_deps.mousePosition() : QCursor::pos();
}

std::optional<WindowPlacement::Desk> AppDelegate::compositorDesk() const
{
    return m_deps.placement ? m_deps.placement->desk() : std::nullopt;
}

namespace {

// Tried again until the window is mapped and placed, while it shows under
// the same title and no later placement replaced this one. Once placed it
// is looked at once more: the client's own late answer to an earlier
// configure may have resized it.
void retryPlacement(const std::function<bool()>& place, const QPointer<QWidget>& window, const QString& title,
                    const QVariant& generation, int attemptsLeft, bool confirming = false)
{
    // Each of these ends the chain of retries for good. The generation differs when a newer
    // placement of the same window has begun, and that one has retries of its own.
    if (!window || !window->isVisible() || window->windowTitle() != title
        || window->property("pindraPlacement") != generation)
        return;
    const bool placed = place();
    // `confirming` is true only when the attempt before succeeded, so two successes in a row end
    // the chain. Failure, success, success makes three attempts; a failure after a success goes
    // back to retrying, until the attempts run out.
    if (attemptsLeft <= 1 || (placed && confirming))
        return;
    // Bound to the window, so the timer is dropped if the window is destroyed.
    QTimer::singleShot(placed ? AppDelegate::kPlacementConfirmMs : AppDelegate::kPlacementRetryMs, window,
                       [place, window, title, generation, attemptsLeft, placed] {
                           retryPlacement(place, window, title, generation, attemptsLeft - 1, placed);
                       });
}

} // namespace

void AppDelegate::placeWhenMapped(QWidget* window, std::function<bool(WindowPlacement&, const QString&)> place)
{
    if (!m_deps.placement || !window)
        return;
    // A window never placed has no such property, which reads as 0 and makes this 1. The next call
    // makes it 2, and retries still holding 1 stop by themselves.
    const QVariant generation = window->property("pindraPlacement").toLongLong() + 1;
    window->setProperty("pindraPlacement", generation);
    // The compositor is told which window is meant by its title, so the title must be set before
    // this call; a later change ends the retries.
    const QString title = window->windowTitle();
    const std::function<bool()> attempt = [placement = m_deps.placement, place = std::move(place), title] {
        return place(*placement, title);
    };
    // Mapped only once the compositor has answered the show: on a later
    // turn of the event loop.
    QTimer::singleShot(0, window, [attempt, window = QPointer<QWidget>(window), title, generation] {
        retryPlacement(attempt, window, title, generation, kPlacementAttempts);
    });
}

void AppDelegate::placeThroughCompositor(QWidget* window, const QRect& frame)
{
    placeWhenMapped(
        window, [frame](WindowPlacement& placement, const QString& title) { return placement.place(title, frame); });
}

void AppDelegate::floatCentred(QWidget* window)
{
    // Without a compositor that reports its desk nothing is done, and the window stays where the
    // window system put it.
    const std::optional<WindowPlacement::Desk> desk = compositorDesk();
    if (!desk || !window)
        return;
    const QRect area = desk->outputAvailable;
    // Size and area are those at the time of the call; the retries do not follow a window resized
    // meanwhile.
    placeWhenMapped(window, [size = window->size(), area](WindowPlacement& placement, const QString& title) {
        return placement.centre(title, size, area);
    });
}

void AppDelegate::animate(const PanelAnimation& animation, std::function<void()> completion)
{
    m_deps.animator(animation, std::move(completion));
}

} // namespace pindra
