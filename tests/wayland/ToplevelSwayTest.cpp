// The front application in a Wayland session: the toplevel list of the
// private sway, with Wayland windows of the test's own; and the layers the
// application picks in such a session.

#include "SwayIpc.h"
#include "TextWindow.h"

#include "platform/HotKeys.h"
#include "platform/SessionLayers.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/linux/wayland/ToplevelWorkspace.h"
#include "platform/linux/wayland/VirtualKeyboardInjector.h"

#include <gtest/gtest.h>

#include <QTest>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int toplevelWaitMs = 10000;
const QString kFirst = u"org.pindra.FirstWindow"_s;
const QString kSecond = u"org.pindra.SecondWindow"_s;

class ToplevelSwayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(workspace) << "sway offers no toplevel list"; }

    // The app id of the front window, as the workspace sees it.
    QString front() const
    {
        const std::optional<RunningApplication> app = workspace->frontmostApplication();
        return app ? app->bundleIdentifier.value_or(u"(no id)"_s) : u"(none)"_s;
    }

    ::testing::AssertionResult frontBecomes(const QString& appId)
    {
        if (QTest::qWaitFor([&] { return front() == appId; }, toplevelWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the front application stayed " << front().toStdString();
    }

    QString frontTitle() const
    {
        const std::optional<RunningApplication> app = workspace->frontmostApplication();
        return app ? app->windowTitle.value_or(u"(no title)"_s) : u"(none)"_s;
    }

    ::testing::AssertionResult frontTitleBecomes(const QString& title)
    {
        if (QTest::qWaitFor([&] { return frontTitle() == title; }, toplevelWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the front window's title stayed " << frontTitle().toStdString();
    }

    QStringList running() const
    {
        QStringList ids;
        for (const RunningApplication& app : workspace->runningApplications())
            ids << app.bundleIdentifier.value_or(QString());
        return ids;
    }

    // The seat has a keyboard, so the windows take the focus.
    VirtualKeyboardInjector keyboard;
    std::unique_ptr<ToplevelWorkspace> workspace = ToplevelWorkspace::connect({}, {}, u"en"_s);
};

TEST_F(ToplevelSwayTest, theFrontWindowsApplicationIsFoundAndCanBeBroughtBack)
{
    test::TextWindow first;
    ASSERT_TRUE(first.open(kFirst));
    EXPECT_TRUE(frontBecomes(kFirst));

    test::TextWindow second;
    ASSERT_TRUE(second.open(kSecond));
    EXPECT_TRUE(frontBecomes(kSecond));
    EXPECT_EQ(running(), (QStringList{kFirst, kSecond}));

    // As a paste brings its target to the front.
    RunningApplication target;
    target.bundleIdentifier = kFirst;
    EXPECT_TRUE(workspace->activate(target));
    EXPECT_TRUE(frontBecomes(kFirst));

    second.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return running() == QStringList{kFirst}; }, toplevelWaitMs))
        << running().join(u' ').toStdString();
    target.bundleIdentifier = kSecond;
    EXPECT_FALSE(workspace->activate(target));
}

// Per-app rules and clip sources take the title of the window in front.
TEST_F(ToplevelSwayTest, theFrontWindowsTitleIsToldAndFollowed)
{
    test::TextWindow report;
    ASSERT_TRUE(report.open(kFirst, u"Quarterly report — draft"_s));
    ASSERT_TRUE(frontBecomes(kFirst));
    EXPECT_TRUE(frontTitleBecomes(u"Quarterly report — draft"_s));

    report.retitle(u"Quarterly report — final"_s);
    EXPECT_TRUE(frontTitleBecomes(u"Quarterly report — final"_s));

    // The title goes with the window in front, not the last one told.
    test::TextWindow notes;
    ASSERT_TRUE(notes.open(kSecond, u"Notes"_s));
    ASSERT_TRUE(frontBecomes(kSecond));
    EXPECT_TRUE(frontTitleBecomes(u"Notes"_s));
    report.retitle(u"Quarterly report — sent"_s);
    const auto behindRetitled = [&] {
        for (const RunningApplication& app : workspace->runningApplications()) {
            if (app.bundleIdentifier == kFirst)
                return app.windowTitle == u"Quarterly report — sent"_s;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(behindRetitled, toplevelWaitMs));
    EXPECT_EQ(frontTitle(), u"Notes"_s);
}

// A window in front that is also fullscreen is told with "activated" among
// other states (sway tells a tiled window "maximized" too): it is still the
// front one, and stays it when the other states go.
TEST_F(ToplevelSwayTest, theFrontWindowIsFoundBesideOtherStates)
{
    const test::SwayIpc sway;
    ASSERT_TRUE(sway.isValid());
    test::TextWindow behind;
    ASSERT_TRUE(behind.open(kFirst));
    ASSERT_TRUE(frontBecomes(kFirst));
    test::TextWindow window;
    ASSERT_TRUE(window.open(kSecond));
    ASSERT_TRUE(frontBecomes(kSecond));

    const QString criteria = u"[app_id=\"%1\"]"_s.arg(kSecond);
    for (const QString& state : {u"enable"_s, u"disable"_s}) {
        SCOPED_TRACE(state.toStdString());
        ASSERT_TRUE(sway.command({criteria, u"fullscreen"_s, state}));
        // The states come with the next "done"; the front must not flicker away.
        QTest::qWait(300);
        EXPECT_EQ(front(), kSecond);
    }
}

} // namespace
} // namespace pindra

namespace pindra {
namespace {

// What the application picks at start in a session of sway (and a bus with
// no desktop portal): the compositor's keyboard and window list, and no
// global keys.
TEST(SwaySessionLayersTest, theApplicationPicksTheCompositorsLayers)
{
    InMemoryPreferences preferences;
    FakeSecretStore secrets;
    const std::unique_ptr<KeyInjector> keys = makeKeyInjector(preferences, secrets);
    EXPECT_NE(dynamic_cast<VirtualKeyboardInjector*>(keys.get()), nullptr);
    const std::unique_ptr<Workspace> workspace = makeWorkspace();
    EXPECT_NE(dynamic_cast<ToplevelWorkspace*>(workspace.get()), nullptr);
    const std::unique_ptr<HotKeys> hotKeys = makeHotKeys([](quint32) { return QString(); });
    EXPECT_FALSE(hotKeys->isAvailable());
}

} // namespace
} // namespace pindra
