// What Pindra does on each real desktop the tests can start: sway, KWin
// (Plasma) and mutter (GNOME), the last two with their own portal back end.
// The same cases run on each; what a desktop gives differs, so each case
// says per desktop what it expects. A portal question that waits for a
// user's answer cannot be answered here: the stand-in portal's tests cover
// what follows an answer.

#include "PrivateWaylandDesktop.h"
#include "TextWindow.h"

#include "platform/HotKeys.h"
#include "platform/KeyInjector.h"
#include "platform/SessionLayers.h"
#include "platform/Workspace.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/linux/wayland/KWinWorkspace.h"
#include "platform/linux/wayland/PortalHotKeys.h"
#include "platform/linux/wayland/PortalKeyInjector.h"
#include "platform/linux/wayland/ToplevelWorkspace.h"
#include "platform/linux/wayland/UnavailableLayers.h"
#include "platform/linux/wayland/VirtualKeyboardInjector.h"
#include "shell/CompositorBindings.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::Desktop;

constexpr int waitMs = 15000;
constexpr int kDashboardOpensMs = 1500;
// V's key code, for a hot key.
constexpr quint32 kKeyV = 9;
const QString kAppId = u"org.pindra.TestTextWindow"_s;

Desktop desktop()
{
    return test::PrivateWaylandDesktop::current ? test::PrivateWaylandDesktop::current->desktop() : Desktop::sway;
}

// The pindra executable in the desktop, as the desktop starts it (Qt picks
// its platform itself), with a home of its own, on the tests' bus.
class RunningPindra {
public:
    ::testing::AssertionResult start()
    {
        if (!m_home.isValid())
            return ::testing::AssertionFailure() << "no home folder";
        for (const char* folder : {"data", "config/Pindra", "cache", "runtime"})
            QDir().mkpath(m_home.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_home.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile defaults(m_home.filePath(u"config/Pindra/defaults.json"_s));
        if (!defaults.open(QIODevice::WriteOnly) || defaults.write(R"({"hasCompletedOnboarding": true})") < 0)
            return ::testing::AssertionFailure() << "could not write the settings";
        defaults.close();

        const test::PrivateWaylandDesktop& session = *test::PrivateWaylandDesktop::current;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QT_QPA_PLATFORM"_s);
        environment.insert(u"WAYLAND_DISPLAY"_s, QString::fromUtf8(session.socket()));
        environment.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        environment.insert(u"XDG_CURRENT_DESKTOP"_s, QString::fromLatin1(test::desktopName(session.desktop())));
        if (!session.x11Display().isEmpty()) {
            environment.insert(u"DISPLAY"_s, QString::fromUtf8(session.x11Display()));
            environment.insert(u"XAUTHORITY"_s, QString::fromUtf8(session.xauthority()));
        }
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"runtime"_s));
        environment.insert(u"PINDRA_SECRET_STORE"_s, u"file"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            const QByteArray output = m_process.readAllStandardOutput();
            m_log += output;
            std::fwrite(output.constData(), 1, size_t(output.size()), stderr);
        });
        m_process.start(QStringLiteral(PINDRA_EXECUTABLE), {});
        if (!m_process.waitForStarted())
            return ::testing::AssertionFailure() << "pindra did not start";
        if (!QTest::qWaitFor(
                [] {
                    return QDBusConnection::sessionBus().interface()->isServiceRegistered(u"com.pindra.app"_s).value();
                },
                waitMs))
            return ::testing::AssertionFailure() << "Pindra never took its name on the session bus";
        // The dashboard opens a moment later and takes the focus: the
        // tests' windows open after it, as a user's would.
        QTest::qWait(kDashboardOpensMs);
        return ::testing::AssertionSuccess();
    }

    ~RunningPindra()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    // The newest clip as the application tells other programs.
    QVariantMap newestClip() const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(u"com.pindra.app"_s, u"/com/pindra/app/Intents"_s,
                                                           u"com.pindra.app.Intents"_s, u"GetRecentClips"_s);
        call << 1 << QString();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        const auto clips = qdbus_cast<QList<QVariantMap>>(reply.arguments().first().value<QDBusArgument>());
        return clips.isEmpty() ? QVariantMap() : clips.first();
    }

    const QByteArray& log() const { return m_log; }
    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_log;
};

// The windows of process `pid` that the window manager lists on an X
// display (mutter's XWayland, where Pindra runs on GNOME).
QList<unsigned long> windowsOf(const QByteArray& display, const QByteArray& authority, qint64 pid)
{
    qputenv("XAUTHORITY", authority);
    Display* x = XOpenDisplay(display.constData());
    qunsetenv("XAUTHORITY");
    if (!x)
        return {};
    const auto property = [x](Window window, const char* name, Atom type, unsigned long& count) {
        Atom actual = None;
        int format = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data);
        return data;
    };
    QList<unsigned long> found;
    unsigned long count = 0;
    if (unsigned char* data = property(DefaultRootWindow(x), "_NET_CLIENT_LIST", XA_WINDOW, count)) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            unsigned long pids = 0;
            if (unsigned char* owner = property(windows[i], "_NET_WM_PID", XA_CARDINAL, pids)) {
                if (pids == 1 && qint64(*reinterpret_cast<const unsigned long*>(owner)) == pid)
                    found << windows[i];
                XFree(owner);
            }
        }
        XFree(data);
    }
    XCloseDisplay(x);
    return found;
}

// A user's key presses, for a copy: sway and mutter take a client's copy
// only after input to it (the copy names the input event). Through the
// keys Pindra itself would send (sway's virtual keyboard, Plasma's portal,
// which gives them without asking), and at mutter, whose portal asks the
// user, through mutter's own remote desktop interface, which that portal
// uses.
class UserKeyboard {
public:
    UserKeyboard()
    {
        if (desktop() != Desktop::gnome) {
            m_keys = makeKeyInjector(m_preferences, m_secrets);
            return;
        }
        const QDBusMessage created = call(u"/org/gnome/Mutter/RemoteDesktop"_s, u"org.gnome.Mutter.RemoteDesktop"_s,
                                          u"CreateSession"_s, {});
        if (created.type() == QDBusMessage::ReplyMessage && !created.arguments().isEmpty())
            m_session = created.arguments().first().value<QDBusObjectPath>().path();
        if (!m_session.isEmpty() && call(m_session, kSession, u"Start"_s, {}).type() != QDBusMessage::ReplyMessage)
            m_session.clear();
    }

    ~UserKeyboard()
    {
        if (!m_session.isEmpty())
            call(m_session, kSession, u"Stop"_s, {});
    }

    bool isValid() const { return !m_session.isEmpty() || (m_keys && m_keys->isAvailable()); }

    // Presses Left, which changes nothing in the tests' window.
    void pressLeft()
    {
        if (m_keys) {
            m_keys->press(Qt::Key_Left);
            return;
        }
        for (const bool down : {true, false})
            call(m_session, kSession, u"NotifyKeyboardKeysym"_s, {quint32(XK_Left), down});
    }

private:
    static inline const QString kSession = u"org.gnome.Mutter.RemoteDesktop.Session"_s;

    static QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(u"org.gnome.Mutter.RemoteDesktop"_s, path, interface,
                                                              method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 3000);
    }

    InMemoryPreferences m_preferences;
    FakeSecretStore m_secrets;
    std::unique_ptr<KeyInjector> m_keys;
    QString m_session;
};

// A copy in a Wayland window of the test's own reaches the history of the
// running application, with the window's application as its source where
// the desktop tells which window is in front.
TEST(DesktopSessionTest, aCopyInAWaylandWindowBecomesAClipWithItsSource)
{
    RunningPindra pindra;
    ASSERT_TRUE(pindra.start());
    // Made before the window, so the seat has a keyboard when it opens.
    UserKeyboard keyboard;
    ASSERT_TRUE(keyboard.isValid()) << "no keys can be pressed on this desktop";
    test::TextWindow window;
    ASSERT_TRUE(window.open(kAppId, u"Copy source"_s));
    // A new keyboard's first key may only announce it to the window.
    for (int i = 0; i < 10 && !window.pressedKeyWithin(500); ++i)
        keyboard.pressLeft();
    ASSERT_TRUE(window.pressedKey());
    window.copy(u"copied on %1"_s.arg(QString::fromLatin1(test::desktopName(desktop()))));
    QVariantMap clip;
    const bool captured = QTest::qWaitFor(
        [&] {
            clip = pindra.newestClip();
            return clip.value(u"content"_s).toString().startsWith(u"copied on"_s);
        },
        waitMs);
    ASSERT_TRUE(captured) << "the newest clip was " << clip.value(u"content"_s).toString().toStdString();
    // GNOME tells no application which window is in front: the clip is
    // named after its kind.
    EXPECT_EQ(clip.value(u"sourceApp"_s).toString(), desktop() == Desktop::gnome ? u"Clipboard"_s : kAppId);
}

// Paste's key: where the compositor or its portal gives a keyboard without
// asking (sway's virtual keyboard, Plasma's RemoteDesktop portal) Ctrl+V
// reaches the focused window; GNOME's portal asks the user (its dialog
// waits unanswered here), so the wait ends after a few seconds and the
// paste reports that no key went.
TEST(DesktopSessionTest, thePasteKeyReachesTheFocusedWindowOrIsReportedUndelivered)
{
    InMemoryPreferences preferences;
    FakeSecretStore secrets;
    const std::unique_ptr<KeyInjector> keys = makeKeyInjector(preferences, secrets);
    if (desktop() == Desktop::sway)
        ASSERT_NE(dynamic_cast<VirtualKeyboardInjector*>(keys.get()), nullptr);
    else
        ASSERT_NE(dynamic_cast<PortalKeyInjector*>(keys.get()), nullptr);
    bool refused = false;
    keys->setRefusedHandler([&] { refused = true; });

    test::TextWindow window;
    ASSERT_TRUE(window.open(kAppId, u"Paste target"_s));
    // Another application holds the clip where the compositor lets one
    // take the clipboard unfocused (data-control); on GNOME the window does.
    QProcess owner;
    if (desktop() == Desktop::gnome) {
        window.copy(u"pasted from the clipboard"_s);
    } else {
        owner.start(u"wl-copy"_s, {u"--foreground"_s, u"pasted from the clipboard"_s});
        ASSERT_TRUE(owner.waitForStarted(waitMs));
    }
    const auto stopOwner = qScopeGuard([&] {
        owner.kill();
        owner.waitForFinished(waitMs);
    });
    QTest::qWait(300);
    keys->press(Qt::Key_V, Qt::ControlModifier);
    if (desktop() == Desktop::gnome) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return refused; }, PortalKeyInjector::kWaitLimitMs + 2000));
        EXPECT_FALSE(window.showsWithin(u"pasted from the clipboard"_s, 500));
        return;
    }
    EXPECT_TRUE(window.shows(u"pasted from the clipboard"_s));
    // Pastes in a row, each as one Ctrl+V: keys that reach the window out
    // of order type a bare "v" or nothing.
    QString shown = u"pasted from the clipboard"_s;
    for (int paste = 2; paste <= 10; ++paste) {
        SCOPED_TRACE(paste);
        keys->press(Qt::Key_V, Qt::ControlModifier);
        shown += u"pasted from the clipboard"_s;
        ASSERT_TRUE(window.shows(shown));
    }
    EXPECT_FALSE(refused);
}

// Global hot keys: Plasma 5.27's portal answers a bind with nothing bound,
// GNOME 43 has no GlobalShortcuts portal and sway none without a portal: on
// each, the hot keys say they are unavailable (the settings then show the
// D-Bus lines to bind in the desktop), and such a line run as the desktop
// runs it reaches the running application: its clip list opens (comes to
// the front where the desktop tells which window is in front).
TEST(DesktopSessionTest, hotKeysWithoutTheDesktopsBindingFallBackToTheBusLines)
{
    const std::unique_ptr<HotKeys> hotKeys = makeHotKeys([](quint32) { return u"Open the clip list"_s; });
    if (desktop() == Desktop::kde) {
        ASSERT_NE(dynamic_cast<PortalHotKeys*>(hotKeys.get()), nullptr);
        bool answered = false;
        QObject::connect(hotKeys.get(), &HotKeys::desktopAnswered, [&] { answered = true; });
        const HotKeys::Registration registration = hotKeys->registerHotKey(
            kKeyV, CarbonModifier::control | CarbonModifier::shift, 1);
        EXPECT_EQ(registration.status, HotKeys::statusOk);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, waitMs)) << "the portal never answered the bind";
        EXPECT_EQ(hotKeys->desktopTrigger(1), std::nullopt);
    } else {
        EXPECT_NE(dynamic_cast<UnavailableHotKeys*>(hotKeys.get()), nullptr);
    }
    EXPECT_FALSE(hotKeys->isAvailable());

    // On sway the seat has a keyboard only once a client made one.
    UserKeyboard keyboard;
    const std::unique_ptr<Workspace> workspace = makeWorkspace();
    RunningPindra pindra;
    ASSERT_TRUE(pindra.start());
    test::TextWindow window;
    ASSERT_TRUE(window.open(kAppId, u"In front"_s));
    const auto front = [&] {
        const std::optional<RunningApplication> app = workspace->frontmostApplication();
        return app ? app->bundleIdentifier.value_or(QString()) : QString();
    };
    if (desktop() != Desktop::gnome) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return front() == kAppId; }, waitMs)) << front().toStdString();
    }
    // GNOME tells no application which window is in front, but lists the
    // windows of Pindra, an X11 client there.
    const test::PrivateWaylandDesktop& session = *test::PrivateWaylandDesktop::current;
    const auto pindraWindows = [&] {
        return windowsOf(session.x11Display(), session.xauthority(), pindra.processId());
    };
    const QList<unsigned long> before = desktop() == Desktop::gnome ? pindraWindows() : QList<unsigned long>();
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(u"/bin/sh"_s, {u"-c"_s, compositor_bindings::command(ShortcutAction::menuBarPopover)});
    ASSERT_TRUE(shell.waitForFinished(waitMs));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAll().toStdString();
    if (desktop() != Desktop::gnome) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return front() == u"com.pindra.app"_s; }, waitMs)) << front().toStdString();
        return;
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const unsigned long window : pindraWindows()) {
                if (!before.contains(window))
                    return true;
            }
            return false;
        },
        waitMs))
        << "no new window of Pindra's; it had " << before.size();
}

// The application of the window in front: sway's toplevel list, KWin's
// script on Plasma; GNOME tells it no application.
TEST(DesktopSessionTest, theFrontWindowsApplicationIsKnownWhereTheDesktopTellsIt)
{
    // On sway the seat has a keyboard only once a client made one.
    std::unique_ptr<VirtualKeyboardInjector> keyboard;
    if (desktop() == Desktop::sway)
        keyboard = std::make_unique<VirtualKeyboardInjector>();
    const std::unique_ptr<Workspace> workspace = makeWorkspace();
    switch (desktop()) {
    case Desktop::sway:
        ASSERT_NE(dynamic_cast<ToplevelWorkspace*>(workspace.get()), nullptr);
        break;
    case Desktop::kde:
        ASSERT_NE(dynamic_cast<KWinWorkspace*>(workspace.get()), nullptr);
        break;
    case Desktop::gnome:
        EXPECT_NE(dynamic_cast<UnavailableWorkspace*>(workspace.get()), nullptr);
        return;
    }
    const auto front = [&] {
        const std::optional<RunningApplication> app = workspace->frontmostApplication();
        return app ? app->bundleIdentifier.value_or(QString()) + u" | "_s + app->windowTitle.value_or(QString())
                   : u"(none)"_s;
    };
    test::TextWindow first;
    ASSERT_TRUE(first.open(u"org.pindra.FirstWindow"_s, u"First"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return front() == u"org.pindra.FirstWindow | First"_s; }, waitMs))
        << front().toStdString();
    test::TextWindow second;
    ASSERT_TRUE(second.open(u"org.pindra.SecondWindow"_s, u"Second"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return front() == u"org.pindra.SecondWindow | Second"_s; }, waitMs))
        << front().toStdString();
    second.retitle(u"Second, renamed"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return front() == u"org.pindra.SecondWindow | Second, renamed"_s; }, waitMs))
        << front().toStdString();
}

} // namespace
} // namespace pindra
