#pragma once

#include "ui/DSButtons.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;

namespace pindra {

class DSText;

// What a confirmation asks: its title, the message under it, the button that
// goes ahead (drawn destructive) and the one that keeps things as they are.
// Without a destructive title it is a notice with one button.
struct ConfirmationQuestion {
    QString title;
    QString message;
    QString destructiveTitle;
    QString cancelTitle;
    // The window's title when it should differ from `title`.
    QString windowTitle;

    static ConfirmationQuestion destructive(const QString& title, const QString& message,
                                            const QString& destructiveTitle)
    {
        return {title, message, destructiveTitle, QStringLiteral("Cancel"), QString()};
    }
    static ConfirmationQuestion notice(const QString& title, const QString& message = QString())
    {
        return {title, message, QString(), QStringLiteral("OK"), QString()};
    }
    ConfirmationQuestion inWindow(const QString& name) const
    {
        ConfirmationQuestion titled = *this;
        titled.windowTitle = name;
        return titled;
    }
};

// The design system's one dialog for a destructive question (and for a short
// notice): a warning symbol beside the title and message, Cancel and the
// destructive button below. Return presses the focused button and Escape
// cancels; the focus starts on Cancel, which is also the default when no
// button has the focus.
class ConfirmationDialog : public QDialog {
    Q_OBJECT

public:
    explicit ConfirmationDialog(const ConfirmationQuestion& question, QWidget* parent = nullptr);

    // Opens the question (window-modal over `parent`) and deletes it once
    // answered; `answered` gets whether the destructive button was chosen.
    static ConfirmationDialog* ask(QWidget* parent, const ConfirmationQuestion& question,
                                   std::function<void(bool confirmed)> answered);
    // The same, waiting for the answer.
    static bool askAndWait(QWidget* parent, const ConfirmationQuestion& question);

    QString text() const;
    QString informativeText() const;
    DSButton* cancelButton() const { return m_cancel; }
    // Null for a notice.
    DSButton* destructiveButton() const { return m_destructive; }
    // In the order they are shown.
    QList<QAbstractButton*> buttons() const;
    // The button that closed the dialog, if one did.
    QAbstractButton* clickedButton() const { return m_clicked; }
    bool isConfirmed() const { return m_destructive && m_clicked == m_destructive; }

Q_SIGNALS:
    // Once, when the dialog closes in any way.
    void answered(bool confirmed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DSText* m_title;
    DSText* m_message;
    DSButton* m_cancel;
    DSButton* m_destructive = nullptr;
    QAbstractButton* m_clicked = nullptr;
};

} // namespace pindra
