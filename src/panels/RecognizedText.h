#pragma once

#include "core/ClipboardItem.h"

#include <QString>

#include <optional>

namespace pindra {

// The recognised text of an image clip, trimmed; none when blank or for
// any other kind.
std::optional<QString> recognizedTextToCopy(const ClipboardItem& item);

} // namespace pindra
