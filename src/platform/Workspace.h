#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pindra {

// An application with a window on the desktop.
struct RunningApplication {
    // Desktop entry id ("org.gnome.TextEditor", "firefox"); none when the
    // window names no application we can tell.
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    qint64 processIdentifier = 0;
    // An ordinary application with its own windows, as opposed to panels,
    // docks and desktop helpers.
    bool isRegular = true;
    // The X window that stands for it (the active one for the front
    // application); 0 when unknown.
    quint64 windowID = 0;
    // The title of that window where the desktop tells it with the window
    // (Wayland's toplevel list, KWin); none elsewhere, where accessibility
    // reads it.
    std::optional<QString> windowTitle;

    bool operator==(const RunningApplication&) const = default;
};

// The desktop's applications as the window manager sees them. Main thread
// only; calls are quick reads of window properties.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The application of the active window; none when no window is active or
    // the desktop does not say (no window manager, GNOME's Wayland session).
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // The applications with windows, in the window manager's stacking order
    // from the bottom, one entry per application.
    virtual QList<RunningApplication> runningApplications() const = 0;
    // Raises and focuses the application's window; false when it cannot.
    virtual bool activate(const RunningApplication& application) = 0;
    // Whether hideOthers() can work here: the desktop lets an application
    // minimise other applications' windows (X11 window managers, wlroots
    // compositors), not GNOME's or Plasma's Wayland sessions.
    virtual bool canHideOthers() const { return false; }
    // Minimises the ordinary windows of every other application; false when
    // the desktop does not let it.
    virtual bool hideOthers() { return false; }
};

// The X11 desktop of $DISPLAY (EWMH window manager properties, desktop
// entries for names).
std::unique_ptr<Workspace> makeWorkspace();

} // namespace pindra
