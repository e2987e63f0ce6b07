#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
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

// A stored key code with this bit set carries an X keysym in its low bits:
// a key the code table does not hold still round-trips.
inline constexpr quint32 kKeysymKeyCodeFlag = 0x20000000;

// The one table from stored key codes to X keysyms (a flagged code gives its
// own keysym); none for a code the table does not hold.
std::optional<quint32> keysymForKeyCode(quint32 keyCode);
// The reverse: the table's code of the keysym, else the keysym flagged.
quint32 keyCodeForKeysym(quint32 keysym);
// X's name of a keysym ("Print"); none for an unknown one.
std::optional<QString> keysymName(quint32 keysym);
// X's name of the stored key code's keysym ("v", "space"); none for a code
// the table does not hold.
std::optional<QString> keyCodeName(quint32 keyCode);
// The modifiers of the mask, always in the order Ctrl, Alt, Shift, Super,
// each named as `names` (in that order) says.
QStringList modifierNames(quint32 modifiers, const std::array<QString, 4>& names);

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

    // False where the desktop lets no application take global keys
    // (Wayland without the portal, no display): every registration is
    // refused, whatever the keys.
    virtual bool isAvailable() const { return true; }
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
    // The keysym of a pressed key (its X key code) at the unshifted level
    // of the group in use, so Shift+1 still names "1"; none without a display.
    virtual std::optional<quint32> levelZeroKeysym(quint32 x11KeyCode) const
    {
        Q_UNUSED(x11KeyCode);
        return std::nullopt;
    }

    // How the desktop itself describes the keys it bound for the hot key
    // with this identifier, where the desktop binds them (the portal);
    // none until it answered, and where registration grabs the keys asked.
    virtual std::optional<QString> desktopTrigger(quint32 identifier) const
    {
        Q_UNUSED(identifier);
        return std::nullopt;
    }

    // Where the pointer was at the press that pressed() is delivering, in
    // the application's screen coordinates: a panel the key opens is placed
    // without asking the display server again. None outside pressed(), and
    // where the desktop does not say.
    virtual std::optional<QPoint> pointerAtPress() const { return std::nullopt; }

Q_SIGNALS:
    void pressed(quint32 identifier);
    // The desktop answered a registration later: desktopTrigger() or
    // isAvailable() may say otherwise now.
    void desktopAnswered();
};

} // namespace pindra
