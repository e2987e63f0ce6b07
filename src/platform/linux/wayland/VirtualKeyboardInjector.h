#pragma once

#include "platform/KeyInjector.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace pindra {

// The evdev code of a key the injectors press (KeyInjector::press lists
// them); none for any other key.
std::optional<quint32> evdevKeyCode(Qt::Key key);

// Keys sent through the virtual keyboard protocol (zwp_virtual_keyboard_v1,
// offered by wlroots compositors such as sway, Hyprland, labwc and river)
// on a Wayland connection of its own. The keyboard has a US layout of its
// own, so each key is the one asked for whatever layout the user types with.
class VirtualKeyboardInjector final : public KeyInjector {
public:
    // `display`: a socket name or an absolute path; empty means
    // $WAYLAND_DISPLAY. Unavailable when the compositor cannot be reached or
    // offers no virtual keyboard.
    explicit VirtualKeyboardInjector(const QByteArray& display = {});
    ~VirtualKeyboardInjector() override;
    VirtualKeyboardInjector(const VirtualKeyboardInjector&) = delete;
    VirtualKeyboardInjector& operator=(const VirtualKeyboardInjector&) = delete;

    bool isAvailable() const override;
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace pindra
