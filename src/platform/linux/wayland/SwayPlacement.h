#pragma once

#include "platform/WindowPlacement.h"
#include "platform/linux/wayland/LocalSocketExchange.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace pindra {

// sway's placement through its IPC socket ($SWAYSOCK), in the i3 IPC
// protocol: "i3-ipc", the payload's length and the message type (native
// byte order), then the payload. The tree tells the outputs, the focused
// window and this process's windows (by process and exact title); commands
// name a window by its container id alone, so no title ever goes into one.
class SwayPlacement final : public WindowPlacement {
public:
    // The messages used, by their numbers in the protocol.
    enum class Message : quint32 { runCommand = 0, getTree = 4 };
    // A tree of many windows stays well within this.
    static constexpr qsizetype kMaxReply = 16 * 1024 * 1024;

    SwayPlacement(QByteArray socketPath, qint64 processIdentifier);

    std::optional<Desk> desk() override;
    bool place(const QString& title, const QRect& frame) override;
    bool centre(const QString& title, const QSize& size, const QRect& area) override;

private:
    // One message and its reply's payload; none when sway does not answer
    // within what is left of `budget` or the reply is not of the same type.
    std::optional<QByteArray> ask(const TimeBudget& budget, Message type, QByteArrayView payload = {}) const;

    // Floats the windows and then gives each the container frame that
    // `frameOf` makes of its decoration (title bar and border).
    bool floatAndPlace(const TimeBudget& budget, const QString& title, bool decorated,
                       const std::function<QRect(const QMargins& decoration)>& frameOf);
    // Whether every command of the list succeeded.
    bool run(const TimeBudget& budget, const QByteArray& commands) const;

    QByteArray m_socketPath;
    qint64 m_processIdentifier;
};

} // namespace pindra
