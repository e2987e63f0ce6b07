/*
 * Drives the application's shell through fakes and checks which windows it opens, where they stand
 * and where pastes go. The fixture's make() builds an AppDelegate whose outside effects are
 * recorded, many of them in one shared log, so tests can compare their order. Time moves when a
 * test advances the scheduler, and animations end when it calls finishAnimations(), which lets a
 * test stop between two steps. Settings such as the screens, the hot key layer or the compositor
 * have to be in place before the step that reads them, some of them before make(). Many tests then
 * post on the notification bus, as keys and menus do, and look at the windows that result.
 */
#include "app/AppDelegate.h"
#include "onboarding/FeatureIntro.h"
#include "app/PanelPointer.h"
#include "app/ShellViews.h"
#include "core/PrivacySettings.h"
#include "panels/PasteNotice.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeWindowPlacement.h"
#include "platform/fake/FakeWorkspace.h"
#include "shell/ShortcutRegistrar.h"
#include "support/HistoryFixture.h"
#include "ui/FloatingPanelWindow.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace pindra;
using namespace pindra::test;

namespace {

// Writes into the fixture's log instead of showing a tray icon, so its calls can be compared in
// order with the other launch and quit steps.
class RecordingStatusItem final : public StatusItemHost {
public:
    // A reference, so the fixture has to declare its log before this object.
    QStringList& log;
    // Stands for the tray item as a whole: without a value there is no item, with one the item
    // exists at that place.
    std::optional<QRect> geometry;
    explicit RecordingStatusItem(QStringList& l)
        : log(l)
    {
    }
    void updateMenuBarStatusItem() override { log << "updateMenuBarStatusItem"; }
    bool hasStatusItem() const override { return geometry.has_value(); }
    std::optional<QRect> statusItemGeometry() const override { return geometry; }
    void showStatusMenu() override { }
    void buildMainMenu() override { log << "buildMainMenu"; }
    void installMainMenu(QWidget* window) override { log << "installMainMenu " + window->objectName(); }
};

// A caret at a fixed place, or at the pointer it is given when none.
class FixedCaret final : public CaretLocating {
public:
    // The default caret is 18 high from y = 100, so a popup 8 below it opens at y = 126.
    std::optional<QRect> rect = QRect{100, 100, 2, 18};
    // The pointer passed in at each call, by which tests see what the popup was placed by.
    QList<QPoint> pointers;
    QStringList prepared;
    // Without a caret it returns an empty rectangle at the pointer, so that the caller places the
    // popup by the pointer with the same code.
    QRect caretRect(const std::optional<RunningApplication>&, QPoint mouse) override
    {
        pointers << mouse;
        return rect.value_or(QRect(mouse, QSize(0, 0)));
    }
    void prepare(const std::optional<RunningApplication>& application) override
    {
        // The last entry tells which application the caret was last looked up for ahead of time.
        prepared << (application ? application->bundleIdentifier.value_or(QString()) : QStringLiteral("none"));
    }
    // Within the focused window, as Wayland's accessibility tells it.
    std::optional<QRect> inWindow;
    // The process asked about at each call, with 0 standing for no application.
    QList<qint64> askedInWindow;
    std::optional<QRect> caretInWindow(const std::optional<RunningApplication>& application) override
    {
        askedInWindow << (application ? application->processIdentifier : 0);
        return inWindow;
    }
};

// A label that counts its paints.
class PaintedLabel final : public QLabel {
public:
    // Holds a reference to the counter, which lives in RecordingViews and so goes on counting
    // across several labels.
    PaintedLabel(const QString& text, int& paints)
        : QLabel(text)
        , m_paints(paints)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++m_paints;
        QLabel::paintEvent(event);
    }

private:
    int& m_paints;
};

// Labels, keeping the callbacks each view was given.
class RecordingViews final : public ShellViews {
public:
    // The application the latest popup was made for, set also when the popup is made ahead and
    // still hidden.
    std::optional<RunningApplication> cursorTarget;
    // Kept so that a test can act as the user choosing a clip, even after the popup has closed.
    CursorPopupCallbacks cursor;
    ShelfCallbacks shelf;
    QString shelfTarget;
    std::function<void()> onboardingDone;
    QList<DashboardCategory> dashboards;

    int popoverLists = 0;

    // Numbers each list, so a test can tell a list made now from one left over from an earlier
    // opening.
    QWidget* makePopoverList(std::function<void()>) override
    {
        ++popoverLists;
        return new QLabel(QStringLiteral("list %1").arg(popoverLists));
    }
    QWidget* makeCursorPopup(const std::optional<RunningApplication>& target, CursorPopupCallbacks callbacks) override
    {
        cursorTarget = target;
        cursor = std::move(callbacks);
        return new QLabel("cursor");
    }
    QWidget* makeShelf(const QString& target, ShelfCallbacks callbacks) override
    {
        shelfTarget = target;
        shelf = std::move(callbacks);
        return new QLabel("shelf");
    }
    // Turns null by itself when the widget is deleted, so a test can compare it with a later
    // dashboard without keeping the first alive.
    QPointer<QWidget> lastDashboard;
    int dashboardPaints = 0;

    // Records each request, so a test can tell a dashboard made twice from one that is reused.
    QWidget* makeDashboard(DashboardCategory category) override
    {
        dashboards << category;
        lastDashboard = new PaintedLabel("dashboard", dashboardPaints);
        return lastDashboard;
    }
    QWidget* makeOnboarding(std::function<void()> onComplete) override
    {
        onboardingDone = std::move(onComplete);
        return new QLabel("onboarding");
    }
};

// Gives "none" both for no application and for one without an identifier.
QString describe(const std::optional<RunningApplication>& app)
{
    return app && app->bundleIdentifier ? *app->bundleIdentifier : QStringLiteral("none");
}

// Holds the fakes and builds the delegate on demand, so that each test can first set the history,
// the screens and the preferences the delegate will read.
class AppDelegateTest : public HistoryFixture {
protected:
    QStringList log;
    RecordingStatusItem statusItem{log};
    RecordingViews views;
    FixedCaret caret;
    FakeWorkspace workspace;
    bool controlDown = false;
    // Counts how often the state of the Control key was asked for, which shows the number of
    // polls.
    int controlQueries = 0;
    // Animations end only when the test says so.
    QList<std::pair<PanelAnimation, std::function<void()>>> animations;
    std::unique_ptr<ClipboardManager> manager;
    // Holds plain references to the manager and to the fakes, and so has to be gone before them.
    // TearDown sees to that.
    std::unique_ptr<AppDelegate> delegate;
    // One screen of 1920 by 1080, with the top 30 rows taken by a bar: the first rectangle is the
    // whole screen, the second the part left for windows.
    QList<ScreenGeometry> screens{{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)}};
    QPoint pointer{500, 500};
    // Counts reads of the desktop's pointer, so a test can show that a position came from
    // somewhere else.
    int pointerReads = 0;
    // Set: the pointer is read as the application reads it, this layer's
    // press first.
    const HotKeys* hotKeys = nullptr;
    // Set: the compositor places the windows.
    FakeWindowPlacement* placement = nullptr;

    void SetUp() override
    {
        manager = makeManager();
        workspace.front = fakeApplication("org.gnome.TextEditor", "Text Editor");
    }

    void TearDown() override { delegate.reset(); }

    // Builds a new delegate and replaces the one before, which is destroyed only after the new one
    // has been built. With false the onboarding key is left as it is and not cleared, so a first
    // launch needs fresh preferences.
    AppDelegate& make(bool onboarded = true)
    {
        if (onboarded)
            preferences.setValue(AppDelegate::kOnboardingKey, true);
        // The three ways to paste write one line each with the text, the target and the options,
        // so a test sees both which was chosen and with what.
        AppDelegate::PasteActions paste;
        paste.pasteItem = [this](const ClipboardItem& clip, const std::optional<RunningApplication>& target,
                                 bool plain) {
            log << QStringLiteral("pasteItem %1 to %2%3").arg(clip.content, describe(target), plain ? " plain" : "");
        };
        paste.paste = [this](const QList<ClipboardItem>& clips, StackSeparator separator,
                             const std::optional<RunningApplication>& target) {
            log << QStringLiteral("paste %1 clips %2 to %3")
                       .arg(clips.size())
                       .arg(rawValue(separator), describe(target));
        };
        paste.pasteText = [this](const QString& text, const std::optional<RunningApplication>& target,
                                 int caretOffset) {
            log << QStringLiteral("pasteText %1 to %2 caret %3").arg(text, describe(target)).arg(caretOffset);
        };
        AppDelegate::Dependencies deps{*manager, preferences, scheduler, notifications, views, paste};
        deps.workspace = &workspace;
        deps.statusItem = &statusItem;
        deps.caret = &caret;
        // These tests run without a snippet store.
        deps.snippets = nullptr;
        deps.beep = [this] { log << "beep"; };
        deps.isControlKeyDown = [this] {
            ++controlQueries;
            return controlDown;
        };
        deps.purgePreviewFiles = [this] { log << "purgePreviewFiles"; };
        deps.startSnippetExpander = [this] { log << "startSnippetExpander"; };
        deps.startMcpServer = [this] { log << "startMcpServer"; };
        deps.stopMcpServer = [this] { log << "stopMcpServer"; };
        deps.screens = [this] { return screens; };
        // Reads the fixture's pointer at each call, so a test can move it after make().
        deps.mousePosition = [this] {
            ++pointerReads;
            return pointer;
        };
        // Wraps the plain read so that the pointer of a hot key press is used first. This is
        // decided here, so hotKeys must be set before make().
        if (hotKeys)
            deps.mousePosition = panelPointer(*hotKeys, deps.mousePosition);
        deps.placement = placement;
        // Keeps the end of each animation instead of running it, so a window stays as it is in
        // mid-animation until finishAnimations() is called.
        deps.animator = [this](const PanelAnimation& animation, std::function<void()> completion) {
            animations.append({animation, std::move(completion)});
        };
        delegate = std::make_unique<AppDelegate>(deps);
        return *delegate;
    }

    void finishAnimations()
    {
        // The list is emptied before the ends run. One of them may start a new animation, which
        // then goes to the fresh list and waits for the next call, and the list being walked does
        // not change.
        const auto pending = std::exchange(animations, {});
        for (const auto& [animation, completion] : pending) {
            // An animation may come without anything to do at its end.
            if (completion)
                completion();
        }
    }

    QStringList posted;
    void recordPosts()
    {
        // Tests call this after the launch when they want only the posts that follow it.
        QObject::connect(&notifications, &NotificationCenter::posted, &notifications,
                         [this](const QString& name, const QVariant&, const QVariantMap&) { posted << name; });
    }
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndOpensTheDashboardAfterAFifthOfASecond)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    // The tray item and the menu come first, then the two background services. The log holds
    // exactly these four steps, so a step added to the launch shows up here.
    EXPECT_EQ(log, QStringList({"updateMenuBarStatusItem", "buildMainMenu", "startSnippetExpander", "startMcpServer"}));
    EXPECT_EQ(describe(shell.lastActiveApp()), "org.gnome.TextEditor");

    // Just short of the 0.2 s after which the dashboard opens. The next 0.01 s reaches it.
    scheduler.advance(0.19);
    EXPECT_EQ(shell.dashboardWindow(), nullptr);
    scheduler.advance(0.01);
    ASSERT_NE(shell.dashboardWindow(), nullptr);
    EXPECT_TRUE(shell.dashboardWindow()->isVisible());
    EXPECT_EQ(shell.activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(views.dashboards, QList<DashboardCategory>{DashboardCategory::all});
    EXPECT_EQ(shell.onboardingWindow(), nullptr);
}

// The dashboard is made while the start waits to open it, hidden, and the
// opening shows that one at its saved frame; a reopen during the wait shows
// it early, and nothing is made twice.
TEST_F(AppDelegateTest, TheDashboardIsMadeDuringTheStartsWaitAndShownByTheOpening)
{
    // Both passes must end with the same single dashboard, whether the wait runs out or a reopen
    // comes first.
    for (const bool reopenDuringTheWait : {false, true}) {
        SCOPED_TRACE(reopenDuringTheWait);
        views.dashboards.clear();
        preferences.setValue(AppDelegate::kDashboardFrameKey, QStringLiteral("100 100 1000 700"));
        AppDelegate& shell = make();
        shell.applicationDidFinishLaunching();
        scheduler.advance(0.1);
        ASSERT_EQ(views.dashboards, QList<DashboardCategory>{DashboardCategory::all});
        const QPointer<QWidget> made = views.lastDashboard;
        ASSERT_FALSE(made.isNull());
        EXPECT_FALSE(made->window()->isVisible());
        EXPECT_FALSE(shell.hasVisibleWindows());
        // The hidden dashboard is not yet given out as the open one, so code that asks for an open
        // dashboard finds none.
        EXPECT_EQ(shell.dashboardWindow(), nullptr);

        if (reopenDuringTheWait) {
            // Comes halfway through the wait. The opening due at 0.2 s still follows and must find
            // the window shown instead of making another.
            shell.reopen();
            ASSERT_NE(shell.dashboardWindow(), nullptr);
            EXPECT_TRUE(shell.dashboardWindow()->isVisible());
        }
        scheduler.advance(0.1);
        ASSERT_NE(shell.dashboardWindow(), nullptr);
        EXPECT_TRUE(shell.dashboardWindow()->isVisible());
        EXPECT_EQ(made->window(), shell.dashboardWindow());
        EXPECT_EQ(shell.dashboardWindow()->geometry(), QRect(100, 100, 1000, 700));
        EXPECT_EQ(views.dashboards, QList<DashboardCategory>{DashboardCategory::all});
        // Ends this pass's shell before the next one is built. Otherwise make() would build the
        // second while the first still had its dashboard open.
        delegate.reset();
    }
}

// During the wait the made dashboard gets its native window, is laid out at
// its frame and painted once while still hidden; the opening then shows that
// window, and a dashboard opened later is made and painted only as it shows.
TEST_F(AppDelegateTest, TheStartsDashboardIsLaidOutAndPaintedWhileHiddenBeforeTheOpening)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    scheduler.advance(0.1);
    const QPointer<QWidget> made = views.lastDashboard;
    ASSERT_FALSE(made.isNull());
    QWidget* window = made->window();
    EXPECT_FALSE(window->isVisible());
    // internalWinId() only reports a native window, whereas winId() would create one and so make
    // this check pass by itself.
    EXPECT_NE(window->internalWinId(), 0u);
    EXPECT_EQ(made->size(), window->size()) << "laid out at the window's frame";
    // One paint while hidden. The counter is shared by all dashboards of this test and is set back
    // below before the second one.
    EXPECT_EQ(views.dashboardPaints, 1);

    scheduler.advance(0.1);
    ASSERT_EQ(shell.dashboardWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(views.dashboards, QList<DashboardCategory>{DashboardCategory::all});

    // Closed and opened again: a new one, not painted ahead.
    window->close();
    // Qt puts off the deletion until events are handled. Sending these events here makes it happen
    // now, without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    views.dashboardPaints = 0;
    shell.openDashboard(DashboardCategory::all);
    ASSERT_NE(shell.dashboardWindow(), nullptr);
    // A different widget shows that the first was let go of on closing and not kept for the next
    // opening.
    EXPECT_NE(views.lastDashboard.data(), made.data());
    EXPECT_EQ(views.dashboardPaints, 0);
    // The time in which the start paints its dashboard ahead passes without such a paint for this
    // one.
    scheduler.advance(1.0);
    EXPECT_EQ(views.dashboardPaints, 0);
}

TEST_F(AppDelegateTest, FirstLaunchShowsOnboardingAfterThreeTenthsAndIgnoresThePanelKeys)
{
    AppDelegate& shell = make(false);
    shell.applicationDidFinishLaunching();
    // All three arrive before the onboarding window is there. With onboarding not yet done they
    // open nothing.
    notifications.post(CommandBus::toggleCursorPopup);
    notifications.post(CommandBus::togglePopover);
    notifications.post(CommandBus::toggleQuickSearch);
    EXPECT_EQ(shell.cursorWindow(), nullptr);
    EXPECT_EQ(shell.fullScreenPopoverWindow(), nullptr);
    // Onboarding opens 0.3 s after the launch, later than the 0.2 s of the dashboard. No dashboard
    // opens in that time.
    scheduler.advance(0.29);
    EXPECT_EQ(shell.onboardingWindow(), nullptr);
    scheduler.advance(0.01);
    ASSERT_NE(shell.onboardingWindow(), nullptr);
    EXPECT_EQ(shell.dashboardWindow(), nullptr);
    EXPECT_EQ(shell.activationPolicy(), ActivationPolicy::regular);

    // Completing it closes it, refreshes the tray item and opens the
    // dashboard 0.15 s later.
    log.clear();
    // Calls what the onboarding view was given, as its last button would. The setting is written
    // and the window closed before the call returns.
    views.onboardingDone();
    EXPECT_EQ(preferences.boolean(AppDelegate::kOnboardingKey), true);
    EXPECT_EQ(shell.onboardingWindow(), nullptr);
    EXPECT_TRUE(log.contains("updateMenuBarStatusItem"));
    scheduler.advance(0.14);
    EXPECT_EQ(shell.dashboardWindow(), nullptr);
    scheduler.advance(0.01);
    EXPECT_NE(shell.dashboardWindow(), nullptr);
}

TEST_F(AppDelegateTest, QuickPasteTakesTheNthNewestVisibleClipAndBeepsPastTheEnd)
{
    // The newest of all, yet position 0 must not reach it because it is in the trash.
    ClipboardItem trashed = clip("trashed", 500);
    trashed.isDeleted = true;
    // By time alone the order is newest (400), middle (300), the two at 200 as they stand in the
    // history, then pinned old (100). Being pinned moves a clip nowhere in this count.
    manager->setItems({clip("pinned old", 100, true), trashed, clip("newest", 400), clip("middle", 300),
                       clip("same time first", 200), clip("same time second", 200)});
    make().applicationDidFinishLaunching();
    struct Case {
        QVariant position;
        QString expected;
    };
    // A position may come as any kind of number, such as 2.0. Five clips are visible, so 4 is the
    // last and 5 beeps, as does a negative one. A text or a missing value is no position and is
    // ignored without a beep.
    const QList<Case> cases{
        {0, "pasteItem newest to org.gnome.TextEditor"},
        {qint64(1), "pasteItem middle to org.gnome.TextEditor"},
        {2.0, "pasteItem same time first to org.gnome.TextEditor"},
        {3, "pasteItem same time second to org.gnome.TextEditor"},
        {4, "pasteItem pinned old to org.gnome.TextEditor"},
        {5, "beep"},
        {9, "beep"},
        {-1, "beep"},
        {QStringLiteral("0"), ""},
        {QVariant(), ""},
    };
    for (const Case& c : cases) {
        log.clear();
        notifications.post(CommandBus::quickPasteRecent, c.position);
        // Joining the log shows that nothing else happened: a second paste would add to the text,
        // and an empty text means neither a paste nor a beep.
        EXPECT_EQ(log.join(';'), c.expected) << c.position.toString().toStdString();
    }
}

// Another program on the session bus gets the positions the user sees, but
// never a clip the intents would hide, and nothing while quick paste is off.
TEST_F(AppDelegateTest, QuickPasteFromTheBusPastesOnlyWhatTheIntentsShow)
{
    ClipboardCollection locked;
    locked.name = "Secrets";
    locked.isLocked = true;
    manager->setCollections({locked});
    ClipboardItem secret = clip("hunter2", 400);
    secret.isSensitive = true;
    ClipboardItem trashed = clip("trashed", 350);
    trashed.isDeleted = true;
    ClipboardItem onLockedBoard = clip("on locked board", 300);
    onLockedBoard.collectionID = locked.id;
    // Trashed clips are not counted, so the positions are 0 for the sensitive clip, 1 for the one
    // on the locked board and 2 for the normal one.
    manager->setItems({secret, trashed, onLockedBoard, clip("normal", 200)});
    // Opened in the application, so it is in the list the positions count.
    manager->unlockCollection(locked);
    // The unlocking waits for this answer. Until it comes the board stays locked and its clip
    // would not take up a position.
    authenticator.answer(FakeAuthenticator::success());
    ASSERT_TRUE(manager->unlockedBoardIDs().contains(locked.id));
    make().applicationDidFinishLaunching();
    // An empty setting means that the preference is absent, which works like being switched on.
    struct Case {
        int position;
        std::optional<bool> quickPasteEnabled;
        bool fromBus;
        QString expected;
    };
    // From the bus, 0 and 1 beep instead of moving on to the next allowed clip, so the numbers
    // keep the meaning they have for the user. Switched off, a bus request does nothing at all,
    // not even beep.
    const QList<Case> cases{
        {0, std::nullopt, true, "beep"},
        {1, std::nullopt, true, "beep"},
        {2, std::nullopt, true, "pasteItem normal to org.gnome.TextEditor"},
        {2, true, true, "pasteItem normal to org.gnome.TextEditor"},
        {2, false, true, ""},
        {0, false, true, ""},
        // The user's own hot key pastes what the list shows.
        {0, std::nullopt, false, "pasteItem hunter2 to org.gnome.TextEditor"},
        {1, std::nullopt, false, "pasteItem on locked board to org.gnome.TextEditor"},
    };
    for (const Case& c : cases) {
        // Each row sets or removes the preference, because a value left by the row before would
        // decide this one.
        if (c.quickPasteEnabled)
            preferences.setValue("quickPasteEnabled", *c.quickPasteEnabled);
        else
            preferences.remove("quickPasteEnabled");
        log.clear();
        // The mark in the extra data is the one thing that tells a request from the bus from the
        // user's own key.
        notifications.post(CommandBus::quickPasteRecent, c.position,
                           c.fromBus ? QVariantMap{{CommandBus::fromBusKey, true}} : QVariantMap{});
        EXPECT_EQ(log.join(';'), c.expected) << c.position << " bus " << c.fromBus;
    }
}

TEST_F(AppDelegateTest, QuickPasteWaitsForControlToBeReleasedButNoLongerThanThirtyPolls)
{
    manager->setItems({clip("newest", 400)});
    AppDelegate& shell = make();
    // While Control is down the paste is put off, and the key is looked at again every 0.03 s.
    controlDown = true;
    shell.quickPasteRecent(0);
    scheduler.advance(0.03 * 5);
    EXPECT_TRUE(log.isEmpty());
    // Let go after five waits. The next look, at 0.18 s, finds it up and pastes.
    controlDown = false;
    scheduler.advance(0.03);
    EXPECT_EQ(log, QStringList{"pasteItem newest to org.gnome.TextEditor"});

    // Held all along: pasted after the thirtieth wait.
    log.clear();
    controlDown = true;
    controlQueries = 0;
    shell.quickPasteRecent(0);
    // Twenty-nine waits take 0.87 s. The extra 0.001 keeps rounding of the sums from leaving the
    // clock just short of the last of them.
    scheduler.advance(0.03 * 29 + 0.001);
    EXPECT_TRUE(log.isEmpty());
    scheduler.advance(0.03);
    EXPECT_EQ(log, QStringList{"pasteItem newest to org.gnome.TextEditor"});
    // One look at once and one after each of the thirty waits, which makes 31.
    EXPECT_EQ(controlQueries, 31);
}

TEST_F(AppDelegateTest, PasteToActiveAppFollowsTheObjectShape)
{
    // The separator saved by the user, used for several clips when the post does not name one.
    preferences.setValue(SavedSeparators::kStackKey, QStringLiteral("tab"));
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    const ClipboardItem one = clip("one", 1);
    const QList<ClipboardItem> two{clip("a", 1), clip("b", 2)};
    struct Case {
        QVariant object;
        QVariantMap userInfo;
        QString expected;
    };
    // The type of the object chooses the way to paste: a clip, a list of clips or a text, and
    // anything else is ignored. The extra values count only with the right type, so "yes" is not
    // plain text and the word "space" is no separator. That row falls back to the saved tab.
    const QList<Case> cases{
        {QVariant::fromValue(one), {{"plainText", true}}, "pasteItem one to org.gnome.TextEditor plain"},
        {QVariant::fromValue(one), {{"plainText", "yes"}}, "pasteItem one to org.gnome.TextEditor"},
        {QVariant::fromValue(one), {}, "pasteItem one to org.gnome.TextEditor"},
        {QVariant::fromValue(two), {}, "paste 2 clips tab to org.gnome.TextEditor"},
        {QVariant::fromValue(two),
         {{"separator", QVariant::fromValue(StackSeparator::space)}},
         "paste 2 clips space to org.gnome.TextEditor"},
        {QVariant::fromValue(two),
         {{"separator", "space"}, {"plainText", true}},
         "paste 2 clips tab to org.gnome.TextEditor"},
        {QVariantList{QVariant::fromValue(one), QVariant::fromValue(one)},
         {},
         "paste 2 clips tab to org.gnome.TextEditor"},
        {QStringLiteral("merged"), {{"plainText", true}}, "pasteText merged to org.gnome.TextEditor caret 0"},
        {42, {}, ""},
        {QVariant(), {}, ""},
    };
    for (const Case& c : cases) {
        log.clear();
        notifications.post(CommandBus::pasteToActiveApp, c.object, c.userInfo);
        // For the last two rows this must be empty, so an object of an unknown shape does not even
        // beep.
        EXPECT_EQ(log.join(';'), c.expected);
    }
}

TEST_F(AppDelegateTest, OwnWindowsNeverBecomeTheLastActiveApplication)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    // Now the application itself is in front. Taking it as the target would paste into its own
    // window.
    workspace.front = fakeApplication("com.pindra.app", "Pindra");
    scheduler.advance(1.0);
    EXPECT_EQ(describe(shell.lastActiveApp()), "org.gnome.TextEditor");
    workspace.front = fakeApplication("firefox", "Firefox");
    scheduler.advance(1.0);
    EXPECT_EQ(describe(shell.lastActiveApp()), "firefox");
    // Nothing in front, as on an empty desktop, leaves the last known application in place.
    workspace.front.reset();
    scheduler.advance(1.0);
    EXPECT_EQ(describe(shell.lastActiveApp()), "firefox");

    // A paste from the dashboard goes to the application before it.
    workspace.front = fakeApplication("com.pindra.app", "Pindra");
    shell.showDashboard();
    scheduler.advance(1.0);
    log.clear();
    // Although the dashboard is in front, the text goes to the application used before it.
    notifications.post(CommandBus::pasteToActiveApp, QStringLiteral("x"));
    EXPECT_EQ(log, QStringList{"pasteText x to firefox caret 0"});
}

TEST_F(AppDelegateTest, QuitWritesThePendingHistoryThenClosesTheSocketBeforePurgingPreviews)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    manager->setItems({clip("latest", 20)});
    // Leaves a write waiting, so the test can show that quitting does not lose it.
    manager->scheduleSave();
    ASSERT_TRUE(manager->hasPendingSave());
    log.clear();

    // The file is read right after this call, so the write has to be finished when it returns and
    // cannot be left to a timer.
    shell.applicationShouldTerminate();
    EXPECT_FALSE(manager->hasPendingSave());
    EXPECT_EQ(contents(storedItems()), QStringList{"latest"});
    EXPECT_TRUE(exists("collections.json"));
    EXPECT_EQ(log, QStringList{"purgePreviewFiles"});
    log.clear();
    // The previews are purged a second time here, after the server has stopped, so a file made
    // between the two steps does not stay behind.
    shell.applicationWillTerminate();
    EXPECT_EQ(log, QStringList({"stopMcpServer", "purgePreviewFiles"}));
}

TEST_F(AppDelegateTest, ReopenOpensAWindowOnlyWhenNoneIsVisible)
{
    AppDelegate& shell = make(false);
    // Told that a window is visible, it accepts the request and opens nothing.
    EXPECT_TRUE(shell.applicationShouldHandleReopen(true));
    EXPECT_EQ(shell.onboardingWindow(), nullptr);
    shell.reopen();
    ASSERT_NE(shell.onboardingWindow(), nullptr);
    EXPECT_TRUE(shell.hasVisibleWindows());

    preferences.setValue(AppDelegate::kOnboardingKey, true);
    // Closing the window by hand does not bring up the next one. That takes the second reopen,
    // which now goes to the dashboard because the key is set.
    shell.onboardingWindow()->close();
    EXPECT_FALSE(shell.hasVisibleWindows());
    shell.reopen();
    EXPECT_NE(shell.dashboardWindow(), nullptr);
}

TEST_F(AppDelegateTest, ReopenBringsTheOpenDashboardForward)
{
    AppDelegate& shell = make(true);
    shell.openDashboard(DashboardCategory::all);
    QWidget* dashboard = shell.dashboardWindow();
    ASSERT_NE(dashboard, nullptr);
    dashboard->showMinimized();
    // Opening the dashboard may have brought it forward already. Clearing the list leaves only
    // what the reopen does.
    workspace.activated.clear();

    shell.reopen();
    EXPECT_EQ(shell.dashboardWindow(), dashboard);
    EXPECT_FALSE(dashboard->isMinimized());
    ASSERT_EQ(workspace.activated.size(), 1);
    // The request names the exact window and this process, which points the desktop at the
    // dashboard and not at some other window of the application.
    EXPECT_EQ(workspace.activated.first().windowID, dashboard->winId());
    EXPECT_EQ(workspace.activated.first().processIdentifier, QCoreApplication::applicationPid());
}

TEST_F(AppDelegateTest, ClosingTheDashboardFollowsTheTrayIconSetting)
{
    // With the tray icon shown, closing the last window makes the application an accessory.
    // Without it the policy stays regular.
    for (bool iconShown : {true, false}) {
        manager->setShowMenuBarIcon(iconShown);
        AppDelegate& shell = make();
        shell.showStats();
        ASSERT_NE(shell.dashboardWindow(), nullptr);
        EXPECT_EQ(shell.activationPolicy(), ActivationPolicy::regular);
        shell.dashboardWindow()->close();
        // Reported as closed at once, although Qt deletes the widget later.
        EXPECT_EQ(shell.dashboardWindow(), nullptr);
        EXPECT_EQ(shell.activationPolicy(), iconShown ? ActivationPolicy::accessory : ActivationPolicy::regular);
    }
}

TEST_F(AppDelegateTest, AnOpenDashboardOnlySwitchesItsSection)
{
    AppDelegate& shell = make();
    recordPosts();
    QList<QVariant> categories;
    QObject::connect(&notifications, &NotificationCenter::posted, &notifications,
                     [&](const QString& name, const QVariant& object, const QVariantMap&) {
                         // The bus carries other posts as well, so only the requests for a section
                         // are kept.
                         if (name == CommandBus::showDashboardCategory)
                             categories << object;
                     });
    // The first opening posts its section too, which is why two categories are expected below.
    shell.showDashboard();
    QWidget* window = shell.dashboardWindow();
    // Set by hand so that the check below shows that switching the section neither moves nor
    // resizes the window.
    window->setGeometry(40, 60, 1000, 650);
    shell.showFeedback();
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.dashboardWindow(), window);
    EXPECT_EQ(window->geometry(), QRect(40, 60, 1000, 650));
    // Feedback is a tab within the settings: the section that is posted is the settings, and this
    // preference names the tab.
    EXPECT_EQ(preferences.text(AppDelegate::kSettingsTabKey), QStringLiteral("feedback"));
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories.at(0).value<DashboardCategory>(), DashboardCategory::all);
    EXPECT_EQ(categories.at(1).value<DashboardCategory>(), DashboardCategory::settings);
    EXPECT_EQ(views.dashboards.size(), 1);
    // The width of 800 is raised to the least allowed, 960, while the height of 1200 is kept. A
    // window other than the dashboard has no such limit, as the next check shows.
    EXPECT_EQ(shell.windowWillResize(window, QSize(800, 1200)), QSize(960, 1200));
    EXPECT_EQ(shell.windowWillResize(nullptr, QSize(800, 500)), QSize(800, 500));
}

TEST_F(AppDelegateTest, ASavedDashboardFrameIsRestoredOnlyWhenItIsOnScreen)
{
    struct Case {
        QString saved;
        QRect expected;
    };
    // The saved text holds x, y, width and height. The second frame lies off the screen, so only
    // its size is kept and it is centred in the free area: x = (1920 - 1000) / 2 = 460, y = 30 +
    // (1050 - 700) / 2 = 205. Text that cannot be read gives the default size of 1100 by 720,
    // centred in the same way.
    const QList<Case> cases{
        {"100 100 1000 700", QRect(100, 100, 1000, 700)},
        {"5000 100 1000 700", QRect(460, 205, 1000, 700)},
        {"garbage", QRect(410, 195, 1100, 720)},
    };
    for (const Case& c : cases) {
        preferences.setValue(AppDelegate::kDashboardFrameKey, c.saved);
        AppDelegate& shell = make();
        shell.showDashboard();
        EXPECT_EQ(shell.dashboardWindow()->geometry(), c.expected) << c.saved.toStdString();
    }
}

// On Wayland a notice window would take the keyboard: the open panel says
// which key pastes, then closes and gives the focus back.
TEST_F(AppDelegateTest, TheOpenPanelShowsThePasteNoticeThenCloses)
{
    AppDelegate& shell = make();
    // The false answer tells the caller that the notice has not been shown.
    EXPECT_FALSE(shell.showNoticeInOpenPanel(QStringLiteral("Press Ctrl+V to paste"))) << "no panel is open";
    shell.toggleCursorPopup();
    ASSERT_TRUE(shell.isCursorPopupOpen());
    ASSERT_TRUE(shell.showNoticeInOpenPanel(QStringLiteral("Press Ctrl+V to paste")));
    const auto* notice = shell.cursorWindow()->findChild<PasteNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isWindow()) << "a window of its own would take the keyboard";
    EXPECT_EQ(notice->accessibleName(), QStringLiteral("Press Ctrl+V to paste"));
    EXPECT_TRUE(shell.cursorWindow()->rect().contains(notice->geometry()));
    EXPECT_TRUE(shell.isCursorPopupOpen());
    // This wait runs on real time, unlike those on the scheduler. The 2000 ms on top are there for
    // a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.isCursorPopupOpen(); }, AppDelegate::kPanelNoticeMs + 2000));
}

TEST_F(AppDelegateTest, ALateFadeOfAClosedCursorPopupLeavesTheReopenedOneShowing)
{
    AppDelegate& shell = make();
    shell.toggleCursorPopup();
    ASSERT_NE(shell.cursorWindow(), nullptr);
    EXPECT_TRUE(shell.isCursorPopupOpen());
    // The number goes up at each opening and each closing, so the end of a fade can tell whether
    // the popup has changed since it began.
    EXPECT_EQ(shell.cursorPopupGeneration(), 1);
    EXPECT_EQ(shell.cursorWindow()->objectName(), "PindraCursorWindow");
    EXPECT_EQ(shell.cursorWindow()->windowTitle(), "Pindra Cursor Popup");
    EXPECT_EQ(shell.cursorWindow()->geometry(), QRect(100, 126, 380, 460));

    shell.toggleCursorPopup(); // closes: fade starts
    EXPECT_FALSE(shell.isCursorPopupOpen());
    EXPECT_EQ(shell.cursorPopupGeneration(), 2);
    ASSERT_EQ(animations.size(), 1);
    EXPECT_EQ(animations.first().first.duration, 0.08);
    // Opened again while the fade of the closing is still waiting to end.
    shell.showCursorPopup();
    QWidget* reopened = shell.cursorWindow();
    // The end of the old fade would hide the window. The number has moved from 2 to 3 since, so
    // the reopened popup has to stay.
    finishAnimations();
    EXPECT_TRUE(reopened->isVisible());
    EXPECT_EQ(shell.cursorPopupGeneration(), 3);

    // Losing the keyboard closes the popup. Here nothing reopens it, so the end of the fade does
    // hide it.
    shell.windowDidResignKey(reopened);
    finishAnimations();
    EXPECT_FALSE(reopened->isVisible());
}

TEST_F(AppDelegateTest, TheCursorPopupWithoutACaretOpensAtThePointerReadOnceOnItsScreen)
{
    // Two screens side by side; the pointer on the second, near its right edge.
    screens = {{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
               {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)}};
    // With no caret, FixedCaret answers with the pointer it was given.
    caret.rect.reset();
    pointer = QPoint(3150, 200);
    AppDelegate& shell = make();
    // Building the delegate may read the pointer, which is not to be counted here.
    pointerReads = 0;
    shell.showCursorPopup();
    ASSERT_NE(shell.cursorWindow(), nullptr);
    // One read of the pointer (a round trip to the display server) places
    // the popup: the caret falls back to the point the screen is chosen by.
    EXPECT_EQ(pointerReads, 1);
    EXPECT_EQ(caret.pointers, QList<QPoint>{pointer});
    // 8 below the pointer, kept 8 inside the second screen's right edge.
    EXPECT_EQ(shell.cursorWindow()->geometry(), QRect(2812, 209, 380, 460));
}

// Where the compositor places windows (sway, Hyprland), the popup goes by
// its outputs: at the caret within the focused window, else at the pointer
// where the compositor tells it, else centred on the output in use.
TEST_F(AppDelegateTest, TheCompositorPlacesTheCursorPopupAtTheCaretInTheFocusedWindowElseThePointer)
{
    // Must be set before make(), which hands it to the delegate.
    FakeWindowPlacement compositor;
    placement = &compositor;
    const QRect output(1920, 0, 1280, 1024);
    struct Case {
        const char* name;
        std::optional<QRect> caretInWindow;
        std::optional<QPoint> pointer;
        QRect frame;
    };
    // The second x comes from the output's right edge: 3200 - 8 - 380 = 2812. With neither caret
    // nor pointer the popup is centred: x = 1920 + (1280 - 380) / 2 = 2370 and y = (1024 - 460) /
    // 2 = 282.
    const Case cases[] = {
        // 8 below the caret at (2010, 120) in the window at (2000, 100).
        {"caret", QRect(10, 20, 2, 18), QPoint(3150, 200), QRect(2010, 146, 380, 460)},
        // 8 below the pointer, kept 8 inside the output's right edge.
        {"pointer", std::nullopt, QPoint(3150, 200), QRect(2812, 209, 380, 460)},
        {"neither", std::nullopt, std::nullopt, QRect(2370, 282, 380, 460)},
    };
    AppDelegate& shell = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the compositor reports, set anew for each row: the output, its free area, the
        // pointer if it is known, the focused window and that window's process.
        compositor.current = WindowPlacement::Desk{output, output, c.pointer, QRect(2000, 100, 800, 600), 77};
        compositor.placed.clear();
        caret.inWindow = c.caretInWindow;
        caret.askedInWindow.clear();
        pointerReads = 0;
        shell.showCursorPopup();
        ASSERT_NE(shell.cursorWindow(), nullptr);
        // The placing follows the showing after a moment, so the test has to let events run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !compositor.placed.isEmpty(); }, 2000));
        const QList<FakeWindowPlacement::Placed> expected{{kCursorPopupTitle, c.frame, std::nullopt}};
        EXPECT_EQ(compositor.placed, expected);
        // The desktop's own pointer is no use there; the focused window's
        // process is asked where the list of windows tells none.
        EXPECT_EQ(pointerReads, 0);
        EXPECT_EQ(caret.askedInWindow, QList<qint64>{77});
        // Closes the popup and ends its fade, so the next row opens one of its own.
        shell.closeCursorPopup();
        finishAnimations();
    }
}

// A window is given to the compositor once it is mapped, tried until then;
// the clip list at the top right of the output in use, the shelf along its
// bottom, the dashboard centred at its own size.
TEST_F(AppDelegateTest, TheCompositorPlacesPanelsAndWindowsOnceMapped)
{
    FakeWindowPlacement compositor;
    placement = &compositor;
    const QRect output(1920, 0, 1280, 1024);
    const QRect available(1920, 30, 1280, 994);
    compositor.current = WindowPlacement::Desk{output, available, std::nullopt, std::nullopt, 0};
    AppDelegate& shell = make();
    // The fake refuses a title in this list, as a compositor does with a window it does not know
    // yet.
    compositor.unmapped = {kShelfTitle};
    shell.showShelf();
    // Real time for about three tries. Asking for only two leaves room for timers that run late.
    QTest::qWait(3 * AppDelegate::kPlacementRetryMs);
    EXPECT_TRUE(compositor.placed.isEmpty());
    EXPECT_GE(compositor.attempts, 2);
    compositor.unmapped.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !compositor.placed.isEmpty(); }, 2000));
    // The shelf spans the whole width of the output, and its top is at 1024 - 280 = 744.
    EXPECT_EQ(compositor.placed.value(0),
              (FakeWindowPlacement::Placed{kShelfTitle, QRect(1920, 744, 1280, 280), std::nullopt}));
    shell.closeShelf();
    finishAnimations();

    compositor.placed.clear();
    shell.togglePopover();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !compositor.placed.isEmpty(); }, 2000));
    // 16 in from the right edge, 3200 - 16 - 380 = 2804, and 8 below the top of the free area, 30
    // + 8 = 38.
    EXPECT_EQ(compositor.placed.value(0),
              (FakeWindowPlacement::Placed{kClipListTitle, QRect(2804, 38, 380, 480), std::nullopt}));
    shell.closeFullScreenPopover();
    finishAnimations();

    compositor.placed.clear();
    shell.openDashboard(DashboardCategory::all);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !compositor.placed.isEmpty(); }, 2000));
    ASSERT_NE(shell.dashboardWindow(), nullptr);
    // The rectangle brings only a size here. The free area is handed over in addition, for the
    // window to be centred in.
    EXPECT_EQ(compositor.placed.value(0),
              (FakeWindowPlacement::Placed{QStringLiteral("Pindra"), QRect(QPoint(), shell.dashboardWindow()->size()),
                                           available}));
}

TEST_F(AppDelegateTest, APopupOpenedByItsHotKeyIsPlacedByThePointerOfThePressWithoutReadingIt)
{
    // The pointer of the press on the second screen; the one read now on
    // the first.
    screens = {{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
               {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)}};
    caret.rect.reset();
    FakeHotKeys keys;
    ShortcutRegistrar registrar(keys, preferences, notifications);
    // make() wraps the pointer read only if this is set by then.
    hotKeys = &keys;
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    registrar.registerHotKeys();
    const quint32 v = 9, shiftSuper = CarbonModifier::shift | CarbonModifier::command;

    struct Case {
        const char* opening;
        std::optional<QPoint> pressedAt; // none: not by a key that tells
        bool byKey;
        QPoint placedBy;
        int reads;
    };
    // Only a press that tells its pointer saves the read. A key without one and the menu both read
    // the pointer once and get the point on the first screen.
    const QList<Case> cases{
        {"hot key", QPoint(3150, 200), true, QPoint(3150, 200), 0},
        {"hot key, no pointer from the desktop", std::nullopt, true, pointer, 1},
        {"menu", std::nullopt, false, pointer, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        pointerReads = 0;
        caret.pointers.clear();
        if (c.byKey)
            ASSERT_TRUE(keys.press(v, shiftSuper, c.pressedAt));
        else
            shell.toggleCursorPopup();
        ASSERT_NE(shell.cursorWindow(), nullptr);
        ASSERT_TRUE(shell.cursorWindow()->isVisible());
        EXPECT_EQ(pointerReads, c.reads);
        // A pointer kept from an earlier press would show here: the second and third rows follow a
        // press on the other screen and must not be placed by it.
        EXPECT_EQ(caret.pointers, QList<QPoint>{c.placedBy});
        shell.closeCursorPopup();
        finishAnimations();
    }
    // 8 below the press's pointer, kept 8 inside the second screen's edge.
    ASSERT_TRUE(keys.press(v, shiftSuper, QPoint(3150, 200)));
    EXPECT_EQ(shell.cursorWindow()->geometry(), QRect(2812, 209, 380, 460));
}

TEST_F(AppDelegateTest, TheCursorPopupIsMadeAheadForTheApplicationInFrontAndAgainAfterAChangeOfItsSettings)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    scheduler.advance(AppDelegate::kCursorPreparationDelay);
    // QPointer turns null when the window is deleted, so the test can tell a popup that is gone
    // from one that was merely hidden.
    QPointer<FloatingPanelWindow> prepared = shell.preparedCursorWindow();
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(prepared->isVisible());
    EXPECT_EQ(describe(views.cursorTarget), "org.gnome.TextEditor");

    // The hot key shows it while that application is still the target.
    notifications.post(CommandBus::toggleCursorPopup);
    // The very window made ahead is shown, so the key does not have to wait for one to be built.
    EXPECT_EQ(shell.cursorWindow(), prepared.data());
    EXPECT_TRUE(prepared->isVisible());
    EXPECT_EQ(shell.preparedCursorWindow(), nullptr) << "none is made while one is open";
    // Choosing a clip closes the popup. The end of its fade and the pending deletion have to run
    // before it is gone.
    views.cursor.onSelect(clip("c", 1), false);
    finishAnimations();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(prepared) << "a closed popup is let go of at once";
    // After a closing, the next popup is made ahead with a delay of its own.
    scheduler.advance(AppDelegate::kCursorPreparationAfterClose);
    prepared = shell.preparedCursorWindow();
    ASSERT_TRUE(prepared);

    // Another application in front: a popup of its own, pasting there.
    workspace.front = fakeApplication("firefox", "Firefox");
    // The popup made ahead would paste into the editor. With Firefox in front it is dropped and a
    // new one is built on the spot.
    shell.toggleCursorPopup();
    EXPECT_NE(shell.cursorWindow(), prepared.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(prepared);
    views.cursor.onSelect(clip("d", 1), false);
    EXPECT_EQ(log.last(), "pasteItem d to firefox");
    finishAnimations();
    scheduler.advance(AppDelegate::kCursorPreparationAfterClose);
    ASSERT_NE(shell.preparedCursorWindow(), nullptr);

    // The one made ahead follows the history itself: a capture leaves it.
    prepared = shell.preparedCursorWindow();
    ASSERT_TRUE(prepared);
    // A popup made again at each copy would be wasted work, so a new clip must not replace it.
    manager->insertClip(clip("new", 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.preparedCursorWindow(), prepared.data());

    // A popup reads some settings and the boards when it is made: after a
    // change of those the one made ahead goes, and another is made later.
    for (const std::function<void()>& change : std::initializer_list<std::function<void()>>{
             [&] { preferences.setValue(QStringLiteral("themeMode"), QStringLiteral("dark")); },
             [&] { manager->addCollection("Work", "star.fill", "F59E0B"); }}) {
        prepared = shell.preparedCursorWindow();
        ASSERT_TRUE(prepared);
        // The old popup goes right after the change, and the replacement waits for the delay. In
        // between there is none.
        change();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(prepared);
        EXPECT_EQ(shell.preparedCursorWindow(), nullptr);
        scheduler.advance(AppDelegate::kCursorPreparationDelay);
        EXPECT_NE(shell.preparedCursorWindow(), nullptr);
    }
    // An introduction marked seen, as closing one does, is not one of them.
    prepared = shell.preparedCursorWindow();
    ASSERT_TRUE(prepared);
    // Writes a preference too, so this shows that not every write makes the popup again.
    feature_intro::markSeen(FeatureIntro::snippets, preferences);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(shell.preparedCursorWindow(), prepared.data());
}

// The popup made ahead reads a few settings once: a change of one of those
// makes it again; a change of any other setting keeps it, as letting go of
// a popup over a long history and making it again is not free.
TEST_F(AppDelegateTest, ThePopupMadeAheadIsMadeAgainOnlyForTheSettingsItReadsWhenMade)
{
    // The last column tells whether the change must replace the popup: the theme and the separator
    // do, the other four do not.
    const struct {
        const char* key;
        QVariant value;
        bool remade;
    } cases[] = {
        {"themeMode", QStringLiteral("dark"), true},
        {"stackSeparator", QStringLiteral("comma"), true},
        {"historyLimit", 500, false},
        {"featureIntro.seen.snippets", true, false},
        {"richLinkPreviewsEnabled", false, false},
        {"pasteRules", QStringLiteral("[]"), false},
    };
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    scheduler.advance(0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QPointer<FloatingPanelWindow> prepared = shell.preparedCursorWindow();
        ASSERT_TRUE(prepared);
        preferences.setValue(QString::fromLatin1(c.key), c.value);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A null pointer means that the popup was deleted, so the left side is true exactly when
        // it was let go of.
        EXPECT_EQ(!prepared, c.remade);
        // Gives a dropped popup the time to be replaced, so each row starts with one made ahead.
        scheduler.advance(AppDelegate::kCursorPreparationDelay);
        EXPECT_NE(shell.preparedCursorWindow(), nullptr);
    }
}

// A hot key pressed as soon as the dashboard answers after launch finds the
// popup made; the dashboard showing or moving writes where it stands, which
// the popup does not read, and leaves it.
TEST_F(AppDelegateTest, TheCursorPopupIsMadeBeforeTheDashboardShowsAndKeptWhenItMoves)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    // Half of the 0.2 s wait for the dashboard: the popup is already there and the dashboard is
    // not open yet.
    scheduler.advance(0.1);
    QPointer<FloatingPanelWindow> prepared = shell.preparedCursorWindow();
    ASSERT_TRUE(prepared) << "made before the dashboard is opened";
    EXPECT_EQ(shell.dashboardWindow(), nullptr);
    scheduler.advance(0.2);
    ASSERT_NE(shell.dashboardWindow(), nullptr);
    // Stands for moving the dashboard, which saves its frame. The write must not cost the popup.
    preferences.setValue(AppDelegate::kDashboardFrameKey, QStringLiteral("10 10 900 600"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(shell.preparedCursorWindow(), prepared.data());
}

// The popup made ahead follows the application in front, so that the hot
// key over another application only shows it; while the same window stays
// in front it is kept.
TEST_F(AppDelegateTest, ThePopupMadeAheadFollowsTheApplicationInFront)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    scheduler.advance(AppDelegate::kCursorPreparationDelay);
    QPointer<FloatingPanelWindow> prepared = shell.preparedCursorWindow();
    ASSERT_TRUE(prepared);

    workspace.front = fakeApplication("firefox", "Firefox");
    scheduler.advance(1.0); // the front application is looked at twice a second
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(prepared) << "the one made for the editor goes";
    // Another delay after a change of application, counted from the moment the change is noticed.
    scheduler.advance(AppDelegate::kCursorPreparationAfterSwitch);
    prepared = shell.preparedCursorWindow();
    ASSERT_TRUE(prepared);
    EXPECT_EQ(describe(views.cursorTarget), "firefox");
    // Its caret is looked for in the application it was made for.
    EXPECT_EQ(caret.prepared.last(), "firefox");

    // The same window at the next looks: it stays.
    scheduler.advance(2.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.preparedCursorWindow(), prepared.data());

    notifications.post(CommandBus::toggleCursorPopup);
    // After the change of application the key still shows a window made ahead, now the one for
    // Firefox.
    EXPECT_EQ(shell.cursorWindow(), prepared.data());
    views.cursor.onSelect(clip("c", 1), false);
    EXPECT_EQ(log.last(), "pasteItem c to firefox");
}

TEST_F(AppDelegateTest, CursorPopupPastesToTheTargetOfItsOpeningAndTheShelfToTheLatest)
{
    AppDelegate& shell = make();
    shell.showCursorPopup();
    EXPECT_EQ(describe(views.cursorTarget), "org.gnome.TextEditor");
    // Changes the latest application while the popup is open. The popup has to keep the target it
    // was opened for.
    shell.trackActiveApplication(fakeApplication("firefox", "Firefox"));
    views.cursor.onSelect(clip("c", 1), true);
    EXPECT_FALSE(shell.isCursorPopupOpen());
    // Called after the popup has closed: its callbacks still hold the target of the opening.
    views.cursor.onPasteText("t", 2);
    EXPECT_EQ(
        log, QStringList({"pasteItem c to org.gnome.TextEditor plain", "pasteText t to org.gnome.TextEditor caret 2"}));

    log.clear();
    // With nothing in front, the shelf takes the last known application and shows its name, not
    // its identifier.
    workspace.front.reset();
    shell.showShelf();
    EXPECT_EQ(views.shelfTarget, "Firefox");
    ASSERT_NE(shell.shelfWindow(), nullptr);
    EXPECT_EQ(shell.shelfWindow()->objectName(), "PindraShelfWindow");
    EXPECT_EQ(shell.shelfWindow()->windowTitle(), "Pindra Paste Shelf");
    ASSERT_FALSE(animations.isEmpty());
    // Slides up to the bottom of the screen: 1080 - 280 = 800.
    EXPECT_EQ(animations.last().first.frame, QRect(0, 800, 1920, 280));
    EXPECT_EQ(animations.last().first.duration, 0.22);
    // Unlike the popup, the shelf looks up the target when it pastes, so the change made here
    // counts.
    shell.trackActiveApplication(fakeApplication("kitty", "kitty"));
    views.shelf.onPaste(clip("s", 1));
    EXPECT_EQ(log, QStringList{"pasteItem s to kitty"});
    // Closing slides the shelf to y = 1080, just below the screen. It is hidden only when that
    // animation ends.
    EXPECT_EQ(animations.last().first.frame, QRect(0, 1080, 1920, 280));
    finishAnimations();
    EXPECT_FALSE(shell.shelfWindow()->isVisible());
}

TEST_F(AppDelegateTest, ThePopoverKeyUsesTheTrayItemWhenThereIsOneElseTheCorner)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    // No tray item: the full-screen stand-in, and the same key closes it.
    notifications.post(CommandBus::togglePopover);
    ASSERT_NE(shell.fullScreenPopoverWindow(), nullptr);
    // Placed by the whole screen, not by the free area that begins at 30: 16 in from the right
    // edge and 8 from the top.
    EXPECT_EQ(shell.fullScreenPopoverWindow()->geometry(), QRect(1920 - 380 - 16, 8, 380, 480));
    notifications.post(CommandBus::togglePopover);
    finishAnimations();
    EXPECT_FALSE(shell.fullScreenPopoverWindow()->isVisible());

    // Set after the launch, so the delegate must look for the tray item at each press of the key.
    statusItem.geometry = QRect(1800, 0, 24, 24);
    notifications.post(CommandBus::togglePopover);
    EXPECT_TRUE(shell.isPopoverShown());
    // From the item's x of 1800 a list 380 wide would run past the edge at 1920, so it is moved
    // left to 1920 - 380 = 1540. Its top is that of the free area.
    EXPECT_EQ(shell.popoverWindow()->geometry(), QRect(1540, 30, 380, 480));
    notifications.post(CommandBus::closePopover);
    EXPECT_FALSE(shell.isPopoverShown());
}

// The list is made fresh at each opening, so the launch makes none that the
// first opening would throw away.
TEST_F(AppDelegateTest, ThePopoverMakesItsListWhenItOpensAndNotAtLaunch)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    // Long enough for the work that is put off at the start to have run.
    scheduler.advance(1.0);
    EXPECT_EQ(views.popoverLists, 0);

    statusItem.geometry = QRect(1800, 0, 24, 24);
    // The second opening must show list 2. A count still at 1 would mean that the old list was
    // shown again.
    for (int opening = 1; opening <= 2; ++opening) {
        notifications.post(CommandBus::togglePopover);
        ASSERT_TRUE(shell.isPopoverShown());
        EXPECT_EQ(views.popoverLists, opening);
        const auto* list = qobject_cast<QLabel*>(shell.popoverWindow()->contentWidget());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text(), QStringLiteral("list %1").arg(opening));
        EXPECT_TRUE(list->isVisible());
        notifications.post(CommandBus::closePopover);
        EXPECT_FALSE(shell.isPopoverShown());
    }
}

TEST_F(AppDelegateTest, BusHandlersReachTheirOperations)
{
    AppDelegate& shell = make();
    shell.applicationDidFinishLaunching();
    recordPosts();

    // Incognito is checked at the manager, where it appears as paused capture.
    notifications.post(CommandBus::toggleIncognito);
    EXPECT_TRUE(manager->isPaused());

    // Comes before the dashboard's own opening at 0.2 s and shows it at once. The request to focus
    // the search follows 0.15 s later.
    notifications.post(CommandBus::toggleQuickSearch);
    EXPECT_NE(shell.dashboardWindow(), nullptr);
    scheduler.advance(0.14);
    EXPECT_FALSE(posted.contains(CommandBus::focusDashboardSearch));
    scheduler.advance(0.01);
    EXPECT_TRUE(posted.contains(CommandBus::focusDashboardSearch));

    log.clear();
    // Both posts do nothing more than refresh the tray item, once each.
    notifications.post(CommandBus::monitoringStateChanged);
    notifications.post(CommandBus::menuBarVisibilityChanged);
    EXPECT_EQ(log, QStringList({"updateMenuBarStatusItem", "updateMenuBarStatusItem"}));

    notifications.post(CommandBus::toggleShelf);
    EXPECT_TRUE(shell.shelfWindow()->isVisible());
    // The same command closes the open shelf, which stays visible until its animation has ended.
    notifications.post(CommandBus::toggleShelf);
    finishAnimations();
    EXPECT_FALSE(shell.shelfWindow()->isVisible());

    notifications.post(CommandBus::toggleCursorPopup);
    EXPECT_TRUE(shell.isCursorPopupOpen());
    // Closes the dashboard and the popup at once and opens onboarding 0.1 s later, although make()
    // had marked it as completed.
    notifications.post(CommandBus::resetAllDataTriggered);
    EXPECT_EQ(shell.dashboardWindow(), nullptr);
    EXPECT_FALSE(shell.isCursorPopupOpen());
    scheduler.advance(0.09);
    EXPECT_EQ(shell.onboardingWindow(), nullptr);
    scheduler.advance(0.01);
    EXPECT_NE(shell.onboardingWindow(), nullptr);
}

} // namespace
