#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace pindra {

// Where a Wayland compositor that has an IPC socket (sway, Hyprland) puts
// this process's windows. Wayland lets no client place its own windows, and
// a tiling compositor squeezes every window into a tile: through the socket
// a window is made floating and given a frame. Rectangles are the
// compositor's: logical pixels of its whole layout. Each call is a few
// round trips over a local socket, all of them waited for at most
// kTimeoutMs; what the compositor answers is read as untrusted. Main thread.
class WindowPlacement {
public:
    static constexpr int kTimeoutMs = 150;

    virtual ~WindowPlacement() = default;

    // What the compositor says of the place the user works in now.
    struct Desk {
        // The output with the pointer where the compositor tells where the
        // pointer is, else the focused one: whole, and less its bars.
        QRect outputFrame;
        QRect outputAvailable;
        // The pointer, where the compositor tells it.
        std::optional<QPoint> pointer;
        // The content of the focused window (another application's), and
        // the process it belongs to.
        std::optional<QRect> focusedWindow;
        qint64 focusedProcess = 0;
        bool operator==(const Desk&) const = default;
    };
    // None when the compositor does not answer.
    virtual std::optional<Desk> desk() = 0;

    // Floats this process's mapped window of exactly `title`, without the
    // compositor's border, its content at `frame`. False when no such
    // window is mapped (yet) or the compositor refused.
    virtual bool place(const QString& title, const QRect& frame) = 0;
    // The same for a window that keeps the compositor's title bar and
    // border: its content takes `size`, less where `area` cannot hold it
    // with them, and the whole window is centred in `area`.
    virtual bool centre(const QString& title, const QSize& size, const QRect& area) = 0;
};

// The compositor's placement where Qt runs on Wayland and $SWAYSOCK (sway)
// or $HYPRLAND_INSTANCE_SIGNATURE (Hyprland) names its socket; else none,
// and the compositor places windows as it likes.
std::unique_ptr<WindowPlacement> makeWindowPlacement();

} // namespace pindra
