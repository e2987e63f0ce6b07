/*
 * Checks the wording of the statistics page against fixed strings: averages, changes, compact
 * numbers, shares, hours, days and heatmap captions. Snapshots here are filled in by hand, field
 * by field, so each expected text follows from a few visible numbers and no history is counted.
 * Texts that depend on language, zone or day get all three through a StatsLocale, mostly from one
 * English helper. Clock-change days are tested twice, as the time an hour falls on and as the
 * label shown for it.
 */
#include "stats/StatsTexts.h"

#include "StatsTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace pindra {
namespace {

using test::at;
using test::kBerlin;
// Both locales are named outright, so the expected texts don't vary with the language set on the
// machine.
const QLocale kEnglish(QStringLiteral("en_US"));
const QLocale kGerman(QStringLiteral("de_DE"));

// The day of `now` matters as well as the zone, since a clock change can move an hour's label on
// that day.
StatsLocale english(Date now = at(2026, 5, 14, 14, 20))
{
    return {kEnglish, kBerlin, now};
}

TEST(StatsTextsTest, SummaryValues)
{
    // One decimal is kept below 10, and the choice is made before rounding: 9.96 is below 10 and
    // gives "10.0", while 10.0 itself gives "10". From 10 up, halves go up, so 10.5 gives "11",
    // not the even "10".
    const struct {
        double average;
        const char* text;
    } averages[] = {{9.96, "10.0"}, {10.0, "10"}, {25.7, "26"}, {10.5, "11"}, {12.4, "12"}, {0, "0.0"}, {2.04, "2.0"}};
    for (const auto& c : averages)
        EXPECT_EQ(averageValue(c.average), c.text) << c.average;

    StatsSnapshot snapshot;
    // The change is measured against the previous count: (5 - 4) / 4 is +25%.
    snapshot.previousCount = 4;
    snapshot.clips = test::countedClips(5);
    EXPECT_EQ(changeText(snapshot), "+25% vs previous");
    snapshot.previousCount = 5;
    EXPECT_EQ(changeText(snapshot), "+0% vs previous");
    snapshot.previousCount = 10;
    EXPECT_EQ(changeText(snapshot), "-50% vs previous");
    // With nothing before there is no base to divide by, so there is no text at all rather than a
    // 0%.
    snapshot.previousCount = 0;
    EXPECT_EQ(changeText(snapshot), std::nullopt);
    snapshot.clips = test::countedClips(12345);
    EXPECT_EQ(clipsValue(snapshot), "12345"); // no grouping

    EXPECT_EQ(streakValue(3), "3d");
    EXPECT_EQ(bestStreakText(12), "best 12d");
    EXPECT_EQ(averageTitle(StatsRange::day), "Per hour");
    EXPECT_EQ(averageTitle(StatsRange::month), "Per day");
    EXPECT_EQ(activityTitle(StatsSnapshot::Unit::hour), "Clips per hour");
    EXPECT_EQ(activityTitle(StatsSnapshot::Unit::day), "Clips per day");
}

TEST(StatsTextsTest, CompactNumbersFollowTheLocale)
{
    // German has no short form for thousands here: 1500 stays whole and ungrouped, and a point
    // groups the digits only from 12345 on. Millions are shortened in both languages.
    const struct {
        qint64 value;
        const char* english;
        const char* german;
    } cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1500, "1.5K", "1500"},
        {12345, "12K", "12.345"},
        {1200000, "1.2M", "1,2\u00A0Mio."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compactNumber(c.value, kEnglish), QString::fromUtf8(c.english)) << c.value;
        EXPECT_EQ(compactNumber(c.value, kGerman), QString::fromUtf8(c.german)) << c.value;
    }
    EXPECT_EQ(charactersFootnote(1500, kEnglish), "1.5K characters");
}

TEST(StatsTextsTest, KindShares)
{
    EXPECT_EQ(kindCountText(2, 3), "2 \u00B7 67%");
    EXPECT_EQ(kindCountText(1, 3), "1 \u00B7 33%");
    EXPECT_EQ(kindCountText(1, 8), "1 \u00B7 13%"); // 12.5 goes up
    // An empty total must give 0%, not a division by zero.
    EXPECT_EQ(kindCountText(0, 0), "0 \u00B7 0%");
    EXPECT_EQ(kindName(ClipboardType::color), "Colors");
    EXPECT_EQ(kindName(ClipboardType::image), "Images");
    // 12 points come off the width whatever the number of segments.
    EXPECT_DOUBLE_EQ(kindSegmentWidth(312, 1, 1000), 4);
    // 500 of 1000 takes half of the remaining 300. By the same sum the 1 of 1000 above would get
    // 0.3, but it is held at a minimum of 4.
    EXPECT_DOUBLE_EQ(kindSegmentWidth(312, 500, 1000), 150);
    EXPECT_DOUBLE_EQ(kindSegmentWidth(312, 3, 3), 300);
}

TEST(StatsTextsTest, PrivacyLinesTakeTheSingularForOne)
{
    EXPECT_EQ(sensitiveLine(0), "0 sensitive clips masked");
    EXPECT_EQ(sensitiveLine(1), "1 sensitive clip masked");
    EXPECT_EQ(sensitiveLine(2), "2 sensitive clips masked");
    EXPECT_EQ(oneTimeCodesLine(0), "0 one-time codes auto-expired");
    EXPECT_EQ(oneTimeCodesLine(1), "1 one-time code auto-expired");
    EXPECT_EQ(oneTimeCodesLine(2), "2 one-time codes auto-expired");
}

TEST(StatsTextsTest, HourLabelsFollowTheLocale)
{
    // The space before PM is U+202F, a narrow no-break space; an ordinary space would not compare
    // equal.
    EXPECT_EQ(hourLabel(15, english()), "3\u202FPM");
    EXPECT_EQ(hourLabel(0, english()), "12\u202FAM");
    EXPECT_EQ(hourLabel(15, {kGerman, kBerlin, at(2026, 5, 14, 14, 20)}), "15 Uhr");
    EXPECT_EQ(dayText(at(2026, 5, 14, 0), english()), "May 14");
    EXPECT_EQ(dayText(at(2026, 5, 14, 0), {kGerman, kBerlin, at(2026, 5, 14, 14, 20)}), "14. Mai");
}

TEST(StatsTextsTest, HourLabelsAreThoseOfTheirOwnDayZoneAndLocale)
{
    // Asked in turn, each as if alone: 2:00 is skipped in Berlin on 29 March
    // only, and not in London, where the clocks change an hour earlier.
    const QTimeZone london("Europe/London");
    // Set against the first row, the others change the day, the zone, the locale and the hour in
    // turn, so a label carried over from an earlier row would show. Noon in Berlin is 11:00 in
    // London, still 29 March there.
    const struct {
        StatsLocale locale;
        int hour;
        const char* label;
    } cases[] = {
        {{kEnglish, kBerlin, at(2026, 3, 29, 12)}, 2, "3\u202FAM"},
        {{kEnglish, kBerlin, at(2026, 3, 30, 12)}, 2, "2\u202FAM"},
        {{kEnglish, london, at(2026, 3, 29, 12)}, 2, "2\u202FAM"},
        {{kGerman, kBerlin, at(2026, 3, 29, 12)}, 2, "03 Uhr"},
        {{kEnglish, kBerlin, at(2026, 3, 29, 12)}, 23, "11\u202FPM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hourLabel(c.hour, c.locale), QString::fromUtf8(c.label))
            << c.locale.locale.name().toStdString() << ' ' << c.locale.zone.id().toStdString() << ' ' << c.hour;
}

TEST(StatsTextsTest, ThisHourTodayAcrossClockChanges)
{
    // 2:00 does not exist on 29 March in Berlin: the next existing time.
    EXPECT_EQ(thisHourToday(2, at(2026, 3, 29, 12), kBerlin), at(2026, 3, 29, 3));
    // 2:00 comes twice on 25 October: the first one (summer time).
    const Date twice = thisHourToday(2, at(2026, 10, 25, 12), kBerlin);
    // Both times read 2:00 on the clock, so only the offset tells them apart: 7200 seconds is
    // summer time, 3600 would be the second one.
    EXPECT_EQ(twice.toDateTime().toTimeZone(kBerlin).offsetFromUtc(), 7200);
    EXPECT_EQ(twice.toDateTime().toTimeZone(kBerlin).time(), QTime(2, 0));
    // A day without midnight starts at 1:00.
    const QTimeZone saoPaulo("America/Sao_Paulo");
    EXPECT_EQ(thisHourToday(0, at(2018, 11, 4, 12, 0, saoPaulo), saoPaulo), at(2018, 11, 4, 1, 0, saoPaulo));
    // Only the day of `now` counts: asked at 9:00, the result still lies ahead at 15:00.
    EXPECT_EQ(thisHourToday(15, at(2026, 5, 14, 9), kBerlin), at(2026, 5, 14, 15));
}

TEST(StatsTextsTest, WeekdaysStartOnSundayInEveryLocale)
{
    // Letters repeat (S and T twice each), so a row is known by its position, not its letter.
    EXPECT_EQ(veryShortWeekdaySymbols(kEnglish), (QStringList{"S", "M", "T", "W", "T", "F", "S"}));
    EXPECT_EQ(weekdaySymbols(kEnglish).first(), "Sunday");
    EXPECT_EQ(weekdaySymbols(kEnglish).last(), "Saturday");
    // German weeks start on Monday; the rows still start on Sunday.
    EXPECT_EQ(veryShortWeekdaySymbols(kGerman), (QStringList{"S", "M", "D", "M", "D", "F", "S"}));
    EXPECT_EQ(weekdaySymbols(kGerman).first(), "Sonntag");
}

TEST(StatsTextsTest, HeatmapTexts)
{
    StatsSnapshot snapshot;
    EXPECT_EQ(busiestCaption(snapshot, english()), std::nullopt);
    EXPECT_EQ(heatmapAccessibleLabel(snapshot, english()), "No activity");
    snapshot.busiestHour = 15;
    // Weekdays count from 0 for Sunday, as in the symbol lists, so 2 is Tuesday.
    snapshot.busiestWeekday = 2;
    EXPECT_EQ(busiestCaption(snapshot, english()), "Busiest around 3\u202FPM, most on Tuesdays");
    EXPECT_EQ(heatmapAccessibleLabel(snapshot, english()),
              "Copy activity by weekday and hour. Busiest around 3\u202FPM.");
    EXPECT_EQ(heatmapCellTooltip(2, 15, 1, english()), "Tuesday 3\u202FPM: 1 clip");
    EXPECT_EQ(heatmapCellTooltip(2, 16, 0, english()), "Tuesday 4\u202FPM: 0 clips");
    EXPECT_EQ(heatmapCellTooltip(2, 16, 2, english()), "Tuesday 4\u202FPM: 2 clips");
    EXPECT_EQ(heatmapCellTooltip(0, 15, 2, {kGerman, kBerlin, at(2026, 5, 14, 14)}), "Sonntag 15 Uhr: 2 clips");
    // These are fixed texts with ordinary spaces, unlike the hour labels. The last is 11 PM
    // because the hours run from 0 to 23.
    EXPECT_EQ(kHeatmapAxisLabels, (QStringList{"12 AM", "12 PM", "11 PM"}));
}

} // namespace
} // namespace pindra
