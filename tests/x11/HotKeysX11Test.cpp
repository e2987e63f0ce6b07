// Global hot keys against a real X server: a private Xvfb, key presses made
// with XTest, and a second client that holds a grab of its own.

#include "shell/ShortcutRegistrar.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/linux/X11HotKeys.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11/PrivateDesktop.h"

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Registers hot keys through X11HotKeys and checks them from outside. The fixture opens a
// connection of its own to the same server, types on it with XTest or holds a grab on it, and the
// events come back through Qt's event loop as posted notifications or pressed signals. The tests
// therefore wait by running that loop. main starts the server and fills in this name before any
// test runs, and the tests share the one server, so keyboard state and grabs carry over unless
// they are undone.
QByteArray displayName;

class HotKeysX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_x = XOpenDisplay(displayName.constData());
        ASSERT_NE(m_x, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(m_x, &event, &error, &major, &minor));
        m_preferences.setValue(u"hasCompletedOnboarding"_s, true);
        // Posts are collected in order of arrival and are not cleared within a test, so
        // waitForPosts takes the running total and not the number of new posts.
        QObject::connect(&m_notifications, &NotificationCenter::posted,
                         [this](const QString& name, const QVariant& object) {
                             m_posted << std::pair{name, object};
                         });
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp failed to open the display, and XCloseDisplay must not be
        // given null.
        if (m_x)
            XCloseDisplay(m_x);
    }

    void type(const QList<KeySym>& modifiers, KeySym key) { test::pressKeys(m_x, modifiers, key); }

    bool waitForPosts(qsizetype count)
    {
        // Runs the event loop until the total is reached or five seconds have passed; it returns
        // true at once if enough posts are already there.
        return QTest::qWaitFor([&] { return m_posted.size() >= count; }, 5000);
    }

    Display* m_x = nullptr;
    InMemoryPreferences m_preferences;
    NotificationCenter m_notifications;
    QList<std::pair<QString, QVariant>> m_posted;
};

TEST_F(HotKeysX11Test, PressedHotKeysPostTheirNotifications)
{
    X11HotKeys keys(displayName);
    ASSERT_TRUE(keys.hasDisplay());
    ShortcutRegistrar registrar(keys, m_preferences, m_notifications);
    registrar.registerHotKeys();
    ASSERT_TRUE(registrar.shortcutFailures().isEmpty())
        << registrar.shortcutFailures().values().join(u", ").toStdString();

    type({XK_Super_L, XK_Shift_L}, XK_v);
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_EQ(m_posted.last(), (std::pair<QString, QVariant>{u"ToggleCursorPopup"_s, {}}));

    type({XK_Control_L, XK_Super_L}, XK_1);
    ASSERT_TRUE(waitForPosts(2));
    // The object carries the position counted from zero: key 1 gives 0, and key 0, pressed below,
    // stands for the tenth and gives 9.
    EXPECT_EQ(m_posted.last(), (std::pair<QString, QVariant>{u"QuickPasteRecent"_s, 0}));

    // With CapsLock on, the hot key still works.
    type({}, XK_Caps_Lock);
    type({XK_Control_L, XK_Super_L}, XK_0);
    // CapsLock is a toggle in the server. This second press turns it off again, so the later
    // presses and tests start without it.
    type({}, XK_Caps_Lock);
    ASSERT_TRUE(waitForPosts(3));
    EXPECT_EQ(m_posted.last(), (std::pair<QString, QVariant>{u"QuickPasteRecent"_s, 9}));

    // Unregistered, the key goes to the focused client again.
    registrar.unregisterHotKeys();
    type({XK_Super_L, XK_Shift_L}, XK_v);
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // in which a wrong post could arrive.
    QTest::qWait(300);
    EXPECT_EQ(m_posted.size(), 3);

    // Another key without a hot key posts nothing.
    registrar.registerHotKeys();
    type({XK_Super_L, XK_Shift_L}, XK_b);
    QTest::qWait(300);
    EXPECT_EQ(m_posted.size(), 3);
}

TEST_F(HotKeysX11Test, CombinationGrabbedByAnotherClientIsAConflict)
{
    // The other client holds Super+Shift+V.
    XGrabKey(m_x, XKeysymToKeycode(m_x, XK_v), ShiftMask | Mod4Mask, DefaultRootWindow(m_x), False, GrabModeAsync,
             GrabModeAsync);
    // Xlib buffers requests. The grab has to reach the server before X11HotKeys asks for the same
    // keys on another connection, or the order of the two would be open.
    XSync(m_x, False);

    X11HotKeys keys(displayName);
    ShortcutRegistrar registrar(keys, m_preferences, m_notifications);
    registrar.registerHotKeys();
    // The comparison is with the whole hash, so it also proves that no other action failed to
    // register.
    EXPECT_EQ(registrar.shortcutFailures(),
              (QHash<ShortcutAction, QString>{
                  {ShortcutAction::cursorHUD, u"Shift+Super+V is already taken by another app"_s}}));

    // The actions after it still got theirs.
    type({XK_Super_L, XK_Alt_L}, XK_v);
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_EQ(m_posted.last(), (std::pair<QString, QVariant>{u"TogglePopover"_s, {}}));

    registrar.unregisterHotKeys();
    // Key code 9 is V, and 0x300 is 0x200 for Shift plus 0x100 for Super. The registrar's own hot
    // keys are released first, so the conflict reported here comes from the other client's grab.
    EXPECT_EQ(registrar.shortcutConflict(u"Shift+Super+V"_s, 9, 0x300, ShortcutAction::cursorHUD),
              u"Another app is already using Shift+Super+V."_s);
    EXPECT_EQ(registrar.shortcutConflict(u"Shift+Super+P"_s, 35, 0x300, ShortcutAction::incognito), std::nullopt);

    // The refused registration took nothing from the other client.
    XUngrabKey(m_x, XKeysymToKeycode(m_x, XK_v), ShiftMask | Mod4Mask, DefaultRootWindow(m_x));
    XSync(m_x, False);
    EXPECT_EQ(registrar.shortcutConflict(u"Shift+Super+V"_s, 9, 0x300, ShortcutAction::cursorHUD), std::nullopt);
}

TEST_F(HotKeysX11Test, APressTellsWhereThePointerWasWhileItIsDelivered)
{
    X11HotKeys keys(displayName);
    ASSERT_TRUE(keys.registerHotKey(9, CarbonModifier::shift | CarbonModifier::command, 1).ref);
    ASSERT_TRUE(keys.registerHotKey(18, CarbonModifier::control | CarbonModifier::command, 2).ref);
    QList<std::pair<quint32, std::optional<QPoint>>> told;
    bool nest = false;
    QObject::connect(&keys, &HotKeys::pressed, [&](quint32 identifier) {
        // The place is read inside the slot because pointerAtPress has a value only while a press
        // is being delivered.
        told << std::pair{identifier, keys.pointerAtPress()};
        if (identifier == 1 && nest) {
            // A second press delivered while this one's slot runs the loop.
            XTestFakeMotionEvent(m_x, -1, 7, 9, CurrentTime);
            type({XK_Control_L, XK_Super_L}, XK_1);
            // This wait runs the event loop inside the slot, so the second press calls the same
            // lambda again. Its identifier is 2, so it does not nest further.
            ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 5000));
            EXPECT_EQ(told.last(), (std::pair<quint32, std::optional<QPoint>>{2, QPoint(7, 9)}));
            // Recorded a second time after the nested delivery, which makes the outer press both
            // the first and the third entry.
            told << std::pair{identifier, keys.pointerAtPress()};
        }
    });

    for (const QPoint place : {QPoint(0, 0), QPoint(321, 123), QPoint(799, 599)}) {
        SCOPED_TRACE(place.x());
        told.clear();
        XTestFakeMotionEvent(m_x, -1, place.x(), place.y(), CurrentTime);
        type({XK_Super_L, XK_Shift_L}, XK_v);
        // Moved on before the press is read: the press still has its place.
        XTestFakeMotionEvent(m_x, -1, 400, 300, CurrentTime);
        // Sends the motion and both key steps to the server and waits until it has processed them,
        // before the event loop gets to read the press.
        XSync(m_x, False);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000));
        EXPECT_EQ(told, (QList<std::pair<quint32, std::optional<QPoint>>>{{1, place}}));
        // Shows that the pointer really had moved away, so the place told above cannot have come
        // from asking for the current position.
        EXPECT_EQ(QCursor::pos(), QPoint(400, 300));
        EXPECT_EQ(keys.pointerAtPress(), std::nullopt);
    }

    nest = true;
    told.clear();
    XTestFakeMotionEvent(m_x, -1, 50, 60, CurrentTime);
    type({XK_Super_L, XK_Shift_L}, XK_v);
    // The outer slot may itself wait up to five seconds for the nested press, so this limit is
    // longer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 3; }, 10000));
    // The outer press has its own place back once the nested one is done.
    EXPECT_EQ(told, (QList<std::pair<quint32, std::optional<QPoint>>>{
                        {1, QPoint(50, 60)}, {2, QPoint(7, 9)}, {1, QPoint(50, 60)}}));
    EXPECT_EQ(keys.pointerAtPress(), std::nullopt);
}

TEST_F(HotKeysX11Test, KeyNamesComeFromTheLayout)
{
    X11HotKeys keys(displayName);
    EXPECT_EQ(ShortcutOption::keyName(9, &keys), u"V"_s);
    EXPECT_EQ(ShortcutOption::keyName(43, &keys), u","_s);
    // The identifier holds the key code and then the modifiers: 0 is the A key and 256, or 0x100,
    // is Super.
    EXPECT_EQ(ShortcutOption::from(u"custom_0_256"_s, &keys)->displayName, u"Super+A"_s);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    pindra::test::PrivateDesktop desktop;
    // Without a window manager no other client of that kind grabs key combinations on this server.
    if (!desktop.start(200, pindra::test::PrivateDesktop::WindowManager::none))
        return 1;
    pindra::displayName = desktop.name();
    // Qt on the same display, unscaled: where the pointer was at a press is
    // then told in Qt's coordinates.
    qputenv("DISPLAY", desktop.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    // Qt picks its platform and display when this object is built, so the environment has to be
    // set by now. It is declared after the desktop and so is destroyed before it.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
