/*
 * Picks the session kind from three variables. With WAYLAND_DISPLAY empty, a session type of
 * "Wayland" counts in any letter case, yet a set DISPLAY still gives x11; with neither, the answer
 * is none.
 */
#include "platform/DisplaySession.h"

#include <QtGlobal>

namespace pindra {

DisplaySession displaySessionFrom(const std::function<QByteArray(const char* name)>& variable)
{
    if (!variable("WAYLAND_DISPLAY").isEmpty())
        return DisplaySession::wayland;
    const QByteArray type = variable("XDG_SESSION_TYPE").trimmed().toLower();
    const bool hasX = !variable("DISPLAY").isEmpty();
    if (type == "wayland" && !hasX)
        return DisplaySession::wayland;
    if (hasX)
        return DisplaySession::x11;
    return DisplaySession::none;
}

DisplaySession currentDisplaySession()
{
    return displaySessionFrom([](const char* name) { return qgetenv(name); });
}

} // namespace pindra
