/*
 * Finds a clip by its id with a linear scan of the manager's history and returns a copy, which
 * later changes to the history do not reach.
 */
#include "dashboard/StoredClip.h"

#include "core/ClipboardManager.h"

#include <algorithm>

namespace pindra {

std::optional<ClipboardItem> storedClip(const ClipboardManager& manager, const QUuid& clipID)
{
    const QList<ClipboardItem>& items = manager.items();
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&](const ClipboardItem& item) { return item.id == clipID; });
    if (found == items.cend())
        return std::nullopt;
    return *found;
}

} // namespace pindra
