// The application as a user starts it: the pindra executable on a private
// Xvfb with openbox, a tray owned by the test, the panel hot keys pressed
// with XTest, and a SIGTERM at the end that must leave the history written.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11/PrivateDesktop.h"

namespace pindra {
namespace {

QByteArray displayName;
QString pindraExecutable;
// The tray item docks once the application has one.
constexpr bool kExpectsTrayItem = true;

using test::waitFor;

// A viewable window named `name` anywhere under the root.
bool hasViewableWindow(Display* x, Window parent, const QByteArray& name)
{
    return test::findViewableWindow(x, parent, name) != 0;
}

// The system tray as the test sees it: owns the tray selection and records
// dock requests.
class TrayOwner {
public:
    explicit TrayOwner(Display* x)
        : m_x(x)
    {
        m_window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
        XSetSelectionOwner(x, selection, m_window, CurrentTime);
        XEvent manager{};
        manager.xclient.type = ClientMessage;
        manager.xclient.window = DefaultRootWindow(x);
        manager.xclient.message_type = XInternAtom(x, "MANAGER", False);
        manager.xclient.format = 32;
        manager.xclient.data.l[0] = CurrentTime;
        manager.xclient.data.l[1] = long(selection);
        manager.xclient.data.l[2] = long(m_window);
        XSendEvent(x, DefaultRootWindow(x), False, StructureNotifyMask, &manager);
        XSync(x, False);
    }

    // Reads pending events; true once a dock request has come.
    bool docked()
    {
        const Atom opcode = XInternAtom(m_x, "_NET_SYSTEM_TRAY_OPCODE", False);
        while (XPending(m_x)) {
            XEvent event;
            XNextEvent(m_x, &event);
            if (event.type == ClientMessage && event.xclient.message_type == opcode && event.xclient.data.l[1] == 0)
                m_docked = true;
        }
        return m_docked;
    }

private:
    Display* m_x;
    Window m_window = 0;
    bool m_docked = false;
};

TEST(ShellX11Test, StartsShowsThePanelsOnTheirKeysAndWritesTheHistoryOnSigterm)
{
    Display* x = XOpenDisplay(displayName.constData());
    ASSERT_NE(x, nullptr);
    TrayOwner tray(x);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath("config");
    const QString data = home.filePath("data");
    const QString runtime = home.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(config + "/Pindra"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile defaults(config + "/Pindra/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(R"({"hasCompletedOnboarding": true})");
    defaults.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromLatin1(displayName));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("XDG_DATA_HOME", data);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("PINDRA_SECRET_STORE", "file");
    // No session bus: the application must run without one.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    environment.remove("WAYLAND_DISPLAY");
    QProcess pindra;
    pindra.setProcessEnvironment(environment);
    pindra.setProcessChannelMode(QProcess::MergedChannels);
    pindra.start(pindraExecutable, {});
    ASSERT_TRUE(pindra.waitForStarted());

    const auto shows = [&](const QByteArray& name) {
        return waitFor([&] { return hasViewableWindow(x, DefaultRootWindow(x), name); });
    };
    EXPECT_TRUE(shows("Pindra")) << "the dashboard did not open";
    if (kExpectsTrayItem) {
        EXPECT_TRUE(waitFor([&] { return tray.docked(); })) << "the tray item did not dock";
    }

    EXPECT_FALSE(hasViewableWindow(x, DefaultRootWindow(x), "Pindra Cursor Popup"));
    test::pressKeys(x, {XK_Super_L, XK_Shift_L}, XK_v);
    EXPECT_TRUE(shows("Pindra Cursor Popup")) << "no cursor popup";
    test::pressKeys(x, {XK_Super_L, XK_Alt_L}, XK_v);
    EXPECT_TRUE(shows("Pindra Clip List")) << "no popover";

    ::kill(pindra.processId(), SIGTERM);
    ASSERT_TRUE(pindra.waitForFinished(15000));
    EXPECT_EQ(pindra.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pindra.exitCode(), 0) << pindra.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(data + "/Pindra/history.json")) << pindra.readAll().toStdString();
    XCloseDisplay(x);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Windows come and go while the test walks the tree: a window gone
    // between listing and reading is simply skipped.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (argc < 2) {
        fprintf(stderr, "usage: %s <pindra executable>\n", argv[0]);
        return 1;
    }
    pindra::pindraExecutable = QString::fromLocal8Bit(argv[1]);
    pindra::test::PrivateDesktop desktop;
    if (!desktop.start(260))
        return 1;
    pindra::displayName = desktop.name();
    QCoreApplication app(argc, argv);
    if (!desktop.waitForWindowManager(15000))
        return 1;
    return RUN_ALL_TESTS();
}
