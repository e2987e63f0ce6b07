#include "platform/KeyboardState.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace pindra {

bool isControlKeyDown()
{
    // A connection of its own: asked from the main thread only, and kept for
    // the life of the process.
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return false;
    return (state.mods & ControlMask) != 0;
}

} // namespace pindra
