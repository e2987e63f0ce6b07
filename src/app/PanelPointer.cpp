/*
 * Picks the pointer position at each call, not at creation; hotKeys is held by reference and must
 * outlive the returned function.
 */
#include "app/PanelPointer.h"

#include "platform/HotKeys.h"

#include <utility>

namespace pindra {

std::function<QPoint()> panelPointer(const HotKeys& hotKeys, std::function<QPoint()> current)
{
    return [&hotKeys, current = std::move(current)] {
        if (const std::optional<QPoint> atPress = hotKeys.pointerAtPress())
            return *atPress;
        return current();
    };
}

} // namespace pindra
