#include "app/IntentConfirmationDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

QMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST(IntentConfirmationDialogTest, OnlyContinueGoesOn)
{
    const QList<std::pair<QString, bool>> table{{"Continue", true}, {"Cancel", false}};
    for (const auto& [buttonText, expected] : table) {
        IntentConfirmationDialog dialog;
        std::optional<bool> answer;
        dialog.confirm("Delete it all?", [&](bool agreed) { answer = agreed; });
        QMessageBox* box = openBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "Delete it all?");
        EXPECT_FALSE(answer) << "answered before the user did";
        QPushButton* button = nullptr;
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text().remove('&') == buttonText)
                button = qobject_cast<QPushButton*>(candidate);
        }
        ASSERT_TRUE(button) << buttonText.toStdString();
        button->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        EXPECT_EQ(answer, expected) << buttonText.toStdString();
        QTest::qWait(0); // the box deletes itself
    }
}

} // namespace
