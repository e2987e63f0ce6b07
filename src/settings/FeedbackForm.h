/*
 * Feedback state for a view, which writes through the setters and reads again on changed(). The
 * length, the counter and the checks are computed from the stored text at each call, so they
 * cannot go stale. One send runs at a time.
 */
#pragma once

#include "settings/FeedbackSender.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pindra {

// What the feedback form holds and checks; the sending is the sender's.
// Main thread.
class FeedbackForm : public QObject {
    Q_OBJECT
public:
    enum class Category { bug, idea, praise, other };
    struct Result {
        QString text;
        bool isError = false;
        bool operator==(const Result&) const = default;
    };
    // Both limits are inclusive and apply to the trimmed message, so three letters between spaces
    // are just enough.
    static constexpr int kMinimumLength = 3;
    static constexpr int kMaximumLength = 5000;

    static QList<Category> categories();
    static QString rawValue(Category category);
    static QString label(Category category);
    static QString hint(Category category);

    explicit FeedbackForm(FeedbackSender& sender, QObject* parent = nullptr);

    Category category() const { return m_category; }
    void setCategory(Category category);
    const QString& message() const { return m_message; }
    void setMessage(const QString& message);
    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    bool isSending() const { return m_isSending; }
    const std::optional<Result>& result() const { return m_result; }

    QString trimmedMessage() const;
    // In user-perceived characters.
    int messageLength() const;
    QString counterText() const;
    bool isOverLimit() const { return messageLength() > kMaximumLength; }
    bool isEmailValid() const;
    bool canSend() const;

    void send();

Q_SIGNALS:
    // Does not say which property changed, so a listener reads again whatever it shows.
    void changed();
    // The message was emptied by a successful send.
    void messageReset();

private:
    // Not owned; it has to outlive the form's last send().
    FeedbackSender& m_sender;
    Category m_category = Category::idea;
    QString m_message;
    QString m_email;
    bool m_isSending = false;
    // Empty until the first send finishes, and again from the start of the next one.
    std::optional<Result> m_result;
};

} // namespace pindra
