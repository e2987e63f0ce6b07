/*
 * Chooses the window placement for the running Wayland compositor from the environment. A
 * non-empty SWAYSOCK settles on Sway before Hyprland is looked at. Null means that no placement is
 * available, which callers have to expect.
 */
#include "platform/WindowPlacement.h"
#include "platform/linux/wayland/HyprlandPlacement.h"
#include "platform/linux/wayland/SwayPlacement.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace pindra {

std::unique_ptr<WindowPlacement> makeWindowPlacement()
{
    // Under XWayland the windows are X11's, placed as there.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    const qint64 own = QCoreApplication::applicationPid();
    if (const QByteArray sway = qgetenv("SWAYSOCK"); !sway.isEmpty())
        return std::make_unique<SwayPlacement>(sway, own);
    const QByteArray signature = qgetenv("HYPRLAND_INSTANCE_SIGNATURE");
    if (signature.isEmpty())
        return nullptr;
    // Hyprland before 0.40 kept its sockets under /tmp.
    for (const QByteArray& folder : {qgetenv("XDG_RUNTIME_DIR"), QByteArray("/tmp")}) {
        // The runtime folder comes first; a signature whose socket exists in neither folder ends
        // in null.
        const std::optional<QByteArray> path = HyprlandPlacement::socketPath(folder, signature);
        if (path && QFileInfo::exists(QString::fromLocal8Bit(*path)))
            return std::make_unique<HyprlandPlacement>(*path, own);
    }
    return nullptr;
}

} // namespace pindra
