#pragma once

#include "platform/WindowPlacement.h"
#include "platform/linux/wayland/LocalSocketExchange.h"

#include <QByteArray>

namespace pindra {

// Hyprland's placement through its request socket
// ($XDG_RUNTIME_DIR/hypr/$HYPRLAND_INSTANCE_SIGNATURE/.socket.sock): one
// request a connection, answered and closed. "j/monitors", "j/cursorpos"
// and "j/activewindow" tell the desk; this process's windows are found in
// "j/clients" by process and exact title, and the dispatches name a window
// by its address alone, so no title ever goes into one.
class HyprlandPlacement final : public WindowPlacement {
public:
    static constexpr qsizetype kMaxReply = 4 * 1024 * 1024;

    HyprlandPlacement(QByteArray socketPath, qint64 processIdentifier);

    std::optional<Desk> desk() override;
    bool place(const QString& title, const QRect& frame) override;
    // Hyprland draws its borders outside the window's own rectangle.
    bool centre(const QString& title, const QSize& size, const QRect& area) override;

    // The socket of the instance named `signature` under `runtimeFolder`;
    // none for a signature that is no plain file name.
    static std::optional<QByteArray> socketPath(const QByteArray& runtimeFolder, const QByteArray& signature);

private:
    // None when Hyprland does not answer within what is left of `budget`.
    std::optional<QByteArray> ask(const TimeBudget& budget, const QByteArray& request) const;

    QByteArray m_socketPath;
    qint64 m_processIdentifier;
};

} // namespace pindra
