/*
 * Asks for a password in a dialog that ask creates, opens and leaves to delete itself. The result
 * travels through QDialog::finished: on acceptance the text is copied out, then the field is
 * cleared, and only then does the answer run. Cancelling takes the same path with nullopt.
 */
#include "app/PasswordPrompt.h"

#include "ui/AppIcon.h"
#include "ui/DSTextField.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pindra {

PasswordPrompt::PasswordPrompt(const QString& reason, QWidget* parent)
    : QDialog(parent)
{
    AppIcon::useSmallWindowIcon(*this);
    QString appName = QGuiApplication::applicationDisplayName();
    if (appName.isEmpty())
        appName = QStringLiteral("Pindra");
    setWindowTitle(appName);

    auto* title = new QLabel(appName, this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* reasonLabel = new QLabel(reason, this);
    reasonLabel->setWordWrap(true);
    // Shows the reason literally; under the default automatic format, text that looks like markup
    // would be rendered as rich text.
    reasonLabel->setTextFormat(Qt::PlainText);

    m_field = new DSTextField(tr("Password"), tr("Password"), this);
    m_field->setEchoMode(QLineEdit::Password);
    // No input method may see or keep what is typed.
    m_field->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The field starts empty and textChanged fires only on a change, so the initial state has to
    // be set here.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(m_field, &QLineEdit::textChanged, buttons,
            [buttons](const QString& text) { buttons->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(reasonLabel);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

PasswordPrompt::~PasswordPrompt()
{
    // Also covers a dialog destroyed before it finished, when the handler in ask has not cleared
    // the field.
    m_field->clear();
}

QString PasswordPrompt::password() const
{
    return m_field->text();
}

void PasswordPrompt::ask(const QString& reason, std::function<void(std::optional<QString> password)> answer)
{
    auto* dialog = new PasswordPrompt(reason);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        std::optional<QString> password;
        // Has to be read before the clear below, which would leave an empty text.
        if (result == QDialog::Accepted)
            password = dialog->password();
        dialog->m_field->clear();
        answer(std::move(password));
    });
    // Returns at once, so the caller gets its answer later, through the handler above.
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace pindra
