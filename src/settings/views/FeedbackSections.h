#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace pindra {

class DSButton;
class DSText;
class FeedbackForm;
class FeedbackSender;

// The "Send Feedback" pane: what it is about, the message, an optional
// e-mail, and "Send" with the result of the last attempt.
class FeedbackSections final : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackSections(FeedbackSender& sender, QWidget* parent = nullptr);

    FeedbackForm& form() { return *m_form; }
    QComboBox* categoryPicker() const { return m_category; }
    QPlainTextEdit* messageEditor() const { return m_message; }
    QLineEdit* emailField() const { return m_email; }
    DSButton* sendButton() const { return m_send; }

private:
    void refresh();

    FeedbackForm* m_form;
    QComboBox* m_category = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLineEdit* m_email = nullptr;
    DSText* m_hint = nullptr;
    DSText* m_counter = nullptr;
    DSText* m_emailError = nullptr;
    QWidget* m_resultSlot = nullptr;
    QWidget* m_result = nullptr;
    QWidget* m_spinner = nullptr;
    DSButton* m_send = nullptr;
};

} // namespace pindra
