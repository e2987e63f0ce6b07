/*
 * Tells whether windows are blended on screen and signals when that changes. On Qt's xcb platform
 * a separate X connection watches the owner of the screen's compositing selection: the constructor
 * subscribes and takes a first reading, then socket activity leads to readEvents(), which updates
 * the cached answer and emits compositingChanged(). On other platforms, or when no display opens,
 * the answer is a constant true.
 */
#include "platform/Compositor.h"

#include "platform/Log.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace pindra {

namespace {

// What the desktop does not say: a platform without X windows blends them
// itself.
class AlwaysCompositing final : public Compositor {
public:
    bool isCompositing() const override { return true; }
};

// A connection of its own, so the watch needs nothing of Qt's: XFixes
// reports every change of the selection's owner, including the owner
// quitting or crashing.
class X11Compositor final : public Compositor {
public:
    explicit X11Compositor(Display* display)
        : m_display(display)
    {
        const int screen = DefaultScreen(m_display);
        // A compositing manager owns the selection named after its screen, for screen 0
        // "_NET_WM_CM_S0".
        m_selection = XInternAtom(m_display, QByteArray("_NET_WM_CM_S" + QByteArray::number(screen)).constData(),
                                  False);
        int errorBase = 0;
        if (XFixesQueryExtension(m_display, &m_eventBase, &errorBase)) {
            XFixesSelectSelectionInput(m_display, RootWindow(m_display, screen), m_selection,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                           | XFixesSelectionClientCloseNotifyMask);
            m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &X11Compositor::readEvents);
        } else {
            logInfo(QStringLiteral("Compositor: no XFixes, compositing is read once"));
        }
        // Read after subscribing: a change before this shows in the result, a later one raises an
        // event.
        m_compositing = ownerPresent();
        XFlush(m_display);
    }

    ~X11Compositor() override
    {
        // The notifier watches the connection's socket, so it has to go before the socket is
        // closed.
        delete m_notifier;
        XCloseDisplay(m_display);
    }

    bool isCompositing() const override { return m_compositing; }

private:
    bool ownerPresent() const { return XGetSelectionOwner(m_display, m_selection) != None; }

    void readEvents()
    {
        bool changed = false;
        // Drained completely, since events left in Xlib's queue would not make the socket readable
        // again.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_eventBase + XFixesSelectionNotify)
                changed = true;
        }
        if (!changed)
            return;
        // The owner is asked for anew instead of being taken from the events: when one manager has
        // replaced another there is an owner again, so true stays true and no signal goes out.
        const bool compositing = ownerPresent();
        if (compositing == m_compositing)
            return;
        m_compositing = compositing;
        logInfo(compositing ? QStringLiteral("Compositor: a compositing manager started")
                            : QStringLiteral("Compositor: no compositing manager"));
        Q_EMIT compositingChanged(compositing);
    }

    Display* m_display;
    Atom m_selection = None;
    int m_eventBase = 0;
    QSocketNotifier* m_notifier = nullptr;
    bool m_compositing = true;
};

} // namespace

std::unique_ptr<Compositor> makeCompositor()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::make_unique<AlwaysCompositing>();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::make_unique<AlwaysCompositing>();
    return std::make_unique<X11Compositor>(display);
}

} // namespace pindra
