#pragma once

#include <QString>
#include <Qt>

#include <memory>

namespace pindra {

// Synthetic key presses into whatever window has the keyboard focus.
class KeyInjector {
public:
    virtual ~KeyInjector() = default;

    // False where the desktop forbids synthetic keys (Wayland, no display);
    // presses then do nothing.
    virtual bool isAvailable() const = 0;
    // Presses the modifiers, then the key, and lets go of them in reverse
    // order. Keys: letters, digits, Return, Tab, Space, Backspace and the
    // arrow keys.
    virtual void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) = 0;
};

// XTest on $DISPLAY.
std::unique_ptr<KeyInjector> makeKeyInjector();

} // namespace pindra
