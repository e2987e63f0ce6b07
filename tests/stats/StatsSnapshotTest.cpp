/*
 * Pins down the figures that StatsSnapshot::make derives from clips, boards, a range, a moment and
 * a time zone. Many tests place a small history around the fixed moment kNow, pass it through the
 * local make wrapper and compare fields with figures worked out by hand; changePercent, topRanked
 * and the grapheme counters are also tested directly. Because the moment and the zone are passed
 * in, the results do not hang on the machine's clock. A clip falls into the current window, the
 * previous one or neither, and bars, heatmap, rankings and totals have to agree on that.
 */
#include "content/Graphemes.h"
#include "platform/fake/InMemoryPreferences.h"
#include "stats/StatsSnapshot.h"

#include "StatsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <QDateTime>
#include <QTimeZone>

namespace pindra {
namespace {

using test::at;
using test::kBerlin;

using test::kNow;

StatsSnapshot make(const QList<ClipboardItem>& items, StatsRange range, Date now = kNow,
                   const QList<ClipboardCollection>& boards = {}, const QTimeZone& zone = kBerlin)
{
    return StatsSnapshot::make(items, boards, range, now, zone);
}

qint64 bucketSum(const StatsSnapshot& snapshot)
{
    qint64 sum = 0;
    for (const auto& bucket : snapshot.buckets)
        sum += bucket.count;
    return sum;
}

TEST(StatsRangeTest, RawValuesAndTheStoredChoice)
{
    // These texts are also the stored form, so changing one would make choices saved earlier fall
    // back to 30 days.
    EXPECT_EQ(rawValue(StatsRange::day), "24 Hours");
    EXPECT_EQ(rawValue(StatsRange::week), "7 Days");
    EXPECT_EQ(rawValue(StatsRange::month), "30 Days");
    // Only an exact match of a raw value is accepted. A missing entry, an empty text, another
    // letter case or a number gives month.
    const struct {
        QVariant stored;
        StatsRange expected;
    } cases[] = {
        {QVariant(), StatsRange::month},
        {QStringLiteral("24 Hours"), StatsRange::day},
        {QStringLiteral("7 Days"), StatsRange::week},
        {QStringLiteral("30 days"), StatsRange::month}, // letter case counts
        {QStringLiteral("24 hours"), StatsRange::month},
        {QStringLiteral(""), StatsRange::month},
        {QVariant(7), StatsRange::month},
    };
    for (const auto& c : cases) {
        InMemoryPreferences preferences;
        if (c.stored.isValid())
            preferences.setValue(QStringLiteral("statsRange"), c.stored);
        EXPECT_EQ(storedStatsRange(preferences), c.expected) << c.stored.toString().toStdString();
    }
    InMemoryPreferences preferences;
    storeStatsRange(preferences, StatsRange::day);
    EXPECT_EQ(preferences.value(QStringLiteral("statsRange")).toString(), "24 Hours");
}

TEST(StatsSnapshotTest, EmptyHistoryGivesTheEmptySnapshot)
{
    // An empty history still gets a full row of buckets, 24 hours or 7 or 30 days, that add up to
    // 0.
    for (auto [range, buckets] : {std::pair{StatsRange::day, 24}, {StatsRange::week, 7}, {StatsRange::month, 30}}) {
        const StatsSnapshot s = make({}, range);
        EXPECT_TRUE(s.clips.isEmpty());
        EXPECT_EQ(s.previousCount, 0);
        EXPECT_EQ(s.changePercent(), std::nullopt);
        ASSERT_EQ(s.buckets.size(), buckets);
        EXPECT_EQ(bucketSum(s), 0);
        EXPECT_EQ(s.dailyAverage, 0);
        EXPECT_EQ(s.currentStreak, 0);
        EXPECT_EQ(s.longestStreak, 0);
        // The peak is 1 although the cells are empty, so dividing a cell by it stays defined.
        EXPECT_EQ(s.heatmapPeak(), 1);
        EXPECT_EQ(s.busiestHour, std::nullopt);
        EXPECT_EQ(s.busiestWeekday, std::nullopt);
        EXPECT_TRUE(s.types.isEmpty() && s.apps.isEmpty() && s.appBundleIDs.isEmpty() && s.sites.isEmpty()
                    && s.languages.isEmpty() && s.boards.isEmpty());
        EXPECT_EQ(s.reuses + s.characters + s.sensitive + s.oneTimeCodes, 0);
    }
}

TEST(StatsSnapshotTest, HourlyWindowEndsWithTheCurrentHour)
{
    // At 14:20 the buckets run from 15:00 yesterday to 14:00 today; the
    // previous window is the 23 h 20 min before 15:00 yesterday.
    const Date windowStart = at(2026, 5, 13, 15);
    // By 14:20 the current window has run for only 23 h 20 min, so the previous one gets that
    // length, not a full 24 hours, and starts at 15:40 on 12 May.
    const Date previousStart = windowStart.addingSeconds(-(23 * 3600 + 20 * 60));
    // Clips one second apart sit on either side of both window starts. Starts are inclusive: a
    // clip at exactly 15:00 belongs to the first bucket and one at exactly 15:40 to the previous
    // window.
    const QList<ClipboardItem> items{
        test::clipAt(kNow.addingSeconds(30)), // later this hour: current bucket
        test::clipAt(at(2026, 5, 14, 14, 0)), // the hour's start
        test::clipAt(windowStart), // first bucket
        test::clipAt(windowStart.addingSeconds(-1)), // previous window
        test::clipAt(previousStart), // previous window, its first second
        test::clipAt(previousStart.addingSeconds(-1)), // before both
    };
    const StatsSnapshot s = make(items, StatsRange::day);
    ASSERT_EQ(s.buckets.size(), 24);
    EXPECT_EQ(s.bucketUnit, StatsSnapshot::Unit::hour);
    EXPECT_EQ(s.buckets.first().date, windowStart);
    EXPECT_EQ(s.buckets.last().date, at(2026, 5, 14, 14));
    EXPECT_EQ(s.buckets.last().count, 2);
    EXPECT_EQ(s.buckets.first().count, 1);
    EXPECT_EQ(s.clips.toList(), items.mid(0, 3)); // in history order
    EXPECT_EQ(s.previousCount, 2);
    // The 24 hour range divides by its 24 buckets, so here the average is per hour: 3 / 24 =
    // 0.125.
    EXPECT_EQ(s.dailyAverage, 3 / 24.0);
}

TEST(StatsSnapshotTest, ChangePercentRoundsHalvesAwayFromZero)
{
    // The change is measured against the previous count: 8 to 9 is 12.5 and becomes 13, 8 to 7 is
    // -12.5 and becomes -13. Rounding halves upwards would give -12 for the last.
    const struct {
        qint64 previous, current;
        std::optional<qint64> expected;
    } cases[] = {{4, 5, 25}, {3, 5, 67}, {8, 9, 13}, {10, 5, -50}, {5, 5, 0}, {0, 3, std::nullopt}, {8, 7, -13}};
    for (const auto& c : cases) {
        StatsSnapshot s;
        s.previousCount = c.previous;
        s.clips = test::countedClips(c.current);
        EXPECT_EQ(s.changePercent(), c.expected) << c.previous << " -> " << c.current;
    }
    StatsSnapshot none;
    EXPECT_EQ(none.changePercent(), std::nullopt);
}

TEST(StatsSnapshotTest, AveragesDivideByTheRangeWhateverTheHistoryAge)
{
    // 48 clips a minute apart, from 14:20 back to 13:33, lie inside all three windows. The divisor
    // is the number of buckets, giving 48 / 24 = 2 and 48 / 30 = 1.6, although the history is less
    // than an hour old.
    QList<ClipboardItem> items;
    for (int i = 0; i < 48; ++i)
        items.append(test::clipAt(kNow.addingSeconds(-60.0 * i)));
    EXPECT_DOUBLE_EQ(make(items, StatsRange::week).dailyAverage, 48 / 7.0);
    EXPECT_DOUBLE_EQ(make(items, StatsRange::day).dailyAverage, 2.0);
    EXPECT_DOUBLE_EQ(make(items, StatsRange::month).dailyAverage, 1.6);
}

TEST(StatsSnapshotTest, StreaksCountCalendarDays)
{
    const Date noon = at(2026, 5, 14, 12);
    // The step back is taken in Berlin's calendar, so each clip keeps the local time of noon and
    // lands on the intended date.
    auto daysAgo = [&](int days) {
        return test::clipAt(Date::fromDateTime(noon.toDateTime().toTimeZone(kBerlin).addDays(-days)));
    };
    // A current streak may end today or yesterday. With days 2 to 5 and 9 the newest clip is two
    // days old, so it is 0 while the longest run is 4. The row 7, 8, 9, 3 also lists its clips out
    // of time order.
    const struct {
        QList<int> days;
        qint64 current, longest;
    } cases[] = {
        {{1, 2}, 2, 2}, // none today yet: the run ending yesterday
        {{0, 2, 3, 4}, 1, 3}, // today without yesterday
        {{2, 3, 4, 5, 9}, 0, 4}, // neither today nor yesterday
        {{0, 0, 1, 1, 2}, 3, 3}, // several clips a day count once
        {{7, 8, 9, 3}, 0, 3}, // older runs decide the longest
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        QList<ClipboardItem> items;
        for (int day : c.days)
            items.append(daysAgo(day));
        // Streaks look at the whole history, not at the window: clips from 7 to 9 days ago give a
        // longest run of 3 even in the 24 hour range.
        for (StatsRange range : allStatsRanges) {
            const StatsSnapshot s = make(items, range, noon);
            EXPECT_EQ(s.currentStreak, c.current) << c.days.size();
            EXPECT_EQ(s.longestStreak, c.longest) << c.days.size();
        }
    }
}

TEST(StatsSnapshotTest, TrashedClipsCountNowhere)
{
    // Carries a use count, an application and the sensitive mark, so that a figure computed
    // without regard to the trash would leave zero.
    ClipboardItem trashed = test::clipAt(kNow.addingSeconds(-60), ClipboardType::code);
    trashed.isDeleted = true;
    trashed.useCount = 5;
    trashed.sourceAppName = QStringLiteral("Editor");
    trashed.isSensitive = true;
    ClipboardItem oldTrashed = test::clipAt(kNow.addingSeconds(-3 * 86400.0));
    oldTrashed.isDeleted = true;
    for (StatsRange range : allStatsRanges) {
        const StatsSnapshot s = make({trashed, oldTrashed}, range);
        EXPECT_TRUE(s.clips.isEmpty());
        EXPECT_EQ(s.previousCount, 0);
        EXPECT_EQ(s.currentStreak + s.longestStreak + s.reuses + s.sensitive, 0);
        EXPECT_TRUE(s.apps.isEmpty() && s.types.isEmpty());
        EXPECT_EQ(bucketSum(s), 0);
    }
}

// One rule for clips stamped after now (a clock set wrong): a clip counts in
// the totals exactly when it has a bucket, so the bars add up to the total.
TEST(StatsSnapshotTest, LaterClipsCountOnlyWhereTheyHaveABucket)
{
    ClipboardItem tomorrow = test::clipAt(kNow.addingSeconds(86400), ClipboardType::link,
                                          QStringLiteral("https://example.com"));
    tomorrow.useCount = 9;
    const QList<ClipboardItem> items{
        tomorrow,
        test::clipAt(kNow.addingSeconds(400 * 86400.0)), // next year
        test::clipAt(at(2026, 5, 14, 22)), // later today
        test::clipAt(kNow.addingSeconds(600)), // this hour
    };
    // At 14:20 the last hourly bucket ends at 15:00 and takes only the clip ten minutes ahead. The
    // last daily bucket covers all of today, so 22:00 counts there as well, which gives 2.
    const struct {
        StatsRange range;
        qsizetype clips;
        qint64 lastBucket;
    } table[] = {{StatsRange::day, 1, 1}, {StatsRange::week, 2, 2}, {StatsRange::month, 2, 2}};
    for (const auto& row : table) {
        SCOPED_TRACE(rawValue(row.range).toStdString());
        const StatsSnapshot s = make(items, row.range);
        EXPECT_EQ(s.clips.size(), row.clips);
        EXPECT_EQ(bucketSum(s), row.clips);
        EXPECT_EQ(s.buckets.last().count, row.lastBucket);
        EXPECT_EQ(s.reuses, 0);
        EXPECT_TRUE(s.sites.isEmpty());
        qint64 heat = 0;
        for (const auto& cells : s.heatmap)
            for (qint64 cell : cells)
                heat += cell;
        EXPECT_EQ(heat, row.clips);
        // A day after today is no day of a streak.
        EXPECT_EQ(s.longestStreak, 1);
    }
}

TEST(StatsSnapshotTest, HeatmapRowsStartOnSunday)
{
    // 10 May 2026 is a Sunday, 16 May a Saturday.
    const QList<ClipboardItem> items{test::clipAt(at(2026, 5, 10, 0, 30)), test::clipAt(at(2026, 5, 16, 23, 10)),
                                     test::clipAt(at(2026, 5, 12, 15, 5)), test::clipAt(at(2026, 5, 12, 15, 50))};
    const StatsSnapshot s = make(items, StatsRange::month, at(2026, 5, 17, 9));
    // The first index is the weekday with Sunday as 0, the second the local hour. 12 May is a
    // Tuesday, hence row 2.
    EXPECT_EQ(s.heatmap[0][0], 1);
    EXPECT_EQ(s.heatmap[6][23], 1);
    EXPECT_EQ(s.heatmap[2][15], 2);
    EXPECT_EQ(s.heatmapPeak(), 2);
    EXPECT_EQ(s.busiestHour, 15);
    EXPECT_EQ(s.busiestWeekday, 2);
    // Weekdays hold for any day the calendar can name.
    for (const QDate& date : {QDate(1, 1, 1), QDate(1969, 12, 28), QDate(2400, 2, 29)}) {
        const StatsSnapshot far = make({test::clipAt(Date::fromDateTime(date.startOfDay(kBerlin).addSecs(3600)))},
                                       StatsRange::month, Date::fromDateTime(date.startOfDay(kBerlin).addSecs(7200)));
        // QDate numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and keeps the
        // others. 28 December 1969 is such a Sunday, just before the Unix epoch, where a weekday
        // taken from a negative day number could go wrong.
        EXPECT_EQ(far.busiestWeekday, date.dayOfWeek() % 7) << date.toString().toStdString();
    }
    // Ties go to the lowest index.
    const StatsSnapshot tie = make({items[0], items[1]}, StatsRange::month, at(2026, 5, 17, 9));
    EXPECT_EQ(tie.busiestHour, 0);
    EXPECT_EQ(tie.busiestWeekday, 0);
}

TEST(StatsSnapshotTest, RankingsOrderByCountThenName)
{
    // Three names have count 2. Their order shows that letter case counts and that capitals sort
    // before small letters: B, a, b.
    EXPECT_EQ(StatsSnapshot::topRanked({"b", "a", "B", "a", "B", "b", "c"}, 5),
              (QList<StatsSnapshot::Ranked>{{"B", 2, {}}, {"a", 2, {}}, {"b", 2, {}}, {"c", 1, {}}}));
    EXPECT_EQ(StatsSnapshot::topRanked({"f", "e", "d", "c", "b", "a"}, 5).size(), 5);
    EXPECT_TRUE(StatsSnapshot::topRanked({}, 5).isEmpty());
    // Composed and decomposed spellings are one name.
    const auto accents = StatsSnapshot::topRanked({QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301")}, 5);
    ASSERT_EQ(accents.size(), 1);
    EXPECT_EQ(accents.first().count, 2);

    // Kinds with equal counts keep the kind order.
    const QList<ClipboardItem> items{test::clipAt(kNow, ClipboardType::code), test::clipAt(kNow, ClipboardType::text),
                                     test::clipAt(kNow, ClipboardType::file), test::clipAt(kNow, ClipboardType::file)};
    const StatsSnapshot s = make(items, StatsRange::day);
    // The code clip comes first in the list, yet text is ranked before code, so the tie is not
    // settled by order of appearance.
    EXPECT_EQ(s.types, (QList<std::pair<ClipboardType, qint64>>{
                           {ClipboardType::file, 2}, {ClipboardType::text, 1}, {ClipboardType::code, 1}}));
}

TEST(StatsSnapshotTest, SitesComeFromLinksOrTheSourcePage)
{
    auto withSource = [](ClipboardItem item, const QString& url) {
        item.sourceURL = url;
        return item;
    };
    const QList<ClipboardItem> items{
        test::clipAt(kNow, ClipboardType::link, QStringLiteral("  https://www.example.com/a \n")),
        test::clipAt(kNow, ClipboardType::link, QStringLiteral("https://example.com/b")),
        // A link counts by the link it holds, not the page it came from.
        withSource(test::clipAt(kNow, ClipboardType::link, QStringLiteral("https://docs.qt.io/x")),
                   "https://news.site/"),
        withSource(test::clipAt(kNow), QStringLiteral("https://www.wikipedia.org/wiki/Clip")),
        test::clipAt(kNow, ClipboardType::text, QStringLiteral("https://not-counted.example")), // text without a page
        test::clipAt(kNow, ClipboardType::link, QStringLiteral("not a url at all")),
        withSource(test::clipAt(kNow), QStringLiteral("mailto:someone@example.com")), // no host
        withSource(test::clipAt(kNow), QStringLiteral("https://wwwx.example.org/")),
    };
    const StatsSnapshot s = make(items, StatsRange::day);
    EXPECT_EQ(
        s.sites,
        (QList<StatsSnapshot::Ranked>{
            {"example.com", 2, {}}, {"docs.qt.io", 1, {}}, {"wikipedia.org", 1, {}}, {"wwwx.example.org", 1, {}}}));
}

TEST(StatsSnapshotTest, AppsLanguagesAndBoards)
{
    // Two separate boards share a name; the ranking goes by name and shows them as one Work with 2
    // clips.
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    ClipboardCollection alsoWork;
    alsoWork.name = QStringLiteral("Work");
    ClipboardCollection locked;
    locked.name = QStringLiteral("Secret");
    locked.isLocked = true;
    const QUuid gone = QUuid::createUuid();

    auto from = [](ClipboardItem item, const QString& app, std::optional<QString> bundle) {
        item.sourceAppName = app;
        item.sourceAppBundleID = std::move(bundle);
        return item;
    };
    auto onBoard = [](ClipboardItem item, const QUuid& board) {
        item.collectionID = board;
        return item;
    };
    // No language and an empty language are different values here, but both are counted under the
    // label Code.
    auto code = [](std::optional<QString> language) {
        ClipboardItem item = test::clipAt(kNow, ClipboardType::code);
        item.language = std::move(language);
        return item;
    };
    // Newest first: the oldest clip of a name decides its bundle id.
    const QList<ClipboardItem> items{
        from(test::clipAt(kNow), QStringLiteral("Editor"), QStringLiteral("org.new.Editor")),
        from(test::clipAt(kNow), QStringLiteral("Editor"), QStringLiteral("org.old.Editor")),
        from(test::clipAt(kNow), QStringLiteral("Terminal"), std::nullopt),
        test::clipAt(kNow), // no application: not counted under a placeholder
        code(QStringLiteral("javascript")),
        code(QStringLiteral("javascript")),
        code(std::nullopt),
        code(QString()),
        code(QStringLiteral("python")),
        onBoard(test::clipAt(kNow), work.id),
        onBoard(test::clipAt(kNow), alsoWork.id),
        onBoard(test::clipAt(kNow), locked.id),
        onBoard(test::clipAt(kNow), gone),
    };
    const StatsSnapshot s = make(items, StatsRange::day, kNow, {work, alsoWork, locked});
    EXPECT_EQ(s.apps, (QList<StatsSnapshot::Ranked>{{"Editor", 2, {}}, {"Terminal", 1, {}}}));
    EXPECT_EQ(s.appBundleIDs, (QHash<QString, QString>{{"Editor", "org.old.Editor"}}));
    // The labels are display names, not the stored ones. Code and JavaScript tie at 2 and are
    // ordered by name.
    EXPECT_EQ(s.languages, (QList<StatsSnapshot::Ranked>{{"Code", 2, {}}, {"JavaScript", 2, {}}, {"Python", 1, {}}}));
    EXPECT_EQ(s.boards, (QList<StatsSnapshot::Ranked>{{"Work", 2, {}}}));
    // Clips of a locked or deleted board still count everywhere else.
    EXPECT_EQ(s.clips.size(), items.size());
}

TEST(StatsSnapshotTest, ReusesCharactersAndPrivacy)
{
    // Uses of an image count, 3 here and 4 on the emoji making 7, but the content of images and
    // files adds no characters.
    ClipboardItem image = test::clipAt(kNow, ClipboardType::image, QStringLiteral("Image Content"));
    image.useCount = 3;
    ClipboardItem file = test::clipAt(kNow, ClipboardType::file, QStringLiteral("/home/me/a.txt"));
    ClipboardItem emoji = test::clipAt(kNow, ClipboardType::text, QStringLiteral("👍🏽"));
    emoji.useCount = 4;
    emoji.isSensitive = true;
    ClipboardItem code = test::clipAt(kNow, ClipboardType::text, QStringLiteral(" 123456 "));
    code.isOneTimeCode = true;
    const StatsSnapshot s = make({image, file, emoji, code}, StatsRange::day);
    EXPECT_EQ(s.reuses, 7);
    // 1 for the emoji, whose skin tone is a second code point of the same character, and 8 for the
    // code with its two spaces.
    EXPECT_EQ(s.characters, 1 + 8);
    EXPECT_EQ(s.sensitive, 1);
    EXPECT_EQ(s.oneTimeCodes, 1);
}

TEST(StatsSnapshotTest, HugeUseCountsSaturateAndNegativeOnesAddNothing)
{
    QList<ClipboardItem> items;
    // Two of these already reach 2^63, one more than a qint64 holds, so the sum must stop at the
    // maximum instead of wrapping round. The -5 comes last and must not pull it down again.
    for (qint64 useCount : {qint64(1) << 62, qint64(1) << 62, qint64(1) << 62, qint64(-5)}) {
        items << test::clipAt(kNow.addingSeconds(-60));
        items.last().useCount = useCount;
    }
    EXPECT_EQ(make(items, StatsRange::day).reuses, std::numeric_limits<qint64>::max());
    // With a single 2^62 left the sum is below the limit, which shows -5 being ignored without
    // saturation in play.
    items.resize(1);
    items << test::clipAt(kNow.addingSeconds(-60));
    items.last().useCount = -5;
    EXPECT_EQ(make(items, StatsRange::day).reuses, qint64(1) << 62);
}

TEST(StatsSnapshotTest, GraphemeCountMatchesFullSegmentation)
{
    // These aim at places where counting plain characters one by one goes wrong: CR LF is one
    // character, a mark joins the letter before it but not a control, and a prepended sign joins
    // what follows.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain ASCII text with a line\nbreak"),
        QStringLiteral("CR LF\r\npairs\r\n\r\nand lone \r CR"),
        QStringLiteral("e\u0301 combining after plain, and \u0301 after a space"),
        QStringLiteral("\n\u0301 a mark after a control"),
        QStringLiteral("日本語 and 🎉 emoji 👩‍👩‍👧 family 🇩🇪🇫🇷 flags 🇩"),
        QStringLiteral("Hangul 한국어 and jamo \u1100\u1161\u11A8 syllables"),
        QStringLiteral("Devanagari क्षत्रिय and Thai ภาษาไทย"),
        QStringLiteral("Prepend \u0600"
                       "1 then text, \u0600\n after"),
        QStringLiteral("© and ®\u200D❤ pictographs, ©\uFE0F"),
        QStringLiteral("long run of plain text without anything else at all, repeated and repeated, 0123456789"),
        QStringLiteral("grün Zürich päckchen résumé naïve 12345678\u0308"),
        QStringLiteral("\u0301 leading mark"),
        QStringLiteral("ends with prepend \u0600"),
        QStringLiteral("\r\r\n\n\r CR and LF in every order\r"),
        QStringLiteral("\t\x01\x1f\x7f controls\r\n"),
        QStringLiteral("\n"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(graphemeCount(text), graphemes(text).size()) << text.toStdString();
        // As a clip stores it: ASCII is counted without decoding.
        EXPECT_EQ(storedGraphemeCount(ClipText(text)), graphemes(text).size()) << text.toStdString();
    }
    // Makes sure the CR LF text is not stored as UTF-16, so the loop has tested pairs in the ASCII
    // count, where the length alone would be too high.
    EXPECT_FALSE(ClipText(texts[2]).isUtf16());
}

// Calendar days, not 24-hour steps: a day of 23 or 25 hours is still one
// bucket, and every clip lands in exactly one.
TEST(StatsSnapshotTest, DaylightSavingDaysKeepEachClipInOneBucket)
{
    // Days of 23 and of 25 hours, with the change at midnight as well as later in the night. In
    // the third row the day has no 00:00 and begins at 01:00.
    const struct {
        const char* zone;
        QDate changeDay;
        QTime firstMoment; // when the day begins
    } cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(0, 0)}, // 02:00 -> 03:00
        {"Europe/Berlin", QDate(2026, 10, 25), QTime(0, 0)}, // 03:00 -> 02:00
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(1, 0)}, // midnight skipped
        {"America/Sao_Paulo", QDate(2019, 2, 16), QTime(0, 0)}, // midnight repeated
        {"America/New_York", QDate(2026, 3, 8), QTime(0, 0)},
    };
    for (const auto& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const QDateTime dayStart = c.changeDay.startOfDay(zone);
        const QDateTime nextStart = c.changeDay.addDays(1).startOfDay(zone);
        EXPECT_EQ(dayStart.time(), c.firstMoment) << c.zone;
        // One clip every 20 minutes from the day before to the day after.
        QList<ClipboardItem> items;
        const QDateTime first = c.changeDay.addDays(-1).startOfDay(zone);
        const QDateTime last = c.changeDay.addDays(2).startOfDay(zone);
        qint64 onTheDay = 0;
        // addSecs moves in real time, so a 23 hour day gets 69 clips and a 25 hour day 75. Walking
        // backwards makes the list newest first.
        for (QDateTime t = last.addSecs(-1200); t >= first; t = t.addSecs(-1200)) {
            items.append(test::clipAt(Date::fromDateTime(t)));
            onTheDay += t >= dayStart && t < nextStart;
        }
        // One second before the end of the day after the change, so that day is the last bucket
        // and the change day the one before it.
        const Date now = Date::fromDateTime(last.addSecs(-1));
        const StatsSnapshot week = StatsSnapshot::make(items, {}, StatsRange::week, now, zone);
        ASSERT_EQ(week.buckets.size(), 7) << c.zone;
        EXPECT_EQ(bucketSum(week), items.size()) << c.zone;
        const auto& bucket = week.buckets[week.buckets.size() - 2];
        EXPECT_EQ(bucket.date, Date::fromDateTime(dayStart)) << c.zone;
        EXPECT_EQ(bucket.count, onTheDay) << c.zone;
        EXPECT_EQ(week.currentStreak, 3) << c.zone;

        // Hours of the change day: 24 buckets an hour apart, each clip in one.
        const Date evening = Date::fromDateTime(nextStart.addSecs(-1));
        const StatsSnapshot day = StatsSnapshot::make(items, {}, StatsRange::day, evening, zone);
        ASSERT_EQ(day.buckets.size(), 24) << c.zone;
        // Bucket starts are compared in elapsed seconds, so an hour skipped or repeated on the
        // clock must leave no gap and no overlap.
        for (qsizetype i = 1; i < day.buckets.size(); ++i)
            EXPECT_EQ(day.buckets[i].date.secondsSince(day.buckets[i - 1].date), 3600) << c.zone << " " << i;
        // The clips after `evening` count nowhere: three an hour, each in one bucket.
        EXPECT_EQ(day.clips.size(), 3 * 24) << c.zone;
        EXPECT_EQ(bucketSum(day), day.clips.size()) << c.zone;
    }
}

} // namespace
} // namespace pindra
