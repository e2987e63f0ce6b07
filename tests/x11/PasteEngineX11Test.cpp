// A stack paste end to end: a private Xvfb with openbox, the real clipboard,
// XTest keys and a text window of this process as the target.

#include "paste/ClipCopier.h"
#include "paste/PasteEngine.h"

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyInjector.h"

#include "x11/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pindra {
namespace {

constexpr int waitMs = 10000;
QByteArray displayName;

// Runs the event loop until `done` holds or the time is up.
template <typename Condition>
bool waitFor(Condition done, int ms = waitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

bool isListed(Display* x, unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    bool listed = false;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &remaining, &value) == Success
        && value && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(value);
        listed = std::find(windows, windows + count, window) != windows + count;
    }
    if (value)
        XFree(value);
    return listed;
}

// A window mapped while openbox is still starting may be missed, so probe
// windows are mapped until one is taken.
bool waitForWindowManager()
{
    Display* x = XOpenDisplay(displayName.constData());
    if (!x)
        return false;
    QElapsedTimer elapsed;
    elapsed.start();
    bool taken = false;
    while (!taken && elapsed.elapsed() < waitMs) {
        const unsigned long probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(x, probe);
        XSync(x, False);
        taken = waitFor([&] { return isListed(x, probe); }, 500);
        XDestroyWindow(x, probe);
        XSync(x, False);
        if (taken)
            (void)waitFor([&] { return !isListed(x, probe); });
    }
    XCloseDisplay(x);
    return taken;
}

TEST(PasteEngineX11Test, StackArrivesInTheTargetWindow)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    FakeSecretStore secrets;
    SecureStore secureStore(secrets);
    InMemoryPreferences preferences;
    QtScheduler scheduler;
    ManualExecutor storage;
    NotificationCenter notifications;
    QtPasteboard pasteboard;
    ClipboardManager history(ClipboardManager::Dependencies{preferences, secureStore, SystemClock::instance(), scheduler,
                                                            storage, notifications, data.path(), {}, &pasteboard});
    ClipCopier copier({history, pasteboard, preferences, secureStore, nullptr});
    XTestKeyInjector keys(displayName);
    ASSERT_TRUE(keys.isAvailable());
    X11Workspace workspace(displayName, {}, {});

    // The target, and a window of "ours" that is in front when the paste starts.
    QPlainTextEdit editor;
    editor.setWindowTitle(QStringLiteral("target"));
    editor.resize(300, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, waitMs));
    QLabel own(QStringLiteral("own window"));
    own.resize(200, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, waitMs));
    own.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &own; }));

    bool hidden = false;
    PasteEngine engine({&copier, pasteboard, preferences, keys, scheduler, &workspace, nullptr, nullptr,
                        [&] {
                            own.hide();
                            hidden = true;
                        },
                        {}});

    QList<ClipboardItem> clips;
    for (const char* text : {"one", "two", "three"}) {
        ClipboardItem item;
        item.content = QString::fromUtf8(text);
        clips.append(item);
    }
    history.setItems(clips);

    RunningApplication target;
    target.windowID = editor.winId();
    engine.paste(clips, StackSeparator::newLine, target);
    EXPECT_TRUE(hidden);

    EXPECT_TRUE(waitFor([&] { return !engine.isRunning(); }));
    EXPECT_TRUE(waitFor([&] { return editor.toPlainText() == QStringLiteral("one\ntwo\nthree"); }))
        << editor.toPlainText().toStdString();
    EXPECT_EQ(QApplication::activeWindow(), &editor);
    // Our own clipboard writes are not taken for new copies.
    EXPECT_EQ(history.lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(pasteboard.string(), QStringLiteral("three"));
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    pindra::test::PrivateXServer server;
    if (!server.start(200)) {
        fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
        return 1;
    }
    pindra::displayName = server.name();
    pid_t windowManager = pindra::test::spawnDetachedChild("openbox", {"--sm-disable"}, server.name());
    qputenv("DISPLAY", server.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    int result = 0;
    {
        QApplication app(argc, argv);
        if (!pindra::waitForWindowManager()) {
            fprintf(stderr, "openbox did not start\n");
            result = 1;
        } else {
            result = RUN_ALL_TESTS();
        }
    }
    pindra::test::endChild(windowManager);
    return result;
}
