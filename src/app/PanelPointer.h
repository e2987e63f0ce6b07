#pragma once

#include <QPoint>

#include <functional>

namespace pindra {

class HotKeys;

// The pointer a panel opening now is placed by. A panel opened by a hot key
// takes where the pointer was at the key's press, which the key event
// carried; any other asks `current` (a round trip to the display server).
std::function<QPoint()> panelPointer(const HotKeys& hotKeys, std::function<QPoint()> current);

} // namespace pindra
