/*
 * Fixes how hours and clip ages turn into display text. An hour choice from 0 to 24 is resolved on
 * the day and in the zone of a given context, then labelled in the short time style of its locale.
 * An age becomes a phrase such as "9m ago", and after a week the day and month.
 */
#include "search/DateFormatting.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::searchContextAt;

namespace {

TEST(HourLabels, ThisHourTodayTakesTheHourOfTheContextsDay)
{
    const auto context = searchContextAt(2026, 3, 11, 12, 30, "en_US", "Europe/Berlin");
    struct Case {
        int hour;
        QTime time;
    };
    // Hour 24 wraps to 00:00 but stays on the context's own date; it does not move to the next
    // day.
    for (const Case& c : {Case{0, QTime(0, 0)}, Case{9, QTime(9, 0)}, Case{23, QTime(23, 0)}, Case{24, QTime(0, 0)}}) {
        const auto moment = thisHourToday(c.hour, context);
        ASSERT_TRUE(moment) << c.hour;
        EXPECT_EQ(moment->date(), QDate(2026, 3, 11)) << c.hour;
        EXPECT_EQ(moment->time(), c.time) << c.hour;
    }
}

TEST(HourLabels, AnHourInADaylightSavingGapTakesTheNextTimeThatExists)
{
    // Clocks in Berlin went from 02:00 to 03:00 on 29 March 2026.
    const auto context = searchContextAt(2026, 3, 29, 12, 0, "de_DE", "Europe/Berlin");
    const auto moment = thisHourToday(2, context);
    ASSERT_TRUE(moment);
    // 02:00 does not exist on this day, so hours 2 and 3 share one moment and one label.
    EXPECT_EQ(moment->time(), QTime(3, 0));
    EXPECT_EQ(shortTimeHourLabel(2, context), QStringLiteral("03:00"));
    EXPECT_EQ(shortTimeHourLabel(3, context), QStringLiteral("03:00"));
}

TEST(HourLabels, ShortTimeFollowsTheLocale)
{
    const auto us = searchContextAt(2026, 3, 11, 12, 0, "en_US");
    const QString nine = shortTimeHourLabel(9, us);
    // Only the start and end are compared, because the kind of space before AM or PM depends on
    // the locale data.
    EXPECT_TRUE(nine.startsWith(QStringLiteral("9:00"))) << nine.toStdString();
    EXPECT_TRUE(nine.endsWith(QStringLiteral("AM"))) << nine.toStdString();
    const QString five = shortTimeHourLabel(17, us);
    EXPECT_TRUE(five.startsWith(QStringLiteral("5:00")) && five.endsWith(QStringLiteral("PM"))) << five.toStdString();
    // The end choice 24 reads as midnight.
    EXPECT_EQ(shortTimeHourLabel(24, us), shortTimeHourLabel(0, us));

    const auto de = searchContextAt(2026, 3, 11, 12, 0, "de_DE");
    EXPECT_EQ(shortTimeHourLabel(17, de), QStringLiteral("17:00"));
    EXPECT_EQ(shortTimeHourLabel(24, de), QStringLiteral("00:00"));
}

// A clip's age reads the same in every list, card and pane.
TEST(RelativeTime, OneFormEverywhere)
{
    const auto us = searchContextAt(2026, 3, 11, 12, 0, "en_US");
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // Units are rounded down, so 599 seconds read "9m ago". A time in the future counts as now.
    // "Yesterday" means 24 to 48 hours ago, whatever the calendar says.
    const Case cases[] = {
        {-500, "Just now"},      {0, "Just now"},       {59, "Just now"},   {60, "1m ago"},
        {9 * 60 + 59, "9m ago"}, {3599, "59m ago"},     {3600, "1h ago"},   {86399, "23h ago"},
        {86400, "Yesterday"},    {172799, "Yesterday"}, {172800, "2d ago"}, {604799, "6d ago"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeTimeText(us.now.addingSeconds(-c.secondsAgo), us.now, us.locale), QString::fromUtf8(c.text))
            << c.secondsAgo;
    // A week or more: the day, in the locale's month names.
    const Date lastMonth = us.now.addingSeconds(-30 * 86400.0);
    // The expected day is taken in the system's time zone, not in a zone set by the context.
    const QDate day = lastMonth.toDateTime().toLocalTime().date();
    EXPECT_EQ(relativeTimeText(lastMonth, us.now, QLocale("en_US")), QLocale("en_US").toString(day, "MMM d"));
    EXPECT_EQ(relativeTimeText(lastMonth, us.now, QLocale("de_DE")), QLocale("de_DE").toString(day, "MMM d"));
}

} // namespace
