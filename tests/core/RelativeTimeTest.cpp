#include "core/RelativeTime.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pindra {
namespace {

struct Case {
    const char* locale;
    double amount;
    URelativeDateTimeUnit unit;
    const char* text;
};

const Case kCases[] = {
    {"en_US", -3, UDAT_REL_UNIT_MINUTE, "3 minutes ago"},   {"en_US", -1, UDAT_REL_UNIT_HOUR, "1 hour ago"},
    {"en_US", 2, UDAT_REL_UNIT_DAY, "in 2 days"},           {"de_DE", -3, UDAT_REL_UNIT_MINUTE, "vor 3 Minuten"},
    {"fr_FR", -2, UDAT_REL_UNIT_WEEK, "il y a 2 semaines"},
};

// Texts from the kept formatters, asked again and again and in between for
// other locales, are each their own locale's.
TEST(RelativeTimeTest, eachLocaleKeepsItsOwnWords)
{
    prepareRelativeTimeText(icu::Locale("en_US"));
    for (int round = 0; round < 5; ++round) {
        for (const Case& c : kCases) {
            EXPECT_EQ(relativeTimeText(c.amount, c.unit, icu::Locale(c.locale)), QString::fromUtf8(c.text))
                << c.locale << " " << c.amount;
        }
    }
}

// Views and the worker that prepares a formatter ask at once.
TEST(RelativeTimeTest, textsAskedFromSeveralThreadsAtOnceAreRight)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            if (t == 0)
                prepareRelativeTimeText(icu::Locale("de_DE"));
            for (int i = 0; i < 50; ++i) {
                const Case& c = kCases[(i + t) % std::size(kCases)];
                if (relativeTimeText(c.amount, c.unit, icu::Locale(c.locale)) != QString::fromUtf8(c.text))
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

} // namespace
} // namespace pindra
