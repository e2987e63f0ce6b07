// The front application in a Wayland session: the toplevel list of the
// private sway, with Wayland windows of the test's own.

#include "TextWindow.h"

#include "platform/linux/wayland/ToplevelWorkspace.h"
#include "platform/linux/wayland/VirtualKeyboardInjector.h"

#include <gtest/gtest.h>

#include <QTest>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int waitMs = 10000;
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
        if (QTest::qWaitFor([&] { return front() == appId; }, waitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the front application stayed " << front().toStdString();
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return running() == QStringList{kFirst}; }, waitMs))
        << running().join(u' ').toStdString();
    target.bundleIdentifier = kSecond;
    EXPECT_FALSE(workspace->activate(target));
}

} // namespace
} // namespace pindra
