/*
 * Turns an intent's text into a destructive question with a "Continue" button and hands the answer
 * callback on to the dialog.
 */
#include "app/IntentConfirmationDialog.h"

#include "ui/ConfirmationDialog.h"

namespace pindra {

void IntentConfirmationDialog::confirm(const QString& dialog, std::function<void(bool)> answer)
{
    ConfirmationDialog::ask(nullptr,
                            ConfirmationQuestion::destructive(dialog, QString(), QStringLiteral("Continue"))
                                .inWindow(QStringLiteral("Pindra")),
                            std::move(answer));
}

} // namespace pindra
