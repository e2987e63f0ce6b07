/*
 * Sends synthetic key presses through a virtual keyboard that it creates on its own Wayland
 * connection. connect() finds the seat and the manager, uploadKeymap() gives the keyboard a US
 * keymap, and a last roundtrip shows whether the compositor accepted it. press() turns a Qt key
 * into an evdev code and sends it with its modifiers through key(), which keeps a local xkb state
 * in step and reports the modifiers from it; flush() then sends the queued requests. After a
 * failed setup or a connection error press() does nothing.
 */
#include "platform/linux/wayland/VirtualKeyboardInjector.h"

#include "platform/Log.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
extern const struct wl_interface zwp_virtual_keyboard_manager_v1_interface;
extern const struct wl_interface zwp_virtual_keyboard_v1_interface;
}

namespace pindra {

namespace {

// Request numbers of the protocol.
constexpr uint32_t kManagerCreateKeyboard = 0;
constexpr uint32_t kKeyboardKeymap = 0, kKeyboardKey = 1, kKeyboardModifiers = 2, kKeyboardDestroy = 3;
constexpr uint32_t kKeymapFormatXkbV1 = 1;
constexpr uint32_t kReleased = 0, kPressed = 1;
// evdev codes are X key codes less 8.
constexpr uint32_t kXkbOffset = 8;

uint32_t nowMs()
{
    // Only differences between these times matter, so the clock's base is free. Cut to 32 bits,
    // the value wraps after about 49.7 days.
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

std::optional<quint32> evdevKeyCode(Qt::Key key)
{
    // evdev numbers keys by their place on the keyboard, not by the alphabet: KEY_A is 30 and
    // KEY_B is 48, so an offset would not do. The index is the distance from Qt::Key_A, which
    // makes Qt::Key_C entry 2.
    static constexpr quint32 letters[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                            KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                            KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    static constexpr quint32 digits[10] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return letters[key - Qt::Key_A];
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return digits[key - Qt::Key_0];
    switch (key) {
    case Qt::Key_Return:
        return KEY_ENTER;
    case Qt::Key_Tab:
        return KEY_TAB;
    case Qt::Key_Space:
        return KEY_SPACE;
    case Qt::Key_Backspace:
        return KEY_BACKSPACE;
    case Qt::Key_Left:
        return KEY_LEFT;
    case Qt::Key_Right:
        return KEY_RIGHT;
    case Qt::Key_Up:
        return KEY_UP;
    case Qt::Key_Down:
        return KEY_DOWN;
    case Qt::Key_Comma:
        return KEY_COMMA;
    default:
        return std::nullopt;
    }
}

struct VirtualKeyboardInjector::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_proxy* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* keyboard = nullptr;
    uint32_t seatName = 0, managerName = 0;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    // The local copy of the keyboard's state, from which key() works out the modifiers it reports.
    xkb_state* state = nullptr;

    static void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t)
    {
        auto* self = static_cast<Connection*>(data);
        if (std::strcmp(interface, "zwp_virtual_keyboard_manager_v1") == 0)
            self->managerName = name;
        else if (std::strcmp(interface, "wl_seat") == 0 && self->seatName == 0)
            self->seatName = name;
    }
    static void onGlobalRemove(void*, wl_registry*, uint32_t) { }

    bool connect(const QByteArray& name)
    {
        display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
        if (!display)
            return false;
        registry = wl_display_get_registry(display);
        static const wl_registry_listener listener{&Connection::onGlobal, &Connection::onGlobalRemove};
        wl_registry_add_listener(registry, &listener, this);
        if (wl_display_roundtrip(display) < 0 || seatName == 0 || managerName == 0)
            return false;
        if (!uploadKeymap())
            return false;
        // An unauthorised client is told so by a protocol error.
        return wl_display_roundtrip(display) >= 0;
    }

    bool uploadKeymap()
    {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // The codes sent stand for key positions, so their meaning rests on this map: with a US
        // layout KEY_A gives an "a" whatever layout the user's own keyboard has.
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        state = keymap ? xkb_state_new(keymap) : nullptr;
        char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
        if (!text)
            return false;
        // The terminating NUL is part of what is written and of the size announced to the
        // compositor.
        const size_t size = std::strlen(text) + 1;
        const int fd = ::memfd_create("pindra-keymap", MFD_CLOEXEC);
        bool written = fd >= 0 && ::ftruncate(fd, off_t(size)) == 0;
        // pwrite may write less than asked, so the loop goes on from where it stopped; zero or an
        // error ends it as a failure.
        for (size_t offset = 0; written && offset < size;) {
            const ssize_t n = ::pwrite(fd, text + offset, size - offset, off_t(offset));
            written = n > 0;
            offset += written ? size_t(n) : 0;
        }
        std::free(text);
        if (!written) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        seat = static_cast<wl_proxy*>(wl_registry_bind(registry, seatName, &wl_seat_interface, 1));
        manager = static_cast<wl_proxy*>(
            wl_registry_bind(registry, managerName, &zwp_virtual_keyboard_manager_v1_interface, 1));
        keyboard = wl_proxy_marshal_flags(manager, kManagerCreateKeyboard, &zwp_virtual_keyboard_v1_interface, 1, 0,
                                          seat, nullptr);
        // The keyboard needs its keymap before the first key. The descriptor can be closed right
        // afterwards, because libwayland queues a duplicate of it.
        wl_proxy_marshal_flags(keyboard, kKeyboardKeymap, nullptr, 1, 0, kKeymapFormatXkbV1, fd, uint32_t(size));
        ::close(fd);
        return true;
    }

    // An error on the display is fatal and stays set, so after one this does not turn true again.
    bool usable() const { return keyboard && wl_display_get_error(display) == 0; }

    void key(uint32_t code, uint32_t pressed)
    {
        wl_proxy_marshal_flags(keyboard, kKeyboardKey, nullptr, 1, 0, nowMs(), code, pressed);
        // xkb counts 8 higher than evdev: KEY_A, 30, is 38 here. The state must follow each key
        // sent, because the modifiers below are read from it; a press without its release would
        // leave a modifier held for later keys.
        xkb_state_update_key(state, code + kXkbOffset, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
        // The compositor is told the modifiers in a request of their own. After left Ctrl goes
        // down the depressed mask has the Control bit, and after its release the bit is clear
        // again.
        wl_proxy_marshal_flags(keyboard, kKeyboardModifiers, nullptr, 1, 0,
                               xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                               xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                               xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                               xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    }

    // Sends what is queued and reads what the compositor sent (the seat's
    // events), without waiting for it.
    void flush()
    {
        wl_display_flush(display);
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN))
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        wl_display_dispatch_pending(display);
    }

    ~Connection()
    {
        // The flag sends the destroy request and frees the proxy in one step. Proxies go before
        // the display they belong to. The xkb unref calls accept the null pointers that a failed
        // connect() can leave.
        if (keyboard)
            wl_proxy_marshal_flags(keyboard, kKeyboardDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        if (manager)
            wl_proxy_destroy(manager);
        if (seat)
            wl_proxy_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
};

VirtualKeyboardInjector::VirtualKeyboardInjector(const QByteArray& display)
    : m_connection(std::make_unique<Connection>())
{
    // A connection that failed part way is dropped whole, and isAvailable() takes the null pointer
    // as unavailable.
    if (!m_connection->connect(display))
        m_connection.reset();
}

VirtualKeyboardInjector::~VirtualKeyboardInjector() = default;

bool VirtualKeyboardInjector::isAvailable() const
{
    return m_connection && m_connection->usable();
}

void VirtualKeyboardInjector::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<quint32> code = evdevKeyCode(key);
    // Checked before anything is sent, so a key without a code does not leave a lone modifier
    // press behind.
    if (!code || !isAvailable())
        return;
    std::vector<uint32_t> held;
    if (modifiers & Qt::ControlModifier)
        held.push_back(KEY_LEFTCTRL);
    if (modifiers & Qt::ShiftModifier)
        held.push_back(KEY_LEFTSHIFT);
    if (modifiers & Qt::AltModifier)
        held.push_back(KEY_LEFTALT);
    if (modifiers & Qt::MetaModifier)
        held.push_back(KEY_LEFTMETA);
    for (const uint32_t modifier : held)
        m_connection->key(modifier, kPressed);
    m_connection->key(*code, kPressed);
    m_connection->key(*code, kReleased);
    // Released in reverse order: Ctrl+Shift+V goes out as Ctrl down, Shift down, V down, V up,
    // Shift up, Ctrl up.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        m_connection->key(*it, kReleased);
    m_connection->flush();
    // Logged at most once, since later presses return at the availability check above.
    if (!m_connection->usable())
        logError(QStringLiteral("The compositor closed the virtual keyboard's connection: keys are no longer sent"));
}

} // namespace pindra
