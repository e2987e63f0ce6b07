#include "support/HistoryFixture.h"

using namespace pindra;
using namespace pindra::test;

namespace {

class Rules final : public AppRuleLookup {
public:
    QHash<QString, qint64> eraseTimes;
    std::optional<qint64> eraseAfterMinutes(const QString& bundleID) const override
    {
        if (!eraseTimes.contains(bundleID))
            return std::nullopt;
        return eraseTimes.value(bundleID);
    }
};

} // namespace

class ExpiryTest : public HistoryFixture {
protected:
    Rules rules;
    void SetUp() override { appRules = &rules; }

    // A clip captured `minutesAgo` minutes before the fake clock's now.
    ClipboardItem aged(const QString& content, double minutesAgo)
    {
        return clip(content, clock.now().referenceSeconds() - minutesAgo * 60);
    }
};

TEST_F(ExpiryTest, NothingOnNothingToDo)
{
    preferences.setValue("oneTimeCodeMinutes", QVariant::fromValue<qint64>(0));
    auto manager = makeManager();
    ClipboardItem code = aged("123456", 60 * 24 * 400);
    code.isOneTimeCode = true;
    ClipboardItem secret = aged("sk-live", 60 * 24 * 400);
    secret.isSensitive = true;
    manager->setItems({code, secret});
    manager->purgeExpiredItems();
    EXPECT_EQ(manager->items().size(), 2);
    EXPECT_FALSE(manager->hasPendingSave());
}

TEST_F(ExpiryTest, SweepTable)
{
    ClipboardCollection keeps;
    keeps.name = "Keeps";
    ClipboardCollection loose;
    loose.name = "Loose";
    loose.keepsClips = false;

    struct Case {
        const char* name;
        std::function<void(ClipboardItem&)> shape;
        double minutesAgo;
        bool removed;
    };
    const Case cases[] = {
        {"young plain clip", [](ClipboardItem&) {}, 60, false},
        {"older than 2 days", [](ClipboardItem&) {}, 2 * 24 * 60 + 1, true},
        {"exactly at the age limit stays", [](ClipboardItem&) {}, 2 * 24 * 60, false},
        {"trashed and old", [](ClipboardItem& i) { i.isDeleted = true; }, 3 * 24 * 60, true},
        {"pinned and old", [](ClipboardItem& i) { i.isPinned = true; }, 3 * 24 * 60, false},
        {"old on a keeping board", [&](ClipboardItem& i) { i.collectionID = keeps.id; }, 3 * 24 * 60, false},
        {"old on a loose board", [&](ClipboardItem& i) { i.collectionID = loose.id; }, 3 * 24 * 60, true},
        {"code past 5 minutes", [](ClipboardItem& i) { i.isOneTimeCode = true; }, 6, true},
        {"code within 5 minutes", [](ClipboardItem& i) { i.isOneTimeCode = true; }, 4, false},
        {"rule of 1 minute beats code time",
         [](ClipboardItem& i) {
             i.isOneTimeCode = true;
             i.sourceAppBundleID = "fast.app";
         },
         2, true},
        {"age beats a week-long rule", [](ClipboardItem& i) { i.sourceAppBundleID = "week.app"; }, 3 * 24 * 60, true},
        {"week-long rule not reached", [](ClipboardItem& i) { i.sourceAppBundleID = "week.app"; }, 24 * 60, false},
        {"rule id is case-sensitive", [](ClipboardItem& i) { i.sourceAppBundleID = "FAST.app"; }, 2, false},
        {"rule of 0 minutes is off", [](ClipboardItem& i) { i.sourceAppBundleID = "zero.app"; }, 60, false},
        {"negative rule is off", [](ClipboardItem& i) { i.sourceAppBundleID = "negative.app"; }, 60, false},
    };
    rules.eraseTimes = {{"fast.app", 1}, {"week.app", 10080}, {"zero.app", 0}, {"negative.app", -5}};
    preferences.setValue("historyDays", QVariant::fromValue<qint64>(2));
    auto manager = makeManager();
    manager->setCollections({keeps, loose});

    QList<ClipboardItem> items;
    for (const auto& c : cases) {
        ClipboardItem item = aged(QString::fromUtf8(c.name), c.minutesAgo);
        c.shape(item);
        items << item;
    }
    manager->setItems(items);
    manager->purgeExpiredItems();
    QSet<QString> left;
    for (const auto& item : manager->items())
        left.insert(item.content);
    for (const auto& c : cases)
        EXPECT_EQ(!left.contains(QString::fromUtf8(c.name)), c.removed) << c.name;
}

TEST_F(ExpiryTest, AutoPurgeMovesSensitiveClipsToTheTrashOnly)
{
    ClipboardCollection keeps;
    keeps.name = "Keeps";
    auto manager = makeManager();
    manager->setCollections({keeps});
    ClipboardItem secret = aged("secret", 20);
    secret.isSensitive = true;
    ClipboardItem pinned = aged("pinned secret", 20);
    pinned.isSensitive = pinned.isPinned = true;
    ClipboardItem code = aged("code", 20);
    code.isSensitive = code.isOneTimeCode = true;
    ClipboardItem onBoard = aged("secret on board", 20);
    onBoard.isSensitive = true;
    onBoard.collectionID = keeps.id;
    ClipboardItem young = aged("young secret", 5);
    young.isSensitive = true;
    preferences.setValue("oneTimeCodeMinutes", QVariant::fromValue<qint64>(0));
    manager->setOneTimeCodeMinutes(0);
    manager->setItems({secret, pinned, code, onBoard, young});

    // The setter runs the purge at once.
    manager->setAutoPurgeMinutes(10);
    QStringList trashed;
    for (const auto& item : manager->items()) {
        if (item.isDeleted)
            trashed << item.content;
    }
    EXPECT_EQ(trashed, (QStringList{"secret", "secret on board"}));
    EXPECT_EQ(manager->items().size(), 5);
}

TEST_F(ExpiryTest, TimerRunsEveryThirtySeconds)
{
    auto manager = makeManager();
    ClipboardItem code = aged("123456", 4.8);
    code.isOneTimeCode = true;
    manager->setItems({code});
    scheduler.advance(29);
    EXPECT_EQ(manager->items().size(), 1);
    scheduler.advance(1); // 5.3 minutes old at the first run
    EXPECT_TRUE(manager->items().isEmpty());
}

TEST_F(ExpiryTest, ExpiringTextIsClearedFromTheClipboardOnly)
{
    auto manager = makeManager();
    ClipboardItem code = aged("123456", 10);
    code.isOneTimeCode = true;
    manager->setItems({code});

    pasteboard.copyString("something else");
    manager->purgeExpiredItems();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("something else"));

    manager->setItems({code});
    pasteboard.copyString("123456");
    manager->purgeExpiredItems();
    EXPECT_FALSE(pasteboard.string().has_value());
    // The clearing is our own write: it is not taken for a new copy.
    EXPECT_EQ(manager->lastChangeCount(), pasteboard.changeCount());
}

// Each age sweep against wall-clock jumps and a suspend. A jump skips the
// sweep it is seen by and ages no clip, neither one copied a minute before
// nor one from an earlier run close to its limit; a suspend ages them all.
TEST_F(ExpiryTest, ClockJumpsAndSuspendAgainstEachSweep)
{
    const double day = 24 * 60 * 60;
    struct Sweep {
        const char* name;
        double limitSeconds;
        std::function<void(ClipboardManager&)> setUp;
        std::function<void(ClipboardItem&)> shape;
    };
    const Sweep sweeps[] = {
        {"history days", day, [](ClipboardManager& m) { m.setHistoryDays(1); }, [](ClipboardItem&) {}},
        {"one-time code", 5 * 60, [](ClipboardManager& m) { m.setOneTimeCodeMinutes(5); },
         [](ClipboardItem& i) { i.isOneTimeCode = true; }},
        {"sensitive clip", 60 * 60, [](ClipboardManager& m) { m.setAutoPurgeMinutes(60); },
         [](ClipboardItem& i) { i.isSensitive = true; }},
        {"application erase time", 60 * 60, [](ClipboardManager&) {},
         [](ClipboardItem& i) { i.sourceAppBundleID = "erase.app"; }},
    };
    struct Event {
        const char* name;
        std::function<void(FakeClock&)> apply;
        bool ages;
    };
    const Event events[] = {
        {"forward 35 days", [&](FakeClock& c) { c.jump(35 * day); }, false},
        {"back 35 days", [&](FakeClock& c) { c.jump(-35 * day); }, false},
        {"forward 35 days and back a minute later",
         [&](FakeClock& c) {
             c.jump(35 * day);
             c.advance(60);
             c.jump(-35 * day);
         },
         false},
        {"suspended two days", [&](FakeClock& c) { c.advance(2 * day); }, true},
    };
    rules.eraseTimes = {{"erase.app", 60}};
    for (const Sweep& sweep : sweeps) {
        for (const Event& event : events) {
            for (const double age : {60.0, sweep.limitSeconds - 3 * 60}) {
                const std::string label = std::string(sweep.name) + ", " + event.name + ", clip aged "
                                          + std::to_string(int(age)) + " s";
                for (const char* key : {"historyDays", "oneTimeCodeMinutes", "autoPurgeMinutes"})
                    preferences.setValue(key, QVariant::fromValue<qint64>(0));
                auto manager = makeManager();
                sweep.setUp(*manager);
                ClipboardItem item = clip("clip", clock.now().referenceSeconds() - age);
                sweep.shape(item);
                manager->setItems({item});

                event.apply(clock);
                // Two sweeps, as the timer runs them: the one that sees the
                // jump, and one after. (The fake timers keep wall-clock due
                // times, which a jump back would put off.)
                for (int run = 0; run < 2; ++run) {
                    clock.advance(ClipboardManager::kPurgeIntervalSeconds);
                    manager->purgeExpiredItems();
                }
                const bool gone = manager->items().isEmpty() || manager->items().first().isDeleted;
                EXPECT_EQ(gone, event.ages) << label;
            }
        }
    }
}

// Clips copied after a jump age from the new time.
TEST_F(ExpiryTest, ClipsCopiedAfterAJumpAgeFromTheNewTime)
{
    for (const double jump : {35.0 * 24 * 60 * 60, -35.0 * 24 * 60 * 60}) {
        auto manager = makeManager();
        manager->setOneTimeCodeMinutes(5);
        clock.jump(jump);
        manager->purgeExpiredItems();
        ClipboardItem code = clip("123456", clock.now().referenceSeconds());
        code.isOneTimeCode = true;
        manager->setItems({code});
        clock.advance(4 * 60);
        manager->purgeExpiredItems();
        EXPECT_EQ(manager->items().size(), 1) << jump;
        clock.advance(2 * 60);
        manager->purgeExpiredItems();
        EXPECT_TRUE(manager->items().isEmpty()) << jump;
    }
}
