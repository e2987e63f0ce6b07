/*
 * Edits a history step by step under one StatsIndex that is kept alive, and checks its figures
 * against a StatsSnapshot built from scratch or against written values. Each test changes its list
 * of clips in place, hands it to update and only then asks for a snapshot of the same list. Steps
 * build on each other, so a stale record left by one can surface in a later one. The counter
 * clipsRead shows how much an update read, which equal figures alone would not reveal.
 */
#include "stats/StatsIndex.h"

#include "StatsTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <limits>

namespace pindra {
namespace {

using test::at;
using test::kBerlin;

using test::kNow;

// The parameter is the number of clips in the starting history; the fixture itself holds nothing.
class StatsIndexChangeTest : public testing::TestWithParam<int> { };

// The figures of a kept index agree with a fresh build after each change of
// the history, and only the clips that changed are read again; a long
// history is compared in slices side by side.
TEST_P(StatsIndexChangeTest, KeptRecordsAgreeWithAFreshBuildAfterEachChange)
{
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    ClipboardCollection locked;
    locked.name = QStringLiteral("Secret");
    locked.isLocked = true;
    ClipboardCollection home;
    home.name = QStringLiteral("Home");
    QList<ClipboardCollection> boards{work, locked, home};
    // The last argument shrinks as the history grows, 20000 for 400 clips and 266 for 30000, so
    // its product with the length stays near eight million.
    QList<ClipboardItem> items = test::variedHistory(boards, GetParam(), kNow, 8000000 / GetParam());

    StatsIndex index(kBerlin);
    // Captures by reference, so each call sees the clips and boards as the latest step left them.
    // The update has to come before the snapshots.
    auto check = [&](const std::string& step) {
        index.update(items);
        for (StatsRange range : allStatsRanges) {
            test::expectSameFigures(index.snapshot(items, boards, range, kNow),
                                    StatsSnapshot::make(items, boards, range, kNow, kBerlin),
                                    step + " / " + rawValue(range).toStdString());
        }
    };
    check("first build");
    // A first build has no records to reuse, so each clip is read once; later steps measure only
    // the growth of this counter.
    EXPECT_EQ(index.clipsRead(), items.size());

    // The steps are cumulative and rely on the list's length. From 400 clips, the prepend makes
    // 401, the single removal 400, the run of 80 leaves 320 and the cut 250, so index 200 and the
    // fixed ones in the forties still exist when used. On a list shorter than 250, resize would
    // append blank clips instead of cutting.
    const struct {
        const char* step;
        std::function<void()> change;
        qint64 changed; // clips new, changed or moved: the most read again
    } changes[] = {
        {"a new copy on top", [&] { items.prepend(test::clipAt(kNow, ClipboardType::link, "https://new.example/")); },
         1},
        {"a use far down", [&] { ++items[items.size() * 3 / 4].useCount; }, 1},
        {"far down to the trash", [&] { items[items.size() - 5].isDeleted = !items[items.size() - 5].isDeleted; }, 1},
        {"a clip removed", [&] { items.removeAt(120); }, 0},
        {"a long run removed", [&] { items.remove(10, 80); }, 0},
        {"the oldest clips cut", [&] { items.resize(250); }, 0},
        {"an edit of the same length", [&] { items[3].content = QStringLiteral("HELLO1"); }, 1},
        {"a link made text", [&] { items[0].type = ClipboardType::text; }, 1},
        {"a clip to the trash", [&] { items[40].isDeleted = !items[40].isDeleted; }, 1},
        {"a use", [&] { ++items[41].useCount; }, 1},
        {"onto a board", [&] { items[42].collectionID = home.id; }, 1},
        {"another application", [&] { items[43].sourceAppName = QStringLiteral("Cafe\u0301"); }, 1},
        {"another source page", [&] { items[44].sourceURL = QStringLiteral("https://www.qt.io/"); }, 1},
        {"another bundle identifier",
         [&] {
             // The history is generated, so a suitable clip is searched for, and the assertion
             // guards the dereference of end. On failure it leaves only this lambda, not the test.
             const auto named = std::find_if(items.begin(), items.end(), [](const ClipboardItem& item) {
                 return item.sourceAppName && item.sourceAppBundleID && !item.isDeleted;
             });
             ASSERT_NE(named, items.end());
             named->sourceAppBundleID = QStringLiteral("org.other.Editor");
         },
         1},
        {"another language", [&] { items[45].language = QStringLiteral("rust"); }, 1},
        {"an older timestamp", [&] { items[46].timestamp = kNow.addingSeconds(-40 * 86400.0); }, 1},
        {"a code clip's language changed",
         [&] {
             const auto code = std::find_if(items.begin(), items.end(), [](const ClipboardItem& item) {
                 return item.type == ClipboardType::code && !item.isDeleted;
             });
             ASSERT_NE(code, items.end());
             code->language = code->language == QStringLiteral("go") ? QStringLiteral("sql") : QStringLiteral("go");
         },
         1},
        {"a clip of the last day moved to an application met before",
         [&] {
             // Clips already from Terminal are passed over, so that one application loses a clip
             // and another gains it.
             const auto named = std::find_if(items.begin(), items.end(), [](const ClipboardItem& item) {
                 return item.sourceAppName && item.sourceAppName != QStringLiteral("Terminal") && !item.isDeleted
                        && item.timestamp <= kNow && item.timestamp > kNow.addingSeconds(-86400);
             });
             ASSERT_NE(named, items.end());
             named->sourceAppName = QString::fromLatin1("Terminal"); // in a buffer of its own
         },
         1},
        {"a text given a language, then made code",
         [&] {
             // The inner check makes the index meet the clip as text with a language before its
             // kind changes. Both updates fall between the two readings of clipsRead, hence a
             // limit of 2 for a single clip.
             items[47].type = ClipboardType::text;
             items[47].language = QStringLiteral("css");
             check("a text given a language");
             items[47].type = ClipboardType::code;
         },
         2},
        {"copied again, moved up", [&] { items.move(200, 0); }, 1},
        {"pinned clips swapped", [&] { items.swapItemsAt(1, 2); }, 2},
        {"clips added in the middle",
         [&] {
             for (int i = 0; i < 40; ++i)
                 items.insert(100, test::clipAt(kNow.addingSeconds(-i * 60.0), ClipboardType::code, "x"));
         },
         40},
        {"read again from disk: equal texts in other buffers",
         [&] {
             // The texts stay equal, so nothing may be read again: a record has to be recognised
             // by more than the address of its buffer.
             for (ClipboardItem& item : items)
                 item.content = item.content.toString();
         },
         0},
        {"a board renamed and unlocked",
         [&] {
             // Two boards now share the name Home and the locked one opens. The board figures have
             // to follow although no clip is read, so names and locks must not be frozen in the
             // clip records.
             boards[0].name = QStringLiteral("Home");
             boards[1].isLocked = false;
         },
         0},
        {"the order reversed", [&] { std::reverse(items.begin(), items.end()); }, 0},
        {"a different history", [&] { items = test::variedHistory({home}, 50, kNow); }, 50},
        {"emptied", [&] { items.clear(); }, 0},
    };
    for (const auto& c : changes) {
        const qint64 before = index.clipsRead();
        c.change();
        check(c.step);
        // A limit, not an exact count: an update may read less. With 0, as for removals and the
        // full reversal, it may read nothing.
        EXPECT_LE(index.clipsRead() - before, c.changed) << c.step;
        EXPECT_EQ(index.size(), items.size()) << c.step;
    }
}

INSTANTIATE_TEST_SUITE_P(HistoryLengths, StatsIndexChangeTest, testing::Values(400, 30000));

// Edited texts are measured again, also one of the same length, and a
// link's site follows its text and its kind.
TEST(StatsIndexTest, TextFiguresFollowEdits)
{
    QList<ClipboardItem> items{test::clipAt(kNow, ClipboardType::text, QStringLiteral("h\u00E9llo")),
                               test::clipAt(kNow, ClipboardType::code, QStringLiteral("x = 1"))};
    StatsIndex index(kBerlin);
    auto build = [&] {
        index.update(items);
        return index.snapshot(items, {}, StatsRange::day, kNow);
    };
    EXPECT_EQ(build().characters, 10);
    EXPECT_EQ(build().characters, 10);
    items[0].content = QStringLiteral("hello, world");
    EXPECT_EQ(build().characters, 17);
    // The old text x = 1 also has five units, so comparing lengths alone would miss this edit. The
    // total becomes 12 + 4 = 16.
    items[1].content = QStringLiteral("e\u0301 = "); // five units, four characters
    EXPECT_EQ(build().characters, 16);

    items.append(test::clipAt(kNow, ClipboardType::link, QStringLiteral("https://www.example.com/a")));
    const QList<StatsSnapshot::Ranked> example{{"example.com", 1, {}}};
    EXPECT_EQ(build().sites, example);
    EXPECT_EQ(build().sites, example);
    items.last().content = QStringLiteral("https://docs.qt.io/");
    const QList<StatsSnapshot::Ranked> docs{{"docs.qt.io", 1, {}}};
    EXPECT_EQ(build().sites, docs);
    items.last().type = ClipboardType::text; // the same text, no longer a link
    EXPECT_TRUE(build().sites.isEmpty());
    // A link again with its text untouched, so the site has to return on the change of kind alone.
    items.last().type = ClipboardType::link;
    EXPECT_EQ(build().sites, docs);

    // Clips gone from the history are let go.
    QList<ClipboardItem> many;
    for (int i = 0; i < 200; ++i)
        many.append(test::clipAt(kNow, ClipboardType::text, QString::number(i)));
    items = many;
    build();
    items = many.mid(0, 10);
    EXPECT_EQ(build().characters, 10);
    EXPECT_EQ(index.size(), 10);
}

// Use counts and stamps at the edges of what a record keeps in 32 bits:
// the uses add up to what the history holds, also when a count changes from
// one value too large to keep to another, and a kept index agrees with a
// fresh one.
TEST(StatsIndexTest, FiguresAtThirtyTwoBitEdges)
{
    constexpr qint64 kMax32 = std::numeric_limits<qint32>::max();
    constexpr qint64 kMin32 = std::numeric_limits<qint32>::min();
    constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
    QList<ClipboardItem> items;
    for (int i = 0; i < 6; ++i)
        items.append(test::clipAt(kNow.addingSeconds(-i * 3600.0), ClipboardType::text, QString::number(i)));
    StatsIndex index(kBerlin);
    index.update(items);

    // Each step starts from the state the last one left. After kMax64 saturates the sum, setting
    // that count back to 7 must give 5000000000 + 7, which a running total clamped at the maximum
    // could not recover. Negative counts add nothing, so the sum then stands still. A stamp far
    // ahead or far back takes its clip out of the day, 6 to 5 to 4, and in the final step even
    // kMax64 uses on such a clip change nothing.
    const struct {
        const char* step;
        std::function<void()> change;
        qint64 reuses; // over the last day
        qsizetype clips;
    } changes[] = {
        {"the largest kept", [&] { items[0].useCount = kMax32; }, kMax32, 6},
        {"one beyond it", [&] { items[0].useCount = kMax32 + 1; }, kMax32 + 1, 6},
        {"from one too large to another", [&] { items[0].useCount = 5000000000; }, 5000000000, 6},
        {"two too large, saturating", [&] { items[1].useCount = kMax64; }, kMax64, 6},
        {"back within", [&] { items[1].useCount = 7; }, 5000000007, 6},
        {"the smallest", [&] { items[2].useCount = kMin32; }, 5000000007, 6},
        {"one above the smallest", [&] { items[2].useCount = kMin32 + 1; }, 5000000007, 6},
        {"far below", [&] { items[3].useCount = -5000000000; }, 5000000007, 6},
        {"a stamp far ahead", [&] { items[4].timestamp = Date::fromReferenceSeconds(1e14); }, 5000000007, 5},
        {"a stamp far back", [&] { items[5].timestamp = Date::fromReferenceSeconds(-1e14); }, 5000000007, 4},
        {"a stamp beyond the limits", [&] { items[4].timestamp = Date::fromReferenceSeconds(1e300); }, 5000000007, 4},
        {"before the Unix epoch", [&] { items[5].timestamp = Date::fromUnixSeconds(-86400.5); }, 5000000007, 4},
        {"the largest again, on a clip too far back", [&] { items[5].useCount = kMax64; }, 5000000007, 4},
    };
    for (const auto& c : changes) {
        c.change();
        index.update(items);
        const StatsSnapshot day = index.snapshot(items, {}, StatsRange::day, kNow);
        // Compared with written figures as well, since the index and the fresh build could agree
        // on the same wrong value.
        EXPECT_EQ(day.reuses, c.reuses) << c.step;
        EXPECT_EQ(day.clips.size(), c.clips) << c.step;
        for (StatsRange range : allStatsRanges) {
            test::expectSameFigures(index.snapshot(items, {}, range, kNow),
                                    StatsSnapshot::make(items, {}, range, kNow, kBerlin),
                                    std::string(c.step) + " / " + rawValue(range).toStdString());
        }
    }
}

} // namespace
} // namespace pindra
