#pragma once

// A private X server with openbox on it, and what tests on it share: waiting
// for the window manager, waiting for a condition, pressing keys with XTest.
// Include it after the Qt headers: Xlib's macros clash with some of them.

#include "x11/PrivateDisplay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pindra::test {

// Runs the event loop until `done` holds or the time is up.
template <typename Condition> bool waitFor(Condition done, int ms = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

// Whether the window manager lists `window` among its clients.
inline bool isClientListed(Display* x, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    bool listed = false;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &remaining, &value)
            == Success
        && value && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(value);
        listed = std::find(windows, windows + count, window) != windows + count;
    }
    if (value)
        XFree(value);
    return listed;
}

// Presses and releases `key` with the modifiers held, as a user would.
inline void pressKeys(Display* x, const QList<KeySym>& modifiers, KeySym key)
{
    QList<KeyCode> held;
    for (const KeySym modifier : modifiers) {
        held << XKeysymToKeycode(x, modifier);
        XTestFakeKeyEvent(x, held.last(), True, CurrentTime);
    }
    const KeyCode code = XKeysymToKeycode(x, key);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        XTestFakeKeyEvent(x, *it, False, CurrentTime);
    XSync(x, False);
}

// The viewable window named `name` anywhere under `parent` (openbox
// reparents client windows into frames), or 0.
inline Window findViewableWindow(Display* x, Window parent, const QByteArray& name)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* windowName = nullptr;
        if (XFetchName(x, children[i], &windowName) && windowName) {
            XWindowAttributes attributes;
            if (name == windowName && XGetWindowAttributes(x, children[i], &attributes)
                && attributes.map_state == IsViewable)
                found = children[i];
            XFree(windowName);
        }
        if (!found)
            found = findViewableWindow(x, children[i], name);
    }
    if (children)
        XFree(children);
    return found;
}

// Xvfb on the first free display from `first` up, one connection of the test
// kept open, and optionally openbox. Xvfb resets when its last client leaves
// and refuses connections while it does, hence the kept connection.
class PrivateDesktop {
public:
    enum class WindowManager { none, openbox };

    PrivateDesktop() = default;
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    ~PrivateDesktop()
    {
        endChild(m_windowManager);
        if (m_connection)
            XCloseDisplay(m_connection);
    }

    bool start(int first, WindowManager windowManager = WindowManager::openbox, const QByteArray& screen = "800x600x24")
    {
        if (!m_server.start(first, screen)) {
            fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
            return false;
        }
        m_connection = XOpenDisplay(name().constData());
        if (windowManager == WindowManager::openbox)
            m_windowManager = spawnDetachedChild("openbox", {"--sm-disable"}, name());
        return true;
    }

    QByteArray name() const { return m_server.name(); }

    // A window mapped while openbox is still starting may be missed, so probe
    // windows are mapped until one is taken.
    bool waitForWindowManager(int ms = 10000) const
    {
        Display* x = m_connection;
        bool taken = false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (x && !taken && elapsed.elapsed() < ms) {
            const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(x, probe);
            XSync(x, False);
            taken = waitFor([&] { return isClientListed(x, probe); }, 500);
            XDestroyWindow(x, probe);
            XSync(x, False);
            if (taken)
                (void)waitFor([&] { return !isClientListed(x, probe); });
        }
        if (!taken)
            fprintf(stderr, "openbox did not start\n");
        return taken;
    }

private:
    PrivateXServer m_server;
    Display* m_connection = nullptr;
    pid_t m_windowManager = -1;
};

} // namespace pindra::test
