#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace pindra {

// The backup password prompt: the title, a message that turns into the
// reason when a password is refused, one secure field, or two when the
// password is chosen, and "Continue" and "Cancel". "Continue" closes it only
// for an accepted password; the fields keep what was typed.
class BackupPasswordDialog final : public QDialog {
    Q_OBJECT
public:
    BackupPasswordDialog(const QString& title, const QString& message, bool confirm, QWidget* parent = nullptr);

    QString password() const;
    QString informativeText() const;
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }

    void accept() override;

    // Runs the prompt modally; none when cancelled.
    static std::optional<QString> ask(const QString& title, const QString& message, bool confirm,
                                      QWidget* parent = nullptr);

private:
    bool m_confirm;
    QLabel* m_informative = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_repeat = nullptr;
};

} // namespace pindra
