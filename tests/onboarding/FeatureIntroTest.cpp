/*
 * Checks when a feature intro opens by itself, when it counts as seen and under which key that is
 * stored. Presenters keep their seen flags in an in-memory preference store and wait on a
 * scheduler that the test moves by hand, so delays are exact and nothing sleeps. A flag is written
 * when the sheet closes, not when it opens, and the shared key list lets the flags be erased
 * again.
 */
#include "onboarding/FeatureIntro.h"

#include "core/ClipboardManager.h"

#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

TEST(FeatureIntroTest, SeenKeysAndRawValues)
{
    // The comparison covers order as well as spelling. Renaming a key orphans the flag stored
    // under the old name, so an intro already closed would open again.
    EXPECT_EQ(featureIntroSeenKeys(), QStringList({"featureIntro.seen.snippets", "featureIntro.seen.pasteRules.v2",
                                                   "featureIntro.seen.aiTools", "featureIntro.seen.boards"}));
    EXPECT_EQ(feature_intro::fromRawValue("pasteRules"), FeatureIntro::pasteRules);
    // Parsing is exact: an empty string, other letter case, an inner space or a whole storage key
    // gives no value.
    for (const QString raw : {"", "PasteRules", "paste rules", "featureIntro.seen.boards"})
        EXPECT_FALSE(feature_intro::fromRawValue(raw).has_value()) << raw.toStdString();
    for (const FeatureIntro intro : feature_intro::allCases())
        EXPECT_EQ(feature_intro::steps(intro).size(), 3);
}

TEST(FeatureIntroTest, ErasingAllDataRemovesEverySeenFlag)
{
    // Both lists must grow together, because a seen key missing from the reset list would survive
    // an erase and keep its intro shut.
    const QStringList erased = ClipboardManager::resetPreferenceKeys();
    for (const QString& key : featureIntroSeenKeys())
        EXPECT_TRUE(erased.contains(key)) << key.toStdString();
}

class FeatureIntroPresenterTest : public ::testing::Test {
public:
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
};

TEST_F(FeatureIntroPresenterTest, AutomaticIntroOpensOnceAfterTheDelayUntilClosed)
{
    FeatureIntroPresenter presenter(FeatureIntro::snippets, /*automatic=*/true, preferences, scheduler);
    int opened = 0;
    // Adding the bool counts openings alone, since a change to false adds 0.
    QObject::connect(&presenter, &FeatureIntroPresenter::presentedChanged, [&](bool on) { opened += on; });
    presenter.presentIfNeeded();
    presenter.presentIfNeeded(); // on screen twice within the delay
    // 0.34 s falls just short of the delay; the further 0.02 s makes 0.36 s and passes it.
    scheduler.advance(0.34);
    EXPECT_FALSE(presenter.isPresented());
    scheduler.advance(0.02);
    EXPECT_TRUE(presenter.isPresented());
    EXPECT_EQ(opened, 1) << "the second block finds the sheet open";
    EXPECT_FALSE(feature_intro::isSeen(FeatureIntro::snippets, preferences)) << "opening marks nothing";

    presenter.sheetClosed();
    EXPECT_FALSE(presenter.isPresented());
    EXPECT_EQ(preferences.boolean("featureIntro.seen.snippets"), true);
    presenter.presentIfNeeded();
    scheduler.advance(1);
    EXPECT_FALSE(presenter.isPresented()) << "a later visit does not open it again";

    // Erasing all data removes the flags: the intro comes back.
    for (const QString& key : featureIntroSeenKeys())
        preferences.remove(key);
    // The same presenter is asked again, so it has to read the flag afresh; a remembered answer
    // would keep the intro shut.
    presenter.presentIfNeeded();
    scheduler.advance(0.35);
    EXPECT_TRUE(presenter.isPresented());
}

TEST_F(FeatureIntroPresenterTest, ManualIntroOpensOnlyOnRequestAndClosingMarksItSeen)
{
    FeatureIntroPresenter boards(FeatureIntro::boards, /*automatic=*/false, preferences, scheduler);
    boards.presentIfNeeded();
    scheduler.advance(1);
    EXPECT_FALSE(boards.isPresented());
    boards.setPresented(true); // the question-mark button
    EXPECT_TRUE(boards.isPresented());
    boards.sheetClosed();
    EXPECT_EQ(preferences.boolean("featureIntro.seen.boards"), true);
}

TEST_F(FeatureIntroPresenterTest, OldRulesFlagWithoutVersionDoesNotStopTheRulesIntro)
{
    // This key lacks the .v2 suffix that the rules intro now reads, so a true value here must not
    // count as seen.
    preferences.setValue("featureIntro.seen.pasteRules", true);
    FeatureIntroPresenter rules(FeatureIntro::pasteRules, true, preferences, scheduler);
    rules.presentIfNeeded();
    scheduler.advance(0.35);
    EXPECT_TRUE(rules.isPresented());
    rules.sheetClosed();
    EXPECT_EQ(preferences.boolean("featureIntro.seen.pasteRules.v2"), true);
}

TEST_F(FeatureIntroPresenterTest, PresenterGoneBeforeTheDelayOpensNothing)
{
    auto presenter = std::make_unique<FeatureIntroPresenter>(FeatureIntro::aiTools, true, preferences, scheduler);
    presenter->presentIfNeeded();
    presenter.reset();
    // The destroyed presenter has to take its waiting block with it; one left behind would later
    // run against a dead object.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
} // namespace pindra
