/*
 * Picks the data-control clipboard in a Wayland session that offers it and Qt's otherwise;
 * useXWaylandWithoutDataControl() must run before the QGuiApplication exists, since Qt reads
 * QT_QPA_PLATFORM while making it.
 */
#include "platform/DisplaySession.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/SessionLayers.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/wayland/DataControlClipboard.h"
#include "platform/linux/wayland/WaylandPasteboard.h"

namespace pindra {

std::unique_ptr<Pasteboard> makePasteboard()
{
    if (currentDisplaySession() == DisplaySession::wayland) {
        if (std::unique_ptr<WaylandPasteboard> wayland = WaylandPasteboard::connect())
            return wayland;
        logInfo(QStringLiteral("The compositor offers no data-control protocol: the clipboard is read through Qt"));
    }
    return std::make_unique<QtPasteboard>();
}

void useXWaylandWithoutDataControl()
{
    // A QT_QPA_PLATFORM that is set, even to nothing, is left alone; without DISPLAY there is no X
    // server for xcb to reach.
    if (currentDisplaySession() != DisplaySession::wayland || qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
        || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (!DataControlClipboard().isAvailable())
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace pindra
