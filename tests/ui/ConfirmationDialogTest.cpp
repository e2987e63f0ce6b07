/*
 * Checks a modal confirmation dialog by driving it with key presses and clicks and reading the
 * answer it hands to its callback. The keyboard cases go through one helper, which opens a fresh
 * question, lets the case act on it, delivers pending deletions and returns the answer, if one
 * came. The other tests look at the open dialog: its focus, button styles, accessible texts and
 * text layout, and the one-button form. The last test renders sample questions in both
 * appearances, saves the pictures and samples their pixels.
 */
#include "ui/ConfirmationDialog.h"

#include "ui/ConfirmationDriver.h"
#include "ui/Gallery.h"
#include "ui/Painting.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace pindra;

namespace {

// The title and message are repeated as expected values in
// StartsOnCancelWithTheDestructiveButtonStyledAndNamed, so a change of wording has to be made in
// both places.
ConfirmationQuestion emptyTrash()
{
    return ConfirmationQuestion::destructive(
        QStringLiteral("Empty Trash?"), QStringLiteral("3 clips will be permanently deleted. This cannot be undone."),
        QStringLiteral("Empty Trash"));
}

// Shows the question in a window of its own and returns the answer the
// keyboard or mouse in `act` gave (nullopt while it stays open).
std::optional<bool> answerWith(const std::function<void(ConfirmationDialog&)>& act)
{
    QWidget owner;
    owner.resize(500, 300);
    owner.show();
    std::optional<bool> answer;
    // The QPointer turns null when the dialog is deleted, which a plain pointer could not show.
    // The callback writes to a local by reference, so it must not run after this function returns.
    QPointer<ConfirmationDialog> dialog = ConfirmationDialog::ask(&owner, emptyTrash(),
                                                                  [&](bool confirmed) { answer = confirmed; });
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
    act(*dialog);
    QCoreApplication::processEvents();
    // processEvents() alone may leave a deleteLater() pending here, because no event loop is
    // running above the test. Sending the DeferredDelete events by hand makes the deletion happen
    // before the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (answer) {
        EXPECT_TRUE(!dialog) << "an answered question deletes itself";
    }
    return answer;
}

TEST(ConfirmationDialogTest, ReturnPressesTheFocusedButtonAndTheDefaultIsTheSafeOne)
{
    struct Case {
        const char* name;
        std::function<void(ConfirmationDialog&)> act;
        std::optional<bool> answer;
    };
    const auto key = [](Qt::Key k) {
        // Keys go to the focused widget, as on a desktop, and to the dialog itself when nothing
        // has focus. The inner lambda copies k because it outlives the call that made it.
        return [k](ConfirmationDialog& dialog) { QTest::keyClick(QApplication::focusWidget() ?: &dialog, k); };
    };
    const QList<Case> cases{
        {"Return", key(Qt::Key_Return), false},
        {"Enter", key(Qt::Key_Enter), false},
        {"Escape", key(Qt::Key_Escape), false},
        {"Space on Cancel", key(Qt::Key_Space), false},
        {"Tab then Return",
         [](ConfirmationDialog& dialog) {
             QTest::keyClick(&dialog, Qt::Key_Tab);
             EXPECT_TRUE(dialog.destructiveButton()->hasFocus());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         true},
        {"Tab then Enter",
         [](ConfirmationDialog& dialog) {
             QTest::keyClick(&dialog, Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
         },
         true},
        {"Tab then Escape",
         [](ConfirmationDialog& dialog) {
             QTest::keyClick(&dialog, Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         false},
        {"Tab, Shift+Tab back to Cancel, Return",
         [](ConfirmationDialog& dialog) {
             QTest::keyClick(&dialog, Qt::Key_Tab);
             // Qt reports Shift+Tab as the separate key Backtab with the Shift modifier, so a
             // plain Key_Tab would not stand for it.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
             EXPECT_TRUE(dialog.cancelButton()->hasFocus());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         false},
        {"Return with no button focused",
         [](ConfirmationDialog& dialog) {
             // Focus first moves to the destructive button and is then dropped. Return must still
             // answer false, so the last focused button may not linger as the one that Return
             // presses.
             QTest::keyClick(&dialog, Qt::Key_Tab);
             QApplication::focusWidget()->clearFocus();
             QTest::keyClick(&dialog, Qt::Key_Return);
         },
         false},
        {"Tab then Space",
         [](ConfirmationDialog& dialog) {
             QTest::keyClick(&dialog, Qt::Key_Tab);
             EXPECT_TRUE(dialog.destructiveButton()->showsFocusRing());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         },
         true},
        {"click Cancel", [](ConfirmationDialog& dialog) { dialog.cancelButton()->click(); }, false},
        {"click the destructive button", [](ConfirmationDialog& dialog) { dialog.destructiveButton()->click(); }, true},
        {"nothing", [](ConfirmationDialog&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals keeps "no answer" apart from "cancelled": in the "nothing" case a
        // false would fail just as a true would.
        EXPECT_EQ(answerWith(c.act), c.answer);
    }
}

TEST(ConfirmationDialogTest, StartsOnCancelWithTheDestructiveButtonStyledAndNamed)
{
    QWidget owner;
    owner.show();
    ConfirmationDialog* dialog = ConfirmationDialog::ask(&owner, emptyTrash(), {});
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_TRUE(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    EXPECT_TRUE(dialog->cancelButton()->hasFocus());
    EXPECT_TRUE(dialog->cancelButton()->showsFocusRing()) << "the keyboard sees where it is";
    EXPECT_EQ(dialog->cancelButton()->buttonStyle().kind, DSButtonKind::secondary);
    EXPECT_EQ(dialog->destructiveButton()->buttonStyle().kind, DSButtonKind::destructive);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Empty Trash?"));

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Empty Trash?"));
    EXPECT_EQ(window->text(QAccessible::Description),
              QStringLiteral("3 clips will be permanently deleted. This cannot be undone."));
    for (QAbstractButton* button : dialog->buttons()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->text(QAccessible::Name), button->text());
    }
    // The title starts right beside the symbol, not across the window.
    const QList<DSText*> texts = dialog->findChildren<DSText*>();
    ASSERT_FALSE(texts.isEmpty());
    for (const DSText* text : texts) {
        // x() counts from the text's parent widget. The limit of 64 leaves room for the symbol and
        // fails if the layout centres the text or pushes it to the right.
        EXPECT_LE(text->x(), 64) << text->text().toStdString();
        // Every wrapped line shows.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
    }
    dialog->reject();
}

TEST(ConfirmationDialogTest, ANoticeHasOneButtonThatReturnCloses)
{
    QWidget owner;
    owner.show();
    std::optional<bool> answer;
    QPointer<ConfirmationDialog> dialog = ConfirmationDialog::ask(
        &owner, ConfirmationQuestion::notice(QStringLiteral("Reset Failed"), QStringLiteral("not authenticated")),
        [&](bool confirmed) { answer = confirmed; });
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
    EXPECT_EQ(dialog->destructiveButton(), nullptr);
    // This has to be an ASSERT, since first() on the next line needs a list that is not empty.
    ASSERT_EQ(dialog->buttons().size(), 1);
    EXPECT_EQ(dialog->buttons().first()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->informativeText(), QStringLiteral("not authenticated"));
    QTest::keyClick(dialog.data(), Qt::Key_Return);
    // Closing a notice reports false, the same as Cancel, so a caller cannot read true as "the
    // notice was seen". The callback does run, though: an unset optional would fail here.
    EXPECT_EQ(answer, false);
}

TEST(ConfirmationDialogTest, Pictures)
{
    struct Shot {
        const char* name;
        ConfirmationQuestion question;
    };
    const QList<Shot> shots{
        {"confirmation-empty-trash", emptyTrash()},
        {"confirmation-erase-all",
         ConfirmationQuestion::destructive(
             QStringLiteral("Reset All Pindra Data?"),
             QStringLiteral("This permanently deletes your clipboard history, boards, snippets and settings. "
                            "Pindra will quit once it is done. This cannot be undone."),
             QStringLiteral("Erase All Data"))},
        {"confirmation-notice", ConfirmationQuestion::notice(QStringLiteral("Could not save \u201Cx.png\u201D"),
                                                             QStringLiteral("No such file or directory"))},
    };
    for (const Shot& shot : shots) {
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            QWidget owner;
            setWidgetAppearance(owner, appearance);
            // The widgets count as shown and get their layout, but no window appears on the
            // screen. The dialog needs the attribute as well, being a window of its own.
            owner.setAttribute(Qt::WA_DontShowOnScreen);
            owner.show();
            // Built on the stack after its owner, so it is destroyed first and leaves the owner's
            // child list. In the opposite order the owner would delete a child that was never
            // allocated with new.
            ConfirmationDialog dialog(shot.question, &owner);
            dialog.setAttribute(Qt::WA_DontShowOnScreen);
            dialog.show();
            QCoreApplication::processEvents();
            const QImage picture = dialog.grab().toImage();
            // QImage::save() does not create missing folders, so the directory has to exist first.
            QDir().mkpath(gallery::directory());
            const QString path = gallery::directory() + u'/' + QLatin1String(shot.name) + u'-' + appearance + ".png";
            EXPECT_TRUE(picture.save(path)) << path.toStdString();
            // The buttons stand on one line, whatever room their shadows take.
            if (DSButton* destructive = dialog.destructiveButton()) {
                // Measures the top of the visible frame in the dialog's coordinates. Comparing the
                // widgets' own y() would mix in the shadow margins, which can differ between the
                // two styles.
                const auto frameTop = [&](DSButton* button) {
                    return button->mapTo(&dialog, button->frameRect().topLeft().toPoint()).y();
                };
                EXPECT_EQ(frameTop(dialog.cancelButton()), frameTop(destructive)) << shot.name;
            }
            // Light draws on a light surface, dark on a dark one.
            const QColor corner = picture.pixelColor(2, 2);
            // Both sides are booleans, so one line covers both appearances: light needs a corner
            // lightness above 0.5, dark one of 0.5 or less.
            EXPECT_EQ(corner.lightnessF() > 0.5, appearance == lightAppearanceName) << shot.name;
        }
    }
}

} // namespace
