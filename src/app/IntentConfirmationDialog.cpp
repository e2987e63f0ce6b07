#include "app/IntentConfirmationDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace pindra {

void IntentConfirmationDialog::confirm(const QString& dialog, std::function<void(bool)> answer)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Pindra"), dialog, QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* go = box->addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    box->setDefaultButton(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, go, answer] { answer(box->clickedButton() == go); });
    box->open();
}

} // namespace pindra
