#pragma once

#include <QString>
#include <Qt>

#include <functional>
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
    // False while presses would wait for the desktop (its portal still asks
    // the user) rather than go out at once.
    virtual bool isReady() const { return isAvailable(); }
    // Presses still waiting for the desktop are dropped, unreported: they
    // belong to a paste a newer one replaced.
    virtual void dropWaiting() { }

    // Runs on the main thread when presses that were taken could not be
    // delivered after all (the desktop refused them, or let them through too
    // late to be sent to the window they were meant for).
    void setRefusedHandler(std::function<void()> handler) { m_refused = std::move(handler); }

protected:
    void reportRefused()
    {
        if (m_refused)
            m_refused();
    }

private:
    std::function<void()> m_refused;
};

class Preferences;
class SecretStore;

// XTest on $DISPLAY; in a Wayland session the virtual keyboard protocol
// where the compositor offers it, else the desktop portal's RemoteDesktop
// keyboard, whose restore token is kept in `secrets` (one left in
// `preferences` by an older version moves there), else none (unavailable:
// the paste key is left to the user).
std::unique_ptr<KeyInjector> makeKeyInjector(Preferences& preferences, SecretStore& secrets);

} // namespace pindra
