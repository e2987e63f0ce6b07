/*
 * Checks the offline link and code language helpers, both on input they can answer and on input
 * they must turn down with an empty optional.
 */
#include "core/OfflineContentServices.h"

#include <gtest/gtest.h>

using namespace pindra;

TEST(OfflineContentServicesTest, LinkDescriptionIsHostThenPath)
{
    EXPECT_EQ(offlineLinkDescription("example.com", "docs › start"), "example.com › docs › start");
    // A text equal to the host adds nothing, so the host is not repeated as "example.com ›
    // example.com".
    EXPECT_EQ(offlineLinkDescription("example.com", "example.com"), "example.com");
}

TEST(OfflineContentServicesTest, RepairsComeFromThePreviewAndTheDetector)
{
    OfflineContentServices services;
    const auto link = services.offlineLinkText("https://www.example.com/docs/start");
    ASSERT_TRUE(link.has_value());
    EXPECT_FALSE(link->title.isEmpty());
    EXPECT_EQ(link->description, "example.com › docs › start");
    EXPECT_FALSE(services.offlineLinkText("not a link").has_value());

    EXPECT_EQ(services.detectCodeLanguage("{\"a\": [1, 2, 3]}"), QStringLiteral("json"));
    EXPECT_FALSE(services.detectCodeLanguage("Just a sentence about lunch.").has_value());
}
