#pragma once

// Finds and answers the design system's confirmation dialogs in view tests.

#include "ui/ConfirmationDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace pindra::test {

// The confirmation dialogs on screen: those under `scope`, or all of them.
inline QList<ConfirmationDialog*> shownConfirmations(const QWidget* scope = nullptr)
{
    QList<ConfirmationDialog*> shown;
    const QList<ConfirmationDialog*> candidates = [&] {
        if (scope)
            return scope->findChildren<ConfirmationDialog*>();
        QList<ConfirmationDialog*> all;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<ConfirmationDialog*>(widget))
                all << dialog;
        }
        return all;
    }();
    for (ConfirmationDialog* dialog : candidates) {
        if (dialog->isVisible())
            shown << dialog;
    }
    return shown;
}

// The button of `dialog` that reads `text`, or null.
inline QAbstractButton* confirmationButton(const ConfirmationDialog* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Clicks the button that reads `text`; false when the dialog has none.
inline bool answerConfirmation(ConfirmationDialog* dialog, const QString& text)
{
    QAbstractButton* button = confirmationButton(dialog, text);
    if (!button)
        return false;
    button->click();
    return true;
}

// A destructive question as the user meets it: `destructiveTitle` drawn as
// destructive, Cancel holding the focus, and Return closing it unanswered
// (the caller then checks that nothing was destroyed). The dialog is gone after.
inline void expectReturnCancels(ConfirmationDialog* dialog, const QString& destructiveTitle)
{
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->destructiveButton(), nullptr);
    EXPECT_EQ(dialog->destructiveButton()->text(), destructiveTitle);
    EXPECT_EQ(dialog->destructiveButton()->buttonStyle().kind, DSButtonKind::destructive);
    EXPECT_NE(dialog->cancelButton()->buttonStyle().kind, DSButtonKind::destructive);
    // As a desktop does, the question's window takes the keyboard (its
    // owner's activity does not count: a transient window reads as active).
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 5000));
    EXPECT_TRUE(dialog->cancelButton()->hasFocus()) << "the focus starts elsewhere than on Cancel";
    QPointer<ConfirmationDialog> guard(dialog);
    // Even with the destructive button focused, Return is Cancel's.
    dialog->destructiveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog, Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!guard || !guard->isVisible()) << "Return left the question open";
    if (guard) {
        EXPECT_FALSE(guard->isConfirmed());
    }
}

} // namespace pindra::test
