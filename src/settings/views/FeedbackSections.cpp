/*
 * Builds the feedback pane and keeps it in step with a FeedbackForm, which holds the state. Edits
 * go one way, from the widgets into the form's setters and send; the form's changed signal comes
 * back to refresh, which sets hints, colours, enabled states and the result from the form. The
 * text of the fields is not rewritten by refresh, so typing is not disturbed. A separate
 * messageReset signal empties the message editor.
 */
#include "settings/views/FeedbackSections.h"

#include "backup/views/CloudBackupSection.h"
#include "settings/FeedbackForm.h"
#include "settings/views/SettingsComponents.h"
#include "ui/DSDropDown.h"
#include "ui/DSButtons.h"
#include "ui/DSTextField.h"
#include "ui/Painting.h"
#include "ui/PageParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

// The form is a child of this widget and goes away with it. It is created first because the
// widgets below read from it and connect to it.
FeedbackSections::FeedbackSections(FeedbackSender& sender, QWidget* parent)
    : QWidget(parent)
    , m_form(new FeedbackForm(sender, this))
{
    setObjectName(u"FeedbackSections"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);

    auto* section = new SettingsSection(u"Send Feedback"_s, this);
    m_category = new DSDropDown(u"About"_s);
    // Items are added in the order of categories(), since the picker's index is used as an index
    // into that list in both directions.
    for (const FeedbackForm::Category category : FeedbackForm::categories())
        m_category->addItem(FeedbackForm::label(category));
    m_category->setCurrentIndex(int(FeedbackForm::categories().indexOf(m_form->category())));
    // activated fires for the user's choices only, so setting the index from code does not write
    // back to the form. An index outside the list falls back to idea.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        m_form->setCategory(FeedbackForm::categories().value(index, FeedbackForm::Category::idea));
    });
    section->addRow(
        SettingsSection::makeRow(settingsText(u"About"_s, 13, QFont::Normal, Color::labelColor()), m_category));

    auto* messageArea = new QWidget;
    auto* messageLayout = new QVBoxLayout(messageArea);
    messageLayout->setContentsMargins(14, 10, 14, 10);
    messageLayout->setSpacing(6);
    messageLayout->addWidget(settingsText(u"Message"_s, 13, QFont::Normal, Color::labelColor()));
    m_message = new QPlainTextEdit;
    m_message->setAccessibleName(u"Message"_s);
    m_message->setMinimumHeight(140);
    // Without this, Tab would type a tab character and keyboard users could not move on to the
    // email field.
    m_message->setTabChangesFocus(true);
    // The box around it draws the field.
    m_message->setFrameShape(QFrame::NoFrame);
    setClearBase(m_message);
    // The text area is painted by the viewport, a widget of its own, so its background has to be
    // cleared as well as the editor's.
    setClearBase(m_message->viewport());
    messageLayout->addWidget(new TextFieldChrome(m_message, std::nullopt, 2));
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { m_form->setMessage(m_message->toPlainText()); });
    auto* hintRow = new QHBoxLayout;
    m_hint = settingsText(QString(), 11, QFont::Normal, Color::secondaryLabelColor());
    m_counter = new DSText(QString(), monospacedSystemFont(11), Color::secondaryLabelColor());
    hintRow->addWidget(m_hint);
    hintRow->addStretch(1);
    hintRow->addWidget(m_counter);
    messageLayout->addLayout(hintRow);
    section->addRow(messageArea);

    auto* emailArea = new QWidget;
    auto* emailLayout = new QVBoxLayout(emailArea);
    emailLayout->setContentsMargins(14, 10, 14, 10);
    emailLayout->setSpacing(6);
    auto* emailLabel = settingsText(u"Email (optional, if you’d like a reply)"_s, 13, QFont::Normal,
                                    Color::labelColor());
    m_email = new DSTextField(QString(), u"Email (optional, if you’d like a reply)"_s);
    emailLayout->addWidget(emailLabel);
    emailLayout->addWidget(m_email);
    m_emailError = settingsText(u"That email address doesn’t look right."_s, 11, QFont::Normal, Color::dsRed());
    emailLayout->addWidget(m_emailError);
    connect(m_email, &QLineEdit::textChanged, m_form, &FeedbackForm::setEmail);
    section->addRow(emailArea);
    // Tells the user what is sent, so it has to change together with that data.
    section->setFooterText(u"Sends your message, your email if you add one, the Pindra and Linux versions, and this "
                           u"computer’s anonymous installation ID. Never your clips."_s);
    layout->addWidget(section);

    auto* sendSection = new SettingsSection(QString(), this);
    auto* sendRow = new QWidget;
    auto* sendLayout = new QHBoxLayout(sendRow);
    sendLayout->setContentsMargins(14, 10, 14, 10);
    m_resultSlot = new QWidget;
    auto* resultLayout = new QVBoxLayout(m_resultSlot);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    // The slot takes all the stretch, which keeps the spinner and the button at the right even
    // while there is no result.
    sendLayout->addWidget(m_resultSlot, 1);
    m_spinner = new BackupSpinner;
    sendLayout->addWidget(m_spinner);
    m_send = new DSButton(u"Send"_s, DSButtonStyle::primary(false, DSButtonSize::regular));
    sendLayout->addWidget(m_send);
    connect(m_send, &QAbstractButton::clicked, m_form, &FeedbackForm::send);
    sendSection->addRow(sendRow);
    layout->addWidget(sendSection);

    connect(m_form, &FeedbackForm::changed, this, &FeedbackSections::refresh);
    connect(m_form, &FeedbackForm::messageReset, this, [this] {
        // Clearing would otherwise emit textChanged and write the empty text back into the form
        // through setMessage.
        const QSignalBlocker blocker(m_message);
        m_message->clear();
    });
    // Comes last, because refresh uses nearly all the widgets made above without null checks.
    refresh();
}

void FeedbackSections::refresh()
{
    m_hint->setText(FeedbackForm::hint(m_form->category()));
    m_counter->setText(m_form->counterText());
    const Color counterColor = m_form->isOverLimit() ? Color::dsRed() : Color::secondaryLabelColor();
    m_counter->setColor(counterColor);
    m_hint->setColor(counterColor);
    m_emailError->setVisible(!m_form->isEmailValid());
    // Read-only and not disabled, so the message can still be selected and copied while it is
    // being sent.
    m_message->setReadOnly(m_form->isSending());
    m_email->setEnabled(!m_form->isSending());
    m_spinner->setVisible(m_form->isSending());
    m_send->setEnabled(m_form->canSend());
    // Deleted at once, so that the old and the new label are never in the slot together; the
    // layout drops a deleted widget by itself. The pointer is cleared because there may be no new
    // result, and the next refresh would then delete it again.
    delete m_result;
    m_result = nullptr;
    if (const auto& result = m_form->result()) {
        m_result = statusLabel(result->text, result->isError, m_resultSlot);
        m_resultSlot->layout()->addWidget(m_result);
    }
}

} // namespace pindra
