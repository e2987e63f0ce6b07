#pragma once

#include <QString>

#include <optional>

namespace pindra {

// The questions the backup flows ask the user; modal, main thread.
class BackupPrompts {
public:
    virtual ~BackupPrompts() = default;
    // The password, or none when cancelled. With `confirm` it is typed twice.
    // Only a password that passes backupPasswordProblem is returned.
    virtual std::optional<QString> askBackupPassword(const QString& title, const QString& message, bool confirm) = 0;
    // The deletion's confirmation: true only for "Delete Backup".
    virtual bool confirmBackupDeletion(const QString& title, const QString& message) = 0;
};

// What keeps the prompt open: fewer than 8 characters, or (when confirming)
// two different texts; none when the password is accepted.
std::optional<QString> backupPasswordProblem(const QString& password, const QString& repeated, bool confirm);

} // namespace pindra
