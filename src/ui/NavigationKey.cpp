/*
 * Maps Qt key codes to navigation keys with a single switch; the main Return and the keypad's
 * Enter give the same value.
 */
#include "ui/NavigationKey.h"

#include <Qt>

namespace pindra {

std::optional<PindraKey> pindraKeyFromQtKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return PindraKey::upArrow;
    case Qt::Key_Down:
        return PindraKey::downArrow;
    case Qt::Key_Left:
        return PindraKey::leftArrow;
    case Qt::Key_Right:
        return PindraKey::rightArrow;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PindraKey::return_;
    case Qt::Key_Escape:
        return PindraKey::escape;
    case Qt::Key_Space:
        return PindraKey::space;
    // Qt::Key_Delete deletes forwards, so it has no case here and gives no key.
    case Qt::Key_Backspace:
        return PindraKey::delete_;
    default:
        return std::nullopt;
    }
}

} // namespace pindra
