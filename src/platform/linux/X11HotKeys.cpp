#include "platform/linux/X11HotKeys.h"

#include "platform/DisplaySession.h"
#include "platform/SessionLayers.h"
#include "platform/Log.h"
#include "platform/linux/wayland/PortalHotKeys.h"
#include "platform/linux/wayland/UnavailableLayers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>

#include <mutex>
#include <unordered_map>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

// Xlib reports errors through one process-wide handler. Errors on our own
// connections are recorded (the grab that caused them reads them back after
// a round trip); others go to whatever handler was installed before.
std::mutex trapLock;
std::unordered_map<Display*, int> lastErrors;
XErrorHandler previousHandler = nullptr;

int recordOurErrors(Display* display, XErrorEvent* event)
{
    {
        std::lock_guard lock(trapLock);
        if (const auto it = lastErrors.find(display); it != lastErrors.end()) {
            if (it->second == Success)
                it->second = event->error_code;
            return 0;
        }
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void trapErrorsOf(Display* display)
{
    static std::once_flag installed;
    std::call_once(installed, [] { previousHandler = XSetErrorHandler(recordOurErrors); });
    std::lock_guard lock(trapLock);
    lastErrors[display] = Success;
}

void forget(Display* display)
{
    std::lock_guard lock(trapLock);
    lastErrors.erase(display);
}

// The first error since the last call, after every request sent so far
// has been answered.
int takeError(Display* display)
{
    XSync(display, False);
    std::lock_guard lock(trapLock);
    int& error = lastErrors[display];
    return std::exchange(error, Success);
}

unsigned xModifiers(quint32 carbon)
{
    unsigned mask = 0;
    if (carbon & CarbonModifier::command)
        mask |= Mod4Mask; // Super
    if (carbon & CarbonModifier::option)
        mask |= Mod1Mask; // Alt
    if (carbon & CarbonModifier::control)
        mask |= ControlMask;
    if (carbon & CarbonModifier::shift)
        mask |= ShiftMask;
    return mask;
}

// The text a keysym types, for the keysyms that name characters.
std::optional<QString> keysymText(KeySym keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return QString(QChar(char16_t(keysym)));
    if ((keysym & 0xff000000) == 0x01000000) {
        const char32_t code = char32_t(keysym & 0x00ffffff);
        return QString::fromUcs4(&code, 1);
    }
    if (const char* name = XKeysymToString(keysym))
        return QString::fromLatin1(name);
    return std::nullopt;
}

} // namespace

X11HotKeys::X11HotKeys(const QByteArray& displayName, QObject* parent)
    : HotKeys(parent)
{
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display) {
        logError(u"Global hot keys are unavailable: no X display"_s);
        return;
    }
    trapErrorsOf(m_display);
    updateNumLockMask();
    // Grabbed keys arrive as events on our connection; reading them when its
    // socket turns readable keeps them on the main thread.
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11HotKeys::readEvents);
}

X11HotKeys::~X11HotKeys()
{
    if (!m_display)
        return;
    delete m_notifier;
    XCloseDisplay(m_display);
    forget(m_display);
}

void X11HotKeys::updateNumLockMask()
{
    m_numLockMask = 0;
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (!map)
        return;
    for (int modifier = 0; modifier < 8 && numLock; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                m_numLockMask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
}

unsigned X11HotKeys::lockVariant(int index) const
{
    static constexpr unsigned useCaps = 1, useNum = 2;
    return ((index & useCaps) ? unsigned(LockMask) : 0u) | ((index & useNum) ? m_numLockMask : 0u);
}

HotKeys::Registration X11HotKeys::registerHotKey(quint32 keyCode, quint32 modifiers, quint32 identifier)
{
    if (!m_display)
        return {std::nullopt, statusUnavailable};
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    const KeyCode keycode = keysym ? XKeysymToKeycode(m_display, *keysym) : 0;
    if (keycode == 0)
        return {std::nullopt, statusUnavailable};

    const Grab grab{keycode, xModifiers(modifiers), identifier};
    // The server lets a client grab its own combination again; that would
    // merge two registrations into one grab, and letting go of either would
    // end both. Like a grab of another client's, it is refused.
    for (const Grab& held : std::as_const(m_grabs)) {
        if (held.keycode == grab.keycode && held.modifiers == grab.modifiers)
            return {std::nullopt, statusTaken};
    }
    const Window root = DefaultRootWindow(m_display);
    takeError(m_display);
    for (int variant = 0; variant < 4; ++variant) {
        // Without a NumLock modifier two variants are the same grab.
        if ((variant & 2) && m_numLockMask == 0)
            continue;
        XGrabKey(m_display, keycode, grab.modifiers | lockVariant(variant), root, False, GrabModeAsync, GrabModeAsync);
    }
    if (const int error = takeError(m_display); error != Success) {
        // Ungrabbing only ever releases our own grabs, so this leaves the
        // other client's untouched.
        ungrab(grab);
        return {std::nullopt, error};
    }
    const Ref ref = ++m_lastRef;
    m_grabs.insert(ref, grab);
    readQueuedEventsLater();
    return {ref, statusOk};
}

void X11HotKeys::ungrab(const Grab& grab)
{
    const Window root = DefaultRootWindow(m_display);
    for (int variant = 0; variant < 4; ++variant)
        XUngrabKey(m_display, grab.keycode, grab.modifiers | lockVariant(variant), root);
    takeError(m_display);
}

void X11HotKeys::unregisterHotKey(Ref ref)
{
    const auto it = m_grabs.constFind(ref);
    if (it == m_grabs.constEnd() || !m_display)
        return;
    const Grab grab = *it;
    m_grabs.erase(it);
    ungrab(grab);
    readQueuedEventsLater();
}

// A round trip may have queued key presses that the socket notifier will
// not hear about, since they have left the socket already.
void X11HotKeys::readQueuedEventsLater()
{
    if (XEventsQueued(m_display, QueuedAlready) > 0)
        QMetaObject::invokeMethod(this, &X11HotKeys::readEvents, Qt::QueuedConnection);
}

std::optional<QString> X11HotKeys::keyText(quint32 keyCode) const
{
    if (!m_display)
        return std::nullopt;
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    const KeyCode keycode = keysym ? XKeysymToKeycode(m_display, *keysym) : 0;
    if (keycode == 0)
        return std::nullopt;
    // The key in the group the user has chosen, at its unshifted level.
    XkbStateRec state{};
    const unsigned group = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    KeySym shown = XkbKeycodeToKeysym(m_display, keycode, int(group), 0);
    if (shown == NoSymbol)
        shown = XkbKeycodeToKeysym(m_display, keycode, 0, 0);
    if (shown == NoSymbol)
        return std::nullopt;
    return keysymText(shown);
}

std::optional<quint32> X11HotKeys::levelZeroKeysym(quint32 x11KeyCode) const
{
    if (!m_display || x11KeyCode == 0 || x11KeyCode > 255)
        return std::nullopt;
    XkbStateRec state{};
    const unsigned group = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    KeySym keysym = XkbKeycodeToKeysym(m_display, KeyCode(x11KeyCode), int(group), 0);
    if (keysym == NoSymbol)
        keysym = XkbKeycodeToKeysym(m_display, KeyCode(x11KeyCode), 0, 0);
    if (keysym == NoSymbol)
        return std::nullopt;
    return quint32(keysym);
}

void X11HotKeys::readEvents()
{
    const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request == MappingModifier)
                updateNumLockMask();
            continue;
        }
        if (event.type != KeyPress)
            continue;
        const unsigned modifiers = event.xkey.state & relevant;
        for (const Grab& grab : std::as_const(m_grabs)) {
            if (grab.keycode == event.xkey.keycode && grab.modifiers == modifiers) {
                // A press delivered from a slot that re-entered the event
                // loop ends with the outer press's place back.
                const std::optional<Press> outer = std::exchange(
                    m_press, Press{applicationPoint(event.xkey.x_root, event.xkey.y_root),
                                   QThread::currentThread()->loopLevel()});
                const auto restore = qScopeGuard([this, outer] { m_press = outer; });
                Q_EMIT pressed(grab.identifier);
                break;
            }
        }
    }
}

std::optional<QPoint> X11HotKeys::pointerAtPress() const
{
    // Not for what runs in an event loop a slot started (a dialog's): that
    // is no longer the press.
    if (!m_press || m_press->loopLevel != QThread::currentThread()->loopLevel())
        return std::nullopt;
    return m_press->pointer;
}

// Root window coordinates are the server's pixels; Qt's are device
// independent. They are the same while no screen is scaled, on a Qt that
// shows its windows on this same display; otherwise none, and the pointer
// is asked for again.
std::optional<QPoint> X11HotKeys::applicationPoint(int rootX, int rootY) const
{
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || qstrcmp(DisplayString(x11->display()), DisplayString(m_display)) != 0)
        return std::nullopt;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return std::nullopt;
    for (const QScreen* screen : screens) {
        if (screen->devicePixelRatio() != 1.0)
            return std::nullopt;
    }
    return QPoint(rootX, rootY);
}

std::unique_ptr<HotKeys> makeHotKeys(std::function<QString(quint32 identifier)> describe)
{
    if (currentDisplaySession() == DisplaySession::wayland) {
        if (auto portal = PortalHotKeys::connect(QDBusConnection::sessionBus(), std::move(describe)))
            return portal;
        logInfo(u"Global hot keys are unavailable: a Wayland session does not share key presses, and the desktop "
                u"offers no GlobalShortcuts portal"_s);
        return std::make_unique<UnavailableHotKeys>();
    }
    return std::make_unique<X11HotKeys>();
}

} // namespace pindra
