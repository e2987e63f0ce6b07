// The dashboard as a user works it on a plain X11 desktop: the pindra
// executable on a private Xvfb with openbox, its own session bus (the test
// runs under dbus-run-session) with the accessibility bus on it, and a
// seeded history. The test opens the dashboard over D-Bus, finds the rows
// on the accessibility bus, clicks categories and a board and drags clips
// with XTest, then checks the history pindra wrote at SIGTERM.

#include "core/ClipboardManager.h"
#include "support/HomeStores.h"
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
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <atspi/atspi.h>

#include "x11/PrivateDesktop.h"
#include "x11/AccessibilityBus.h"

#include <X11/Xutil.h>

#include <csignal>

namespace pindra {
namespace {

QByteArray displayName;
QString pindraExecutable;
QSize screenSize(1366, 768);

using test::applicationOf;
using test::waitFor;

// ---- The store of the private home, as the application builds it

using Stores = test::HomeStores;

// ---- The accessibility bus

QString nameOf(AtspiAccessible* element)
{
    QString name;
    if (gchar* text = atspi_accessible_get_name(element, nullptr)) {
        name = QString::fromUtf8(text);
        g_free(text);
    }
    return name;
}

bool isShowing(AtspiAccessible* element)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(element);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states)
        g_object_unref(states);
    return showing;
}

// The first showing element named `name` under `element`; a new reference.
AtspiAccessible* findNamed(AtspiAccessible* element, const QString& name, int depth = 0)
{
    if (!element || depth > 40)
        return nullptr;
    if (nameOf(element) == name && isShowing(element))
        return static_cast<AtspiAccessible*>(g_object_ref(element));
    const gint children = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < children && i < 400; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        AtspiAccessible* found = findNamed(child, name, depth + 1);
        if (child)
            g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

// The names and descriptions of `element` and everything under it, shown
// or not.
QStringList textsUnder(AtspiAccessible* element, int depth = 0)
{
    QStringList texts;
    if (!element || depth > 40)
        return texts;
    texts << nameOf(element);
    if (gchar* text = atspi_accessible_get_description(element, nullptr)) {
        texts << QString::fromUtf8(text);
        g_free(text);
    }
    const gint children = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < children && i < 400; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        texts << textsUnder(child, depth + 1);
        if (child)
            g_object_unref(child);
    }
    return texts;
}

// Where the element named `name` is on the screen; empty while it is not
// shown.
QRect screenRectOf(qint64 pid, const QString& name)
{
    AtspiAccessible* app = applicationOf(pid);
    if (!app)
        return {};
    atspi_accessible_clear_cache(app);
    QRect rect;
    if (AtspiAccessible* element = findNamed(app, name)) {
        if (AtspiComponent* component = atspi_accessible_get_component_iface(element)) {
            if (AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                rect = QRect(extents->x, extents->y, extents->width, extents->height);
                g_free(extents);
            }
            g_object_unref(component);
        }
        g_object_unref(element);
    }
    g_object_unref(app);
    return rect;
}

// The window manager's frame around the client window named `name` (the
// client itself without one), in root coordinates; empty while there is
// none.
QRect framedWindowRect(Display* x, const QByteArray& name)
{
    Window window = test::findViewableWindow(x, DefaultRootWindow(x), name);
    if (!window)
        return {};
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, window, &root, &parent, &children, &count))
            return {};
        if (children)
            XFree(children);
        if (parent == root || !parent)
            break;
        window = parent;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes))
        return {};
    const int border = attributes.border_width;
    return QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
}

// ---- The pointer, as a user moves it

void moveTo(Display* x, const QPoint& point)
{
    XTestFakeMotionEvent(x, -1, point.x(), point.y(), CurrentTime);
    XSync(x, False);
}

void clickAt(Display* x, const QPoint& point)
{
    moveTo(x, point);
    QTest::qWait(80);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    QTest::qWait(40);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    QTest::qWait(250);
}

// Presses at `from`, moves in small steps to `to` and lets go there.
void dragFromTo(Display* x, const QPoint& from, const QPoint& to)
{
    moveTo(x, from);
    QTest::qWait(100);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    QTest::qWait(100);
    const int steps = 30;
    for (int i = 1; i <= steps; ++i) {
        moveTo(x, from + (to - from) * i / steps);
        QTest::qWait(25);
    }
    // A last wiggle over the target, as a hand does.
    moveTo(x, to + QPoint(2, 0));
    QTest::qWait(150);
    moveTo(x, to);
    QTest::qWait(150);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    QTest::qWait(500);
}

class DashboardX11Test : public ::testing::Test {
protected:
    QTemporaryDir home;
    QProcess app;
    Display* x = nullptr;
    ClipboardCollection work;
    ClipboardItem alpha, beta, link, color, secret;

    QString path(const QString& relative) const { return home.filePath(relative); }

    // The preferences the application starts with: onboarding done, and
    // `dashboardFrame` as the dashboard's saved frame when given.
    void writeDefaults(const QByteArray& dashboardFrame)
    {
        QFile defaults(path("config/Pindra/defaults.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        QByteArray json = R"({"hasCompletedOnboarding": true)";
        if (!dashboardFrame.isEmpty())
            json += R"(, "PindraDashboardWindow": ")" + dashboardFrame + '"';
        defaults.write(json + '}');
    }

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char* folder : {"data", "config/Pindra", "cache", "runtime"})
            ASSERT_TRUE(QDir().mkpath(path(QString::fromLatin1(folder))));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeDefaults({});
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("PINDRA_SECRET_STORE", "file");
        seedHistory();
        x = XOpenDisplay(displayName.constData());
        ASSERT_NE(x, nullptr);
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(3000);
        }
        if (x)
            XCloseDisplay(x);
    }

    static ClipboardItem clip(const QString& content, ClipboardType type, double age)
    {
        ClipboardItem item;
        item.content = content;
        item.type = type;
        item.timestamp = SystemClock::instance().now().addingSeconds(-age);
        return item;
    }

    void seedHistory()
    {
        const AppPaths paths;
        Stores stores(paths);
        work.name = "Work";
        work.icon = "briefcase.fill";
        work.colorHex = "1877F2";
        stores.manager->setCollections({work});
        alpha = clip("Alpha note for the board", ClipboardType::text, 30);
        beta = clip("Beta note to pin", ClipboardType::text, 60);
        link = clip("https://example.org/reading-list", ClipboardType::link, 90);
        color = clip("#FF5733", ClipboardType::color, 120);
        secret = clip("sk-live-51HvQ2kL9xZ8b7c6d5e4f3g2h1", ClipboardType::text, 150);
        secret.isSensitive = true;
        stores.manager->setItems({alpha, beta, link, color, secret});
        stores.manager->saveCollections(true);
        stores.manager->saveHistory(true);
        ASSERT_TRUE(QFile::exists(paths.storeFolder() + "/history.json"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(displayName));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_CACHE_HOME", path("cache"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("PINDRA_SECRET_STORE", "file");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // The centre of the element named `name`, once it is on the screen.
    QPoint centreOf(const QString& name)
    {
        QRect rect;
        waitFor([&] { return !(rect = screenRectOf(app.processId(), name)).isEmpty(); }, 15000);
        EXPECT_FALSE(rect.isEmpty()) << "no " << name.toStdString() << " on the screen";
        return rect.center();
    }

    bool shows(const QString& name)
    {
        return waitFor([&] { return !screenRectOf(app.processId(), name).isEmpty(); }, 10000);
    }

    // Starts the application and opens the dashboard as the desktop would on
    // a second start.
    void openDashboard()
    {
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(pindraExecutable, {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(waitFor(
            [&] {
                QDBusInterface again("com.pindra.app", "/com/pindra/app/Shell", "com.pindra.app.Shell");
                return again.isValid() && again.call("Reopen").type() == QDBusMessage::ReplyMessage;
            },
            20000))
            << "no Pindra on the session bus";
        ASSERT_TRUE(shows("All Clips")) << "the dashboard did not open";
        QTest::qWait(500);
    }

    void saveScreen(const QString& name)
    {
        QDir().mkpath(QStringLiteral(PINDRA_GALLERY_DIR));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QStringLiteral(PINDRA_GALLERY_DIR "/%1-%2x%3.png")
                                           .arg(name)
                                           .arg(screenSize.width())
                                           .arg(screenSize.height()));
    }

    QList<ClipboardItem> storedItems()
    {
        const AppPaths paths;
        Stores stores(paths);
        return stores.manager->items();
    }
};

TEST_F(DashboardX11Test, SwitchesCategoriesAndBoardsAndDragsClipsOntoABoardAndPinned)
{
    app.setProcessEnvironment(environment());
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(pindraExecutable, {});
    ASSERT_TRUE(app.waitForStarted());

    // Open the dashboard as the desktop would on a second start.
    QDBusInterface shell("com.pindra.app", "/com/pindra/app/Shell", "com.pindra.app.Shell");
    ASSERT_TRUE(waitFor(
        [&] {
            QDBusInterface again("com.pindra.app", "/com/pindra/app/Shell", "com.pindra.app.Shell");
            return again.isValid() && again.call("Reopen").type() == QDBusMessage::ReplyMessage;
        },
        20000))
        << "no Pindra on the session bus";
    ASSERT_TRUE(shows("All Clips")) << "the dashboard did not open";
    QTest::qWait(500);

    // Categories: Links lists the link alone.
    clickAt(x, centreOf("Links"));
    EXPECT_TRUE(shows("Links, with previews built on this computer.")) << "Links did not open";
    EXPECT_TRUE(waitFor([&] { return screenRectOf(app.processId(), alpha.content).isEmpty(); }, 5000))
        << "Links still lists a text clip";
    // A board: its own line, and the clips on it (none yet).
    clickAt(x, centreOf("Work"));
    EXPECT_TRUE(shows("Clips you’ve added to Work.")) << "the board did not open";
    clickAt(x, centreOf("All Clips"));
    EXPECT_TRUE(shows("5 clips")) << "All Clips did not come back";

    // A sensitive clip tells the accessibility bus its mask and nothing of
    // its content, in no element, shown or hidden.
    EXPECT_TRUE(shows(QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022")))
        << "the masked clip's row has no name";
    if (AtspiAccessible* application = applicationOf(app.processId())) {
        atspi_accessible_clear_cache(application);
        const QStringList texts = textsUnder(application);
        EXPECT_TRUE(texts.contains(alpha.content));
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains("sk-live") || text.contains("51HvQ")) << text.toStdString();
        g_object_unref(application);
    }

    // The screen as the user sees it, for a look.
    {
        QDir().mkpath(QStringLiteral(PINDRA_GALLERY_DIR));
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            screen->grabWindow(0).save(QStringLiteral(PINDRA_GALLERY_DIR "/x11-dashboard-%1x%2.png")
                                           .arg(screenSize.width())
                                           .arg(screenSize.height()));
    }

    // A click opens the clip's detail pane beside the list; its close
    // button closes it again.
    clickAt(x, centreOf(alpha.content));
    EXPECT_TRUE(shows("Text Information")) << "the detail pane did not open";
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            screen->grabWindow(0).save(QStringLiteral(PINDRA_GALLERY_DIR "/x11-dashboard-detail-%1x%2.png")
                                           .arg(screenSize.width())
                                           .arg(screenSize.height()));
    }
    clickAt(x, centreOf("Close"));
    EXPECT_TRUE(waitFor([&] { return screenRectOf(app.processId(), "Text Information").isEmpty(); }, 5000))
        << "the detail pane did not close";

    // Drag one clip onto the board and another onto Pinned.
    dragFromTo(x, centreOf(alpha.content), centreOf("Work"));
    dragFromTo(x, centreOf(beta.content), centreOf("Pinned"));
    // The board's row counts its clip once the drop has landed.
    clickAt(x, centreOf("Work"));
    EXPECT_TRUE(shows(alpha.content)) << "the board does not list the dropped clip";
    QTest::qWait(800);

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    const QList<ClipboardItem> items = storedItems();
    ASSERT_EQ(items.size(), 5);
    for (const ClipboardItem& item : items) {
        if (item.id == alpha.id) {
            EXPECT_EQ(item.collectionID, std::optional<QUuid>(work.id)) << "the clip did not land on the board";
            EXPECT_FALSE(item.isPinned);
        } else if (item.id == beta.id) {
            EXPECT_TRUE(item.isPinned) << "the clip was not pinned";
            EXPECT_FALSE(item.collectionID.has_value());
        } else {
            EXPECT_FALSE(item.isPinned) << item.content.toStdString();
            EXPECT_FALSE(item.collectionID.has_value()) << item.content.toStdString();
        }
        EXPECT_FALSE(item.isDeleted) << item.content.toStdString();
    }
}

TEST_F(DashboardX11Test, ADashboardSavedOnALargerScreenReopensWholeOnThisOne)
{
    // 1440x900 on a 1366x768 screen, larger still on a larger one.
    writeDefaults("0 0 " + QByteArray::number(screenSize.width() + 74) + ' '
                  + QByteArray::number(screenSize.height() + 132));
    openDashboard();
    const QRect screen(QPoint(0, 0), screenSize);
    QRect frame;
    EXPECT_TRUE(waitFor([&] { return !(frame = framedWindowRect(x, "Pindra")).isEmpty(); }));
    EXPECT_TRUE(screen.contains(frame)) << "the dashboard's frame lies at " << frame.x() << "," << frame.y() << " "
                                        << frame.width() << "x" << frame.height();
    // The bottom of the list and the toolbar's buttons are within reach.
    const QRect newClip = screenRectOf(app.processId(), "New Clip");
    EXPECT_FALSE(newClip.isEmpty());
    EXPECT_TRUE(screen.contains(newClip));
    saveScreen("x11-dashboard-restored");
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::pindraDesktopMain<QGuiApplication>(argc, argv, 360, pindra::displayName,
                                                            pindra::pindraExecutable, pindra::screenSize);
}
