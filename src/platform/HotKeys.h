#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pindra {

// Shortcuts are stored with Carbon virtual key codes (the physical key of a
// US keyboard) and the Carbon modifier mask; these are the mask's bits.
namespace CarbonModifier {
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;
} // namespace CarbonModifier

// The one table from stored key codes to X keysyms; none for a code the
// table does not hold.
std::optional<quint32> keysymForKeyCode(quint32 keyCode);

// What the keyboard layout in use prints on a key.
class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    // The text of the key with no modifier held, as the layout gives it
    // (not upper-cased); none when the layout has no such key.
    virtual std::optional<QString> keyText(quint32 keyCode) const = 0;
};

// Keyboard shortcuts that work while any application is in front. A press
// of a registered hot key emits pressed() on the main thread.
class HotKeys : public QObject, public KeyLayout {
    Q_OBJECT
public:
    using Ref = quint64;

    // Status of a registration: 0 is success.
    static constexpr int statusOk = 0;
    // Another client holds the combination (X's BadAccess).
    static constexpr int statusTaken = 10;
    // No display, or a key the layout cannot type.
    static constexpr int statusUnavailable = -1;

    struct Registration {
        std::optional<Ref> ref;
        int status = statusOk;
    };

    using QObject::QObject;

    virtual Registration registerHotKey(quint32 keyCode, quint32 modifiers, quint32 identifier) = 0;
    virtual void unregisterHotKey(Ref ref) = 0;
    // The desktop reserves the combination for itself in a table we can
    // read. The X server keeps no such table: its grabs are found by
    // registering.
    virtual bool systemShortcutInUse(quint32 keyCode, quint32 modifiers) const
    {
        Q_UNUSED(keyCode);
        Q_UNUSED(modifiers);
        return false;
    }

Q_SIGNALS:
    void pressed(quint32 identifier);
};

} // namespace pindra
