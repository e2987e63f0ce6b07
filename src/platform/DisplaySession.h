#pragma once

#include <QByteArray>

#include <functional>

namespace pindra {

// The display system of the desktop session Pindra runs in; each layer
// picks its implementation from it at start.
enum class DisplaySession { x11, wayland, none };

// From the session's environment (`variable` gives a variable's value,
// empty when unset): WAYLAND_DISPLAY names a Wayland compositor; without
// it, XDG_SESSION_TYPE=wayland means the compositor's default socket unless
// DISPLAY says there is an X server to use instead.
DisplaySession displaySessionFrom(const std::function<QByteArray(const char* name)>& variable);
// The same from this process's environment.
DisplaySession currentDisplaySession();

} // namespace pindra
