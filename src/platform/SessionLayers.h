#pragma once

#include <memory>

namespace pindra {

class HotKeys;
class Pasteboard;

// The layers whose implementation follows the session (DisplaySession).
// In a Wayland session makeKeyInjector(), makeKeyMonitor() and
// makeWorkspace() give layers that report themselves unavailable: Wayland
// shares no other client's keys or windows with an ordinary client.

// The session's clipboard: on Wayland through the data-control protocol
// where the compositor offers it, else through Qt (X11, or XWayland where
// the compositor has no data-control). Needs a QGuiApplication.
std::unique_ptr<Pasteboard> makePasteboard();

// Before the QGuiApplication: in a Wayland session whose compositor offers
// no data-control (GNOME), Qt runs on XWayland, where the clipboard can be
// watched, unless QT_QPA_PLATFORM says otherwise.
void useXWaylandWithoutDataControl();

// Key grabs on $DISPLAY; unavailable in a Wayland session.
std::unique_ptr<HotKeys> makeHotKeys();

} // namespace pindra
