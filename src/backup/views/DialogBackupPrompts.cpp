/*
 * Puts the backup's questions to the user as dialogs and returns the answers. Both methods block
 * until the user has answered.
 */
#include "backup/views/DialogBackupPrompts.h"

#include "backup/views/BackupPasswordDialog.h"
#include "ui/ConfirmationDialog.h"

namespace pindra {

std::optional<QString> DialogBackupPrompts::askBackupPassword(const QString& title, const QString& message,
                                                              bool confirm)
{
    return BackupPasswordDialog::ask(title, message, confirm);
}

bool DialogBackupPrompts::confirmBackupDeletion(const QString& title, const QString& message)
{
    // The question has no parent window, so inWindow() is given the title "Pindra" for it.
    return ConfirmationDialog::askAndWait(
        nullptr, ConfirmationQuestion::destructive(title, message, QStringLiteral("Delete Backup"))
                     .inWindow(QStringLiteral("Pindra")));
}

} // namespace pindra
