/*
 * Checks the manager against a fake accessibility service, a recording opener and a scheduler
 * moved by hand. The trust answer must follow the service at each call, and a permission request
 * must open a settings panel only after a delay.
 */
#include "app/AccessibilityManager.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingOpener.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

class AccessibilityManagerTest : public ::testing::Test {
protected:
    FakeAccessibility accessibility;
    RecordingOpener opener;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    AccessibilityManager manager{accessibility, opener, scheduler};
};

TEST_F(AccessibilityManagerTest, TrustFollowsTheBus)
{
    EXPECT_TRUE(manager.isAccessibilityTrusted());
    accessibility.trusted = false;
    EXPECT_FALSE(manager.isAccessibilityTrusted());
}

TEST_F(AccessibilityManagerTest, AskingOpensTheFirstInstalledSettingsPanelAMomentLater)
{
    // Both panels are installed, yet the expected list holds only this one, which fixes the order
    // of preference.
    opener.installed.insert(u"kcm_access"_s, u"/usr/share/applications/kcm_access.desktop"_s);
    opener.installed.insert(u"mate-at-properties"_s, u"/usr/share/applications/mate-at-properties.desktop"_s);
    manager.requestAccessibilityPermission();
    // Nothing may open by 0.34 s, and the panel must be open at 0.35 s.
    scheduler.advance(0.34);
    EXPECT_TRUE(opener.opened.isEmpty());
    scheduler.advance(0.01);
    EXPECT_EQ(opener.opened, QStringList{u"app /usr/share/applications/kcm_access.desktop"_s});
}

TEST_F(AccessibilityManagerTest, NoSettingsPanelOpensNothing)
{
    manager.openAccessibilitySettings();
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
} // namespace pindra
