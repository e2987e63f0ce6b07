// A first start as a user meets it: the pindra executable in a fresh home on
// a private Xvfb with openbox shows onboarding; the test walks it with real
// keys (XTest), turns on launch at login and picks a history size, and then
// finds both in the settings file and the autostart entry in the home.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>

#include "x11/PrivateDesktop.h"

namespace pindra {
namespace {

QByteArray displayName;
QString pindraExecutable;
// The screen, "1366x768" unless the command line names another.
QByteArray screenSize = "1366x768";

using test::waitFor;

void press(Display* x, KeySym key)
{
    test::pressKeys(x, {}, key);
    // Each key is handled before the next: pages change in between.
    QTest::qWait(250);
}

// The screen as it is, to the gallery.
void saveScreen(Display* x, const QString& name)
{
    const int width = DisplayWidth(x, DefaultScreen(x));
    const int height = DisplayHeight(x, DefaultScreen(x));
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return;
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int column = 0; column < width; ++column)
            picture.setPixel(column, y, QRgb(XGetPixel(image, column, y)));
    XDestroyImage(image);
    QDir().mkpath(QStringLiteral(PINDRA_GALLERY_DIR));
    picture.save(QStringLiteral(PINDRA_GALLERY_DIR "/") + name + QStringLiteral(".png"));
}

QJsonObject readDefaults(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(OnboardingX11Test, FreshHomeWalksOnboardingWithKeysAndStoresTheChoices)
{
    Display* x = XOpenDisplay(displayName.constData());
    ASSERT_NE(x, nullptr);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromLatin1(displayName));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("HOME", home.path());
    // The home's own folders: ~/.config and ~/.local/share.
    environment.remove("XDG_CONFIG_HOME");
    environment.remove("XDG_DATA_HOME");
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("PINDRA_SECRET_STORE", "file");
    // No session bus, hence no accessibility bus: "Grant access" shows.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    environment.remove("WAYLAND_DISPLAY");
    QProcess pindra;
    pindra.setProcessEnvironment(environment);
    pindra.setProcessChannelMode(QProcess::MergedChannels);
    pindra.start(pindraExecutable, {});
    ASSERT_TRUE(pindra.waitForStarted());

    Window window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = test::findViewableWindow(x, DefaultRootWindow(x), "Pindra")) != 0; }))
        << "no onboarding window: " << pindra.readAll().toStdString();
    // The window has the keys once the window manager has focused it.
    ASSERT_TRUE(waitFor([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x, &focus, &revert);
        return focus == window;
    })) << "the onboarding window did not take the focus";
    QTest::qWait(300);
    saveScreen(x, QStringLiteral("onboarding-x11-welcome-") + QString::fromLatin1(screenSize));

    press(x, XK_Return); // Welcome -> Shortcuts, focus on "Grant access"
    press(x, XK_Tab); // the launch-at-login switch
    press(x, XK_space); // on
    saveScreen(x, QStringLiteral("onboarding-x11-setup-") + QString::fromLatin1(screenSize));
    press(x, XK_Return); // -> History, focus on the size slider
    press(x, XK_Right); // 250
    press(x, XK_Right); // 500
    saveScreen(x, QStringLiteral("onboarding-x11-history-") + QString::fromLatin1(screenSize));
    const QString defaults = home.filePath(".config/Pindra/defaults.json");
    EXPECT_FALSE(readDefaults(defaults).contains("historyLimit")) << "nothing is stored before the finish";
    press(x, XK_Return); // Start using Pindra

    ASSERT_TRUE(waitFor([&] { return readDefaults(defaults).value("hasCompletedOnboarding").toBool(); }))
        << pindra.readAll().toStdString();
    const QJsonObject stored = readDefaults(defaults);
    EXPECT_EQ(stored.value("historyLimit").toInteger(), 500);
    EXPECT_TRUE(stored.value("launchAtLogin").toBool());
    const QString autostart = home.filePath(".config/autostart/com.pindra.app.desktop");
    EXPECT_TRUE(QFile::exists(autostart)) << "launch at login chosen, but nothing starts at login";
    EXPECT_TRUE(waitFor([&] { return test::findViewableWindow(x, DefaultRootWindow(x), "Pindra") != window; }))
        << "the onboarding window stayed";

    ::kill(pindra.processId(), SIGTERM);
    ASSERT_TRUE(pindra.waitForFinished(15000));
    EXPECT_EQ(pindra.exitCode(), 0) << pindra.readAll().toStdString();
    XCloseDisplay(x);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (argc < 2) {
        fprintf(stderr, "usage: %s <pindra executable> [<width>x<height>]\n", argv[0]);
        return 1;
    }
    pindra::pindraExecutable = QString::fromLocal8Bit(argv[1]);
    if (argc > 2)
        pindra::screenSize = argv[2];
    pindra::test::PrivateDesktop desktop;
    if (!desktop.start(280, pindra::test::PrivateDesktop::WindowManager::openbox, pindra::screenSize + "x24"))
        return 1;
    pindra::displayName = desktop.name();
    QCoreApplication app(argc, argv);
    if (!desktop.waitForWindowManager(15000))
        return 1;
    return RUN_ALL_TESTS();
}
