#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace pindra {

class HotKeys;
class Pasteboard;

// The layers whose implementation follows the session (DisplaySession).
// In a Wayland session makeKeyInjector() and makeWorkspace() use the
// compositor's virtual keyboard and toplevel list, or the desktop portal,
// where offered, and otherwise, like makeKeyMonitor() always, give layers
// that report themselves unavailable: Wayland shares no other client's keys
// or windows with an ordinary client.

// The session's clipboard: on Wayland through the data-control protocol
// where the compositor offers it, else through Qt (X11, or XWayland where
// the compositor has no data-control). Needs a QGuiApplication.
std::unique_ptr<Pasteboard> makePasteboard();

// Before the QGuiApplication: in a Wayland session whose compositor offers
// no data-control (GNOME), Qt runs on XWayland, where the clipboard can be
// watched, unless QT_QPA_PLATFORM says otherwise.
void useXWaylandWithoutDataControl();

// Key grabs on $DISPLAY; in a Wayland session the desktop portal's
// GlobalShortcuts where it is offered (`describe` names what each hot key
// identifier does, for the desktop's list), else unavailable.
std::unique_ptr<HotKeys> makeHotKeys(std::function<QString(quint32 identifier)> describe);

} // namespace pindra
