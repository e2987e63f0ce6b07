// Snippet expansion end to end: a private Xvfb with openbox, keys typed with
// XTest into a text window of this process, recorded back through RECORD,
// and the real clipboard.

#include "snippets/SnippetExpander.h"
#include "snippets/SnippetStore.h"

#include "platform/linux/X11KeyMonitor.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyInjector.h"

#include "x11/RealClipboardFixture.h"
#include "x11/XTestTypist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11/DesktopTestMain.h"

namespace pindra {
namespace {

constexpr int waitMs = 10000;
QByteArray displayName;

using test::waitFor;

using SnippetExpanderX11Test = test::RealClipboardFixture;

TEST_F(SnippetExpanderX11Test, AbbreviationTypedInAWindowBecomesTheSnippet)
{
    const QString storeFolder = QDir(data.path()).filePath(QStringLiteral("Pindra"));
    ASSERT_TRUE(QDir().mkpath(storeFolder));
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
    test::XTestTypist typist(displayName);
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
    SnippetExpander expander(
        {store, monitor, keys, pasteboard, scheduler, SystemClock::instance(), &workspace, &history, nullptr, {}, [] {
             return false;
         }});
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

// The locale's compose sequences are read by the recording itself: a dead
// key followed by a letter types the composed letter from the first keys
// after the start.
TEST_F(SnippetExpanderX11Test, DeadKeyAndLetterTypeTheComposedLetter)
{
    Display* x = XOpenDisplay(displayName.constData());
    ASSERT_NE(x, nullptr);
    const auto closeDisplay = qScopeGuard([x] { XCloseDisplay(x); });
    // A keycode the layout leaves empty becomes a dead acute for the test.
    int first = 0, last = 0;
    XDisplayKeycodes(x, &first, &last);
    KeyCode dead = 0;
    for (int code = last; code >= first && !dead; --code) {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(x, KeyCode(code), 1, &perCode);
        bool empty = true;
        for (int i = 0; syms && i < perCode; ++i)
            empty = empty && syms[i] == NoSymbol;
        if (syms)
            XFree(syms);
        if (empty)
            dead = KeyCode(code);
    }
    ASSERT_NE(dead, 0);
    KeySym acute = XK_dead_acute;
    XChangeKeyboardMapping(x, dead, 1, &acute, 1);
    XSync(x, False);
    const auto restore = qScopeGuard([x, dead] {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(x, dead, 1, &none, 1);
        XSync(x, False);
    });

    X11KeyMonitor monitor(displayName);
    QStringList texts;
    QObject::connect(&monitor, &KeyMonitor::keyPressed, [&texts](const MonitoredKey& key) { texts << key.text; });
    ASSERT_TRUE(monitor.start());
    // The recording is enabled on its thread right after the start.
    QTest::qWait(300);
    const KeyCode e = XKeysymToKeycode(x, XK_e);
    for (const KeyCode code : {dead, e}) {
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XSync(x, False);
        QTest::qWait(15);
    }
    ASSERT_TRUE(waitFor([&] { return texts.size() == 2; })) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.at(0), QString()) << "the dead key types nothing yet";
    EXPECT_EQ(texts.at(1), QStringLiteral("\u00E9"));
    monitor.stop();
}

// The monitor reads the keyboard ahead of its start: a lock taken in between
// counts from the first key after it.
TEST_F(SnippetExpanderX11Test, LockTakenBetweenTheMakingAndTheStartCountsFromTheFirstKey)
{
    Display* x = XOpenDisplay(displayName.constData());
    ASSERT_NE(x, nullptr);
    const auto closeDisplay = qScopeGuard([x] { XCloseDisplay(x); });

    X11KeyMonitor monitor(displayName);
    ASSERT_TRUE(monitor.isAvailable());
    // Its keyboard read by now.
    QTest::qWait(300);
    ASSERT_TRUE(XkbLockModifiers(x, XkbUseCoreKbd, LockMask, LockMask));
    XSync(x, False);
    const auto unlock = qScopeGuard([x] {
        XkbLockModifiers(x, XkbUseCoreKbd, LockMask, 0);
        XSync(x, False);
    });

    QStringList texts;
    QObject::connect(&monitor, &KeyMonitor::keyPressed, [&texts](const MonitoredKey& key) { texts << key.text; });
    ASSERT_TRUE(monitor.start());
    QTest::qWait(300);
    const KeyCode a = XKeysymToKeycode(x, XK_a);
    XTestFakeKeyEvent(x, a, True, CurrentTime);
    XTestFakeKeyEvent(x, a, False, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(waitFor([&] { return texts.size() == 1; })) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.first(), QStringLiteral("A"));
    monitor.stop();
}

TEST_F(SnippetExpanderX11Test, MonitorWithoutADisplayIsUnavailable)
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
    return pindra::test::desktopTestMain(argc, argv, 260, pindra::displayName);
}
