/*
 * Checks that a confirmation answers true for the Continue button alone: each row opens a new
 * dialog, answers its box by button or Return key and waits for the callback.
 */
#include "app/IntentConfirmationDialog.h"
#include "ui/ConfirmationDriver.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

ConfirmationDialog* openBox()
{
    // Null when no box is open, which the test asserts on before using the pointer.
    const QList<ConfirmationDialog*> shown = test::shownConfirmations();
    return shown.isEmpty() ? nullptr : shown.first();
}

TEST(IntentConfirmationDialogTest, OnlyContinueGoesOn)
{
    const QList<std::pair<QString, bool>> table{{"Continue", true}, {"Cancel", false}, {"Return", false}};
    for (const auto& [buttonText, expected] : table) {
        IntentConfirmationDialog dialog;
        // Empty until the callback runs, so "not answered yet" can be told from a refusal.
        std::optional<bool> answer;
        dialog.confirm("Delete it all?", [&](bool agreed) { answer = agreed; });
        ConfirmationDialog* box = openBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "Delete it all?");
        EXPECT_FALSE(answer) << "answered before the user did";
        if (buttonText == "Return")
            test::expectReturnCancels(box, "Continue");
        else
            ASSERT_TRUE(test::answerConfirmation(box, buttonText)) << buttonText.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        EXPECT_EQ(answer, expected) << buttonText.toStdString();
        QTest::qWait(0); // the box deletes itself
    }
}

} // namespace
