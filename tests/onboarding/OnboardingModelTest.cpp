/*
 * Drives the onboarding model without any widgets: moving between its three pages, finishing, and
 * the texts and defaults it shows. Choices stay in the model while the user moves about, and the
 * last continue writes them to the preferences, passes the history limit to the clipboard manager,
 * brings the login item in line and reports completion. The fixture supplies fakes for the login
 * item, the accessibility check and time, and counts the callbacks.
 */
#include "onboarding/OnboardingModel.h"

#include "platform/fake/FakeLoginItem.h"
#include "shell/LaunchAtLoginManager.h"
#include "support/HistoryFixture.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

class OnboardingModelTest : public test::HistoryFixture {
public:
    FakeLoginItem loginItem;
    std::unique_ptr<LaunchAtLoginManager> launch;
    bool trusted = false;
    int accessibilityRequests = 0;
    int completions = 0;

    // Builds a model on the fixture's fakes. The lambdas hold this, so the model must not outlive
    // the fixture. With no manager the model still works, and finishing then has no live history
    // to trim.
    std::unique_ptr<OnboardingModel> makeModel(ClipboardManager* manager = nullptr)
    {
        // A launch manager installed by the test beforehand is kept, which lets a test choose the
        // login state that the model starts from.
        if (!launch)
            launch = std::make_unique<LaunchAtLoginManager>(loginItem);
        OnboardingModel::Dependencies deps{
            preferences, *launch, scheduler, manager, [this] { return trusted; }, [this] { ++accessibilityRequests; }};
        return std::make_unique<OnboardingModel>(deps, [this] { ++completions; });
    }
};

TEST_F(OnboardingModelTest, ContinueWalksThePagesAndBackAndTheSidebarOnlyReturn)
{
    auto model = makeModel();
    EXPECT_EQ(model->currentStep(), 0);
    EXPECT_FALSE(model->canGoBack());
    EXPECT_EQ(model->continueTitle(), "Continue");
    EXPECT_FALSE(model->canGoToStep(1));
    // Asking for a page ahead is ignored rather than clamped, so the step stays at 0.
    model->goToStep(2); // later rows do not answer
    EXPECT_EQ(model->currentStep(), 0);

    model->continueOrFinish();
    model->continueOrFinish();
    EXPECT_EQ(model->currentStep(), 2);
    EXPECT_EQ(model->continueTitle(), "Start using Pindra");
    model->goToStep(0);
    EXPECT_EQ(model->currentStep(), 0);
    model->continueOrFinish();
    model->goBack();
    EXPECT_EQ(model->currentStep(), 0);
    // Going back on the first page does nothing, so the step cannot drop below 0.
    model->goBack();
    EXPECT_EQ(model->currentStep(), 0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(preferences.writeCount(), 0) << "moving between pages stores nothing";
}

TEST_F(OnboardingModelTest, FinishStoresTheChoicesRegistersLoginAndTrimsTheHistory)
{
    auto manager = makeManager();
    QList<ClipboardItem> items;
    // 300 clips exceed both the default limit of 100 and the 250 chosen below. Ending with exactly
    // 250 shows that the chosen limit did the trimming and that no earlier cut to 100 took place.
    for (int i = 0; i < 300; ++i)
        items << clip(QStringLiteral("clip %1").arg(i), 2000 - i);
    manager->setItems(items);
    auto model = makeModel(manager.get());
    EXPECT_EQ(model->historyLimit(), 100);
    EXPECT_FALSE(model->launchAtLogin());
    model->setLaunchAtLogin(true);
    model->setHistoryLimit(250);
    model->continueOrFinish();
    model->continueOrFinish();
    // Two presses only reach the last page; nothing is stored until the third press finishes.
    EXPECT_FALSE(preferences.contains("launchAtLogin"));
    model->continueOrFinish();

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(model->currentStep(), 2) << "the finish leaves the page where it is";
    EXPECT_EQ(preferences.boolean("launchAtLogin"), true);
    EXPECT_EQ(preferences.integer("historyLimit"), 250);
    EXPECT_EQ(preferences.boolean("hasCompletedOnboarding"), true);
    EXPECT_EQ(manager->historyLimit(), 250);
    EXPECT_EQ(manager->items().size(), 250) << "the new limit applies to the history at once";
    EXPECT_EQ(loginItem.registerCalls, 1) << "the autostart entry follows the choice";
    EXPECT_EQ(loginItem.status(), LoginItemStatus::Enabled);
    EXPECT_TRUE(launch->isEnabled());
}

TEST_F(OnboardingModelTest, FinishTouchesTheLoginItemOnlyWhenTheChoiceDiffers)
{
    // The last two fields are the expected numbers of calls to the login item. They are 0 where
    // the choice equals the state before, and one of them is 1 where it differs.
    struct Case {
        bool enabledBefore;
        bool choice;
        int registers;
        int unregisters;
    };
    for (const Case c :
         {Case{false, false, 0, 0}, Case{true, true, 0, 0}, Case{true, false, 0, 1}, Case{false, true, 1, 0}}) {
        // A new fake sets the call counts back to zero, so no case inherits calls from the one
        // before.
        loginItem = FakeLoginItem();
        loginItem.currentStatus = c.enabledBefore ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered;
        // This must come before makeModel, which would otherwise reuse the launch manager left
        // from the previous case.
        launch = std::make_unique<LaunchAtLoginManager>(loginItem);
        auto model = makeModel();
        EXPECT_EQ(model->launchAtLogin(), c.enabledBefore) << "the switch starts at the real state";
        model->setLaunchAtLogin(c.choice);
        model->goToStep(1);
        model->goToStep(2);
        model->continueOrFinish();
        EXPECT_EQ(loginItem.registerCalls, c.registers);
        EXPECT_EQ(loginItem.unregisterCalls, c.unregisters);
        EXPECT_EQ(launch->isEnabled(), c.choice);
    }
}

TEST_F(OnboardingModelTest, ClosingUnfinishedStoresNothing)
{
    {
        auto model = makeModel();
        model->setLaunchAtLogin(true);
        model->setHistoryLimit(0);
        // One press leaves the model on the second page. It is then destroyed at the end of the
        // block, and neither the press nor the destructor may save the choices.
        model->continueOrFinish();
    }
    EXPECT_EQ(preferences.writeCount(), 0);
    EXPECT_EQ(loginItem.registerCalls, 0);
}

TEST_F(OnboardingModelTest, SavedHistoryLimitReadsIntegersOnly)
{
    struct Case {
        QVariant stored;
        qint64 expected;
    };
    // A stored 0 is a real choice and is kept, while a missing value and the string "500" both
    // fall back to 100, because text is not converted to a number.
    for (const Case& c : {Case{QVariant(), 100}, Case{QVariant(qint64(0)), 0}, Case{QVariant(qint64(750)), 750},
                          Case{QVariant(QStringLiteral("500")), 100}}) {
        InMemoryPreferences prefs;
        // An invalid QVariant stands for a key that was never written, so nothing is set for it.
        if (c.stored.isValid())
            prefs.setValue("historyLimit", c.stored);
        EXPECT_EQ(OnboardingModel::savedHistoryLimit(prefs), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(OnboardingModelTest, ShortcutTextsComeFromTheStoredShortcutsInDesktopNotation)
{
    // Without a manager the texts come from the default shortcuts, so the page has something to
    // show in either case.
    EXPECT_EQ(OnboardingModel::shortcutText(nullptr, ShortcutAction::cursorHUD), "Shift+Super+V");
    EXPECT_EQ(OnboardingModel::shortcutText(nullptr, ShortcutAction::menuBarPopover), "Alt+Super+V");
    auto manager = makeManager();
    struct Case {
        QString id;
        QString expected;
    };
    // In the output cmd becomes Super and opt becomes Alt, with Alt written first whatever the
    // order in the id: cmd_opt_p gives Alt+Super+P. A custom id that cannot be read as a shortcut
    // shows as Disabled, just like none.
    for (const Case& c : {Case{"cmd_opt_p", "Alt+Super+P"}, Case{"none", "Disabled"}, Case{"disabled", "Disabled"},
                          Case{"custom_x_y", "Disabled"}, Case{"ctrl_space", "Ctrl+Space"}}) {
        manager->setCursorShortcut(c.id);
        EXPECT_EQ(OnboardingModel::shortcutText(manager.get(), ShortcutAction::cursorHUD), c.expected)
            << c.id.toStdString();
    }
}

TEST_F(OnboardingModelTest, GrantAccessChecksAgainAfterTheSettingsOpen)
{
    auto model = makeModel();
    EXPECT_FALSE(model->isAccessibilityGranted());
    model->continueOrFinish();
    model->requestAccessibility();
    EXPECT_EQ(accessibilityRequests, 1);
    // 1.3 s goes past the re-check, which comes about 1.2 s after a request, so this first check
    // has run and found no access.
    scheduler.advance(1.3);
    EXPECT_FALSE(model->isAccessibilityGranted()) << "not granted yet: the button stays";
    trusted = true;
    model->requestAccessibility();
    model->continueOrFinish(); // the re-check lands on another page
    // The second re-check is bracketed: 1.19 s is still too early, and 1.19 + 0.02 = 1.21 s is
    // past it. Access granted in between is not noticed until then.
    scheduler.advance(1.19);
    EXPECT_FALSE(model->isAccessibilityGranted());
    scheduler.advance(0.02);
    EXPECT_TRUE(model->isAccessibilityGranted());
    EXPECT_EQ(model->currentStep(), 2);
}

} // namespace
} // namespace pindra
