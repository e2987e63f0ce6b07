/*
 * Checks that the model from makeLanguageModel() calls itself unsupported and answers a request
 * with a described error, which arrives through the event loop and not from inside respond().
 */
#include "platform/linux/UnavailableLanguageModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

using namespace pindra;

TEST(UnavailableLanguageModelTest, ReportsNoModelAndFailsEveryRequestLater)
{
    std::unique_ptr<LanguageModel> model = makeLanguageModel();
    EXPECT_EQ(model->availability(), LanguageModel::Availability::unsupported);

    std::optional<Result<QString>> outcome;
    model->respond(QStringLiteral("instructions"), QStringLiteral("prompt"),
                   [&](Result<QString> result) { outcome = std::move(result); });
    EXPECT_FALSE(outcome); // never from inside the call
    // The answer is queued, so the event loop has to turn once before outcome holds anything.
    QCoreApplication::processEvents();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().domain, QString::fromLatin1(UnavailableLanguageModel::kErrorDomain));
    EXPECT_FALSE(outcome->error().localizedDescription().isEmpty());
}
