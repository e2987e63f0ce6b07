// The settings on a real desktop: "Settings…" from the tray menu opens
// them, a shortcut is recorded from XTest key presses, and the recorded hot
// key then opens the cursor popup. Xvfb and openbox are the test's own.

#include "app/AppDelegate.h"
#include "app/FakeShell.h"
#include "shell/InstalledApps.h"
#include "shell/LaunchAtLoginManager.h"
#include "app/ShellViews.h"
#include "shell/ShortcutRegistrar.h"
#include "app/StatusItemController.h"
#include "shell/UpdateController.h"
#include "core/PrivacySettings.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/X11HotKeys.h"
#include "settings/FeedbackSender.h"
#include "settings/views/SettingsView.h"
#include "settings/views/ShortcutRecorderDialog.h"
#include "support/HistoryFixture.h"
#include "ui/DSButtons.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11/PrivateDesktop.h"

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

QByteArray displayName;

// Plain labels in place of the panels' real content: the test asks whether a panel is open, not
// what it shows.
class LabelViews final : public ShellViews {
public:
    QWidget* makePopoverList(std::function<void()>) override { return new QLabel(u"list"_s); }
    QWidget* makeCursorPopup(const std::optional<RunningApplication>&, CursorPopupCallbacks) override
    {
        return new QLabel(u"cursor"_s);
    }
    QWidget* makeShelf(const QString&, ShelfCallbacks) override { return new QLabel(u"shelf"_s); }
    QWidget* makeDashboard(DashboardCategory) override { return new QLabel(u"dashboard"_s); }
    QWidget* makeOnboarding(std::function<void()>) override { return new QLabel(u"onboarding"_s); }
};

class SettingsX11Test : public test::HistoryFixture { };

TEST_F(SettingsX11Test, TrayOpensSettingsARecordedShortcutOpensTheCursorPopup)
{
    Display* x = XOpenDisplay(displayName.constData());
    ASSERT_NE(x, nullptr);
    preferences.setValue(u"hasCompletedOnboarding"_s, true);

    X11HotKeys hotKeys(displayName);
    ShortcutRegistrar registrar(hotKeys, preferences, notifications);
    PrivacySettings privacySettings(preferences);
    // Set before the manager is built, because the dependency list below takes the pointer's value
    // at that moment.
    privacy = &privacySettings;
    HistoryServices services = recorder.services();
    services.hotKeys = &registrar;
    ClipboardManager manager({preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services,
                              &pasteboard, &sounds, &authenticator, &sessionEvents, privacy});
    // Registrar and manager need each other. The registrar is made first, goes into the manager's
    // services, and gets the manager here, before any hot key is registered.
    registrar.setStore(&manager);
    registrar.registerHotKeys();

    FakeLoginItem loginItem;
    LaunchAtLoginManager launch(loginItem);
    FakeWorkspace workspace;
    InstalledAppsProvider apps(workspace, {}, u"en"_s);
    UpdateController updates;
    FeedbackSender feedback(preferences, {QUrl(u"https://backend.invalid/"_s), {}}, u"1"_s, u"0.0.0"_s);
    LabelViews views;
    AppDelegate::PasteActions paste;
    AppDelegate::Dependencies deps{manager, preferences, scheduler, notifications, views, paste};
    deps.workspace = &workspace;
    // Finishes every panel animation at once, so the test never waits for one. The check matters
    // because calling an empty std::function throws.
    deps.animator = [](const PanelAnimation&, std::function<void()> done) {
        if (done)
            done();
    };
    // Runs when the settings are opened, not here. It captures this test's locals by reference,
    // which works because they live until the end of the test body.
    deps.makeSettingsView = [&]() -> QWidget* {
        SettingsView::Services settings{manager, preferences, notifications, privacySettings, registrar,
                                        launch,  apps,        updates,       feedback,        clock};
        settings.hotKeys = &hotKeys;
        return new SettingsView(std::move(settings), false);
    };
    AppDelegate delegate(deps);
    test::FakeStatusBar statusBar;
    StatusItemController statusItem({manager, preferences, updates, delegate, statusBar, &hotKeys, QColor()});
    // The second half of another mutual link: the status item was built with the delegate, and the
    // delegate learns of it here, ahead of the launch.
    delegate.setStatusItemHost(&statusItem);
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(statusBar.current, nullptr);

    // The tray menu's "Settings…".
    statusBar.current->onPopUp = [](QMenu& menu) {
        // Receives the menu in place of a user and triggers the entry directly. Only the start of
        // the label is compared, so text after "Settings…" does no harm.
        for (QAction* action : menu.actions()) {
            if (action->text().startsWith(u"Settings…"_s))
                action->trigger();
        }
    };
    statusItem.showStatusMenu();
    ASSERT_TRUE(test::waitFor([&] { return delegate.settingsWindow() && delegate.settingsWindow()->isVisible(); }));
    auto* view = delegate.settingsWindow()->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    // The window as openbox frames it on a small screen, for a look.
    QTest::qWait(300);
    QDir().mkpath(QStringLiteral(PINDRA_GALLERY_DIR));
    // Window 0 means the whole screen, so the picture includes the frame drawn by openbox. The
    // result of save is not checked: a picture that cannot be written does not fail the test.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(PINDRA_GALLERY_DIR "/settings-desktop.png"));
    // frameGeometry counts the window manager's title bar and borders, so a title bar pushed off
    // the screen is caught too.
    const QRect frame = delegate.settingsWindow()->frameGeometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(frame)) << "the window leaves the screen";

    // "Custom…" of the cursor popup's picker opens the recorder.
    view->selectPane(SettingsPane::shortcuts);
    QComboBox* picker = nullptr;
    for (QComboBox* box : view->findChildren<QComboBox*>()) {
        if (box->accessibleName() == u"Cursor popup"_s)
            picker = box;
    }
    ASSERT_NE(picker, nullptr);
    const int custom = picker->findText(u"Custom…"_s);
    // findText gives -1 when the entry is missing.
    ASSERT_GE(custom, 0);
    picker->setFocus(Qt::TabFocusReason);
    picker->showPopup();
    picker->view()->setCurrentIndex(picker->model()->index(custom, 0));
    // Choosing through the open popup acts like a user and makes the combo box emit its activated
    // signal. Calling setCurrentIndex on the box itself would change the entry without that
    // signal.
    QTest::keyClick(picker->view(), Qt::Key_Return);
    // Hides the fixture member of the same name, which supplied the services at the top of the
    // test.
    ShortcutRecorderDialog* recorder = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        recorder = view->findChild<ShortcutRecorderDialog*>();
        // Being visible is not enough: until the dialog holds the keyboard grab, the keys pressed
        // below could go to another widget.
        return recorder && recorder->isVisible() && QWidget::keyboardGrabber() == recorder;
    }));
    QTest::qWait(200);

    test::pressKeys(x, {XK_Control_L, XK_Alt_L}, XK_k);
    ASSERT_TRUE(test::waitFor([&] { return recorder->keyBoxText() == u"Ctrl+Alt+K"_s; }))
        << recorder->keyBoxText().toStdString();
    ASSERT_TRUE(recorder->saveButton()->isEnabled());
    recorder->saveButton()->click();
    // Read without waiting, so the click must have stored the shortcut by the time it returns.
    // Ctrl+Alt+K is kept in the form "custom_" and two numbers.
    EXPECT_EQ(pindra::shortcut(manager, ShortcutAction::cursorHUD), u"custom_40_6144"_s);
    // Waits until the dialog is deleted, not merely hidden. Its keyboard grab goes with it, so the
    // next key presses are free to reach the hot keys.
    ASSERT_TRUE(test::waitFor([&] { return !view->findChild<ShortcutRecorderDialog*>(); }));

    // The new hot key opens the cursor popup; the old one no longer does.
    EXPECT_FALSE(delegate.isCursorPopupOpen());
    test::pressKeys(x, {XK_Super_L, XK_Shift_L}, XK_v);
    // There is no event to wait for when nothing should happen, so a popup opened by mistake gets
    // a fixed time to appear before the check.
    QTest::qWait(300);
    EXPECT_FALSE(delegate.isCursorPopupOpen());
    test::pressKeys(x, {XK_Control_L, XK_Alt_L}, XK_k);
    EXPECT_TRUE(test::waitFor([&] { return delegate.isCursorPopupOpen(); })) << "no cursor popup";
    XCloseDisplay(x);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Declared before the application object, so it is destroyed after it and the X server
    // outlasts Qt's connection to it.
    pindra::test::PrivateDesktop desktop;
    if (!desktop.start(300))
        return 1;
    pindra::displayName = desktop.name();
    // Qt picks its platform plugin and display while QApplication is constructed, so both
    // variables have to be set before that.
    qputenv("DISPLAY", desktop.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // The frame check and the window activation in the test depend on a running window manager, so
    // no test starts without one.
    if (!desktop.waitForWindowManager(15000))
        return 1;
    return RUN_ALL_TESTS();
}
