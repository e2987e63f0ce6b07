#pragma once

#include "platform/Accessibility.h"

namespace pindra {

// AT-SPI 2 through libatspi. The library keeps global state and is not
// thread-safe, so every call holds one process-wide lock and runs on a main
// context of its own that Qt's event loop never dispatches.
class AtSpiAccessibility final : public Accessibility {
public:
    bool isTrusted() const override;
    AccessibleElementPtr application(qint64 processID, double timeoutSeconds) override;
};

} // namespace pindra
