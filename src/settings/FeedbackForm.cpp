/*
 * Keeps a feedback draft, checks it and hands it to a FeedbackSender. The setters store the text
 * as typed and emit changed(); trimming happens when the text is measured, checked or sent. send()
 * goes ahead only if canSend() agrees, then passes a callback that records the outcome and emits
 * changed() again. A failed send keeps the message for another try.
 */
#include "settings/FeedbackForm.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace pindra {

QList<FeedbackForm::Category> FeedbackForm::categories()
{
    return {Category::bug, Category::idea, Category::praise, Category::other};
}

// These strings go into the uploaded row as its category, so they are data, unlike the wording in
// label().
QString FeedbackForm::rawValue(Category category)
{
    switch (category) {
    case Category::bug:
        return u"bug"_s;
    case Category::idea:
        return u"idea"_s;
    case Category::praise:
        return u"praise"_s;
    case Category::other:
        return u"other"_s;
    }
    return {};
}

QString FeedbackForm::label(Category category)
{
    switch (category) {
    case Category::bug:
        return u"Something’s broken"_s;
    case Category::idea:
        return u"Idea or request"_s;
    case Category::praise:
        return u"Something I love"_s;
    case Category::other:
        return u"Other"_s;
    }
    return {};
}

QString FeedbackForm::hint(Category category)
{
    return category == Category::bug ? u"What happened, and what did you expect?"_s : u"Tell us as much as you like."_s;
}

FeedbackForm::FeedbackForm(FeedbackSender& sender, QObject* parent)
    : QObject(parent)
    , m_sender(sender)
{
}

void FeedbackForm::setCategory(Category category)
{
    m_category = category;
    Q_EMIT changed();
}

void FeedbackForm::setMessage(const QString& message)
{
    // Ignoring equal text lets a view write its content back from a changed() handler without
    // looping.
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}

void FeedbackForm::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT changed();
}

QString FeedbackForm::trimmedMessage() const
{
    return m_message.trimmed();
}

int FeedbackForm::messageLength() const
{
    const QString text = trimmedMessage();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Each step moves to the end of one grapheme and -1 marks the end, so an e with a combining
    // accent counts as 1 and empty text as 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString FeedbackForm::counterText() const
{
    return QString::number(messageLength()) + u"/5000"_s;
}

bool FeedbackForm::isEmailValid() const
{
    static const QRegularExpression shape(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_s);
    const QString email = m_email.trimmed();
    return email.isEmpty() || shape.match(email).hasMatch();
}

bool FeedbackForm::canSend() const
{
    if (m_isSending)
        return false;
    const int length = messageLength();
    return length >= kMinimumLength && length <= kMaximumLength && isEmailValid();
}

void FeedbackForm::send()
{
    if (!canSend())
        return;
    // Set before the sender is called, so canSend() refuses a second send until the callback has
    // run.
    m_isSending = true;
    m_result.reset();
    Q_EMIT changed();
    const QString email = m_email.trimmed();
    // The form can be destroyed while the request runs; the pointer then reads null and the
    // callback does nothing.
    QPointer<FeedbackForm> self(this);
    m_sender.send(rawValue(m_category), trimmedMessage(), email.isEmpty() ? std::nullopt : std::optional(email),
                  [self](std::optional<FeedbackSender::Failure> failure) {
                      if (!self)
                          return;
                      if (failure) {
                          self->m_result = Result{failure->message(), true};
                      } else {
                          self->m_result = Result{u"Thanks! Your feedback was sent."_s, false};
                          self->m_message.clear();
                          Q_EMIT self->messageReset();
                      }
                      self->m_isSending = false;
                      Q_EMIT self->changed();
                  });
}

} // namespace pindra
