/*
 * Runs tables of short texts through the detectors for links, phone numbers and dates, with near
 * misses beside the real ones. The phone table runs twice, the second time after the library's
 * pages have been let go.
 */
#include "boards/TextDetectors.h"

#include "platform/linux/MemoryReturn.h"

#include <gtest/gtest.h>

#include <string>

using namespace pindra;

namespace {

TEST(TextDetectors, Links)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"https://example.org/a?b=1", true},
        {"see ftp://files.example.net", true},
        {"visit www.example.org today", true},
        {"docs at example.com/guide", true},
        {"mail bob@example.com", false},
        {"mailto:bob@example.com", false},
        {"mailto://x.org", false},
        {"report.pdf and main.cpp", false},
        {"version 1.2.3", false},
        {"nothing here", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(containsLink(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(TextDetectors, PhoneNumbers)
{
    // The region says which country a number without a country code is read for. "(650) 253-0000"
    // is found for "US" and not for an empty region.
    const struct {
        const char* text;
        const char* region;
        bool expected;
    } cases[] = {
        {"call +44 20 7946 0958", "US", true},
        {"call (650) 253-0000", "US", true},
        {"call (650) 253-0000", "", false}, // no region: needs a country code
        {"Tel. 030 901820", "DE", true},
        {"order 12 apples", "US", false},
        {"1234", "US", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(containsPhoneNumber(QString::fromUtf8(c.text), QString::fromUtf8(c.region)), c.expected);
    }
    // The quiet time lets go of the pages of the phone number library, its
    // code included: they come back from the file as it is used again.
    EXPECT_GT(MemoryReturn::unmapLibraryPages(MemoryReturn::laterFeatureLibraries(), /*withCode=*/true), 0);
    MemoryReturn::unmapLinkingTables();
    // The same table must give the same answers after the release. The first loop has to come
    // before it, so that the library has been used and has pages to let go.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("after the pages went: ") + c.text);
        EXPECT_EQ(containsPhoneNumber(QString::fromUtf8(c.text), QString::fromUtf8(c.region)), c.expected);
    }
}

TEST(TextDetectors, Dates)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"due 2026-03-12", true},
        {"on 12/3", true},
        {"on 12.03.2026", true},
        {"March 12", true},
        {"12th of March 2026", true},
        {"Sept 2025", true},
        {"see you next Tuesday", true},
        {"tomorrow", true},
        {"at 10:30", true},
        {"around 3 pm", true},
        {"version 1.2.3", false},
        {"page 12", false},
        {"may I ask", false},
        {"13/13", false},
        {"25:99", false},
        {"plain words", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(containsDateExpression(QString::fromUtf8(c.text)), c.expected);
    }
}

} // namespace
