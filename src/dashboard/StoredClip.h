#pragma once

#include "core/ClipboardItem.h"

#include <QUuid>

#include <optional>

namespace pindra {

class ClipboardManager;

// The clip as the history holds it now; none once it is gone. Views keep
// ids, not copies, so an edit elsewhere is never undone by a stale copy.
std::optional<ClipboardItem> storedClip(const ClipboardManager& manager, const QUuid& clipID);

} // namespace pindra
