/*
 * Asks for a backup password in a modal dialog and hands it back only when it passes the backup's
 * password check. ask() builds the dialog on the stack, runs it and reads the password before it
 * is destroyed. The "Continue" button and Return in a field both lead to accept(), which either
 * shows the reason for a refusal in place of the message or closes the dialog.
 */
#include "backup/views/BackupPasswordDialog.h"

#include "backup/BackupPrompts.h"
#include "ui/AppIcon.h"
#include "ui/DSButtons.h"
#include "ui/DSTextField.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pindra {

namespace {

QLineEdit* secureField(const QString& placeholder, QWidget* parent)
{
    auto* field = new DSTextField(placeholder, placeholder, parent);
    field->setEchoMode(QLineEdit::Password);
    field->setFixedWidth(260);
    return field;
}

} // namespace

BackupPasswordDialog::BackupPasswordDialog(const QString& title, const QString& message, bool confirm, QWidget* parent)
    : QDialog(parent)
    , m_confirm(confirm)
{
    AppIcon::useSmallWindowIcon(*this);
    setWindowTitle(QStringLiteral("Pindra"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // The dialog follows its size hint, so it grows or shrinks when accept() swaps the message for
    // a longer or shorter reason.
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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new DSButton(QStringLiteral("Cancel"), DSButtonStyle::secondary(false, DSButtonSize::regular), this);
    auto* proceed = new DSButton(QStringLiteral("Continue"), DSButtonStyle::primary(false, DSButtonSize::regular),
                                 this);
    buttons->addWidget(cancel);
    buttons->addWidget(proceed);
    connect(proceed, &QAbstractButton::clicked, this, &BackupPasswordDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &BackupPasswordDialog::reject);
    // Return in a field continues, as the default button would.
    for (QLineEdit* field : {m_password, m_repeat}) {
        if (field)
            connect(field, &QLineEdit::returnPressed, this, &BackupPasswordDialog::accept);
    }
    layout->addSpacing(4);
    layout->addLayout(buttons);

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

// Overrides the virtual slot, so closing with success goes through the check. Without a repeat
// field an empty string is passed, and m_confirm tells the check whether a repeat was asked for.
void BackupPasswordDialog::accept()
{
    const std::optional<QString> problem = backupPasswordProblem(m_password->text(),
                                                                 m_repeat ? m_repeat->text() : QString(), m_confirm);
    if (problem) {
        m_informative->setText(*problem);
        // Returning without QDialog::accept() keeps exec() running, so the user can correct the
        // entry.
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
    // Cancel and Escape both end here, so a caller can tell a cancelled prompt from an entered
    // password.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

} // namespace pindra
