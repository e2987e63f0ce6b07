/*
 * Tests the approval queue on a fake clock and a manual scheduler, so that an hour's grant or a
 * minute's time-out passes without waiting. The fixture joins one center to in-memory preferences,
 * recorded sounds and a panel that only notes its calls. ask() files a request and returns a
 * record which the center's callback fills in once a decision is made. The tests then answer, move
 * time or withdraw permissions, and check who is on screen, who still waits and what was stored.
 */
#include "mcp/MCPApprovalCenter.h"

#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingSounds.h"

#include <gtest/gtest.h>

#include <optional>

namespace pindra {
namespace {

using Decision = MCPApprovalDecision;

class RecordingPanel final : public MCPApprovalPanel {
public:
    void present() override { calls << "present"; }
    void hide() override { calls << "hide"; }
    QStringList calls;
};

class MCPApprovalCenterTest : public ::testing::Test {
protected:
    // One caller's view of its request: the decision once it came.
    struct Caller {
        // Empty until the callback runs, while the counter beside it shows whether a request was
        // answered more than once.
        std::optional<Decision> decision;
        int answers = 0;
    };

    // Files a request with the client's name in both identity fields. The callback shares
    // ownership of the record, so a late answer has somewhere to go even if the test dropped its
    // pointer. The decision can already be set on return, when a grant covers the request.
    std::shared_ptr<Caller> ask(const QString& client, bool isWrite, const QString& summary = QStringLiteral("s"))
    {
        auto caller = std::make_shared<Caller>();
        center.requestApproval({client, client}, summary, isWrite, [caller](Decision decision) {
            caller->decision = decision;
            ++caller->answers;
        });
        return caller;
    }

    QString shownClient() const { return center.current() ? center.current()->client : QString(); }

    // These are declared before the center because it is built from them; members are destroyed in
    // reverse order, so the center goes first.
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    RecordingSounds sounds;
    RecordingPanel panel;
    MCPApprovalCenter center{{preferences, clock, scheduler, &sounds}};

    void SetUp() override { center.setPanel(&panel); }
};

TEST_F(MCPApprovalCenterTest, OneRequestIsShownAndAnswered)
{
    auto first = ask("Claude", false, "Read one clip in full");
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->summary, "Read one clip in full");
    EXPECT_EQ(center.current()->createdAt, clock.now());
    EXPECT_EQ(panel.calls, QStringList{"present"});
    EXPECT_EQ(sounds.played, QStringList{"Tink"});
    EXPECT_FALSE(first->decision);

    center.answer(Decision::allowOnce);
    EXPECT_EQ(first->decision, Decision::allowOnce);
    EXPECT_FALSE(center.current());
    EXPECT_EQ(panel.calls, QStringList({"present", "hide"}));
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the time-out was not cancelled";

    // A second click, or a late time-out, answers nothing.
    center.answer(Decision::deny);
    // Twice the one-minute limit: a time-out left running would fire here and raise the count to
    // 2.
    scheduler.advance(120);
    EXPECT_EQ(first->answers, 1);
}

TEST_F(MCPApprovalCenterTest, RequestsWaitInOrderAndEachGetsItsOwnMinute)
{
    auto a = ask("A", false);
    // B and C both arrive at 10 seconds, while A is on screen. Since A is answered at that same
    // moment, B's wait on screen starts level with its arrival.
    clock.advance(10);
    auto b = ask("B", true);
    auto c = ask("C", false);
    EXPECT_EQ(shownClient(), "A");
    EXPECT_EQ(center.queuedCount(), 2);

    center.answer(Decision::deny);
    EXPECT_EQ(a->decision, Decision::deny);
    EXPECT_EQ(shownClient(), "B");
    EXPECT_EQ(center.queuedCount(), 1);
    EXPECT_EQ(center.current()->createdAt, clock.now()) << "arrived together with its request";

    scheduler.advance(59.9);
    EXPECT_FALSE(b->decision);
    // B has now been on screen for 60 seconds. C arrived together with B, yet its own minute only
    // starts here, when it takes B's place.
    scheduler.advance(0.1);
    EXPECT_EQ(b->decision, Decision::timeout);
    EXPECT_FALSE(c->decision) << "the time-out took the next request with it";
    EXPECT_EQ(shownClient(), "C");
    EXPECT_EQ(center.queuedCount(), 0);
    // One sound and one present for each request shown. The panel is not hidden between requests,
    // only after the last.
    EXPECT_EQ(sounds.played.size(), 3);
    EXPECT_EQ(panel.calls, QStringList({"present", "present", "present"}));

    scheduler.advance(60);
    EXPECT_EQ(c->decision, Decision::timeout);
    EXPECT_EQ(panel.calls.last(), "hide");
}

TEST_F(MCPApprovalCenterTest, AlwaysLetsTheApplicationsQueuedRequestsThrough)
{
    // Behind the first request the queue holds a Claude write, a Cursor read and a Claude read.
    // Answering the first releases the write, then stops at Cursor, which needs an answer of its
    // own. The last read is let through only when its turn comes.
    auto first = ask("Claude", false);
    auto write = ask("Claude", true);
    auto other = ask("Cursor", false);
    auto read = ask("Claude", false);

    center.answer(Decision::allowAlways);
    EXPECT_EQ(first->decision, Decision::allowAlways);
    EXPECT_EQ(write->decision, Decision::grantActive);
    EXPECT_FALSE(other->decision);
    EXPECT_FALSE(read->decision) << "behind another application's request";
    EXPECT_EQ(shownClient(), "Cursor");
    EXPECT_EQ(preferences.textArray(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey)), QStringList{"Claude"});

    center.answer(Decision::allowOnce);
    EXPECT_EQ(read->decision, Decision::grantActive);
    EXPECT_FALSE(center.current());

    // Later requests, reads and writes, run without a panel or a sound.
    const int sounds_before = int(sounds.played.size());
    // The record is read straight from the returned pointer, so the grant must answer before
    // requestApproval() returns.
    EXPECT_EQ(ask("Claude", true)->decision, Decision::grantActive);
    EXPECT_EQ(int(sounds.played.size()), sounds_before);
}

TEST_F(MCPApprovalCenterTest, AnHourCoversReadsOnlyUntilItEnds)
{
    // The queued write stands between the two reads. The hour's grant does not cover it, so it
    // comes on screen and holds back the read behind it, although that read is already covered.
    auto first = ask("Claude", false);
    auto queuedWrite = ask("Claude", true);
    auto queuedRead = ask("Claude", false);
    center.answer(Decision::allowForHour);
    EXPECT_EQ(center.grants().value("Claude"), clock.now().addingSeconds(3600));
    EXPECT_FALSE(queuedWrite->decision);
    EXPECT_EQ(shownClient(), "Claude");
    EXPECT_TRUE(center.current()->isWrite);

    // "For 1 Hour" on a write runs it but grants nothing new.
    clock.advance(10);
    center.answer(Decision::allowForHour);
    EXPECT_EQ(queuedWrite->decision, Decision::allowForHour);
    // The first answer set the end at 3600 seconds. Ten have passed, so 3590 remain; had the write
    // renewed the grant, this would be 3600 again.
    EXPECT_EQ(center.grants().value("Claude"), clock.now().addingSeconds(3590));
    EXPECT_EQ(queuedRead->decision, Decision::grantActive);

    EXPECT_TRUE(center.isGranted("Claude", false));
    EXPECT_FALSE(center.isGranted("Claude", true));
    EXPECT_FALSE(center.isGranted("claude", false)) << "labels are compared exactly";
    clock.advance(3590);
    EXPECT_FALSE(center.isGranted("Claude", false)) << "a grant ending now no longer covers";
}

TEST_F(MCPApprovalCenterTest, PermissionsListAlwaysAllowedThenLiveGrants)
{
    preferences.setValue(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey), QVariantList{"Amp"});
    // A second center on the same preferences, filled beforehand, so that the list comes from
    // storage and not from an answer. It gets no sounds, which the center accepts as null.
    MCPApprovalCenter stored({preferences, clock, scheduler, nullptr});
    EXPECT_EQ(stored.alwaysAllowed(), QSet<QString>({"Amp"}));

    auto grant = [&](const QString& client) {
        stored.requestApproval({client, client}, "s", false, [](Decision) {});
        stored.answer(Decision::allowForHour);
    };
    grant("Old");
    // Old's grant ends at exactly this moment, so it is missing from the list below.
    clock.advance(3600);
    grant("Early");
    clock.advance(5);
    grant("Late");
    grant("Zed");
    // Both granted and always allowed: listed once, as always allowed.
    stored.requestApproval({"Zed", "Zed"}, "s", true, [](Decision) {});
    // Zed already holds an hour's grant, but that covers reads only. The request has to be a write
    // to reach the screen, where it can be answered with "Always".
    stored.answer(Decision::allowAlways);
    EXPECT_EQ(preferences.textArray(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey)), QStringList({"Amp", "Zed"}));
    // Early was granted five seconds before Late, so 3600 - 5 = 3595 seconds remain. Late comes
    // first because it ends later, although Early would lead by name.
    EXPECT_EQ(stored.permissions(), (QList<MCPApprovalCenter::Permission>{{"Amp", std::nullopt},
                                                                          {"Zed", std::nullopt},
                                                                          {"Late", clock.now().addingSeconds(3600)},
                                                                          {"Early", clock.now().addingSeconds(3595)}}));

    const int writes = preferences.writeCount();
    stored.revoke("Late");
    EXPECT_EQ(preferences.writeCount(), writes) << "a grant alone is not stored";
    stored.revoke("Zed");
    EXPECT_EQ(preferences.textArray(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey)), QStringList{"Amp"});
    // Amp, from storage, and Early, still within its hour, are left.
    EXPECT_EQ(stored.permissions().size(), 2);
}

TEST_F(MCPApprovalCenterTest, MalformedStoredListReadsAsNobody)
{
    // The first value is a bare string instead of a list, the second a list with a number in it.
    // One wrong element voids the whole list: the valid "Claude" beside it is not kept.
    for (const QVariant& value : {QVariant(QStringLiteral("Claude")), QVariant(QVariantList{"Claude", qint64(3)})}) {
        preferences.setValue(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey), value);
        EXPECT_TRUE(MCPApprovalCenter({preferences, clock, scheduler, nullptr}).alwaysAllowed().isEmpty());
    }
}

TEST_F(MCPApprovalCenterTest, ResettingPermissionsAsksAgainAndStoresAnEmptyList)
{
    auto first = ask("Claude", false);
    center.answer(Decision::allowAlways);
    auto second = ask("Cursor", false);
    center.answer(Decision::allowForHour);
    auto waiting = ask("Other", false);

    center.resetPermissions();
    // Read from the raw values, which tells a stored empty list from a key that was removed.
    EXPECT_EQ(preferences.values().value(QLatin1String(MCPApprovalCenter::kAlwaysAllowedKey)),
              QVariant(QVariantList()));
    EXPECT_TRUE(center.permissions().isEmpty());
    EXPECT_EQ(shownClient(), "Other") << "the request on screen stays";

    center.answer(Decision::deny);
    // Claude was always allowed before the reset. Now even its request stays undecided and takes
    // the screen.
    EXPECT_FALSE(ask("Claude", true)->decision);
    EXPECT_EQ(shownClient(), "Claude");
}

TEST_F(MCPApprovalCenterTest, ACallerAskingAgainFromItsAnswerQueuesBehindTheOthers)
{
    std::optional<Decision> again;
    center.requestApproval({"A", "A"}, "s", false, [&](Decision) {
        // This runs inside answer(), while the center is still dealing with A. B is already
        // queued, so the new request lands behind it and B is shown next, with one request
        // waiting.
        center.requestApproval({"A", "A"}, "again", false, [&](Decision decision) { again = decision; });
    });
    auto b = ask("B", false);
    center.answer(Decision::allowOnce);
    EXPECT_EQ(shownClient(), "B");
    EXPECT_EQ(center.queuedCount(), 1);
    center.answer(Decision::deny);
    EXPECT_EQ(b->decision, Decision::deny);
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->summary, "again");
    center.answer(Decision::allowOnce);
    EXPECT_EQ(again, Decision::allowOnce);
}

} // namespace
} // namespace pindra
