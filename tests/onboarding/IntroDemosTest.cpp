/*
 * Runs the four intro demos on manual time and compares their state at chosen moments. A demo
 * supplies a script of steps and pauses, and a DemoPlayer works through it on the scheduler,
 * starting over when a run ends. With reduced motion the player goes straight to a final picture
 * and schedules nothing. Because the pauses are the only thing that takes time, the sums of pauses
 * in the tests say exactly where in a script an advance lands.
 */
#include "onboarding/IntroDemos.h"

#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

class IntroDemosTest : public ::testing::Test {
public:
    FakeClock clock;
    ManualScheduler scheduler{clock};
    bool reduceMotion = false;
    // The query reads the flag whenever it is called, so a test can switch reduced motion on while
    // a demo is already playing.
    ReduceMotionQuery query = [this] { return reduceMotion; };

    // The total of a script's pauses.
    static double length(const DemoScript& script)
    {
        double total = 0;
        for (const DemoStep& step : script)
            total += step.pause;
        return total;
    }
};

TEST_F(IntroDemosTest, ScriptsTakeTheirTimeAndLoop)
{
    SnippetsIntroDemo snippets(scheduler, query);
    PasteRulesIntroDemo rules({}, query);
    AIToolsIntroDemo ai(query);
    BoardsIntroDemo boards({}, query);
    EXPECT_NEAR(length(snippets.script()), 6.4, 1e-9);
    // The {} given for the scenes still yields 12.0 s, which is five scenes of 2.4 s.
    EXPECT_NEAR(length(rules.script()), 12.0, 1e-9);
    // The terms add up to 8.61 s. They are kept apart because the timeline test below advances by
    // the same pieces.
    EXPECT_NEAR(length(ai.script()), 0.5 + 47 * 0.03 + 0.4 + 2.2 + 0.5 + 1.0 + 2.6, 1e-9);
    EXPECT_NEAR(length(boards.script()), 0.8 + 3 * 0.9 + 2.4, 1e-9);

    DemoPlayer player(boards, scheduler);
    player.start(false);
    EXPECT_EQ(player.runCount(), 1);
    // 0.8 + 3 * 0.9 + 2.4 is 5.9 s, exactly one run, so the second run has begun but its first
    // pause has not passed.
    scheduler.advance(5.9);
    EXPECT_EQ(player.runCount(), 2) << "the next run starts when one ends";
    EXPECT_FALSE(boards.dropped()) << "every run starts from the first picture";
    EXPECT_EQ(boards.arrived(), 0);
}

TEST_F(IntroDemosTest, SnippetsTimelineExpandsAndLightsEachReplacement)
{
    SnippetsIntroDemo demo(scheduler, query);
    DemoPlayer player(demo, scheduler);
    player.start(false);
    scheduler.advance(0.6);
    EXPECT_EQ(demo.state().line1, ";");
    // 0.48 s brings the four characters after the semicolon, or 0.12 s for each.
    scheduler.advance(0.48);
    EXPECT_EQ(demo.state().line1, ";addr");
    EXPECT_FALSE(demo.hasDateLine());
    EXPECT_TRUE(demo.showsAddressCaret());
    // The expansion comes 0.12 + 0.35 s after the last character, 1.55 s into the run.
    scheduler.advance(0.12 + 0.35);
    EXPECT_TRUE(demo.state().line1Done);
    EXPECT_TRUE(demo.addressHighlighted());
    scheduler.advance(0.8);
    EXPECT_FALSE(demo.state().flash) << "the highlight fades 0.8 s later";
    // Together with the 0.8 s above, the second card arrives 1.5 s after the expansion, at 3.05 s.
    scheduler.advance(0.7);
    EXPECT_EQ(demo.state().card, 1);
    EXPECT_EQ(demo.state().line2, ";") << "the date line begins with its first character";
    EXPECT_TRUE(demo.hasDateLine());
    EXPECT_FALSE(demo.showsAddressCaret());
}

TEST_F(IntroDemosTest, AIToolsTimelineShowsTheCardThenTheAnswerAndTheLog)
{
    AIToolsIntroDemo demo(query);
    QList<DemoMotion> motions;
    QObject::connect(&demo, &DemoModel::changed, [&](DemoMotion motion) { motions << motion; });
    DemoPlayer player(demo, scheduler);
    player.start(false);
    EXPECT_TRUE(demo.state().typed.isEmpty());
    // The pauses up to the prompt sum to 2.31 s; the extra millisecond keeps floating-point
    // rounding from leaving the last step just out of reach.
    scheduler.advance(0.5 + 47 * 0.03 + 0.4 + 0.001);
    EXPECT_EQ(demo.state().typed, AIToolsIntroDemo::kQuestion);
    EXPECT_TRUE(demo.state().showPrompt);
    EXPECT_EQ(demo.state().status, AIToolsIntroDemo::kWaiting);
    EXPECT_EQ(motions.last(), DemoMotion::spring);
    reduceMotion = true; // turned on while the loop runs
    scheduler.advance(2.2);
    EXPECT_FALSE(demo.state().showPrompt);
    EXPECT_EQ(demo.state().status, AIToolsIntroDemo::kSearched);
    // The model asks the query at each change, so the same loop that sent a spring before now
    // sends the quick motion.
    EXPECT_EQ(motions.last(), DemoMotion::quick);
    // 1.5 s spans two pauses of the script, 0.5 s before the answer and 1.0 s before the log
    // entry.
    scheduler.advance(1.5);
    EXPECT_TRUE(demo.state().answer);
    EXPECT_TRUE(demo.state().logged);
}

TEST_F(IntroDemosTest, ReduceMotionShowsTheFinalPictureAndNothingMoves)
{
    SnippetsIntroDemo snippets(scheduler, query);
    PasteRulesIntroDemo rules({}, query);
    AIToolsIntroDemo ai(query);
    BoardsIntroDemo boards({}, query);
    std::vector<std::unique_ptr<DemoPlayer>> players;
    // The players are kept alive in the vector until the checks are done, so an empty scheduler
    // shows that none of them queued work, not that it was cancelled on destruction.
    for (DemoModel* model : QList<DemoModel*>{&snippets, &rules, &ai, &boards}) {
        players.push_back(std::make_unique<DemoPlayer>(*model, scheduler));
        players.back()->start(/*reduceMotion=*/true);
        EXPECT_FALSE(players.back()->isRunning());
    }
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(snippets.state(), (SnippetsIntroDemo::State{";addr", true, ";date", true, false, 1}));
    // The final picture of the rules demo is the third scene, not the last one its loop reaches.
    EXPECT_EQ(rules.scene().app, "Figma");
    EXPECT_EQ(ai.state(),
              (AIToolsIntroDemo::State{AIToolsIntroDemo::kQuestion, false, AIToolsIntroDemo::kSearched, true, true}));
    EXPECT_TRUE(boards.dropped());
    EXPECT_EQ(boards.arrived(), 3);
}

TEST_F(IntroDemosTest, CancellingMidStepRunsTheRestWithoutPausesAndStops)
{
    BoardsIntroDemo demo({}, query);
    DemoPlayer player(demo, scheduler);
    player.start(false);
    // The drop happens at 0.8 s and the first arrival at 0.8 + 0.9 = 1.7 s, so 1.0 s lies between
    // them.
    scheduler.advance(1.0); // inside the wait before the first arrival
    EXPECT_TRUE(demo.dropped());
    EXPECT_EQ(demo.arrived(), 0);
    player.cancel();
    EXPECT_FALSE(player.isRunning());
    EXPECT_EQ(demo.arrived(), 3) << "the rest of the run happens at once";
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(30);
    EXPECT_EQ(player.runCount(), 1) << "no new run after a cancel";

    // Starting again (the sheet reopened) begins from the first step.
    player.start(false);
    // The cancel left three arrivals behind, so the script's first step has to reset the state
    // before anything waits.
    EXPECT_FALSE(demo.dropped());
    EXPECT_EQ(demo.arrived(), 0);
}

TEST_F(IntroDemosTest, RulesScenesTellPasteSideFromCaptureSide)
{
    const QList<PasteRulesIntroDemo::Scene> scenes = PasteRulesIntroDemo::defaultScenes();
    ASSERT_EQ(scenes.size(), 5);
    QStringList apps;
    for (const auto& scene : scenes)
        apps << scene.app;
    EXPECT_EQ(apps, QStringList({"Slack", "Obsidian", "Figma", "Messages", "Banking"}));
    EXPECT_EQ(scenes[0].format, PasteFormat::plainText);
    EXPECT_EQ(scenes[1].format, PasteFormat::markdown);
    EXPECT_FALSE(scenes[2].format.has_value());
    EXPECT_FALSE(scenes[2].bundleID.has_value()) << "no Linux build: the placeholder icon";
    EXPECT_EQ(scenes[0].bundleID, "slack");

    PasteRulesIntroDemo demo(scenes, query);
    DemoPlayer player(demo, scheduler);
    player.start(false);
    QList<int> shown{demo.index()};
    // Five advances of 2.4 s cover the whole 12 s run, which is why the sixth recorded index is 0
    // again.
    for (int i = 0; i < 5; ++i) {
        scheduler.advance(2.4);
        shown << demo.index();
    }
    EXPECT_EQ(shown, QList<int>({0, 1, 2, 3, 4, 0}));
}

} // namespace
} // namespace pindra
