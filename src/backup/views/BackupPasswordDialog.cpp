#include "backup/views/BackupPasswordDialog.h"

#include "backup/BackupPrompts.h"
#include "ui/DesignTokens.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pindra {

namespace {

QLineEdit* secureField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFixedWidth(260);
    field->setMinimumHeight(24);
    return field;
}

} // namespace

BackupPasswordDialog::BackupPasswordDialog(const QString& title, const QString& message, bool confirm, QWidget* parent)
    : QDialog(parent)
    , m_confirm(confirm)
{
    setWindowTitle(QStringLiteral("Pindra"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);

    auto* heading = new QLabel(title, this);
    heading->setFont(systemFont(13, QFont::Bold));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    m_informative = new QLabel(message, this);
    m_informative->setFont(systemFont(11));
    m_informative->setWordWrap(true);
    m_informative->setFixedWidth(300);
    layout->addWidget(m_informative);
    layout->addSpacing(4);

    m_password = secureField(QStringLiteral("Password"), this);
    layout->addWidget(m_password);
    if (confirm) {
        m_repeat = secureField(QStringLiteral("Repeat password"), this);
        layout->addWidget(m_repeat);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* continueButton = buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    continueButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &BackupPasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &BackupPasswordDialog::reject);
    layout->addSpacing(4);
    layout->addWidget(buttons);

    m_password->setFocus();
}

QString BackupPasswordDialog::password() const
{
    return m_password->text();
}

QString BackupPasswordDialog::informativeText() const
{
    return m_informative->text();
}

void BackupPasswordDialog::accept()
{
    const std::optional<QString> problem = backupPasswordProblem(m_password->text(),
                                                                 m_repeat ? m_repeat->text() : QString(), m_confirm);
    if (problem) {
        m_informative->setText(*problem);
        return;
    }
    QDialog::accept();
}

std::optional<QString> BackupPasswordDialog::ask(const QString& title, const QString& message, bool confirm,
                                                 QWidget* parent)
{
    BackupPasswordDialog dialog(title, message, confirm, parent);
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

} // namespace pindra
