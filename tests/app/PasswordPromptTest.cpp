/*
 * Drives the real PasswordPrompt with simulated keys and clicks and checks what its callback
 * receives. The fixture's ask() opens the prompt and records each answer, and openPrompt() then
 * finds the dialog among the application's top-level windows. Answers arrive synchronously, so the
 * tests read the counter straight after the click or key.
 */
#include "app/PasswordPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Hidden prompts are skipped, so a dialog that has closed but still awaits deletion does not count
// as open.
PasswordPrompt* openPrompt()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* prompt = qobject_cast<PasswordPrompt*>(widget); prompt && prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

QStringList labelTexts(QWidget* dialog)
{
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

class PasswordPromptTest : public ::testing::Test {
protected:
    void ask()
    {
        PasswordPrompt::ask(u"open “Work”"_s, [this](std::optional<QString> password) {
            ++m_answers;
            m_password = std::move(password);
        });
    }

    // Counting the calls shows a callback that runs twice, which m_password alone would hide.
    int m_answers = 0;
    std::optional<QString> m_password;
};

TEST_F(PasswordPromptTest, ShowsTheReasonUnderTheNameAndMasksThePassword)
{
    QApplication::setApplicationDisplayName(u"Pindra"_s);
    ask();
    PasswordPrompt* prompt = openPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(labelTexts(prompt), (QStringList{u"Pindra"_s, u"open “Work”"_s}));
    EXPECT_EQ(prompt->passwordField()->echoMode(), QLineEdit::Password);
    auto* ok = prompt->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled()) << "an empty password is not sent";

    QTest::keyClicks(prompt->passwordField(), u"s3cret pass"_s);
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_EQ(m_answers, 1);
    EXPECT_EQ(m_password, u"s3cret pass"_s);
    EXPECT_TRUE(prompt->passwordField()->text().isEmpty()) << "the field keeps the password";
    // Deferred deletions are not run by a plain call, so they are flushed here; prompt must not be
    // used afterwards.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openPrompt(), nullptr);
}

TEST_F(PasswordPromptTest, CancellingAnswersNone)
{
    ask();
    PasswordPrompt* prompt = openPrompt();
    ASSERT_NE(prompt, nullptr);
    // Text is typed first, to show that Escape discards it instead of answering with it.
    QTest::keyClicks(prompt->passwordField(), u"typed"_s);
    QTest::keyClick(prompt, Qt::Key_Escape);
    EXPECT_EQ(m_answers, 1);
    EXPECT_EQ(m_password, std::nullopt);
}

} // namespace
} // namespace pindra
