/*
 * Exercises the onboarding window, the intro sheets and their animated demos as real widgets, then
 * renders them to picture files. Two kinds of time are at work: the manual scheduler moves
 * scripts, delays and sheet steps, while each AnimatedValue has a clock that tests set or finish
 * by hand. A test therefore first advances the scheduler until a change starts a movement, and
 * then places that movement exactly where it wants it. Views act on their models, so many tests
 * steer through the model and look at the widgets, or the other way round.
 */
#include "onboarding/views/FeatureIntroViews.h"
#include "onboarding/views/OnboardingMotion.h"
#include "onboarding/views/OnboardingView.h"

#include "onboarding/DemoPlayer.h"
#include "platform/fake/FakeLoginItem.h"
#include "settings/views/HistoryLimitControl.h"
#include "shell/LaunchAtLoginManager.h"
#include "support/HistoryFixture.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"
#include "ui/Transitions.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QBackingStore>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace pindra {
namespace {

class OnboardingViewTest : public test::HistoryFixture {
public:
    FakeLoginItem loginItem;
    // Declared after loginItem, which it is built on, so that it is constructed later and
    // destroyed earlier.
    LaunchAtLoginManager launch{loginItem};
    bool trusted = false;
    int completions = 0;

    // Returns a new view that the caller owns. The accessibility request callback is left empty,
    // so tests using this view can look at the grant button but have nothing to count when it is
    // pressed.
    OnboardingView* makeView(ClipboardManager* manager = nullptr)
    {
        OnboardingModel::Dependencies deps{preferences, launch, scheduler, manager, [this] { return trusted; }, {}};
        return new OnboardingView(deps, [this] { ++completions; });
    }
    DemoServices demoServices(bool reduceMotion = true)
    {
        // The flag is copied into the lambda, so it stays fixed for the life of the demo; a test
        // that changes it midway has to supply its own query.
        return {scheduler, {}, [reduceMotion] { return reduceMotion; }};
    }
    // Plays the demo's script until `element` moves towards `target`; null
    // when it never does.
    AnimatedValue* playUntilMoving(const DemoView& demo, const QString& element, qreal target)
    {
        // 400 ticks of 0.02 s give 8 s of script time, enough for a whole snippets run of 6.4 s.
        // The small tick means the search stops close to the moment the movement starts.
        for (int tick = 0; tick < 400; ++tick) {
            AnimatedValue* value = demo.element(element);
            // Both conditions matter. An element that jumped to its target has the right target
            // but is not running, so it is passed over and the caller gets null. An element still
            // heading elsewhere is passed over as well.
            if (value != nullptr && value->target() == target && value->isRunning())
                return value;
            scheduler.advance(0.02);
        }
        return nullptr;
    }
};

TEST_F(OnboardingViewTest, ButtonsFollowThePageAndReturnFinishesOnTheLastPage)
{
    std::unique_ptr<OnboardingView> view(makeView());
    view->resize(880, 600);
    view->show();
    EXPECT_FALSE(view->backButton()->isVisible()) << "no Back on the first page";
    EXPECT_EQ(view->continueButton()->text(), "Continue");
    EXPECT_FALSE(view->stepRows()[1]->isEnabled()) << "later rows do not answer";
    EXPECT_EQ(view->stepRows()[0]->accessibleName(), "Step 1 of 3: Welcome");
    EXPECT_TRUE(view->stepRows()[0]->isChecked());

    // The key goes to the view itself and not to a button, so Return has to work as continue
    // wherever the page is.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->model().currentStep(), 1);
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_TRUE(view->grantAccessButton()->isVisible());
    view->launchAtLoginSwitch()->click();
    EXPECT_TRUE(view->model().launchAtLogin());
    // Going back must not rebuild the page from defaults; the switch is checked again below, after
    // returning to this page.
    view->stepRows()[0]->click(); // back through the sidebar keeps the choice
    EXPECT_EQ(view->model().currentStep(), 0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(view->launchAtLoginSwitch()->isChecked());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->continueButton()->text(), "Start using Pindra");
    // The last chip stands for no limit, which the model and the preferences both hold as 0.
    view->historyControl()->chips().last()->click(); // Unlimited
    EXPECT_EQ(view->model().historyLimit(), 0);
    // Every choice has been made by now, yet the store is untouched; only the Return below writes.
    EXPECT_EQ(preferences.writeCount(), 0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(preferences.integer("historyLimit"), 0);
    EXPECT_EQ(loginItem.registerCalls, 1);
}

// ---- Motion -------------------------------------------------------------------

bool sameTiming(const Animation& a, const Animation& b)
{
    // The values are compared exactly, without tolerance. That works because both sides come from
    // the same factories with the same literals, so a tiny difference is a real change of timing.
    return a.kind == b.kind && a.durationMs == b.durationMs && a.response == b.response
           && a.dampingFraction == b.dampingFraction;
}

TEST(OnboardingMotionTest, RowsFollowReduceMotionWhileThePageAreaAlwaysSprings)
{
    struct Case {
        bool reduceMotion;
        Animation rows;
    };
    for (const Case& c : {Case{false, Animation::spring(0.34, 0.86)}, Case{true, Animation::dsQuick()}}) {
        SCOPED_TRACE(c.reduceMotion);
        EXPECT_TRUE(sameTiming(onboardingStepAnimation(c.reduceMotion), c.rows));
    }
    // The page animation takes no reduce-motion argument, so one check covers both settings.
    EXPECT_TRUE(sameTiming(onboardingPageAnimation(), Animation::spring(0.35, 0.82)));
}

TEST(OnboardingMotionTest, IncomingPageComesFromTheTrailingEdgeAndTheOutgoingLeavesTowardsTheLeading)
{
    struct Case {
        bool incoming;
        qreal progress;
        bool rtl;
        PageSlideFrame frame;
    };
    // With a width of 600 an incoming page stands at (1 - progress) * 600 and an outgoing one at
    // -progress * 600; right-to-left turns the sign round. Halfway that gives 300 and -300. At a
    // progress of 1.05 the offsets run on to -30 and -630, while the opacity is held between 0 and
    // 1.
    const QList<Case> cases{
        {true, 0, false, {600, 0}},
        {true, 0.5, false, {300, 0.5}},
        {true, 1, false, {0, 1}},
        {false, 0, false, {0, 1}},
        {false, 0.5, false, {-300, 0.5}},
        {false, 1, false, {-600, 0}},
        {true, 0, true, {-600, 0}},
        {false, 1, true, {600, 0}},
        // A spring's overshoot moves the page a little past its place but
        // never makes it more than opaque.
        {true, 1.05, false, {-30, 1}},
        {false, 1.05, false, {-630, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.incoming << " " << c.progress << " " << c.rtl);
        const PageSlideFrame frame = pageSlideFrame(c.incoming, c.progress, 600, c.rtl);
        EXPECT_NEAR(frame.offsetX, c.frame.offsetX, 1e-9);
        EXPECT_NEAR(frame.opacity, c.frame.opacity, 1e-9);
    }
}

TEST(OnboardingMotionTest, RowLookByPlaceAgainstTheCurrentStep)
{
    struct Case {
        int index;
        int current;
        StepRowLook look;
    };
    // The first number of the look is 1 for the row of the current step, and the second is 1 for
    // rows before it. Row 0 at step 2 is therefore {0, 1}, and row 2 at step 1 is {0, 0}.
    for (const Case& c :
         {Case{0, 0, {1, 0}}, Case{1, 0, {0, 0}}, Case{0, 2, {0, 1}}, Case{2, 2, {1, 0}}, Case{2, 1, {0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.current);
        EXPECT_EQ(stepRowLook(c.index, c.current), c.look);
    }
}

TEST_F(OnboardingViewTest, PageChangeMovesBothPagesAndTheRowsBlend)
{
    std::unique_ptr<OnboardingView> view(makeView());
    view->resize(880, 600);
    view->show();
    // The pages share one parent, and the picture of the leaving page is put there too, so the
    // searches below start from it.
    auto* pages = view->page(0)->parentWidget();
    view->model().continueOrFinish();

    auto* motion = view->findChild<AnimatedValue*>("pageMotion");
    ASSERT_NE(motion, nullptr);
    auto* leaving = pages->findChild<QWidget*>("onboardingLeavingPage");
    ASSERT_NE(leaving, nullptr) << "the welcome page stays as a picture while it leaves";
    // The picture lies over the page area for a moment, so it must let clicks through to the real
    // page beneath.
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Halfway through by hand: the setup page still stands to the right of
    // its place, and the rows are between their looks.
    motion->clock().setCurrentTime(motion->clock().duration() / 2);
    EXPECT_GT(view->page(1)->x(), 0);
    auto* rowCurrent = view->stepRows()[1]->findChild<AnimatedValue*>("stepRowCurrent");
    ASSERT_NE(rowCurrent, nullptr);
    EXPECT_TRUE(rowCurrent->isRunning());
    // The new row heads for current while the old row heads for done; both start with the page
    // change, not after it.
    EXPECT_EQ(rowCurrent->target(), 1);
    EXPECT_EQ(view->stepRows()[0]->findChild<AnimatedValue*>("stepRowDone")->target(), 1);

    // Finishing jumps to the end without waiting for real time, and the cleanup has to happen
    // within that call.
    motion->finish();
    EXPECT_EQ(view->page(1)->pos(), QPoint(0, 0));
    // The opacity effect is needed only during the slide; left in place, it would go on affecting
    // how the page is drawn.
    EXPECT_EQ(view->page(1)->graphicsEffect(), nullptr);
    // No events are processed before this check, so a picture merely marked with deleteLater and
    // still under its parent would be found here.
    EXPECT_EQ(pages->findChild<QWidget*>("onboardingLeavingPage"), nullptr) << "the picture goes at the end";

    // A change cut short by another starts from a clean page area.
    view->model().goToStep(0);
    view->model().continueOrFinish();
    // Two changes came one straight after the other. The second has to clear away the picture of
    // the first, or two would lie on top of each other.
    EXPECT_EQ(pages->findChildren<QWidget*>("onboardingLeavingPage").size(), 1);
    motion->finish();
    // The welcome page was arriving when it was cut off and then became the leaving page, so its
    // effect has to be gone as well.
    EXPECT_EQ(view->page(0)->graphicsEffect(), nullptr);
}

// The view is never shown here. A movement nobody sees would only delay the final state, so the
// model change must put rows and pages in place directly.
TEST_F(OnboardingViewTest, HiddenViewChangesPagesAtOnce)
{
    std::unique_ptr<OnboardingView> view(makeView());
    view->model().continueOrFinish();
    EXPECT_EQ(view->findChild<QWidget*>("onboardingLeavingPage"), nullptr);
    auto* rowCurrent = view->stepRows()[1]->findChild<AnimatedValue*>("stepRowCurrent");
    EXPECT_FALSE(rowCurrent->isRunning());
    // The value is already at 1, so a view shown later opens on the right look and does not catch
    // up with an old change.
    EXPECT_EQ(rowCurrent->value(), 1);
}

TEST(DemoMotionTest, EachChangeTakesItsOwnTiming)
{
    struct Case {
        DemoMotion motion;
        Animation timing;
    };
    const QList<Case> cases{{DemoMotion::quick, Animation::dsQuick()},
                            {DemoMotion::spring, Animation::spring(0.28, 0.82)},
                            {DemoMotion::slowSpring, Animation::spring(0.34, 0.86)},
                            {DemoMotion::expansionSpring, Animation::spring(0.2, 0.85)},
                            {DemoMotion::fadeOut, AnimationTimings::easeOut(0.6)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.motion));
        EXPECT_TRUE(sameTiming(demoMotionTiming(c.motion), c.timing));
    }
    // No motion is checked apart from the table because it is defined by being instant, not by a
    // particular curve.
    EXPECT_TRUE(AnimationTimings::isInstant(demoMotionTiming(DemoMotion::none)));
}

TEST_F(OnboardingViewTest, DemoElementsMoveOnTheirOwnAndTakeTheQuickEaseOutOnceReduceMotionIsOn)
{
    // Each case: the element that moves when the script reaches it, and where
    // it heads. The clock is stepped by hand.
    struct Case {
        FeatureIntro intro;
        QString element;
        qreal target;
    };
    // The two rules entries are the halves of one change: scene1 comes in towards 1 while scene0
    // goes out towards 0. Both directions are needed for the start check below, which expects 1 -
    // target.
    const QList<Case> cases{{FeatureIntro::snippets, u"addressExpanded"_s, 1},
                            {FeatureIntro::snippets, u";dateActive"_s, 1},
                            {FeatureIntro::pasteRules, u"scene1"_s, 1},
                            {FeatureIntro::pasteRules, u"scene0"_s, 0},
                            {FeatureIntro::aiTools, u"prompt"_s, 1},
                            {FeatureIntro::aiTools, u"answer"_s, 1},
                            {FeatureIntro::aiTools, u"logged"_s, 1},
                            {FeatureIntro::boards, u"flight"_s, 1},
                            {FeatureIntro::boards, u"smart2"_s, 1}};
    for (const bool reduceLater : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << feature_intro::rawValue(c.intro).toStdString() << " "
                                            << c.element.toStdString() << " reduce " << reduceLater);
            // The bool is shared between the test and the query, so it can be flipped after the
            // demo has been built and has started playing.
            auto reduce = std::make_shared<bool>(false);
            std::unique_ptr<DemoView> demo(makeIntroDemo(c.intro, {scheduler, {}, [reduce] { return *reduce; }}));
            demo->show();
            *reduce = reduceLater; // the setting changes while the loop plays
            // The target is part of the search because an element can move both ways within a run;
            // without it the wrong movement could be caught.
            AnimatedValue* value = playUntilMoving(*demo, c.element, c.target);
            ASSERT_NE(value, nullptr) << "the element changed without moving";
            // The duration tells the two cases apart: exactly the quick timing once reduced motion
            // is on, and a longer one before that.
            if (reduceLater)
                EXPECT_EQ(value->clock().duration(), Animation::dsQuick().durationMs);
            else
                EXPECT_GT(value->clock().duration(), Animation::dsQuick().durationMs);
            // Setting the clock to 0 undoes any progress made since the movement began. Elements
            // run between 0 and 1, so one heading for 1 has to start at 0, and scene0 heading for
            // 0 has to start at 1. A jump at the start would show here.
            value->clock().setCurrentTime(0);
            EXPECT_NEAR(value->value(), 1 - c.target, 1e-6) << "starts where the element stood";
            // Finishing must land on the target itself, so the comparison after it is exact,
            // unlike the one at the start.
            value->finish();
            EXPECT_EQ(value->value(), c.target);
        }
    }
}

// A demo whose run is many small changes, counting the pictures it paints.
class TypingDemoModel final : public DemoModel {
public:
    int typed = 0;
    // One run is a reset followed by 40 pauses of 0.05 s, each with one more character, 2 s in
    // all. The reset is a step of the script, so each new run begins at 0. The steps hold this and
    // must not be run after the model is gone.
    DemoScript script() override
    {
        DemoScriptBuilder builder;
        builder.run([this] { typed = 0; });
        for (int i = 0; i < 40; ++i) {
            builder.pause(0.05);
            builder.run([this] {
                ++typed;
                Q_EMIT changed(DemoMotion::spring);
            });
        }
        return builder.finish();
    }
    // Matches the state at the end of a full run, but sends no change signal of its own.
    void applyFinalState() override { typed = 40; }
};

class CountingDemoView final : public DemoView {
public:
    using DemoView::DemoView;
    int pictures = 0;

protected:
    // Counts the calls in place of drawing, so the number of pictures made can be compared before
    // and after hiding.
    void paintScene(QPainter&, const QString&) override { ++pictures; }
};

TEST_F(OnboardingViewTest, HiddenDemoPaintsNothingWhileItsRunPlaysOut)
{
    // The view takes ownership below; this plain pointer is kept only for reading typed, and is
    // valid for as long as demo lives.
    auto* model = new TypingDemoModel;
    CountingDemoView demo(std::unique_ptr<DemoModel>(model), demoServices(/*reduceMotion=*/false));
    demo.show();
    // 0.12 s covers the changes at 0.05 s and 0.10 s and stops inside the third pause, so a run is
    // clearly under way when the demo is hidden.
    scheduler.advance(0.12);
    ASSERT_TRUE(demo.player().isRunning());
    const int shown = demo.pictures;
    EXPECT_GT(shown, 0) << "changes on screen are drawn";

    // Closing the sheet hides the demo: the rest of the run happens at once,
    // and none of it is drawn.
    demo.hide();
    // The other 38 characters arrive during hide() itself, each with its change signal, so an
    // unchanged picture count means that those signals were ignored while hidden.
    EXPECT_EQ(model->typed, 40);
    EXPECT_EQ(demo.pictures, shown);

    // Shown again, it stands at the start of a new run.
    demo.show();
    EXPECT_GT(demo.pictures, shown);
    // Steps before the first pause run as soon as the player starts, so the reset has taken place
    // without advancing the scheduler.
    EXPECT_EQ(model->typed, 0);
}

TEST_F(OnboardingViewTest, ExpansionHighlightFadesOverItsOwnEaseOut)
{
    std::unique_ptr<DemoView> demo(makeIntroDemo(FeatureIntro::snippets, demoServices(/*reduceMotion=*/false)));
    demo->show();
    // The highlight first comes on and then fades. Asking for the target 0 skips the first
    // movement and returns the fade.
    AnimatedValue* highlight = playUntilMoving(*demo, u"addressHighlight"_s, 0);
    ASSERT_NE(highlight, nullptr) << "the highlight went out at once";
    // 600 ms is the 0.6 s ease-out of DemoMotion::fadeOut, so the fade keeps its own length rather
    // than that of the springs around it.
    EXPECT_EQ(highlight->clock().duration(), 600);
}

TEST_F(OnboardingViewTest, GrantedAccessShowsTheChipInsteadOfTheButton)
{
    trusted = true;
    std::unique_ptr<OnboardingView> view(makeView());
    view->resize(880, 600);
    view->show();
    view->model().goToStep(1);
    EXPECT_FALSE(view->grantAccessButton()->isVisible());
}

TEST_F(OnboardingViewTest, IntroSheetReturnPressesGotItAndClosingMarksSeen)
{
    // The page is declared before the hosts that use it, so it is destroyed after them.
    QWidget page;
    FeatureIntroHost host(page, FeatureIntro::snippets, true, preferences, demoServices());
    page.show();
    // The wait has two parts: the presenter's own delay, then two steps of the host, which makes
    // and draws the sheet before it shows it.
    scheduler.advance(FeatureIntroPresenter::kAutomaticDelaySeconds + 2 * FeatureIntroHost::kStepSeconds);
    ASSERT_TRUE(host.sheet());
    EXPECT_TRUE(host.sheet()->isVisible());
    EXPECT_EQ(host.sheet()->stepTexts().size(), 3);
    QTest::keyClick(host.sheet(), Qt::Key_Return);
    // Lets queued events run, so that closing has gone through before the presenter and the stored
    // flag are checked.
    QApplication::processEvents();
    EXPECT_FALSE(host.presenter().isPresented());
    EXPECT_EQ(preferences.boolean("featureIntro.seen.snippets"), true);

    // Escape closes a sheet opened by hand, and marks it too.
    FeatureIntroHost boards(page, FeatureIntro::boards, false, preferences, demoServices());
    // This host is not automatic, so the page being on screen already does not open it; only this
    // request does.
    boards.presenter().setPresented(true);
    ASSERT_TRUE(boards.sheet());
    QTest::keyClick(boards.sheet(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(preferences.boolean("featureIntro.seen.boards"), true);
    EXPECT_FALSE(boards.presenter().isPresented());
}

// The sheet's window is made on one turn, drawn into on the next and shown
// on the third, input answered between; one closed before its turn never
// shows.
TEST_F(OnboardingViewTest, AnIntroSheetIsMadeDrawnAheadAndShownOnTurnsOfTheirOwn)
{
    QWidget window;
    QWidget page(&window);
    QWidget beside(&window);
    window.show();
    FeatureIntroHost host(page, FeatureIntro::aiTools, false, preferences, demoServices());
    host.presenter().setPresented(true);
    ASSERT_TRUE(host.sheet());
    // The native window exists as soon as the request returns, with no scheduler time passed.
    EXPECT_TRUE(host.sheet()->testAttribute(Qt::WA_WState_Created));
    // The sheet's window alone: the page and what lies beside it stay
    // parts of their window, not native windows of their own.
    EXPECT_FALSE(page.internalWinId());
    // internalWinId only reports an existing native window, whereas winId would create one and so
    // cause the very thing being checked.
    EXPECT_FALSE(beside.internalWinId());
    ASSERT_TRUE(host.sheet()->backingStore());
    // The backing store is there but has no size yet, which shows that the window was made and
    // nothing was drawn. Its size is used below as the sign that drawing has happened.
    EXPECT_TRUE(host.sheet()->backingStore()->size().isEmpty());
    // Advancing by 0 runs only what is due at once. Drawing must not be among it, because it waits
    // a full step so that input can be handled first.
    scheduler.advance(0);
    EXPECT_TRUE(host.sheet()->backingStore()->size().isEmpty());
    scheduler.advance(FeatureIntroHost::kStepSeconds);
    EXPECT_FALSE(host.sheet()->isVisible());
    // Now the store has the full size of the sheet while the sheet is still hidden, so showing it
    // has its first picture ready.
    EXPECT_EQ(host.sheet()->backingStore()->size(), host.sheet()->size());
    scheduler.advance(FeatureIntroHost::kStepSeconds);
    EXPECT_TRUE(host.sheet()->isVisible());

    // The two times cover both gaps: 0 closes the sheet before it is drawn, and one step closes it
    // after drawing but before it is shown.
    for (const double closedAfter : {0.0, FeatureIntroHost::kStepSeconds}) {
        SCOPED_TRACE(closedAfter);
        FeatureIntroHost closed(page, FeatureIntro::boards, false, preferences, demoServices());
        closed.presenter().setPresented(true);
        // Closing may delete the sheet. A QPointer turns null in that case, so the final check can
        // accept either a deleted sheet or a hidden one.
        const QPointer<FeatureIntroSheet> sheet = closed.sheet();
        scheduler.advance(closedAfter);
        closed.presenter().setPresented(false);
        // Two further steps give any drawing or showing still queued the time to run, so a missed
        // cancel would be noticed.
        scheduler.advance(2 * FeatureIntroHost::kStepSeconds);
        EXPECT_TRUE(!sheet || !sheet->isVisible());
    }
}

TEST_F(OnboardingViewTest, ClosingASheetMidDemoStopsItsLoop)
{
    for (const FeatureIntro intro : feature_intro::allCases()) {
        auto sheet = std::make_unique<FeatureIntroSheet>(intro, demoServices(/*reduceMotion=*/false), [] {});
        sheet->show();
        // For snippets the highlight lasts from 1.55 s to 2.35 s, so at 1.7 s a second timer is
        // waiting besides the player's own.
        scheduler.advance(1.7); // inside a pause, with a highlight fading for snippets
        EXPECT_TRUE(sheet->demo()->player().isRunning());
        sheet->hide();
        EXPECT_FALSE(sheet->demo()->player().isRunning());
        // The sheet is destroyed before the count, so the check covers both what hiding cancels
        // and what the destructors have to clear.
        sheet.reset();
        EXPECT_EQ(scheduler.pendingCount(), 0) << feature_intro::rawValue(intro).toStdString();
    }
}

TEST_F(OnboardingViewTest, IntroButtonSaysWhatItDoes)
{
    int presses = 0;
    // The action is handed in as a callback and runs within click(), so the count can be read
    // directly afterwards.
    FeatureIntroButton button([&] { ++presses; });
    EXPECT_EQ(button.text(), "How it works");
    EXPECT_EQ(button.toolTip(), "Watch a short demo");
    button.click();
    EXPECT_EQ(presses, 1);
}

// ---- Pictures ----------------------------------------------------------------

class OnboardingGalleryTest : public OnboardingViewTest { };

TEST_F(OnboardingGalleryTest, EveryPage)
{
    for (int step = 0; step < 3; ++step) {
        // The pictures are only required to exist and load; QImage is null for a missing or
        // unreadable file. What they look like is not compared here.
        const QStringList paths = gallery::renderBoth(
            QStringLiteral("onboarding-page-%1").arg(step),
            [&] {
                auto* view = makeView();
                view->model().setLaunchAtLogin(step == 2);
                // Walks forward by pressing continue, step times. At most two presses are made, so
                // the last page is reached but onboarding is not finished.
                for (int i = 0; i < step; ++i)
                    view->model().continueOrFinish();
                return view;
            },
            QSize(880, 600), {}, gallery::Settle::byPrepare);
        for (const QString& path : paths)
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

TEST_F(OnboardingGalleryTest, EveryIntroSheetOnItsFinalPicture)
{
    for (const FeatureIntro intro : feature_intro::allCases()) {
        // Reduced motion puts each demo on its final picture at once, so the result does not
        // depend on when it is taken. The close callback stays empty, since nothing closes the
        // sheet here.
        const QStringList paths = gallery::renderBoth(
            QStringLiteral("feature-intro-%1").arg(feature_intro::rawValue(intro)),
            [&] { return new FeatureIntroSheet(intro, demoServices(/*reduceMotion=*/true), {}); }, {}, {},
            gallery::Settle::byPrepare);
        for (const QString& path : paths)
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

TEST_F(OnboardingGalleryTest, DemosMidway)
{
    // A moment inside each loop, where the final picture shows something else.
    const QList<std::pair<FeatureIntro, double>> moments{{FeatureIntro::snippets, 0.9},
                                                         {FeatureIntro::pasteRules, 0.1},
                                                         {FeatureIntro::aiTools, 3.5},
                                                         {FeatureIntro::boards, 0.1}};
    // At 0.9 s the snippet trigger is partly typed, between ; at 0.6 s and ;addr at 1.08 s. At 0.1
    // s the rules demo is on its first scene and the boards demo is before its drop at 0.8 s. At
    // 3.5 s the AI demo shows its prompt, which stays from 2.31 s to 4.51 s.
    for (const auto& [intro, seconds] : moments) {
        const QStringList paths = gallery::renderBoth(
            QStringLiteral("feature-intro-demo-%1-midway").arg(feature_intro::rawValue(intro)),
            [&] { return makeIntroDemo(intro, demoServices(/*reduceMotion=*/false)); }, kDemoAreaSize,
            [&](QWidget*) { scheduler.advance(seconds); }, gallery::Settle::wait);
        for (const QString& path : paths)
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

TEST_F(OnboardingGalleryTest, DemoElementsMidMove)
{
    // Each demo caught 40 % of the way through one element's move.
    const QList<std::tuple<FeatureIntro, QString, qreal>> moments{{FeatureIntro::snippets, u";dateActive"_s, 1},
                                                                  {FeatureIntro::pasteRules, u"scene1"_s, 1},
                                                                  {FeatureIntro::aiTools, u"prompt"_s, 1},
                                                                  {FeatureIntro::boards, u"smart1"_s, 1}};
    for (const auto& [intro, element, target] : moments) {
        const QStringList paths = gallery::renderBoth(
            QStringLiteral("feature-intro-demo-%1-moving").arg(feature_intro::rawValue(intro)),
            [&] { return makeIntroDemo(intro, demoServices(/*reduceMotion=*/false)); }, kDemoAreaSize,
            [&](QWidget* widget) {
                // The cast relies on the factory above, which makes a DemoView. The search also
                // advances the scheduler, so the script is at the right step when the picture is
                // taken.
                AnimatedValue* value = playUntilMoving(*static_cast<DemoView*>(widget), element, target);
                // Inside a lambda this assert leaves only the lambda, not the test, so the rest of
                // the loop still goes on after a failure.
                ASSERT_NE(value, nullptr);
                // Every other element stands where it is heading.
                for (AnimatedValue* other : widget->findChildren<AnimatedValue*>())
                    if (other != value)
                        other->finish();
                // The multiplication comes first because the arithmetic is in integers: 600 * 4 /
                // 10 gives 240, whereas 4 / 10 alone would be 0 and show the start of the move.
                value->clock().setCurrentTime(value->clock().duration() * 4 / 10);
            },
            gallery::Settle::byPrepare);
        for (const QString& path : paths)
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

} // namespace
} // namespace pindra
