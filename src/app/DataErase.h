#pragma once

#include "core/HistoryServices.h"

namespace pindra {

// What "erase all data" empties beyond the history: the stores the
// application registered, found when the erase runs. Stores that do not
// exist in this build have nothing to erase.
class RegisteredEraseTargets final : public DataEraseTargets {
public:
    void eraseSnippets() override;
    void resetAppRules() override;
    void deleteBackupKey() override;
    void clearAIActivityLog() override;
    void resetAIApprovals() override;
    void disableAIAccess() override;
};

} // namespace pindra
