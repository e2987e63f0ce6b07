// The panels as a user meets them on a plain X11 desktop: the pindra
// executable on a private Xvfb (1440 x 900, or the size named after the
// executable's path) with openbox and no compositing manager, its own session bus (the test runs under
// dbus-run-session) with the accessibility bus on it, and a history seeded with a masked secret. The test looks at the
// screen's pixels, presses keys with XTest, starts pindra a second time and reads the accessibility tree over the bus.

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/SecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atspi/atspi.h>

#include "x11/PrivateDesktop.h"
#include "x11/AccessibilityBus.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace pindra {
namespace {

QByteArray displayName;
QString pindraExecutable;
QSize screenSize(1440, 900);
const QString kSecret = QStringLiteral("hunter2-vault-passphrase");
const QString kPlain = QStringLiteral("Invoice 2291 for Acme");

using test::applicationOf;
using test::waitFor;

// ---- The X server as the test reads it

bool isViewable(Display* x, Window window)
{
    XWindowAttributes attributes;
    return window && XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

// The viewable window named `name`; 0 when there is none.
Window findViewable(Display* x, const QByteArray& name)
{
    return test::findViewableWindow(x, DefaultRootWindow(x), name);
}

QRect frameOnScreen(Display* x, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes))
        return {};
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    return {rootX, rootY, attributes.width, attributes.height};
}

Window activeWindow(Display* x)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    Window active = 0;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &remaining, &value)
            == Success
        && value && count == 1)
        active = *reinterpret_cast<unsigned long*>(value);
    if (value)
        XFree(value);
    return active;
}

// What is on the screen in `area`, as the user sees it.
QImage screenshot(Display* x, const QRect& area)
{
    XImage* image = XGetImage(x, DefaultRootWindow(x), area.x(), area.y(), unsigned(area.width()),
                              unsigned(area.height()), AllPlanes, ZPixmap);
    QImage picture(area.size(), QImage::Format_RGB32);
    if (!image)
        return {};
    for (int row = 0; row < area.height(); ++row) {
        for (int column = 0; column < area.width(); ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            picture.setPixel(column, row, qRgb(int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)));
        }
    }
    XDestroyImage(image);
    return picture;
}

void saveToGallery(const QImage& picture, const QString& name)
{
    const QString folder = QStringLiteral(PINDRA_GALLERY_DIR);
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString hex(QRgb colour)
{
    return QColor(colour).name();
}

// Along each straight edge of the panel, half way: the outermost pixel is
// the panel's own background (as a few pixels further in), never the black
// of a see-through margin without a compositor.
void expectEdgesMatchTheBackground(const QImage& picture, const QString& panel)
{
    const int w = picture.width(), h = picture.height();
    struct Edge {
        const char* name;
        QPoint outer, inner;
    };
    const Edge edges[] = {
        {"left", QPoint(0, h / 2), QPoint(6, h / 2)},
        {"right", QPoint(w - 1, h / 2), QPoint(w - 7, h / 2)},
        {"top", QPoint(w / 2, 0), QPoint(w / 2, 6)},
        {"bottom", QPoint(w / 2, h - 1), QPoint(w / 2, h - 7)},
    };
    for (const Edge& edge : edges) {
        const QRgb outer = picture.pixel(edge.outer);
        const QRgb inner = picture.pixel(edge.inner);
        EXPECT_GT(qRed(outer) + qGreen(outer) + qBlue(outer), 3 * 60)
            << panel.toStdString() << ", " << edge.name << " edge: " << hex(outer).toStdString();
        EXPECT_TRUE(near(outer, inner, 40)) << panel.toStdString() << ", " << edge.name << " edge "
                                            << hex(outer).toStdString() << " against " << hex(inner).toStdString();
    }
}

// ---- The accessibility bus

// Every name, description and text of `element` and all below it.
void collectTexts(AtspiAccessible* element, QStringList& texts, int depth, int& budget)
{
    if (!element || depth > 60 || --budget < 0)
        return;
    for (gchar* (*read)(AtspiAccessible*, GError**) : {atspi_accessible_get_name, atspi_accessible_get_description}) {
        if (gchar* text = read(element, nullptr)) {
            if (*text)
                texts << QString::fromUtf8(text);
            g_free(text);
        }
    }
    if (AtspiText* text = atspi_accessible_get_text_iface(element)) {
        const gint count = atspi_text_get_character_count(text, nullptr);
        if (gchar* content = count > 0 ? atspi_text_get_text(text, 0, count, nullptr) : nullptr) {
            texts << QString::fromUtf8(content);
            g_free(content);
        }
        g_object_unref(text);
    }
    const gint children = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        collectTexts(child, texts, depth + 1, budget);
        if (child)
            g_object_unref(child);
    }
}

QStringList accessibleTextsOf(qint64 pid)
{
    QStringList texts;
    AtspiAccessible* app = applicationOf(pid);
    if (!app)
        return texts;
    int budget = 20000;
    collectTexts(app, texts, 0, budget);
    g_object_unref(app);
    return texts;
}

bool holds(const QStringList& texts, const QString& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(part); });
}

// ---- The application

class PanelsX11Test : public ::testing::Test {
protected:
    static inline QTemporaryDir* home = nullptr;
    static inline QProcess* app = nullptr;
    static inline Display* x = nullptr;

    static QString path(const QString& relative) { return home->filePath(relative); }

    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(displayName));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("HOME", home->path());
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_CACHE_HOME", path("cache"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("PINDRA_SECRET_STORE", "file");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // A history with a masked secret, sealed as the application seals it.
    static void seedHistory()
    {
        qputenv("HOME", QFile::encodeName(home->path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("PINDRA_SECRET_STORE", "file");
        const AppPaths paths;
        std::unique_ptr<SecretStore> secrets = makeSecretStore(paths.storeFolder());
        SecureStore secureStore(*secrets);
        InMemoryPreferences preferences;
        FakeClock clock;
        ManualScheduler scheduler{clock};
        ManualExecutor executor;
        NotificationCenter notifications;
        ClipboardManager manager(ClipboardManager::Dependencies{preferences, secureStore, clock, scheduler, executor,
                                                                notifications, paths.dataHome()});
        const Date now = SystemClock::instance().now();
        ClipboardItem secret;
        secret.content = kSecret;
        secret.timestamp = now.addingSeconds(-30);
        secret.isSensitive = true;
        ClipboardItem plain;
        plain.content = kPlain;
        plain.timestamp = now.addingSeconds(-60);
        manager.setItems({secret, plain});
        manager.saveHistory(true);
        ASSERT_TRUE(QFile::exists(paths.storeFolder() + "/history.json"));
    }

    static void SetUpTestSuite()
    {
        home = new QTemporaryDir;
        ASSERT_TRUE(home->isValid());
        for (const char* folder : {"data", "config/Pindra", "cache", "runtime"})
            ASSERT_TRUE(QDir().mkpath(path(QString::fromLatin1(folder))));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile defaults(path("config/Pindra/defaults.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"hasCompletedOnboarding": true})");
        defaults.close();
        seedHistory();

        x = XOpenDisplay(displayName.constData());
        ASSERT_NE(x, nullptr);
        app = new QProcess;
        app->setProcessEnvironment(environment());
        app->setProcessChannelMode(QProcess::ForwardedChannels);
        app->start(pindraExecutable, {});
        ASSERT_TRUE(app->waitForStarted());
        ASSERT_TRUE(waitFor([] { return findViewable(x, "Pindra") != 0; }, 20000)) << "the dashboard did not open";
    }

    static void TearDownTestSuite()
    {
        if (app) {
            app->terminate();
            app->waitForFinished(10000);
            delete app;
            app = nullptr;
        }
        if (x)
            XCloseDisplay(x);
        x = nullptr;
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(app->state(), QProcess::Running);
        // A panel closed by the test before gives the focus back to the
        // dashboard through the window manager, which on a busy machine can
        // arrive after the next panel opened and take the focus from it.
        // Hand-backs can come in more than one step: wait until the focus
        // has stayed on the dashboard for a moment.
        const Window dashboard = findViewable(x, "Pindra");
        QElapsedTimer steady;
        (void)waitFor(
            [&] {
                if (activeWindow(x) != dashboard)
                    steady.invalidate();
                else if (!steady.isValid())
                    steady.start();
                return steady.isValid() && steady.elapsed() >= 300;
            },
            5000);
    }

    // Waits for the panel to show and stand still, and returns its window.
    static Window shown(const QByteArray& name)
    {
        Window window = 0;
        if (!waitFor([&] { return (window = findViewable(x, name)) != 0; }))
            return 0;
        // The shelf slides in and every panel fades in: let them finish.
        QTest::qWait(600);
        return findViewable(x, name);
    }

    static bool closes(const QByteArray& name)
    {
        return waitFor([&] { return findViewable(x, name) == 0; }, 5000);
    }

    static void press(KeySym key, const QList<KeySym>& modifiers = {}) { test::pressKeys(x, modifiers, key); }

    // What every open panel must show: its own colour at its edges, and on
    // the accessibility bus the clips but not the masked one. The picture
    // goes to the gallery.
    static void expectOpaqueAndMasked(Window window, const QString& pictureName, const char* panel)
    {
        const QImage picture = screenshot(x, frameOnScreen(x, window));
        saveToGallery(picture, pictureName);
        expectEdgesMatchTheBackground(picture, QString::fromLatin1(panel));
        expectNoSecretOnTheBus(panel);
    }

    static void expectNoSecretOnTheBus(const char* panel)
    {
        // The accessibility tree may lag a moment behind the window.
        QStringList texts;
        ASSERT_TRUE(waitFor([&] { return holds(texts = accessibleTextsOf(app->processId()), kPlain); }, 15000))
            << panel << ": the clip list never reached the accessibility bus";
        EXPECT_FALSE(holds(texts, kSecret)) << panel << " exposes the masked clip";
    }
};

TEST_F(PanelsX11Test, ASecondStartRaisesTheCoveredDashboard)
{
    const Window dashboard = findViewable(x, "Pindra");
    ASSERT_NE(dashboard, 0u);
    // Another application's window over the whole screen, in front.
    const Window cover = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(screenSize.width()),
                                             unsigned(screenSize.height()), 0, 0, 0xffffff);
    XStoreName(x, cover, "Cover");
    XMapWindow(x, cover);
    XSync(x, False);
    ASSERT_TRUE(waitFor([&] { return activeWindow(x) == cover; })) << "the cover window did not take the focus";

    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(pindraExecutable, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    EXPECT_TRUE(waitFor([&] { return activeWindow(x) == dashboard; })) << "the dashboard did not come forward";
    XDestroyWindow(x, cover);
    XSync(x, False);
}

TEST_F(PanelsX11Test, TheClipListOpensOpaqueHidesTheSecretAndEscapeClosesIt)
{
    press(XK_v, {XK_Super_L, XK_Alt_L});
    Window window = shown("Pindra Clip List");
    ASSERT_NE(window, 0u) << "no clip list";
    expectOpaqueAndMasked(window, QStringLiteral("x11-clip-list-no-compositor"), "the clip list");

    // The search field has the focus from the start.
    press(XK_a);
    press(XK_Escape);
    QTest::qWait(300);
    EXPECT_TRUE(isViewable(x, window)) << "Escape in a non-empty field closed the list";
    press(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return !isViewable(x, window); }, 5000)) << "Escape did not close the clip list";
}

TEST_F(PanelsX11Test, TheCursorPopupOpensOpaqueOnTheScreenAndHidesTheSecret)
{
    press(XK_v, {XK_Super_L, XK_Shift_L});
    const Window window = shown("Pindra Cursor Popup");
    ASSERT_NE(window, 0u) << "no cursor popup";
    const QRect frame = frameOnScreen(x, window);
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize).contains(frame)) << "off the screen";
    // Without a compositor there is no shadow room around the panel.
    EXPECT_EQ(frame.size(), QSize(380, 460));
    expectOpaqueAndMasked(window, QStringLiteral("x11-cursor-popup-no-compositor"), "the cursor popup");
    press(XK_Escape);
    EXPECT_TRUE(closes("Pindra Cursor Popup")) << "Escape did not close the cursor popup";
}

TEST_F(PanelsX11Test, TheShelfOpensOpaqueHidesTheSecretAndEscapeClosesIt)
{
    QDBusInterface shell("com.pindra.app", "/com/pindra/app/Shell", "com.pindra.app.Shell");
    ASSERT_TRUE(shell.isValid()) << "no Pindra on the session bus";
    shell.call("ToggleShelf");
    const Window window = shown("Pindra Paste Shelf");
    ASSERT_NE(window, 0u) << "no shelf";
    expectOpaqueAndMasked(window, QStringLiteral("x11-shelf-no-compositor"), "the shelf");

    press(XK_Escape);
    EXPECT_TRUE(closes("Pindra Paste Shelf")) << "Escape did not close the shelf";
}

// A compositing manager is whoever owns "_NET_WM_CM_S0": the test takes it.
TEST_F(PanelsX11Test, PanelsFollowACompositorThatStartsAndStops)
{
    const Window owner = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x, XInternAtom(x, "_NET_WM_CM_S0", False), owner, CurrentTime);
    XSync(x, False);
    QTest::qWait(500);
    press(XK_v, {XK_Super_L, XK_Shift_L});
    Window window = shown("Pindra Cursor Popup");
    ASSERT_NE(window, 0u);
    const QRect composited = frameOnScreen(x, window);
    EXPECT_GT(composited.width(), 380) << "no room for the shadow under a compositor";
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize).contains(composited));
    press(XK_Escape);
    ASSERT_TRUE(closes("Pindra Cursor Popup"));

    // The compositor quits.
    XDestroyWindow(x, owner);
    XSync(x, False);
    QTest::qWait(500);
    press(XK_v, {XK_Super_L, XK_Shift_L});
    window = shown("Pindra Cursor Popup");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(frameOnScreen(x, window).size(), QSize(380, 460));
    press(XK_Escape);
    EXPECT_TRUE(closes("Pindra Cursor Popup"));
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::pindraDesktopMain<QCoreApplication>(argc, argv, 320, pindra::displayName,
                                                             pindra::pindraExecutable, pindra::screenSize);
}
