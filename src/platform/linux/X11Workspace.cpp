#include "platform/linux/X11Workspace.h"

#include "platform/DisplaySession.h"
#include "platform/linux/wayland/KWinWorkspace.h"
#include "platform/linux/wayland/ToplevelWorkspace.h"
#include "platform/linux/wayland/UnavailableLayers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QStandardPaths>
#include <QHash>

#include <mutex>
#include <set>
#include <vector>

#include <unistd.h>

#include <xcb/xcb.h>

// Last: Xlib's macros (Status, None, Bool) would clash with our names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pindra {

namespace {

constexpr auto ownBundleID = "com.pindra.app";
constexpr auto ownName = "Pindra";

// Windows vanish between listing and reading them; Xlib's default handler
// would end the process over the BadWindow that follows. Errors on our own
// connections are therefore ignored (the read reports failure), others go
// to whatever handler was installed before.
std::mutex ourDisplaysLock;
std::set<Display*> ourDisplays;
XErrorHandler previousHandler = nullptr;

int ignoreOurErrors(Display* display, XErrorEvent* event)
{
    {
        std::lock_guard lock(ourDisplaysLock);
        if (ourDisplays.count(display))
            return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void registerDisplay(Display* display)
{
    static std::once_flag installed;
    std::call_once(installed, [] { previousHandler = XSetErrorHandler(ignoreOurErrors); });
    std::lock_guard lock(ourDisplaysLock);
    ourDisplays.insert(display);
}

void unregisterDisplay(Display* display)
{
    std::lock_guard lock(ourDisplaysLock);
    ourDisplays.erase(display);
}

// A 32-bit-format property as a list of values (Xlib hands them out as longs).
std::vector<unsigned long> longProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &actualFormat,
                                          &count, &remaining, &data);
    std::vector<unsigned long> values;
    if (status == Success && data && actualType == type && actualFormat == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

unsigned long firstLong(Display* display, Window window, Atom property, Atom type)
{
    const auto values = longProperty(display, window, property, type);
    return values.empty() ? 0 : values.front();
}

// The program file of a local process; empty when it cannot be read (gone,
// another user's).
QString executableOf(qint64 pid)
{
    if (pid <= 0)
        return {};
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (target.endsWith(QStringLiteral(" (deleted)")))
        target.chop(10);
    return QFileInfo(target).fileName();
}

} // namespace

struct X11Workspace::Atoms {
    Atom supportingWMCheck, activeWindow, clientList, clientListStacking, wmPid, windowType;
    Atom typeNormal, typeDialog, typeDesktop, typeDock, typeToolbar, typeMenu, typeUtility, typeSplash;
    Atom typeDropdownMenu, typePopupMenu, typeTooltip, typeNotification, typeCombo, typeDnd;
};

struct X11Workspace::WindowFacts {
    Window window = 0;
    bool exists = false;
    qint64 pid = 0;
    QString instance;
    QString windowClass;
    bool regular = true;
};

struct X11Workspace::FrontCache {
    // `facts` hold the last read's answer.
    bool known = false;
    std::optional<WindowFacts> facts;
    // The windows whose changes are reported: the window manager's check
    // window (gone when it quits) and the active window (its class, process
    // and type, or gone).
    Window check = 0;
    Window active = 0;
};

X11Workspace::X11Workspace(const QByteArray& displayName, QStringList applicationFolders, QString language)
    : m_folders(std::move(applicationFolders))
    , m_language(std::move(language))
{
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display)
        return;
    m_xcb = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    if (xcb_connection_has_error(m_xcb)) {
        xcb_disconnect(m_xcb);
        m_xcb = nullptr;
    }
    registerDisplay(m_display);
    const char* names[] = {
        "_NET_SUPPORTING_WM_CHECK",
        "_NET_ACTIVE_WINDOW",
        "_NET_CLIENT_LIST",
        "_NET_CLIENT_LIST_STACKING",
        "_NET_WM_PID",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_DESKTOP",
        "_NET_WM_WINDOW_TYPE_DOCK",
        "_NET_WM_WINDOW_TYPE_TOOLBAR",
        "_NET_WM_WINDOW_TYPE_MENU",
        "_NET_WM_WINDOW_TYPE_UTILITY",
        "_NET_WM_WINDOW_TYPE_SPLASH",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP",
        "_NET_WM_WINDOW_TYPE_NOTIFICATION",
        "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_DND",
    };
    constexpr int count = sizeof names / sizeof names[0];
    static_assert(count * sizeof(Atom) == sizeof(Atoms));
    Atom atoms[count] = {};
    XInternAtoms(m_display, const_cast<char**>(names), count, False, atoms);
    m_atoms = std::make_unique<Atoms>();
    std::copy(atoms, atoms + count, reinterpret_cast<Atom*>(m_atoms.get()));
    if (m_xcb) {
        // The root's _NET_ACTIVE_WINDOW and _NET_SUPPORTING_WM_CHECK: a
        // switch of the front window reaches this connection before any key
        // pressed after it reaches the application.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_xcb, xcb_window_t(DefaultRootWindow(m_display)), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_xcb);
        m_front = std::make_unique<FrontCache>();
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_frontWatch = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_xcb), QSocketNotifier::Read);
            QObject::connect(m_frontWatch.get(), &QSocketNotifier::activated, m_frontWatch.get(),
                             [this] { refreshFront(); });
        }
    }
}

X11Workspace::~X11Workspace()
{
    m_frontWatch.reset();
    if (m_xcb)
        xcb_disconnect(m_xcb);
    if (m_display) {
        unregisterDisplay(m_display);
        XCloseDisplay(m_display);
    }
}

// EWMH: the root names a check window that names itself; a stale property
// left by a window manager that has quit names a window that is gone.
bool X11Workspace::hasWindowManager() const
{
    if (!m_display)
        return false;
    const Window root = DefaultRootWindow(m_display);
    const Window check = firstLong(m_display, root, m_atoms->supportingWMCheck, XA_WINDOW);
    return check != 0 && firstLong(m_display, check, m_atoms->supportingWMCheck, XA_WINDOW) == check;
}

QList<quint64> X11Workspace::clientWindows() const
{
    const Window root = DefaultRootWindow(m_display);
    auto windows = longProperty(m_display, root, m_atoms->clientListStacking, XA_WINDOW);
    if (windows.empty())
        windows = longProperty(m_display, root, m_atoms->clientList, XA_WINDOW);
    return QList<quint64>(windows.begin(), windows.end());
}

X11Workspace::WindowFacts X11Workspace::factsOf(quint64 window) const
{
    WindowFacts facts;
    facts.window = window;
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(m_display, window, &attributes))
        return facts;
    facts.exists = true;
    facts.pid = qint64(firstLong(m_display, window, m_atoms->wmPid, XA_CARDINAL));
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(m_display, window, &hint)) {
        facts.instance = QString::fromUtf8(hint.res_name);
        facts.windowClass = QString::fromUtf8(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    facts.regular = isRegularType(longProperty(m_display, window, m_atoms->windowType, XA_ATOM));
    return facts;
}

bool X11Workspace::isRegularType(const std::vector<unsigned long>& types) const
{
    // The first type we know decides; a window without one is normal.
    const Atom regularTypes[] = {m_atoms->typeNormal, m_atoms->typeDialog};
    const Atom otherTypes[] = {m_atoms->typeDesktop,      m_atoms->typeDock,      m_atoms->typeToolbar,
                               m_atoms->typeMenu,         m_atoms->typeUtility,   m_atoms->typeSplash,
                               m_atoms->typeDropdownMenu, m_atoms->typePopupMenu, m_atoms->typeTooltip,
                               m_atoms->typeNotification, m_atoms->typeCombo,     m_atoms->typeDnd};
    for (const unsigned long type : types) {
        if (std::find(std::begin(regularTypes), std::end(regularTypes), type) != std::end(regularTypes))
            return true;
        if (std::find(std::begin(otherTypes), std::end(otherTypes), type) != std::end(otherTypes))
            return false;
    }
    return true;
}

const DesktopEntryIndex& X11Workspace::index() const
{
    // Installing an application changes a folder; looking costs a few stat
    // calls, so it is done at most every few seconds.
    static constexpr qint64 staleCheckMs = 5000;
    if (!m_index) {
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
        m_sinceIndexCheck.start();
    } else if (m_sinceIndexCheck.elapsed() > staleCheckMs) {
        m_sinceIndexCheck.start();
        if (m_index->isStale())
            m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    }
    return *m_index;
}

RunningApplication X11Workspace::applicationOf(const WindowFacts& facts) const
{
    RunningApplication app;
    app.processIdentifier = facts.pid;
    app.isRegular = facts.regular;
    app.windowID = facts.window;
    if (facts.pid > 0 && facts.pid == qint64(::getpid())) {
        app.bundleIdentifier = QString::fromLatin1(ownBundleID);
        app.localizedName = QString::fromLatin1(ownName);
        return app;
    }
    if (const DesktopEntry* entry = index().match(facts.instance, facts.windowClass, executableOf(facts.pid))) {
        app.bundleIdentifier = entry->id;
        app.localizedName = entry->name;
    } else if (!facts.windowClass.isEmpty()) {
        app.bundleIdentifier = facts.windowClass;
        app.localizedName = facts.windowClass;
    }
    return app;
}

namespace {

// A property read as Xlib's XGetWindowProperty reads it (up to 4096 longs of
// the given type); null when there is none or the window is gone.
xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, quint64 window, Atom property, Atom type,
                                      uint32_t longs = 4096)
{
    return xcb_get_property(connection, 0, xcb_window_t(window), xcb_atom_t(property), xcb_atom_t(type), 0, longs);
}

struct PropertyReply {
    xcb_get_property_reply_t* reply = nullptr;
    PropertyReply(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
    {
        // An error (a window gone meanwhile) comes here, not to the events.
        xcb_generic_error_t* error = nullptr;
        reply = xcb_get_property_reply(connection, cookie, &error);
        free(error);
    }
    ~PropertyReply() { free(reply); }
    PropertyReply(const PropertyReply&) = delete;
    PropertyReply& operator=(const PropertyReply&) = delete;

    std::vector<unsigned long> longs(Atom type) const
    {
        std::vector<unsigned long> values;
        if (reply && reply->type == type && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        return values;
    }
    unsigned long firstLong(Atom type) const
    {
        const auto values = longs(type);
        return values.empty() ? 0 : values.front();
    }
};

bool windowExists(xcb_connection_t* connection, xcb_get_window_attributes_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, &error);
    free(error);
    const bool exists = reply != nullptr;
    free(reply);
    return exists;
}

} // namespace

bool X11Workspace::frontMayHaveChanged() const
{
    if (xcb_connection_has_error(m_xcb))
        return true;
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
        switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const Atom atom = reinterpret_cast<xcb_property_notify_event_t*>(event)->atom;
            if (atom == m_atoms->activeWindow || atom == m_atoms->supportingWMCheck || atom == m_atoms->wmPid
                || atom == m_atoms->windowType || atom == XA_WM_CLASS)
                changed = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
        case 0: // an error: a watched window gone
            changed = true;
            break;
        default:
            break;
        }
        free(event);
    }
    return changed;
}

void X11Workspace::watchFrontWindows(quint64 check, quint64 active) const
{
    // Asked for before the windows' facts are read: a change after the read
    // is reported, one before it is in the read.
    auto watch = [this](Window window, uint32_t mask) {
        if (window != 0)
            xcb_change_window_attributes(m_xcb, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    };
    if (check != m_front->check) {
        if (m_front->check != active)
            watch(m_front->check, 0);
        watch(check, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        m_front->check = check;
    }
    if (active != m_front->active) {
        if (m_front->active != check)
            watch(m_front->active, 0);
        watch(active, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        m_front->active = active;
    }
}

std::optional<X11Workspace::WindowFacts> X11Workspace::frontFacts() const
{
    std::lock_guard lock(m_frontLock);
    // What the display reported so far is read first: a change reported
    // later is for the next call.
    const bool changed = frontMayHaveChanged();
    if (m_front->known && !changed)
        return m_front->facts;
    m_front->facts = readFrontFacts();
    m_front->known = !xcb_connection_has_error(m_xcb);
    return m_front->facts;
}

void X11Workspace::refreshFront()
{
    std::lock_guard lock(m_frontLock);
    if (xcb_connection_has_error(m_xcb)) {
        // A broken connection stays readable.
        m_frontWatch->setEnabled(false);
        m_front->known = false;
        return;
    }
    // Events that come in while the replies are read wait in the
    // connection's queue, where no notifier sees them: looked at again until
    // none reports a change.
    for (int round = 0; round < 4 && (frontMayHaveChanged() || !m_front->known); ++round) {
        m_front->facts = readFrontFacts();
        m_front->known = !xcb_connection_has_error(m_xcb);
    }
}

std::optional<X11Workspace::WindowFacts> X11Workspace::readFrontFacts() const
{
    // The same reads as hasWindowManager, the active window and factsOf,
    // in two rounds whose requests go out together: the second needs the
    // windows the first names.
    const xcb_window_t root = xcb_window_t(DefaultRootWindow(m_display));
    const auto checkCookie = askProperty(m_xcb, root, m_atoms->supportingWMCheck, XA_WINDOW);
    const auto activeCookie = askProperty(m_xcb, root, m_atoms->activeWindow, XA_WINDOW);
    const Window check = PropertyReply(m_xcb, checkCookie).firstLong(XA_WINDOW);
    const Window active = PropertyReply(m_xcb, activeCookie).firstLong(XA_WINDOW);
    if (check == 0 || active == 0) {
        // No window manager, or nothing active: the answer is none either way.
        return std::nullopt;
    }
    watchFrontWindows(check, active);
    const auto selfCookie = askProperty(m_xcb, check, m_atoms->supportingWMCheck, XA_WINDOW);
    const auto attributesCookie = xcb_get_window_attributes(m_xcb, xcb_window_t(active));
    const auto pidCookie = askProperty(m_xcb, active, m_atoms->wmPid, XA_CARDINAL);
    // As XGetClassHint asks for it.
    const auto classCookie = askProperty(m_xcb, active, XA_WM_CLASS, XA_STRING, BUFSIZ);
    const auto typeCookie = askProperty(m_xcb, active, m_atoms->windowType, XA_ATOM);
    const bool managed = PropertyReply(m_xcb, selfCookie).firstLong(XA_WINDOW) == check;
    WindowFacts facts;
    facts.window = active;
    facts.exists = windowExists(m_xcb, attributesCookie);
    const PropertyReply pid(m_xcb, pidCookie);
    const PropertyReply windowClass(m_xcb, classCookie);
    const PropertyReply types(m_xcb, typeCookie);
    if (!managed || !facts.exists)
        return std::nullopt;
    facts.pid = qint64(pid.firstLong(XA_CARDINAL));
    if (windowClass.reply && windowClass.reply->type == XA_STRING && windowClass.reply->format == 8) {
        // "instance\0class\0", split as XGetClassHint splits it: a value
        // without a terminator is all instance.
        const auto* data = static_cast<const char*>(xcb_get_property_value(windowClass.reply));
        const std::string value(data, size_t(xcb_get_property_value_length(windowClass.reply)));
        const std::string instance(value.c_str());
        const size_t classStart = instance.size() + 1;
        facts.instance = QString::fromUtf8(instance);
        facts.windowClass = classStart < value.size() ? QString::fromUtf8(value.c_str() + classStart) : QString();
    }
    facts.regular = isRegularType(types.longs(XA_ATOM));
    return facts;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const
{
    if (m_xcb) {
        const std::optional<WindowFacts> facts = frontFacts();
        return facts ? std::optional(applicationOf(*facts)) : std::nullopt;
    }
    if (!hasWindowManager())
        return std::nullopt;
    const Window active = firstLong(m_display, DefaultRootWindow(m_display), m_atoms->activeWindow, XA_WINDOW);
    const WindowFacts facts = factsOf(active);
    if (!facts.exists)
        return std::nullopt;
    return applicationOf(facts);
}

QList<RunningApplication> X11Workspace::runningApplications() const
{
    QList<RunningApplication> applications;
    if (!hasWindowManager())
        return applications;
    // One entry per process (or per application when the window names no
    // process), placed where its lowest window is; it stands for its topmost
    // regular window.
    QHash<QString, qsizetype> positions;
    for (const quint64 window : clientWindows()) {
        const WindowFacts facts = factsOf(window);
        if (!facts.exists)
            continue;
        const RunningApplication app = applicationOf(facts);
        QString key;
        if (app.processIdentifier > 0)
            key = QStringLiteral("pid:%1").arg(app.processIdentifier);
        else if (app.bundleIdentifier)
            key = QStringLiteral("id:") + *app.bundleIdentifier;
        else
            key = QStringLiteral("window:%1").arg(window);
        const auto found = positions.constFind(key);
        if (found == positions.cend()) {
            positions.insert(key, applications.size());
            applications.append(app);
            continue;
        }
        RunningApplication& known = applications[*found];
        if (app.isRegular || !known.isRegular)
            known.windowID = app.windowID;
        known.isRegular = known.isRegular || app.isRegular;
    }
    return applications;
}

bool X11Workspace::activate(const RunningApplication& application)
{
    if (!hasWindowManager())
        return false;
    const QList<quint64> windows = clientWindows();
    Window target = 0;
    if (application.windowID != 0 && windows.contains(application.windowID)) {
        target = application.windowID;
    } else {
        // The window may have closed: its application's topmost other window,
        // a regular one when there is one.
        bool targetRegular = false;
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            const WindowFacts facts = factsOf(*it);
            if (!facts.exists)
                continue;
            const RunningApplication app = applicationOf(facts);
            const bool same = application.processIdentifier > 0
                                  ? app.processIdentifier == application.processIdentifier
                                  : application.bundleIdentifier
                                        && app.bundleIdentifier == application.bundleIdentifier;
            if (same && (target == 0 || (!targetRegular && facts.regular))) {
                target = *it;
                targetRegular = facts.regular;
            }
        }
    }
    if (target == 0)
        return false;

    const Window root = DefaultRootWindow(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = m_atoms->activeWindow;
    event.xclient.format = 32;
    // Source 2 (a pager): the user asked for it, so focus-stealing
    // prevention must not refuse it.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = long(firstLong(m_display, root, m_atoms->activeWindow, XA_WINDOW));
    XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XRaiseWindow(m_display, target);
    XFlush(m_display);
    return true;
}

bool X11Workspace::hideOthers()
{
    if (!hasWindowManager())
        return false;
    const int screen = DefaultScreen(m_display);
    for (const quint64 window : clientWindows()) {
        const WindowFacts facts = factsOf(window);
        // Docks, desktops and other helpers stay, as do our own windows.
        if (!facts.exists || !facts.regular || facts.pid == qint64(::getpid()))
            continue;
        XIconifyWindow(m_display, window, screen);
    }
    XFlush(m_display);
    return true;
}

} // namespace pindra

namespace pindra {

std::unique_ptr<Workspace> makeWorkspace()
{
    // XWayland knows only its own windows, so its active window would be a
    // stale one while a Wayland application is in front.
    if (currentDisplaySession() == DisplaySession::wayland) {
        if (auto toplevels = ToplevelWorkspace::connect())
            return toplevels;
        if (auto kwin = KWinWorkspace::connect(QDBusConnection::sessionBus(),
                                               QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)))
            return kwin;
        return std::make_unique<UnavailableWorkspace>();
    }
    return std::make_unique<X11Workspace>();
}

} // namespace pindra
