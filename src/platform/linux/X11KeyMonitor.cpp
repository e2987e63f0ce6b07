/*
 * Watches key presses and clicks across an X display through the RECORD extension and reports them
 * as signals on the main thread. The control connection creates and disables the recording context
 * and hears of active window changes, while a second connection blocks on the recording thread and
 * feeds intercept(). A recording is prepared ahead on another thread, taken by start() and torn
 * down by stop(). Keys and clicks cross to the main thread as queued calls tagged with a
 * generation, so that those left over from an ended run are dropped.
 */
#include "platform/linux/X11KeyMonitor.h"

#include "platform/DisplaySession.h"

#include "platform/Log.h"

#include <QSocketNotifier>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>
#include <utility>

namespace pindra {

namespace {

// Core protocol event codes as they appear in recorded data.
constexpr unsigned char kKeyPress = 2;
constexpr unsigned char kKeyRelease = 3;
constexpr unsigned char kButtonPress = 4;

// Names the keys that edit or move. Keypad twins fold into the main key, except that the keypad's
// Enter stays apart from Return. Anything else, letters included, is Key_unknown and is told by
// its text.
Qt::Key keyRole(xkb_keysym_t sym)
{
    switch (sym) {
    case XKB_KEY_BackSpace:
        return Qt::Key_Backspace;
    case XKB_KEY_Return:
        return Qt::Key_Return;
    case XKB_KEY_KP_Enter:
        return Qt::Key_Enter;
    case XKB_KEY_Tab:
        return Qt::Key_Tab;
    case XKB_KEY_ISO_Left_Tab:
        return Qt::Key_Backtab;
    case XKB_KEY_Escape:
        return Qt::Key_Escape;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
        return Qt::Key_Delete;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
        return Qt::Key_Home;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
        return Qt::Key_End;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior:
        return Qt::Key_PageUp;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next:
        return Qt::Key_PageDown;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        return Qt::Key_Left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        return Qt::Key_Right;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
        return Qt::Key_Up;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
        return Qt::Key_Down;
    default:
        return Qt::Key_unknown;
    }
}

QString utf8Text(const char* buffer, int length)
{
    // The lookups return 0 for a key that types nothing, such as Shift.
    return length > 0 ? QString::fromUtf8(buffer, length) : QString();
}

// The locale whose compose sequences apply, as the C library reads it.
const char* composeLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset: with LC_ALL empty, LC_CTYPE unset and LANG
        // "de_DE.UTF-8", the result is "de_DE.UTF-8".
        if (value && *value)
            return value;
    }
    return "C";
}

} // namespace

// Everything the recording thread owns: its connection, the context and the
// keyboard state. Made ahead on a thread of its own, started and ended on the
// main thread while the recording thread is not running; the compose table
// is read on the recording thread itself.
struct X11KeyMonitor::Recording {
    X11KeyMonitor* owner = nullptr;
    // The monitor's m_generation when this run started; it goes along with each queued key and
    // click.
    quint64 generation = 0;
    Display* data = nullptr;
    // Created, disabled and freed over the control connection, but enabled over `data`.
    XRecordContext context = 0;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    xkb_compose_table* composeTable = nullptr;
    xkb_compose_state* compose = nullptr;
    bool composeLoaded = false;
    std::thread thread;

    // A recording given up halfway through its preparation still holds nulls, hence the tests. The
    // thread must have been joined by now: it uses all of this, and destroying a joinable
    // std::thread terminates the program.
    ~Recording()
    {
        if (compose)
            xkb_compose_state_unref(compose);
        if (composeTable)
            xkb_compose_table_unref(composeTable);
        if (state)
            xkb_state_unref(state);
        if (keymap)
            xkb_keymap_unref(keymap);
        if (xkb)
            xkb_context_unref(xkb);
        if (data)
            XCloseDisplay(data);
    }

    // The server's keymap and the keyboard's state right now.
    bool loadKeyboard(const QByteArray& displayName)
    {
        xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (!xkb)
            return false;
        // xcb_connect() returns an object even on failure, so the error is asked for separately
        // and the disconnect below runs on every path. The keymap and state live in our own memory
        // and outlast this connection.
        xcb_connection_t* connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
        bool loaded = false;
        if (!xcb_connection_has_error(connection)
            && xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                           XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
            const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
            // A negative id means that the core keyboard could not be found.
            if (device >= 0) {
                keymap = xkb_x11_keymap_new_from_device(xkb, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
                if (keymap)
                    state = xkb_x11_state_new_from_device(keymap, connection, device);
                loaded = state != nullptr;
            }
        }
        xcb_disconnect(connection);
        return loaded;
    }

    // Runs on the recording thread, at its first key: reading the locale's
    // compose sequences takes a few milliseconds the start need not wait.
    void loadCompose()
    {
        // The flag is set before loading, so a locale without a table is not tried again at each
        // key.
        if (std::exchange(composeLoaded, true))
            return;
        // Without compose sequences for the locale, dead keys type nothing.
        composeTable = xkb_compose_table_new_from_locale(xkb, composeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (composeTable)
            compose = xkb_compose_state_new(composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
    }

    // Runs on the recording thread.
    void keyPressed(xkb_keycode_t code)
    {
        loadCompose();
        MonitoredKey key;
        // Symbol, modifiers and text are read before the state takes in this press, because a key
        // acts under the modifiers held before it. Pressing Shift reports no Shift modifier
        // itself; the A that follows reports Shift and the text "A".
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, code);
        key.key = keyRole(sym);
        const std::pair<const char*, Qt::KeyboardModifier> modifiers[] = {{XKB_MOD_NAME_SHIFT, Qt::ShiftModifier},
                                                                          {XKB_MOD_NAME_CTRL, Qt::ControlModifier},
                                                                          {XKB_MOD_NAME_ALT, Qt::AltModifier},
                                                                          {XKB_MOD_NAME_LOGO, Qt::MetaModifier}};
        for (const auto& [name, modifier] : modifiers) {
            // The answer is 1 for active, 0 for inactive and -1 for a name the keymap lacks, so a
            // plain truth test would take the missing one for held.
            if (xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0)
                key.modifiers |= modifier;
        }
        char buffer[64];
        bool composed = false;
        // Modifier keys are not accepted by the feed, so a Shift pressed in the middle of a
        // sequence does not break it. With a dead acute followed by e, the first press comes out
        // with empty text and the second with "é".
        if (compose && sym != XKB_KEY_NoSymbol && xkb_compose_state_feed(compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
            switch (xkb_compose_state_get_status(compose)) {
            case XKB_COMPOSE_COMPOSING:
            case XKB_COMPOSE_CANCELLED:
                // Part of a sequence: the application types nothing yet.
                composed = true;
                break;
            case XKB_COMPOSE_COMPOSED:
                key.text = utf8Text(buffer, xkb_compose_state_get_utf8(compose, buffer, sizeof buffer));
                xkb_compose_state_reset(compose);
                composed = true;
                break;
            case XKB_COMPOSE_NOTHING:
                break;
            }
        }
        // The state's own text includes control characters: Ctrl+C gives U+0003, not "c".
        if (!composed)
            key.text = utf8Text(buffer, xkb_state_key_get_utf8(state, code, buffer, sizeof buffer));
        xkb_state_update_key(state, code, XKB_KEY_DOWN);

        // Copied out, since stop() may destroy this recording before the queued call runs.
        X11KeyMonitor* monitor = owner;
        const quint64 from = generation;
        QMetaObject::invokeMethod(
            monitor, [monitor, key, from] { monitor->deliver(key, from); }, Qt::QueuedConnection);
    }

    // Called by Xlib on the recording thread, from within XRecordEnableContext(), for each piece
    // of recorded data.
    static void intercept(XPointer closure, XRecordInterceptData* recorded)
    {
        auto* self = reinterpret_cast<Recording*>(closure);
        // The start and end notices of a recording have other categories and carry no event.
        // data_len counts units of four bytes, so above 0 both bytes read below are there.
        if (recorded->category == XRecordFromServer && recorded->data_len > 0) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(recorded->data);
            // The top bit marks an event made by another client with XSendEvent; without it 0x82
            // becomes 2, a key press. The second byte is the keycode or the button number.
            const unsigned char type = bytes[0] & 0x7f;
            const unsigned char detail = bytes[1];
            if (type == kKeyPress) {
                self->keyPressed(detail);
            } else if (type == kKeyRelease) {
                // Releases matter for the state alone: without them a Shift once pressed would
                // seem held for good.
                xkb_state_update_key(self->state, detail, XKB_KEY_UP);
            } else if (type == kButtonPress && (detail == Button1 || detail == Button3)) {
                X11KeyMonitor* monitor = self->owner;
                const quint64 from = self->generation;
                QMetaObject::invokeMethod(
                    monitor,
                    [monitor, from] {
                        // Tested on the main thread when the call runs, since stop() may have come
                        // after the click was queued.
                        if (monitor->m_running && monitor->m_generation == from)
                            Q_EMIT monitor->mousePressed();
                    },
                    Qt::QueuedConnection);
            }
        }
        // The callback owns the data, whatever its category, and has to free it.
        XRecordFreeData(recorded);
    }
};

// What a start takes: a recording with its keyboard and connection, or why
// there is none.
struct X11KeyMonitor::Prepared {
    std::unique_ptr<Recording> recording;
    QString error;
};

// Runs on the thread std::async starts and touches no monitor. An early return destroys the
// half-made recording, which releases what it had acquired.
std::shared_ptr<X11KeyMonitor::Prepared> X11KeyMonitor::prepareRecording(const QByteArray& displayName)
{
    auto prepared = std::make_shared<Prepared>();
    auto recording = std::make_unique<Recording>();
    if (!recording->loadKeyboard(displayName)) {
        prepared->error = QStringLiteral("Could not read the keyboard's layout from the X server");
        return prepared;
    }
    // Enabling a context occupies its connection until the context is disabled, so the control
    // connection cannot serve for it.
    recording->data = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!recording->data) {
        prepared->error = QStringLiteral("Could not open a second X connection to watch keys");
        return prepared;
    }
    prepared->recording = std::move(recording);
    return prepared;
}

void X11KeyMonitor::prepareNextRecording()
{
    // A valid future is a recording being made or waiting to be taken, so there is at most one at
    // a time.
    if (m_available && !m_nextRecording.valid()) {
        m_nextRecording = std::async(std::launch::async, &X11KeyMonitor::prepareRecording, m_displayName);
        m_preparedAt = std::chrono::steady_clock::now();
    }
}

X11KeyMonitor::X11KeyMonitor(const QByteArray& displayName, QObject* parent)
    : KeyMonitor(parent)
    , m_displayName(displayName)
{
    // A display named by the caller is tried even in a Wayland session.
    if (displayName.isEmpty() && currentDisplaySession() == DisplaySession::wayland) {
        logInfo(QStringLiteral("Snippet expansion is unavailable: a Wayland session does not share key presses"));
        return;
    }
    m_control = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_control) {
        logInfo(QStringLiteral("Snippet expansion is unavailable: no X display"));
        return;
    }
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(m_control, &major, &minor)) {
        logInfo(QStringLiteral("Snippet expansion is unavailable: the X server has no RECORD extension"));
        XCloseDisplay(m_control);
        m_control = nullptr;
        return;
    }
    m_activeWindowAtom = XInternAtom(m_control, "_NET_ACTIVE_WINDOW", False);
    // The window manager keeps the active window in a property of the root window, so its changes
    // arrive as PropertyNotify.
    XSelectInput(m_control, DefaultRootWindow(m_control), PropertyChangeMask);
    // Xlib buffers requests; without the flush the selection could stay unsent while the event
    // loop waits for its events.
    XFlush(m_control);
    // Events are read on the main thread when the connection has some.
    m_notifier = new QSocketNotifier(ConnectionNumber(m_control), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11KeyMonitor::readControlEvents);
    m_available = true;
    // Two connections, a keymap read in many round trips and compiled: the
    // few milliseconds the first start, after the first window, would hold
    // the main thread for just as a hot key may come.
    prepareNextRecording();
    // Let go of when no start took it: expansion may be off for good.
    QTimer::singleShot(kPreparedRecordingKept, this, [this] {
        // Taking the result and dropping it closes its connection and leaves the future invalid,
        // so a later start() prepares a new one.
        if (m_nextRecording.valid())
            m_nextRecording.get();
    });
}

X11KeyMonitor::~X11KeyMonitor()
{
    // The recording thread uses this object, so it is joined first; a preparation still under way
    // is waited for next. The notifier goes before the socket it watches.
    stop();
    if (m_nextRecording.valid())
        m_nextRecording.get();
    delete m_notifier;
    if (m_control)
        XCloseDisplay(m_control);
}

bool X11KeyMonitor::start()
{
    if (m_running)
        return true;
    if (!m_available)
        return false;

    // A keymap read long ago may have been changed since.
    if (m_nextRecording.valid() && std::chrono::steady_clock::now() - m_preparedAt > kPreparedRecordingKept)
        m_nextRecording.get();
    // Does nothing when a recording is already waiting. Either way the future is valid afterwards,
    // and get() blocks until the preparation is done.
    prepareNextRecording();
    const std::shared_ptr<Prepared> prepared = m_nextRecording.get();
    if (!prepared->recording) {
        logError(prepared->error);
        return false;
    }
    std::unique_ptr<Recording> recording = std::move(prepared->recording);
    recording->owner = this;
    recording->generation = ++m_generation;
    // Locks and modifiers as they are now, not as they were when it was
    // made ahead.
    XkbStateRec keyboard;
    if (XkbGetState(recording->data, XkbUseCoreKbd, &keyboard) == Success)
        xkb_state_update_mask(recording->state, keyboard.base_mods, keyboard.latched_mods, keyboard.locked_mods,
                              keyboard.base_group, xkb_layout_index_t(keyboard.latched_group), keyboard.locked_group);
    XRecordRange* range = XRecordAllocRange();
    if (!range)
        return false;
    // The range 2 to 4 covers key presses, key releases and button presses, and leaves out button
    // releases and motion.
    range->device_events.first = kKeyPress;
    range->device_events.last = kButtonPress;
    XRecordClientSpec clients = XRecordAllClients;
    recording->context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
    XFree(range);
    // The server must have made the context before the other connection asks to enable it;
    // requests on two connections have no order of their own.
    XSync(m_control, False);
    // The round trip may have moved events into Xlib's queue, where the notifier does not see
    // them. m_running is still false, so they are read without a signal.
    readControlEvents();
    if (!recording->context) {
        logError(QStringLiteral("The X server refused to record key presses"));
        return false;
    }

    // The pointer stays good when the unique_ptr moves into m_recording. Owner, generation and
    // context are all set before the thread starts.
    Recording* raw = recording.get();
    raw->thread = std::thread([raw] {
        // Blocks until the context is disabled from the control connection.
        if (!XRecordEnableContext(raw->data, raw->context, &Recording::intercept, reinterpret_cast<XPointer>(raw)))
            logError(QStringLiteral("Recording key presses failed"));
    });
    m_recording = std::move(recording);
    // Keys recorded before this line are not lost: their queued calls wait for the event loop,
    // which runs after start() has returned.
    m_running = true;
    return true;
}

void X11KeyMonitor::stop()
{
    if (!m_recording)
        return;
    m_running = false;
    // Together with start() this tells runs apart: if the run was 5, it is 6 now and the next is
    // 7, so a key tagged 5 is dropped even though m_running is true again.
    ++m_generation;
    // Disabling makes XRecordEnableContext() return on the recording thread. It must reach the
    // server before the join, which would otherwise wait forever, and the recording may be freed
    // only after the join.
    XRecordDisableContext(m_control, m_recording->context);
    XSync(m_control, False);
    if (m_recording->thread.joinable())
        m_recording->thread.join();
    XRecordFreeContext(m_control, m_recording->context);
    XSync(m_control, False);
    readControlEvents();
    m_recording.reset();
}

void X11KeyMonitor::deliver(const MonitoredKey& key, quint64 generation)
{
    if (!m_running || generation != m_generation)
        return;
    // A switch of the active window made before the press is told first,
    // whichever connection the server wrote to first.
    readControlEvents();
    // Tested again because a slot on activeWindowChanged() may have stopped or restarted the
    // monitor.
    if (m_running && generation == m_generation)
        Q_EMIT keyPressed(key);
}

// Empties the control connection's queue, also after round trips that filled it without waking the
// notifier. Several switches of the active window in one pass give a single signal, and none while
// no recording runs.
void X11KeyMonitor::readControlEvents()
{
    if (!m_control)
        return;
    bool activeChanged = false;
    while (XPending(m_control) > 0) {
        XEvent event;
        XNextEvent(m_control, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == m_activeWindowAtom)
            activeChanged = true;
    }
    if (activeChanged && m_running)
        Q_EMIT activeWindowChanged();
}

std::unique_ptr<KeyMonitor> makeKeyMonitor()
{
    // A monitor is returned even where watching is impossible; its start() then returns false.
    return std::make_unique<X11KeyMonitor>();
}

} // namespace pindra
