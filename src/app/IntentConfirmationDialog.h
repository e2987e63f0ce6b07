#pragma once

#include "app/AppIntents.h"

namespace pindra {

// Asks with a message box that does not block: "Continue" goes on, closing
// or "Cancel" declines.
class IntentConfirmationDialog final : public IntentConfirmation {
public:
    void confirm(const QString& dialog, std::function<void(bool)> answer) override;
};

} // namespace pindra
