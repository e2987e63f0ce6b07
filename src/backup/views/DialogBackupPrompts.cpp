#include "backup/views/DialogBackupPrompts.h"

#include "backup/views/BackupPasswordDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace pindra {

std::optional<QString> DialogBackupPrompts::askBackupPassword(const QString& title, const QString& message,
                                                              bool confirm)
{
    return BackupPasswordDialog::ask(title, message, confirm);
}

bool DialogBackupPrompts::confirmBackupDeletion(const QString& title, const QString& message)
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Pindra"), title);
    alert.setInformativeText(message);
    QPushButton* remove = alert.addButton(QStringLiteral("Delete Backup"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(cancel);
    alert.exec();
    return alert.clickedButton() == remove;
}

} // namespace pindra
