#include "onboarding/views/FeatureIntroViews.h"
#include "onboarding/views/OnboardingView.h"

#include "platform/fake/FakeLoginItem.h"
#include "settings/views/HistoryLimitControl.h"
#include "shell/LaunchAtLoginManager.h"
#include "support/HistoryFixture.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"
#include "onboarding/DemoPlayer.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

class OnboardingViewTest : public test::HistoryFixture {
public:
    FakeLoginItem loginItem;
    LaunchAtLoginManager launch{loginItem};
    bool trusted = false;
    int completions = 0;

    OnboardingView* makeView(ClipboardManager* manager = nullptr)
    {
        OnboardingModel::Dependencies deps{preferences, launch, scheduler, manager, [this] { return trusted; }, {}};
        return new OnboardingView(deps, [this] { ++completions; });
    }
    DemoServices demoServices(bool reduceMotion = true)
    {
        return {scheduler, {}, [reduceMotion] { return reduceMotion; }};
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

    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->model().currentStep(), 1);
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_TRUE(view->grantAccessButton()->isVisible());
    view->launchAtLoginSwitch()->click();
    EXPECT_TRUE(view->model().launchAtLogin());
    view->stepRows()[0]->click(); // back through the sidebar keeps the choice
    EXPECT_EQ(view->model().currentStep(), 0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(view->launchAtLoginSwitch()->isChecked());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->continueButton()->text(), "Start using Pindra");
    view->historyControl()->chips().last()->click(); // Unlimited
    EXPECT_EQ(view->model().historyLimit(), 0);
    EXPECT_EQ(preferences.writeCount(), 0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(preferences.integer("historyLimit"), 0);
    EXPECT_EQ(loginItem.registerCalls, 1);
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
    QWidget page;
    FeatureIntroHost host(page, FeatureIntro::snippets, true, preferences, demoServices());
    page.show();
    scheduler.advance(0.35);
    ASSERT_TRUE(host.sheet());
    EXPECT_TRUE(host.sheet()->isVisible());
    EXPECT_EQ(host.sheet()->stepTexts().size(), 3);
    QTest::keyClick(host.sheet(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(host.presenter().isPresented());
    EXPECT_EQ(preferences.boolean("featureIntro.seen.snippets"), true);

    // Escape closes a sheet opened by hand, and marks it too.
    FeatureIntroHost boards(page, FeatureIntro::boards, false, preferences, demoServices());
    boards.presenter().setPresented(true);
    ASSERT_TRUE(boards.sheet());
    QTest::keyClick(boards.sheet(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(preferences.boolean("featureIntro.seen.boards"), true);
    EXPECT_FALSE(boards.presenter().isPresented());
}

TEST_F(OnboardingViewTest, ClosingASheetMidDemoStopsItsLoop)
{
    for (const FeatureIntro intro : feature_intro::allCases()) {
        auto sheet = std::make_unique<FeatureIntroSheet>(intro, demoServices(/*reduceMotion=*/false), [] {});
        sheet->show();
        scheduler.advance(1.7); // inside a pause, with a highlight fading for snippets
        EXPECT_TRUE(sheet->demo()->player().isRunning());
        sheet->hide();
        EXPECT_FALSE(sheet->demo()->player().isRunning());
        sheet.reset();
        EXPECT_EQ(scheduler.pendingCount(), 0) << feature_intro::rawValue(intro).toStdString();
    }
}

TEST_F(OnboardingViewTest, IntroButtonSaysWhatItDoes)
{
    int presses = 0;
    FeatureIntroButton button([&] { ++presses; });
    EXPECT_EQ(button.text(), "How it works");
    EXPECT_EQ(button.toolTip(), "Watch a short demo");
    button.click();
    EXPECT_EQ(presses, 1);
}

// ---- Pictures ----------------------------------------------------------------

class OnboardingGalleryTest : public OnboardingViewTest {};

TEST_F(OnboardingGalleryTest, EveryPage)
{
    for (int step = 0; step < 3; ++step) {
        const QStringList paths = gallery::renderBoth(
            QStringLiteral("onboarding-page-%1").arg(step),
            [&] {
                auto* view = makeView();
                view->model().setLaunchAtLogin(step == 2);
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
        const QStringList paths = gallery::renderBoth(
            QStringLiteral("feature-intro-%1").arg(feature_intro::rawValue(intro)),
            [&] { return new FeatureIntroSheet(intro, demoServices(/*reduceMotion=*/true), {}); },
            {}, {}, gallery::Settle::byPrepare);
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
    for (const auto& [intro, seconds] : moments) {
        const QStringList paths = gallery::renderBoth(
            QStringLiteral("feature-intro-demo-%1-midway").arg(feature_intro::rawValue(intro)),
            [&] { return makeIntroDemo(intro, demoServices(/*reduceMotion=*/false)); }, kDemoAreaSize,
            [&](QWidget*) { scheduler.advance(seconds); }, gallery::Settle::wait);
        for (const QString& path : paths)
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

} // namespace
} // namespace pindra
