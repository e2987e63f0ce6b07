#pragma once

#include <optional>

namespace pindra {

// The navigation keys the panels' lists answer to.
enum class PindraKey {
    upArrow,
    downArrow,
    leftArrow,
    rightArrow,
    return_,
    escape,
    space,
    delete_, // the backward-deleting key
};

// The navigation key of a Qt key code; none for any other key. Modifiers
// play no part.
std::optional<PindraKey> pindraKeyFromQtKey(int key);

} // namespace pindra
