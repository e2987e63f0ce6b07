/*
 * Drives StatusItemController against a fake status bar and recorded actions, and checks the tray
 * item, its menu and the main menus. A test changes the clipboard manager, the preferences or the
 * update state and then calls updateMenuBarStatusItem(), which makes, changes or removes the item
 * to match. The status menu is built from the state at the time it is asked for, while the main
 * menus are built once and shared by the windows. Clicks and most menu entries end as a name in
 * actions.calls, so a test clears that list before it triggers something.
 */
#include "app/StatusItemController.h"

#include "app/FakeShell.h"
#include "shell/UpdateController.h"
#include "platform/HotKeys.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "ui/AppearancePalette.h"
#include "ui/DesignTokens.h"
#include "ui/Gallery.h"
#include "ui/IconRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::FakeStatusBar;
using test::menuEntries;

// A fixed, opaque colour, so that the pixel checks have a known value to compare with.
const QColor kTint(20, 40, 60);

// A US layout, as far as the default shortcuts need it.
class UsLayout final : public KeyLayout {
public:
    // Just the two letter keys are known. Space is not among them, yet "ctrl_space" is shown as
    // Ctrl+Space further down, so the name of that key has to come from elsewhere.
    std::optional<QString> keyText(quint32 keyCode) const override
    {
        switch (keyCode) {
        case 9:
            return u"v"_s;
        case 34:
            return u"i"_s;
        default:
            return std::nullopt;
        }
    }
};

class StatusItemControllerTest : public test::HistoryFixture {
protected:
    // Onboarding is marked as done because no item appears without it. Constructing the controller
    // makes no item yet: a test that needs one calls updateMenuBarStatusItem() first.
    void SetUp() override
    {
        manager = makeManager();
        preferences.setValue(u"hasCompletedOnboarding"_s, true);
        controller = std::make_unique<StatusItemController>(
            StatusItemController::Dependencies{*manager, preferences, updates, actions, statusBar, &layout, kTint});
    }

    // Plays the updater's part by reporting a version or the lack of one. Events are then
    // processed, so that whatever the report posted has arrived before the caller looks at the
    // result.
    void setUpdate(const std::optional<QString>& version)
    {
        if (version)
            updates.didFindValidUpdate(*version);
        else
            updates.didNotFindUpdate();
        QCoreApplication::processEvents();
    }

    // Brings icons to one pixel format, as images of different formats do not compare equal. In
    // the premultiplied format fully transparent pixels are equal whatever colour they had, so
    // just what can be seen is compared. An icon without sizes gives a null image, since first()
    // needs a list that is not empty.
    static QImage image(const QIcon& icon)
    {
        const QList<QSize> sizes = icon.availableSizes();
        if (sizes.isEmpty())
            return {};
        return icon.pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    std::unique_ptr<ClipboardManager> manager;
    // The factory gives no updater, so nothing is looked up and the state changes through
    // setUpdate() alone.
    UpdateController updates{BundleInfo{}, [](const QUrl&) { return true; },
                             [](UpdateController&) -> std::unique_ptr<Updater> { return nullptr; }};
    test::RecordingShellActions actions;
    UsLayout layout;
    FakeStatusBar statusBar;
    // Declared last and so destroyed first: the controller was handed the members above and must
    // not outlive them.
    std::unique_ptr<StatusItemController> controller;
};

TEST_F(StatusItemControllerTest, ItemExistsOnlyWithTheIconSettingAndAfterOnboarding)
{
    struct Case {
        bool showIcon;
        // None removes the key, which has to count the same as onboarding not done.
        std::optional<bool> onboarded;
        bool shown;
    };
    const Case cases[] = {
        {true, true, true},
        {false, true, false},
        {true, false, false},
        {true, std::nullopt, false},
    };
    // The cases share one controller, so they test changes as well: the first makes an item, and
    // the second has to take it away again.
    for (const Case& c : cases) {
        manager->setShowMenuBarIcon(c.showIcon);
        if (c.onboarded)
            preferences.setValue(u"hasCompletedOnboarding"_s, *c.onboarded);
        else
            preferences.remove(u"hasCompletedOnboarding"_s);
        controller->updateMenuBarStatusItem();
        EXPECT_EQ(controller->hasStatusItem(), c.shown) << c.showIcon << " " << c.onboarded.value_or(false);
        EXPECT_EQ(statusBar.current != nullptr, c.shown);
    }
}

TEST_F(StatusItemControllerTest, TurningTheIconOnAgainMakesAFreshItemWithTheCurrentState)
{
    controller->updateMenuBarStatusItem();
    ASSERT_EQ(statusBar.itemsMade, 1);
    manager->setShowMenuBarIcon(false);
    controller->updateMenuBarStatusItem();
    EXPECT_EQ(statusBar.current, nullptr);
    EXPECT_FALSE(controller->statusItemGeometry());

    // Capture is paused while there is no item. The new item must therefore read the state when it
    // is made, and cannot rely on having seen the change.
    manager->pause();
    manager->setShowMenuBarIcon(true);
    controller->updateMenuBarStatusItem();
    EXPECT_EQ(statusBar.itemsMade, 2);
    ASSERT_NE(statusBar.current, nullptr);
    EXPECT_EQ(statusBar.current->toolTip, u"Pindra (Incognito / Paused)"_s);
    EXPECT_EQ(image(statusBar.current->icon), image(StatusItemController::statusIcon(u"eye.slash"_s, false, kTint)));

    // The geometry is that of the item on the bar, and there is none once the item is gone, as
    // checked above.
    statusBar.current->rect = QRect(100, 0, 22, 22);
    EXPECT_EQ(controller->statusItemGeometry(), QRect(100, 0, 22, 22));
}

TEST_F(StatusItemControllerTest, SymbolAndTextFollowCaptureAndUpdates)
{
    struct Case {
        bool paused;
        std::optional<QString> update;
        QString symbol;
        QString toolTip;
    };
    // The last case repeats the first, so the paused symbol, the dot and the added words must also
    // go away again.
    const Case cases[] = {
        {false, std::nullopt, u"paperclip"_s, u"Pindra"_s},
        {true, std::nullopt, u"eye.slash"_s, u"Pindra (Incognito / Paused)"_s},
        {false, u"2.1"_s, u"paperclip"_s, u"Pindra, update available"_s},
        {true, u"2.1"_s, u"eye.slash"_s, u"Pindra (Incognito / Paused), update available"_s},
        {false, std::nullopt, u"paperclip"_s, u"Pindra"_s},
    };
    for (const Case& c : cases) {
        // The pause carries over from one case to the next, so it is set both ways.
        if (c.paused)
            manager->pause();
        else
            manager->resume();
        setUpdate(c.update);
        controller->updateMenuBarStatusItem();
        ASSERT_NE(statusBar.current, nullptr);
        EXPECT_EQ(statusBar.current->toolTip, c.toolTip);
        EXPECT_EQ(image(statusBar.current->icon),
                  image(StatusItemController::statusIcon(c.symbol, c.update.has_value(), kTint)))
            << c.toolTip.toStdString();
    }
    // Five updates, one item: a change of state alters the item in place. Just turning the icon
    // off and on makes another.
    EXPECT_EQ(statusBar.itemsMade, 1);
}

TEST_F(StatusItemControllerTest, UpdateDotSitsInTheTopRightOverFourExtraPixels)
{
    const QImage plain = image(StatusItemController::statusIcon(u"paperclip"_s, false, kTint));
    const QImage badged = image(StatusItemController::statusIcon(u"paperclip"_s, true, kTint));
    // The dot adds width but no height. With a side of 18, say, the plain icon is 18 by 18 and the
    // badged one 22 by 18; the pixel at (19, 3) lies in the dot and the one at (19, 16), near the
    // bottom of the same column, is empty. The dot also reaches left over the symbol's edge, so
    // the last 6 columns are left out when the two symbols are compared.
    const int side = int(StatusItemController::symbolSide());
    ASSERT_EQ(plain.size(), QSize(side, side));
    ASSERT_EQ(badged.size(), QSize(side + 4, side));
    // The dot's centre is filled in the tint; the corner below it is not.
    const QColor dot = badged.pixelColor(side + 1, 3);
    EXPECT_EQ(dot.alpha(), 255);
    EXPECT_EQ(dot.rgb(), kTint.rgb());
    EXPECT_EQ(badged.pixelColor(side + 1, side - 2).alpha(), 0);
    // The symbol itself is drawn at the origin, unchanged.
    EXPECT_EQ(badged.copy(0, 0, side - 6, side), plain.copy(0, 0, side - 6, side));
    // An unknown symbol gives no icon at all, even when the dot is wanted, so a dot does not
    // appear by itself.
    EXPECT_TRUE(StatusItemController::statusIcon(u"no.such.symbol"_s, true, kTint).isNull());
}

TEST_F(StatusItemControllerTest, ClicksOpenThePopoverOrTheMenu)
{
    controller->updateMenuBarStatusItem();
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool menu;
    };
    // Ctrl or Alt turns a left click into a request for the menu, like the right button. Shift
    // does not.
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, false},
        {Qt::RightButton, Qt::NoModifier, true},
        {Qt::LeftButton, Qt::ControlModifier, true},
        {Qt::LeftButton, Qt::AltModifier, true},
        {Qt::LeftButton, Qt::ShiftModifier, false},
        // After a menu closed, a plain click reaches the popover again.
        {Qt::LeftButton, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        actions.calls.clear();
        statusBar.current->shownMenus.clear();
        // The signal is sent by hand in place of a real click. One of the two results must follow
        // and the other must not, so both are checked for each click.
        Q_EMIT statusBar.current->clicked(c.button, c.modifiers);
        EXPECT_EQ(statusBar.current->shownMenus.size(), c.menu ? 1 : 0);
        EXPECT_EQ(actions.calls, c.menu ? QStringList() : QStringList{u"togglePopover"_s});
    }
}

TEST_F(StatusItemControllerTest, StatusMenuItemsFollowTheState)
{
    // The part that is the same in each case. The full menu is the head, this tail, the capture
    // entry, a separator and the quit entry.
    const QStringList tail{u"Open Dashboard"_s,     u"Clipboard Analytics"_s, u"Settings…"_s,
                           u"Check for Updates…"_s, u"Send Feedback…"_s,      u"-"_s};
    struct Case {
        bool paused;
        std::optional<QString> update;
        // The name as it is stored in the settings. "disabled" and an unknown name both leave the
        // entry in the menu, without a key beside it.
        QString cursorShortcut;
        QStringList head;
        QString capture;
    };
    // The text after a tab is the key shown beside an entry. A pending update adds its own entry
    // and a separator at the top, and the capture entry loses its key while capture is paused.
    const Case cases[] = {
        {false,
         std::nullopt,
         u"cmd_shift_v"_s,
         {u"Cursor Popup\tShift+Super+V"_s, u"Tray Popover\tAlt+Super+V"_s},
         u"Pause Capture\tAlt+Shift+I"_s},
        {true,
         std::nullopt,
         u"cmd_shift_v"_s,
         {u"Cursor Popup\tShift+Super+V"_s, u"Tray Popover\tAlt+Super+V"_s},
         u"Resume Capture"_s},
        {false,
         u"3.0.1"_s,
         u"disabled"_s,
         {u"Update Available — Install Pindra 3.0.1…"_s, u"-"_s, u"Cursor Popup"_s, u"Tray Popover\tAlt+Super+V"_s},
         u"Pause Capture\tAlt+Shift+I"_s},
        {false,
         std::nullopt,
         u"ctrl_space"_s,
         {u"Cursor Popup\tCtrl+Space"_s, u"Tray Popover\tAlt+Super+V"_s},
         u"Pause Capture\tAlt+Shift+I"_s},
        {false,
         std::nullopt,
         u"no_such_shortcut"_s,
         {u"Cursor Popup"_s, u"Tray Popover\tAlt+Super+V"_s},
         u"Pause Capture\tAlt+Shift+I"_s},
    };
    // Called once for all the cases: the item has to exist for a menu to be shown on it, but the
    // menu's contents are read when it opens, so no further update is needed.
    controller->updateMenuBarStatusItem();
    for (const Case& c : cases) {
        if (c.paused)
            manager->pause();
        else
            manager->resume();
        setUpdate(c.update);
        manager->setCursorShortcut(c.cursorShortcut);
        statusBar.current->shownMenus.clear();
        controller->showStatusMenu();
        ASSERT_EQ(statusBar.current->shownMenus.size(), 1);
        // The first case gives 2 + 6 + 3 = 11 entries, the one with an update 4 + 6 + 3 = 13.
        const QStringList expected = c.head + tail + QStringList{c.capture, u"-"_s, u"Quit Pindra\tCtrl+Q"_s};
        EXPECT_EQ(statusBar.current->shownMenus.first(), expected);
    }
}

TEST_F(StatusItemControllerTest, CaptureItemCarriesThePlayOrPauseImage)
{
    for (const bool paused : {false, true}) {
        if (paused)
            manager->pause();
        else
            manager->resume();
        const std::unique_ptr<QMenu> menu = controller->makeStatusMenu();
        // The capture entry is third from the end, before the separator and the quit entry.
        // Counting from the end holds whether or not an update entry stands at the top.
        const QAction* capture = menu->actions().at(menu->actions().size() - 3);
        ASSERT_TRUE(capture->text().startsWith(paused ? u"Resume Capture"_s : u"Pause Capture"_s));
        // Drawn in the palette's text colour, as the menu's own text is, and not in the tint of
        // the tray icon.
        const QImage expected = IconRegistry::pixmap(paused ? u"play.circle"_s : u"pause.circle"_s, 16,
                                                     QGuiApplication::palette().color(QPalette::Text))
                                    .toImage();
        EXPECT_EQ(capture->icon().pixmap(16).toImage().convertToFormat(expected.format()), expected);
        // Shown only: the global hot key is the one that acts.
        EXPECT_TRUE(capture->shortcut().isEmpty());
    }
}

TEST_F(StatusItemControllerTest, StatusMenuItemsCallTheDelegate)
{
    // With an update pending the menu has its extra entry at the top, which is why
    // "checkForUpdates" comes twice in the expected list. No tray item is made here, so building
    // the menu does not need one.
    setUpdate(u"2.0"_s);
    const std::unique_ptr<QMenu> menu = controller->makeStatusMenu();
    QStringList called;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        actions.calls.clear();
        action->trigger();
        // Checked with an assertion that stops the test, because first() on an empty list is not
        // allowed.
        ASSERT_EQ(actions.calls.size(), 1) << action->text().toStdString();
        called << actions.calls.first();
    }
    EXPECT_EQ(called, (QStringList{u"checkForUpdates"_s, u"toggleCursorPopup"_s, u"togglePopover"_s, u"showDashboard"_s,
                                   u"showStats"_s, u"showSettings"_s, u"checkForUpdates"_s, u"showFeedback"_s,
                                   u"toggleIncognito"_s, u"quit"_s}));
}

// Asking for the menu without an item must do nothing: it neither makes an item to carry the menu
// nor falls back to the popover.
TEST_F(StatusItemControllerTest, StatusMenuWithoutAnItemShowsNothing)
{
    manager->setShowMenuBarIcon(false);
    controller->updateMenuBarStatusItem();
    controller->showStatusMenu();
    EXPECT_EQ(statusBar.itemsMade, 0);
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(StatusItemControllerTest, MainMenusHaveTheirItemsAndKeys)
{
    controller->buildMainMenu();
    const QList<QMenu*> menus = controller->mainMenus();
    ASSERT_EQ(menus.size(), 4);
    // Writes a menu as one string per entry, with "-" for a separator and the key after a space.
    // The portable form keeps the key names independent of platform and language.
    auto entries = [](const QMenu* menu) {
        QStringList list;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                list << u"-"_s;
            else if (action->shortcut().isEmpty())
                list << action->text();
            else
                list << action->text() + u' ' + action->shortcut().toString(QKeySequence::PortableText);
        }
        return list;
    };
    EXPECT_EQ(menus[0]->title(), u"Pindra"_s);
    EXPECT_EQ(entries(menus[0]),
              (QStringList{u"About Pindra"_s, u"-"_s, u"Check for Updates…"_s, u"-"_s, u"Settings… Ctrl+,"_s,
                           u"Clipboard Analytics"_s, u"-"_s, u"Hide Pindra Ctrl+H"_s, u"Hide Others Ctrl+Alt+H"_s,
                           u"Show All"_s, u"-"_s, u"Quit Pindra Ctrl+Q"_s}));
    EXPECT_EQ(menus[1]->title(), u"Edit"_s);
    EXPECT_EQ(entries(menus[1]), (QStringList{u"Undo Ctrl+Z"_s, u"Redo Ctrl+Shift+Z"_s, u"-"_s, u"Cut Ctrl+X"_s,
                                              u"Copy Ctrl+C"_s, u"Paste Ctrl+V"_s, u"Select All Ctrl+A"_s}));
    EXPECT_EQ(menus[2]->title(), u"Window"_s);
    EXPECT_EQ(entries(menus[2]), (QStringList{u"Close Ctrl+W"_s, u"Minimize Ctrl+M"_s, u"Zoom"_s}));
    EXPECT_EQ(menus[3]->title(), u"Help"_s);
    EXPECT_EQ(entries(menus[3]), (QStringList{u"Pindra Help Ctrl+?"_s}));

    // Built once: a second call keeps the same menus.
    controller->buildMainMenu();
    // The lists hold pointers, so equal lists mean the very same menu objects and not just menus
    // that look alike.
    EXPECT_EQ(controller->mainMenus(), menus);
}

// "Hide Others" works where the desktop lets an application minimise other
// applications' windows, and is disabled elsewhere.
TEST_F(StatusItemControllerTest, HideOthersIsThereWhereTheDesktopLetsIt)
{
    for (const bool lets : {true, false}) {
        SCOPED_TRACE(lets ? "lets" : "does not let");
        FakeWorkspace workspace;
        workspace.hidesOthers = lets;
        // The fixture's controller has no workspace, so this test builds its own, declared after
        // the workspace and therefore destroyed before it.
        StatusItemController withDesktop(
            {*manager, preferences, updates, actions, statusBar, &layout, kTint, &workspace});
        withDesktop.buildMainMenu();
        QAction* hideOthers = nullptr;
        for (QAction* action : withDesktop.mainMenus().first()->actions()) {
            if (action->text() == u"Hide Others"_s)
                hideOthers = action;
        }
        ASSERT_NE(hideOthers, nullptr);
        EXPECT_EQ(hideOthers->isEnabled(), lets);
        if (lets) {
            hideOthers->trigger();
            EXPECT_EQ(workspace.othersHidden, 1);
        }
    }
    // The fixture leaves the workspace out of its dependencies. The entry must then still be
    // there, but disabled.
    controller->buildMainMenu();
    for (const QAction* action : controller->mainMenus().first()->actions()) {
        if (action->text() == u"Hide Others"_s) {
            EXPECT_FALSE(action->isEnabled()) << "no desktop to ask";
        }
    }
}

TEST_F(StatusItemControllerTest, MainMenuItemsCallTheDelegate)
{
    controller->buildMainMenu();
    const QMenu* app = controller->mainMenus().first();
    struct Case {
        QString title;
        QString call;
    };
    const Case cases[] = {
        {u"About Pindra"_s, u"showAboutWindow"_s},
        {u"Check for Updates…"_s, u"checkForUpdates"_s},
        {u"Settings…"_s, u"showSettings"_s},
        {u"Clipboard Analytics"_s, u"showStats"_s},
        {u"Quit Pindra"_s, u"quit"_s},
    };
    // The call list must hold just the expected name. A missing title would leave it empty and a
    // title used twice would add a second call, so both would fail here.
    for (const Case& c : cases) {
        actions.calls.clear();
        for (QAction* action : app->actions()) {
            if (action->text() == c.title)
                action->trigger();
        }
        EXPECT_EQ(actions.calls, QStringList{c.call}) << c.title.toStdString();
    }
    actions.calls.clear();
    controller->mainMenus().last()->actions().first()->trigger();
    EXPECT_EQ(actions.calls, QStringList{u"openHelp"_s});
}

TEST_F(StatusItemControllerTest, WindowsGetTheSharedMenusAndHideTogether)
{
    // One window has a menu bar of its own and the other is a plain widget; hiding and showing
    // must reach both.
    QMainWindow first;
    QWidget second;
    controller->installMainMenu(&first);
    controller->installMainMenu(&second);
    ASSERT_NE(first.menuBar(), nullptr);
    QStringList titles;
    for (const QAction* action : first.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{u"Pindra"_s, u"Edit"_s, u"Window"_s, u"Help"_s}));
    // The same menu object hangs in the window's bar. A change to the shared menu therefore shows
    // in the windows that use it.
    EXPECT_EQ(first.menuBar()->actions().first()->menu(), controller->mainMenus().first());

    first.show();
    second.show();
    const QMenu* app = controller->mainMenus().first();
    auto trigger = [app](const QString& title) {
        for (QAction* action : app->actions()) {
            if (action->text() == title)
                action->trigger();
        }
    };
    trigger(u"Hide Pindra"_s);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    trigger(u"Show All"_s);
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
}

// The dashboard picks its own appearance on its view: the menu bar beside
// it and the menus opened from it follow, both ways.
TEST_F(StatusItemControllerTest, TheMenuBarFollowsTheAppearanceTheWindowsViewChose)
{
    QMainWindow window;
    auto* view = new QWidget;
    window.setCentralWidget(view);
    setWidgetAppearance(*view, darkAppearanceName);
    controller->installMainMenu(&window);
    QMenuBar* bar = window.menuBar();
    ASSERT_NE(bar, nullptr);
    // As wide as a small dashboard, so the picture shows the bar's ground.
    window.resize(640, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Takes the colour actually painted, which a style could draw differently from the palette.
    // The point is 4 pixels from the right edge at half height, clear of the titles on the left.
    const auto barGround = [bar] {
        const QImage image = bar->grab().toImage();
        return image.pixelColor(image.width() - 4, image.height() / 2);
    };
    for (const QString& appearance : {darkAppearanceName, lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        setWidgetAppearance(*view, appearance);
        const bool dark = appearance == darkAppearanceName;
        EXPECT_EQ(appearanceName(bar), appearance);
        EXPECT_EQ(bar->palette().color(QPalette::Window).lightnessF() < 0.5, dark);
        EXPECT_EQ(barGround().lightnessF() < 0.5, dark) << barGround().name().toStdString();
        QDir().mkpath(gallery::directory());
        bar->grab().save(gallery::directory() + "/window-menu-bar-" + appearance + ".png");
        QMenu* menu = controller->mainMenus().first();
        // Stands in for opening the menu. The menu is shared between windows, so it takes on an
        // appearance at the moment it is about to show.
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(appearanceName(menu), appearance);
    }
}

} // namespace
} // namespace pindra
