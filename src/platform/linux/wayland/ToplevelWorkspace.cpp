/*
 * Keeps a live list of the compositor's windows on a separate Wayland connection and answers
 * questions about running applications from it. Connection::connect() binds the manager and a seat
 * and waits for the first listing. After that, events come in through dispatch(), run by the
 * socket notifier and by the methods that read the list. Listeners collect changes in pending
 * fields and "done" makes them valid together, so readers skip toplevels that are not complete.
 * Closed ones are removed only after the events have been dispatched.
 */
#include "platform/linux/wayland/ToplevelWorkspace.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <poll.h>

namespace pindra {

namespace {

// One window as the compositor describes it. Its address is the listener data of `handle`, so the
// object must stay in place and alive until the handle is destroyed.
struct Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    quint64 id = 0;
    QString appId;
    QString title;
    bool activated = false;
    // Told once its first "done" came.
    bool complete = false;
    // The latest facts arrive before "done"; they apply then.
    QString pendingAppId;
    QString pendingTitle;
    bool pendingActivated = false;
    // Gone: dropped from the list after the events at hand.
    bool closed = false;
};

} // namespace

// Everything tied to the socket, with the listeners as static functions that find their object
// through `data`. A registry name of 0 means that the global has not been announced. Once set,
// `broken` is not cleared.
struct ToplevelWorkspace::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    uint32_t seatName = 0, managerName = 0, managerVersion = 0;
    std::vector<std::unique_ptr<Toplevel>> toplevels;
    quint64 lastId = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    bool broken = false;

    static void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<Connection*>(data);
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
            self->managerName = name;
            self->managerVersion = version;
        } else if (std::strcmp(interface, "wl_seat") == 0 && self->seatName == 0) {
            self->seatName = name;
        }
    }
    static void onGlobalRemove(void*, wl_registry*, uint32_t) { }

    static Toplevel* of(void* data) { return static_cast<Toplevel*>(data); }
    static void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title)
    {
        of(data)->pendingTitle = QString::fromUtf8(title);
    }
    static void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId)
    {
        of(data)->pendingAppId = QString::fromUtf8(appId);
    }
    static void onOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void onOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
    {
        // Each event carries the full set of states, so a list without the activated one clears
        // the flag.
        bool activated = false;
        const auto* state = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            activated |= state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        of(data)->pendingActivated = activated;
    }
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1*)
    {
        Toplevel* toplevel = of(data);
        toplevel->appId = toplevel->pendingAppId;
        toplevel->title = toplevel->pendingTitle;
        toplevel->activated = toplevel->pendingActivated;
        toplevel->complete = true;
    }
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1*) { of(data)->closed = true; }
    static void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) { }

    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* self = static_cast<Connection*>(data);
        auto toplevel = std::make_unique<Toplevel>();
        toplevel->handle = handle;
        // Ids start at 1, since activate() takes 0 to mean no particular window.
        toplevel->id = ++self->lastId;
        static const zwlr_foreign_toplevel_handle_v1_listener listener{
            &Connection::onTitle, &Connection::onAppId, &Connection::onOutputEnter, &Connection::onOutputLeave,
            &Connection::onState, &Connection::onDone,  &Connection::onClosed,      &Connection::onParent};
        // The listener is set within the event that brings the handle, before the handle's own
        // events are dispatched. The raw pointer stays valid when the vector grows, because only
        // the unique_ptr moves.
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, toplevel.get());
        self->toplevels.push_back(std::move(toplevel));
    }
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1*)
    {
        static_cast<Connection*>(data)->broken = true;
    }

    bool connect(const QByteArray& name)
    {
        display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
        if (!display)
            return false;
        registry = wl_display_get_registry(display);
        static const wl_registry_listener registryListener{&Connection::onGlobal, &Connection::onGlobalRemove};
        wl_registry_add_listener(registry, &registryListener, this);
        // The globals are announced during this roundtrip, and both are needed: the manager for
        // the list, the seat for activating a window. On failure the destructor releases what was
        // made so far.
        if (wl_display_roundtrip(display) < 0 || managerName == 0 || seatName == 0)
            return false;
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, seatName, &wl_seat_interface, 1));
        // Binding a higher version than the compositor offers is a protocol error, and this code
        // asks for 3 at most: an offered 2 gives 2, an offered 5 gives 3.
        manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
            registry, managerName, &zwlr_foreign_toplevel_manager_v1_interface, std::min(managerVersion, 3u)));
        static const zwlr_foreign_toplevel_manager_v1_listener managerListener{&Connection::onToplevel,
                                                                               &Connection::onFinished};
        zwlr_foreign_toplevel_manager_v1_add_listener(manager, &managerListener, this);
        // The windows open now, with their facts.
        const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
        dropClosed();
        return answered;
    }

    // Reads and handles what the compositor sent, without waiting.
    void dispatch()
    {
        if (!display || broken)
            return;
        wl_display_flush(display);
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // A prepared read must end in either read_events or cancel_read. The poll's timeout of 0
        // makes it only ask whether there is something to read.
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
            if (wl_display_read_events(display) < 0)
                broken = true;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0)
            broken = true;
        dropClosed();
    }

    void dropClosed()
    {
        // Must run outside the listeners, which still use the Toplevel. The handle is destroyed
        // before the erase frees the object that its listener points to.
        std::erase_if(toplevels, [](const std::unique_ptr<Toplevel>& toplevel) {
            if (toplevel->closed)
                zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
            return toplevel->closed;
        });
    }

    ~Connection()
    {
        // The notifier goes first, as it watches the descriptor that the disconnect closes, and
        // the proxies go before their display. The flush sends the destroy requests still queued.
        // A failed connect() leaves some members null, hence the tests.
        notifier.reset();
        for (const auto& toplevel : toplevels)
            zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
        if (manager)
            zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
    }
};

std::unique_ptr<ToplevelWorkspace> ToplevelWorkspace::connect(const QByteArray& display, QStringList applicationFolders,
                                                              QString language)
{
    auto connection = std::make_unique<Connection>();
    if (!connection->connect(display))
        return nullptr;
    return std::unique_ptr<ToplevelWorkspace>(
        new ToplevelWorkspace(std::move(connection), std::move(applicationFolders), std::move(language)));
}

ToplevelWorkspace::ToplevelWorkspace(std::unique_ptr<Connection> connection, QStringList folders, QString language)
    : m_connection(std::move(connection))
    , m_folders(std::move(folders))
    , m_language(std::move(language))
{
    Connection* self = m_connection.get();
    self->notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(self->display), QSocketNotifier::Read);
    // The lambda can hold the raw pointer because the Connection owns the notifier, which is both
    // sender and context here.
    QObject::connect(self->notifier.get(), &QSocketNotifier::activated, self->notifier.get(), [self] {
        self->dispatch();
        // A socket whose other end is gone stays readable and would fire the notifier again and
        // again.
        if (self->broken)
            self->notifier->setEnabled(false);
    });
}

ToplevelWorkspace::~ToplevelWorkspace() = default;

namespace {

RunningApplication applicationOf(const Toplevel& toplevel, const DesktopEntryIndex& index)
{
    RunningApplication app;
    app.windowID = toplevel.id;
    if (!toplevel.title.trimmed().isEmpty())
        app.windowTitle = toplevel.title;
    // Without an app id the application stays unnamed; only the window's id and title are known.
    if (toplevel.appId.isEmpty())
        return app;
    if (const DesktopEntry* entry = index.match(toplevel.appId, toplevel.appId, QString())) {
        app.bundleIdentifier = entry->id;
        app.localizedName = entry->name;
    } else {
        app.bundleIdentifier = toplevel.appId;
        app.localizedName = toplevel.appId;
    }
    return app;
}

} // namespace

std::optional<RunningApplication> ToplevelWorkspace::frontmostApplication() const
{
    // Takes in events the notifier has not come to yet. On a broken connection this does nothing,
    // and the answer comes from the last known list.
    m_connection->dispatch();
    // Built at first use and kept for later calls, whichever method comes first.
    if (!m_index)
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    for (const auto& toplevel : m_connection->toplevels) {
        if (toplevel->complete && toplevel->activated)
            return applicationOf(*toplevel, *m_index);
    }
    return std::nullopt;
}

QList<RunningApplication> ToplevelWorkspace::runningApplications() const
{
    m_connection->dispatch();
    if (!m_index)
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    QList<RunningApplication> applications;
    QStringList seen;
    for (const auto& toplevel : m_connection->toplevels) {
        if (!toplevel->complete)
            continue;
        const RunningApplication app = applicationOf(*toplevel, *m_index);
        // Windows without an app id are keyed by their own id and so are not merged. If windows 1
        // and 2 share an app id and window 3 has none, the result holds the entries of windows 1
        // and 3.
        const QString key = app.bundleIdentifier.value_or(QString::number(toplevel->id));
        if (seen.contains(key))
            continue;
        seen << key;
        applications << app;
    }
    return applications;
}

bool ToplevelWorkspace::activate(const RunningApplication& application)
{
    m_connection->dispatch();
    if (!m_index)
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    // The window it stands for, else the application's first one.
    Toplevel* target = nullptr;
    for (const auto& toplevel : m_connection->toplevels) {
        if (!toplevel->complete)
            continue;
        // An exact id wins over a match found earlier and ends the search. If that window has
        // closed, the first window of the same application remains the target.
        if (application.windowID != 0 && toplevel->id == application.windowID) {
            target = toplevel.get();
            break;
        }
        // The test of bundleIdentifier keeps two unnamed applications from comparing equal.
        if (!target && application.bundleIdentifier
            && applicationOf(*toplevel, *m_index).bundleIdentifier == application.bundleIdentifier)
            target = toplevel.get();
    }
    if (!target || m_connection->broken)
        return false;
    zwlr_foreign_toplevel_handle_v1_activate(target->handle, m_connection->seat);
    // The flush gives the number of bytes sent or -1, so true means that the request went out, not
    // that the compositor followed it.
    return wl_display_flush(m_connection->display) >= 0;
}

bool ToplevelWorkspace::canHideOthers() const
{
    return qEnvironmentVariableIsEmpty("SWAYSOCK");
}

bool ToplevelWorkspace::hideOthers()
{
    if (!canHideOthers())
        return false;
    m_connection->dispatch();
    if (m_connection->broken)
        return false;
    const QString own = QGuiApplication::desktopFileName();
    for (const auto& toplevel : m_connection->toplevels) {
        // An incomplete toplevel still has an empty app id and could not be told from another
        // application's window, so it is left alone.
        if (toplevel->complete && (own.isEmpty() || toplevel->appId != own))
            zwlr_foreign_toplevel_handle_v1_set_minimized(toplevel->handle);
    }
    return wl_display_flush(m_connection->display) >= 0;
}

} // namespace pindra
