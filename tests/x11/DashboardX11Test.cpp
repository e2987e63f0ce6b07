// The dashboard as a user works it on a plain X11 desktop: the pindra
// executable on a private Xvfb with openbox, its own session bus (the test
// runs under dbus-run-session) with the accessibility bus on it, and a
// seeded history. The test opens the dashboard over D-Bus, finds the rows
// on the accessibility bus, clicks categories and a board and drags clips
// with XTest (or works it with key presses alone), then checks the history
// pindra wrote at SIGTERM.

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
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <atspi/atspi.h>

#include "x11/PrivateDesktop.h"
#include "x11/AccessibilityBus.h"
#include "x11/XTestTypist.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

namespace pindra {
namespace {

QByteArray displayName;
QString pindraExecutable;
QSize screenSize(1366, 768);

using test::applicationOf;
using test::pressKeys;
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

// Where the application's window named `name` is on the screen; empty
// while there is none.
QRect windowRectOf(qint64 pid, const QString& name)
{
    AtspiAccessible* app = applicationOf(pid);
    if (!app)
        return {};
    atspi_accessible_clear_cache(app);
    QRect rect;
    const gint windows = atspi_accessible_get_child_count(app, nullptr);
    for (gint i = 0; i < windows && rect.isEmpty(); ++i) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(app, i, nullptr);
        if (!window)
            continue;
        if (nameOf(window) == name && isShowing(window)) {
            if (AtspiComponent* component = atspi_accessible_get_component_iface(window)) {
                if (AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                    rect = QRect(extents->x, extents->y, extents->width, extents->height);
                    g_free(extents);
                }
                g_object_unref(component);
            }
        }
        g_object_unref(window);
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

// The names of the focused elements under `element`, looking only into
// what shows. A list view's current row stays "focused" after the list
// lost the focus, so there may be more than the one that has it.
void collectFocused(AtspiAccessible* element, QStringList& names, int depth = 0)
{
    if (!element || depth > 40)
        return;
    AtspiStateSet* states = atspi_accessible_get_state_set(element);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states)
        g_object_unref(states);
    if (depth > 0 && !showing)
        return;
    if (focused && depth > 0)
        names << nameOf(element);
    const gint children = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < children && i < 400; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        collectFocused(child, names, depth + 1);
        if (child)
            g_object_unref(child);
    }
}

// The text of the first editable element named `name` under `element`;
// none when there is no such element.
std::optional<QString> editableTextUnder(AtspiAccessible* element, const QString& name, int depth = 0)
{
    if (!element || depth > 40)
        return std::nullopt;
    AtspiStateSet* states = atspi_accessible_get_state_set(element);
    const bool editable = states && atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
    if (states)
        g_object_unref(states);
    if (editable && nameOf(element) == name) {
        QString text;
        if (AtspiText* iface = atspi_accessible_get_text_iface(element)) {
            if (gchar* chars = atspi_text_get_text(iface, 0, -1, nullptr)) {
                text = QString::fromUtf8(chars);
                g_free(chars);
            }
            g_object_unref(iface);
        }
        return text;
    }
    std::optional<QString> found;
    const gint children = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < children && i < 400 && !found; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        found = editableTextUnder(child, name, depth + 1);
        if (child)
            g_object_unref(child);
    }
    return found;
}

// The text of the field named `name`, as a screen reader reads it.
QString textOf(qint64 pid, const QString& name)
{
    AtspiAccessible* app = applicationOf(pid);
    if (!app)
        return {};
    atspi_accessible_clear_cache(app);
    const std::optional<QString> text = editableTextUnder(app, name);
    g_object_unref(app);
    return text.value_or(QString());
}

// What a screen reader finds focused in the application.
QStringList focusedNames(qint64 pid)
{
    AtspiAccessible* app = applicationOf(pid);
    if (!app)
        return {};
    atspi_accessible_clear_cache(app);
    QStringList names;
    collectFocused(app, names);
    g_object_unref(app);
    return names;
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

// What the window manager lets the user do to the client window named
// `name` (_NET_WM_ALLOWED_ACTIONS), by atom name.
QStringList allowedActions(Display* x, const QByteArray& name)
{
    QStringList names;
    const Window window = test::findViewableWindow(x, DefaultRootWindow(x), name);
    if (!window)
        return names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &remaining, &value)
            == Success
        && value && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(value);
        for (unsigned long i = 0; i < count; ++i) {
            if (char* atomName = XGetAtomName(x, Atom(atoms[i]))) {
                names << QString::fromLatin1(atomName);
                XFree(atomName);
            }
        }
    }
    if (value)
        XFree(value);
    return names;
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
    // `more` adds members to the JSON object as they are.
    void writeDefaults(const QByteArray& dashboardFrame, const QByteArray& more = {})
    {
        QFile defaults(path("config/Pindra/defaults.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        QByteArray json = R"({"hasCompletedOnboarding": true)";
        if (!dashboardFrame.isEmpty())
            json += R"(, "PindraDashboardWindow": ")" + dashboardFrame + '"';
        if (!more.isEmpty())
            json += ", " + more;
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

    // Presses `key` (with `modifiers`) until a focused element's name passes
    // `wanted`, at most `presses` times; each press waits for the focus to
    // move on before it looks.
    bool pressUntilFocused(KeySym key, const std::function<bool(const QString&)>& wanted, int presses = 90,
                           const QList<KeySym>& modifiers = {})
    {
        const auto found = [&](const QStringList& names) { return std::any_of(names.begin(), names.end(), wanted); };
        QStringList focused = focusedNames(app.processId());
        for (int i = 0; i < presses && !found(focused); ++i) {
            const QStringList before = focused;
            pressKeys(x, modifiers, key);
            waitFor([&] { return (focused = focusedNames(app.processId())) != before; }, 3000);
        }
        if (!found(focused))
            ADD_FAILURE() << "the focus stays on \"" << focused.join(" | ").toStdString() << "\"";
        return found(focused);
    }
    bool tabTo(const QString& name)
    {
        return pressUntilFocused(XK_Tab, [&](const QString& n) { return n == name; });
    }
    bool tabToStart(const QString& prefix)
    {
        return pressUntilFocused(XK_Tab, [&](const QString& n) { return n.startsWith(prefix); });
    }
    bool arrowTo(KeySym arrow, const QString& prefix)
    {
        return pressUntilFocused(
            arrow, [&](const QString& n) { return n.startsWith(prefix); }, 20);
    }
    void press(KeySym key, const QList<KeySym>& modifiers = {})
    {
        pressKeys(x, modifiers, key);
        QTest::qWait(100);
    }
    bool gone(const QString& name)
    {
        return waitFor([&] { return screenRectOf(app.processId(), name).isEmpty(); }, 10000);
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

// The dashboard with the keyboard alone, real key presses on a real
// desktop: a clip back from the Trash, a board opened, two of its three
// clips merged into a new one after leaving one out, a new clip typed, and
// an application's rule removed with the Menu key. What the focus does is
// read from the accessibility bus, the outcome from the stores.
TEST_F(DashboardX11Test, EveryStepByKeyPressesAlone)
{
    // Three clips on the board, one in the Trash, two rules.
    ClipboardItem second = clip("Second line for the merge", ClipboardType::text, 40);
    ClipboardItem third = clip("Third line left out", ClipboardType::text, 50);
    ClipboardItem trashed = clip("Draft brought back from the Trash", ClipboardType::text, 200);
    trashed.isDeleted = true;
    alpha.collectionID = second.collectionID = third.collectionID = work.id;
    {
        const AppPaths paths;
        Stores stores(paths);
        stores.manager->setItems({alpha, second, third, beta, link, color, secret, trashed});
        stores.manager->saveHistory(true);
    }
    const QByteArray rules = R"([{"bundleID":"org.gnome.Terminal","appName":"Terminal","cleanLinks":true},)"
                             R"({"bundleID":"firefox","appName":"Firefox","autoPin":true}])";
    writeDefaults({},
                  R"("featureIntro.seen.pasteRules.v2": true, "appRules": {"$data": ")" + rules.toBase64() + R"("})");
    openDashboard();
    ASSERT_NE(XKeysymToKeycode(x, XK_Menu), 0) << "the keyboard has no Menu key";

    // The Trash, from the rail; the clip back with its menu's first item.
    ASSERT_TRUE(tabToStart("Clips"));
    ASSERT_TRUE(arrowTo(XK_Down, "Trash"));
    press(XK_Return);
    ASSERT_TRUE(shows(trashed.content)) << "the Trash did not open";
    ASSERT_TRUE(pressUntilFocused(XK_Tab, [&](const QString& name) {
        return name == "Clip list" || name == trashed.content;
    })) << "Tab never reaches the Trash's list";
    press(XK_Down);
    press(XK_Menu);
    ASSERT_TRUE(shows("Restore Clip")) << "the Menu key opened no menu";
    ASSERT_TRUE(arrowTo(XK_Down, "Restore Clip"));
    press(XK_Return);
    EXPECT_TRUE(gone(trashed.content)) << "the clip stayed in the Trash";

    // Back to the clips, then the board from the Clips column.
    ASSERT_TRUE(tabToStart("Trash"));
    ASSERT_TRUE(arrowTo(XK_Up, "Clips"));
    press(XK_Return);
    ASSERT_TRUE(tabToStart("All Clips"));
    ASSERT_TRUE(arrowTo(XK_Down, "Work"));
    press(XK_Return);
    ASSERT_TRUE(shows("Clips you’ve added to Work.")) << "the board did not open";

    // Its three clips merged, the oldest left out in the sheet.
    ASSERT_TRUE(tabTo("Select all"));
    press(XK_space);
    ASSERT_TRUE(tabTo("Merge"));
    press(XK_space);
    ASSERT_TRUE(shows("Merge 3 clips")) << "the combine sheet did not open";
    ASSERT_TRUE(tabToStart("Leave out clip 1"));
    saveScreen("x11-keys-combine");
    press(XK_space);
    ASSERT_TRUE(shows("Merge 2 clips")) << "no clip was left out";
    ASSERT_TRUE(tabTo("Save as Clip"));
    press(XK_space);
    ASSERT_TRUE(gone("Merge 2 clips")) << "the sheet stayed open";

    // A new clip, typed into the card Ctrl+N opens and saved with Ctrl+Return.
    press(XK_n, {XK_Control_L});
    ASSERT_TRUE(shows("New clip")) << "Ctrl+N opened no card";
    ASSERT_TRUE(waitFor([&] { return focusedNames(app.processId()).contains("Text"); }))
        << "the card's text field has no focus";
    test::XTestTypist typist(displayName);
    typist.type("Typed by keys alone");
    // The keys go through the input method: all of them are in before saving.
    EXPECT_TRUE(waitFor([&] { return textOf(app.processId(), "Text") == "Typed by keys alone"; }))
        << "the field holds \"" << textOf(app.processId(), "Text").toStdString() << "\"";
    press(XK_Return, {XK_Control_L});
    EXPECT_TRUE(gone("New clip")) << "the card stayed open";

    // The Rules page; Terminal's rule removed from its row's menu.
    ASSERT_TRUE(tabToStart("Clips"));
    ASSERT_TRUE(arrowTo(XK_Down, "App Rules"));
    press(XK_Return);
    // The sidebar is one Tab stop, on the rule shown (Firefox's, the first).
    ASSERT_TRUE(tabToStart("Firefox, ")) << "Tab never reaches the rules";
    ASSERT_TRUE(arrowTo(XK_Down, "Terminal, "));
    press(XK_Menu);
    ASSERT_TRUE(shows("Remove Rule")) << "the Menu key opened no menu";
    ASSERT_TRUE(arrowTo(XK_Down, "Remove Rule"));
    press(XK_Return);
    EXPECT_TRUE(waitFor([&] {
        AtspiAccessible* application = applicationOf(app.processId());
        if (!application)
            return false;
        atspi_accessible_clear_cache(application);
        const QStringList names = textsUnder(application);
        g_object_unref(application);
        return !names.isEmpty() && !names.join('|').contains("Terminal, ");
    })) << "Terminal's rule is still listed";
    QTest::qWait(800);

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitCode(), 0);

    const QList<ClipboardItem> items = storedItems();
    const auto find = [&](const std::function<bool(const ClipboardItem&)>& test) -> std::optional<ClipboardItem> {
        for (const ClipboardItem& item : items) {
            if (test(item))
                return item;
        }
        return std::nullopt;
    };
    const std::optional<ClipboardItem> restored = find([&](const ClipboardItem& i) { return i.id == trashed.id; });
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->isDeleted) << "the clip is still in the Trash";
    const std::optional<ClipboardItem> mergedClip = find(
        [&](const ClipboardItem& i) { return i.id != second.id && i.content.contains(second.content); });
    ASSERT_TRUE(mergedClip) << "no merged clip was saved";
    EXPECT_TRUE(mergedClip->content.contains(alpha.content)) << mergedClip->content.toStdString();
    EXPECT_FALSE(mergedClip->content.contains(third.content)) << "the clip left out was merged";
    QStringList contents;
    for (const ClipboardItem& item : items)
        contents << item.content;
    EXPECT_TRUE(find([](const ClipboardItem& i) { return i.content == "Typed by keys alone"; }))
        << "the typed clip was not saved: " << contents.join(" | ").toStdString();

    QFile defaults(path("config/Pindra/defaults.json"));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(defaults.readAll()).object();
    const QByteArray left = QByteArray::fromBase64(
        stored.value("appRules").toObject().value("$data").toString().toLatin1());
    EXPECT_FALSE(left.contains("org.gnome.Terminal")) << left.toStdString();
    EXPECT_TRUE(left.contains("firefox")) << left.toStdString();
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

TEST_F(DashboardX11Test, TheAddTagPopoverOfTheFirstClipLiesOnTheScreenWithTheDashboardFillingIt)
{
    writeDefaults(QByteArray::number(0) + " 0 " + QByteArray::number(screenSize.width()) + ' '
                  + QByteArray::number(screenSize.height()));
    openDashboard();
    clickAt(x, centreOf(alpha.content));
    ASSERT_TRUE(shows("Text Information")) << "the detail pane did not open";
    clickAt(x, centreOf("Add Tag"));
    QRect popover;
    ASSERT_TRUE(waitFor([&] { return !(popover = windowRectOf(app.processId(), "Add Tag")).isEmpty(); }))
        << "the Add Tag popover did not open";
    saveScreen("x11-add-tag");
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize).contains(popover))
        << "the popover lies at " << popover.x() << "," << popover.y() << " " << popover.width() << "x"
        << popover.height();
    EXPECT_TRUE(shows("Tag name"));
}

// The window as a user meets it in either theme: the menu bar and the
// list's scroll bar in the theme, and the Empty Trash question whole on the
// screen, where Return keeps the Trash. Pictures go to gallery/x11.
TEST_F(DashboardX11Test, TheMenuBarScrollBarAndEmptyTrashQuestionFollowTheTheme)
{
    // Enough clips for the list to scroll, and one in the Trash.
    {
        const AppPaths paths;
        Stores stores(paths);
        QList<ClipboardItem> items = stores.manager->items();
        for (int i = 0; i < 40; ++i)
            items.append(clip(QStringLiteral("Note %1 for the scroll bar").arg(i), ClipboardType::text, 300 + i * 60));
        ClipboardItem gone = clip("Old draft", ClipboardType::text, 86400 * 3);
        gone.isDeleted = true;
        items.append(gone);
        ClipboardManager::sortIntoHistoryOrder(items);
        stores.manager->setItems(items);
        stores.manager->saveHistory(true);
    }
    QDir().mkpath(QStringLiteral(PINDRA_GALLERY_DIR "/x11"));
    for (const QByteArray& theme : {QByteArray("light"), QByteArray("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        const bool dark = theme == "dark";
        writeDefaults({}, R"("themeMode": ")" + theme + '"');
        openDashboard();
        const QRect screen(QPoint(0, 0), screenSize);
        saveScreen("x11/look-dashboard-" + QString::fromLatin1(theme));

        // The menu bar's ground beside its last menu takes the theme.
        const QRect help = screenRectOf(app.processId(), "Help");
        ASSERT_FALSE(help.isEmpty()) << "no menu bar";
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor ground = shot.pixelColor(help.right() + 40, help.center().y());
        EXPECT_EQ(ground.lightnessF() < 0.5, dark) << ground.name().toStdString();
        // And so does a menu opened from it.
        const QRect edit = screenRectOf(app.processId(), "Edit");
        ASSERT_FALSE(edit.isEmpty());
        clickAt(x, edit.center());
        QTest::qWait(500);
        saveScreen("x11/look-menu-" + QString::fromLatin1(theme));
        const QColor menu = QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(edit.left() + 4,
                                                                                                 edit.bottom() + 12);
        EXPECT_EQ(menu.lightnessF() < 0.5, dark) << menu.name().toStdString();
        press(XK_Escape);
        QTest::qWait(300);

        clickAt(x, centreOf("Trash"));
        ASSERT_TRUE(shows("Old draft")) << "the Trash did not open";
        clickAt(x, centreOf("Empty Trash"));
        QRect question;
        ASSERT_TRUE(waitFor([&] { return !(question = windowRectOf(app.processId(), "Empty Trash?")).isEmpty(); }))
            << "Empty Trash asked nothing";
        QTest::qWait(500);
        EXPECT_TRUE(screen.contains(question)) << "the question lies at " << question.x() << "," << question.y();
        // Its frame offers closing it, not maximising it.
        const QStringList actions = allowedActions(x, "Empty Trash?");
        EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.join(' ').toStdString();
        for (const QString& action : actions)
            EXPECT_FALSE(action.contains("MAXIMIZE")) << action.toStdString();
        saveScreen("x11/look-empty-trash-" + QString::fromLatin1(theme));
        const QImage asked = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor surface = asked.pixelColor(question.left() + 6, question.bottom() - 6);
        EXPECT_EQ(surface.lightnessF() < 0.5, dark) << surface.name().toStdString();
        press(XK_Return);
        EXPECT_TRUE(waitFor([&] { return windowRectOf(app.processId(), "Empty Trash?").isEmpty(); }, 5000))
            << "Return left the question open";

        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(15000));
        const QList<ClipboardItem> kept = storedItems();
        EXPECT_TRUE(std::any_of(kept.cbegin(), kept.cend(), [](const ClipboardItem& item) {
            return item.content == "Old draft" && item.isDeleted;
        })) << "Return emptied the Trash";
    }
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::pindraDesktopMain<QGuiApplication>(argc, argv, 360, pindra::displayName,
                                                            pindra::pindraExecutable, pindra::screenSize);
}
