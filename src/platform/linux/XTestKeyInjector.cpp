/*
 * Types keys into an X session as synthetic XTest events and chooses which injector a session
 * gets. The constructor opens the connection and leaves it null when the display or the extension
 * is missing; press, isAvailable and the destructor all go by that one pointer. On Wayland the
 * factory at the end tries the virtual keyboard, then the portal, and falls back to
 * UnavailableKeyInjector.
 */
#include "platform/linux/XTestKeyInjector.h"

#include "platform/DisplaySession.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/linux/wayland/PortalKeyInjector.h"
#include "platform/linux/wayland/UnavailableLayers.h"
#include "platform/linux/wayland/VirtualKeyboardInjector.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace pindra {

namespace {

KeySym keySymFor(Qt::Key key)
{
    // Letters map to the lower-case symbols: Qt::Key_C gives XK_a + 2, which is XK_c. A capital
    // needs Qt::ShiftModifier in press.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    default:
        return NoSymbol;
    }
}

} // namespace

XTestKeyInjector::XTestKeyInjector(const QByteArray& displayName)
{
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    // Nulling the pointer after the close makes isAvailable false and keeps the destructor from
    // closing the connection twice.
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        logError(QStringLiteral("Synthetic keys are unavailable: the X server has no XTest"));
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

XTestKeyInjector::~XTestKeyInjector()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestKeyInjector::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!m_display)
        return;
    // Zero means no key of the current mapping gives the symbol; returning before a modifier goes
    // down leaves nothing held.
    const KeyCode code = XKeysymToKeycode(m_display, keySymFor(key));
    if (code == 0)
        return;
    std::vector<KeyCode> held;
    const std::pair<Qt::KeyboardModifier, KeySym> modifierKeys[] = {{Qt::ControlModifier, XK_Control_L},
                                                                    {Qt::ShiftModifier, XK_Shift_L},
                                                                    {Qt::AltModifier, XK_Alt_L},
                                                                    {Qt::MetaModifier, XK_Super_L}};
    for (const auto& [modifier, sym] : modifierKeys) {
        if (modifiers.testFlag(modifier)) {
            if (const KeyCode modifierCode = XKeysymToKeycode(m_display, sym))
                held.push_back(modifierCode);
        }
    }
    // Modifiers go down first and come up last, in reverse: Ctrl+Shift+V sends Control, Shift, V
    // down, then V, Shift, Control up. A press without its release would leave the key held for
    // the whole session.
    for (const KeyCode modifierCode : held)
        XTestFakeKeyEvent(m_display, modifierCode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    // Xlib only queues the events and nothing here waits for a reply, so without the flush they
    // could sit in the buffer.
    XFlush(m_display);
}

std::unique_ptr<KeyInjector> makeKeyInjector(Preferences& preferences, SecretStore& secrets)
{
    // A session not reported as Wayland gets the X injector even if its display fails to open;
    // isAvailable tells the caller.
    if (currentDisplaySession() != DisplaySession::wayland)
        return std::make_unique<XTestKeyInjector>();
    if (auto keyboard = std::make_unique<VirtualKeyboardInjector>(); keyboard->isAvailable())
        return keyboard;
    if (auto portal = PortalKeyInjector::connect(QDBusConnection::sessionBus(),
                                                 PortalKeyInjector::keyringTokens(secrets, preferences)))
        return portal;
    logInfo(QStringLiteral("The compositor offers no virtual keyboard and the desktop no RemoteDesktop portal: a "
                           "paste leaves the clip on the clipboard and says which key pastes it"));
    return std::make_unique<UnavailableKeyInjector>();
}

} // namespace pindra
