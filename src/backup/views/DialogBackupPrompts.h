#pragma once

#include "backup/BackupPrompts.h"

namespace pindra {

// The backup's questions as dialogs of the application.
class DialogBackupPrompts final : public BackupPrompts {
public:
    std::optional<QString> askBackupPassword(const QString& title, const QString& message, bool confirm) override;
    bool confirmBackupDeletion(const QString& title, const QString& message) override;
};

} // namespace pindra
