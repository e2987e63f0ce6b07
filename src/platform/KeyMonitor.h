#pragma once

#include <QObject>
#include <QString>
#include <Qt>

#include <memory>

namespace pindra {

// One key press somewhere on the desktop.
struct MonitoredKey {
    // The key's role (Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter for the
    // keypad's, the arrows, ...); Qt::Key_unknown for keys that only type.
    Qt::Key key = Qt::Key_unknown;
    // Shift, Control, Alt and Meta (the Super key) as held at the press.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // The text the press types with the keyboard's layout and state (Shift,
    // AltGr, CapsLock applied); empty for keys that type nothing.
    QString text;

    bool operator==(const MonitoredKey&) const = default;
};

// Watches the key and mouse presses that reach every application, and the
// switches of the active window. Signals come on the main thread, one per
// press, in the order of the presses. Nothing is reported until start().
class KeyMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KeyMonitor() override = default;

    // False where the desktop does not let one client see another's keys
    // (Wayland, an X server without the RECORD extension). Checked again on
    // each call.
    virtual bool isAvailable() const = 0;
    // Begins watching; false when unavailable. Starting twice does nothing.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void keyPressed(const pindra::MonitoredKey& key);
    // The left or right mouse button went down.
    void mousePressed();
    // Another window became the active one.
    void activeWindowChanged();
};

// XRecord on $DISPLAY.
std::unique_ptr<KeyMonitor> makeKeyMonitor();

} // namespace pindra
