// Snippet expansion end to end: a private Xvfb with openbox, keys typed with
// XTest into a text window of this process, recorded back through RECORD,
// and the real clipboard.

#include "snippets/SnippetExpander.h"
#include "snippets/SnippetStore.h"

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/X11KeyMonitor.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyInjector.h"

#include "x11/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pindra {
namespace {

constexpr int waitMs = 10000;
QByteArray displayName;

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

// Types printable ASCII the way a user would, key by key, with Shift where
// the character sits on the shifted level.
class Typist {
public:
    Typist() : m_display(XOpenDisplay(displayName.constData())) {}
    ~Typist()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    void type(const char* text)
    {
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        for (const char* c = text; *c; ++c) {
            const KeySym sym = KeySym(static_cast<unsigned char>(*c));
            const KeyCode code = XKeysymToKeycode(m_display, sym);
            ASSERT_NE(code, 0) << *c;
            const bool shifted = XkbKeycodeToKeysymShim(code, 0) != sym;
            if (shifted)
                XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
            XTestFakeKeyEvent(m_display, code, True, CurrentTime);
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
            XSync(m_display, False);
            // Keys at a human pace: each is recorded before the next.
            QTest::qWait(15);
        }
    }

private:
    KeySym XkbKeycodeToKeysymShim(KeyCode code, int index)
    {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(m_display, code, 1, &perCode);
        const KeySym sym = syms && index < perCode ? syms[index] : NoSymbol;
        if (syms)
            XFree(syms);
        return sym;
    }

    Display* m_display;
};

TEST(SnippetExpanderX11Test, AbbreviationTypedInAWindowBecomesTheSnippet)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString storeFolder = QDir(data.path()).filePath(QStringLiteral("Pindra"));
    ASSERT_TRUE(QDir().mkpath(storeFolder));
    FakeSecretStore secrets;
    SecureStore secureStore(secrets);
    InMemoryPreferences preferences;
    QtScheduler scheduler;
    ManualExecutor storage;
    NotificationCenter notifications;
    QtPasteboard pasteboard;
    ClipboardManager history(ClipboardManager::Dependencies{preferences, secureStore, SystemClock::instance(), scheduler,
                                                            storage, notifications, data.path(), {}, &pasteboard});
    SnippetStore store({preferences, secureStore, scheduler, storage, SystemClock::instance(), storeFolder});
    Snippet signature;
    signature.abbreviation = QStringLiteral(";sig");
    signature.content = QStringLiteral("Kind regards,\nAda");
    Snippet greeting;
    greeting.abbreviation = QStringLiteral(";hi");
    greeting.content = QStringLiteral("Hi {cursor}!");
    store.setSnippets({signature, greeting});

    X11KeyMonitor monitor(displayName);
    ASSERT_TRUE(monitor.isAvailable());
    XTestKeyInjector keys(displayName);
    ASSERT_TRUE(keys.isAvailable());
    X11Workspace workspace(displayName, {}, {});
    Typist typist;
    ASSERT_TRUE(typist.isOpen());

    QPlainTextEdit editor;
    editor.setWindowTitle(QStringLiteral("target"));
    editor.resize(300, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, waitMs));
    editor.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &editor; }));

    pasteboard.writeString(QStringLiteral("previous"));
    history.setLastChangeCount(pasteboard.changeCount());

    // The window is this process's own; here it stands for another application's.
    SnippetExpander expander({store, monitor, keys, pasteboard, scheduler, SystemClock::instance(), &workspace, &history,
                              nullptr, {}, [] { return false; }});
    expander.start();
    ASSERT_TRUE(expander.isListening());

    typist.type("Dear Bo ;sig");
    EXPECT_TRUE(waitFor([&] { return editor.toPlainText() == QStringLiteral("Dear Bo Kind regards,\nAda"); }))
        << editor.toPlainText().toStdString();
    ASSERT_TRUE(waitFor([&] { return !expander.isExpanding(); }));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("previous"));
    EXPECT_EQ(history.lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(store.snippets().first().useCount, 1);

    // The caret lands on the marker.
    editor.clear();
    typist.type(";hi");
    ASSERT_TRUE(waitFor([&] { return editor.toPlainText() == QStringLiteral("Hi !"); }))
        << editor.toPlainText().toStdString();
    ASSERT_TRUE(waitFor([&] { return !expander.isExpanding(); }));
    typist.type("Al");
    EXPECT_TRUE(waitFor([&] { return editor.toPlainText() == QStringLiteral("Hi Al!"); }))
        << editor.toPlainText().toStdString();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("previous"));

    // Switched off, the same keys stay as typed.
    store.setExpansionEnabled(false);
    editor.clear();
    typist.type(";sig");
    QTest::qWait(600);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral(";sig"));
}

TEST(SnippetExpanderX11Test, MonitorWithoutADisplayIsUnavailable)
{
    X11KeyMonitor monitor(":59999");
    EXPECT_FALSE(monitor.isAvailable());
    EXPECT_FALSE(monitor.start());
    EXPECT_FALSE(monitor.isRunning());
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    pindra::test::PrivateXServer server;
    if (!server.start(260)) {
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
