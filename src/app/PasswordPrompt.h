#pragma once

#include "platform/Authenticator.h"

#include <QDialog>

class QLineEdit;

namespace pindra {

// The account-password dialog of the authenticator: the application's name,
// the reason under it, and a masked field.
class PasswordPrompt final : public QDialog {
    Q_OBJECT
public:
    explicit PasswordPrompt(const QString& reason, QWidget* parent = nullptr);
    ~PasswordPrompt() override;

    QString password() const;
    QLineEdit* passwordField() const { return m_field; }

    // The authenticator's question: opens a dialog without blocking and
    // answers when it closes (none when cancelled). The dialog deletes
    // itself.
    static void ask(const QString& reason, std::function<void(std::optional<QString> password)> answer);

private:
    QLineEdit* m_field = nullptr;
};

} // namespace pindra
