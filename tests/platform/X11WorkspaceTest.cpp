#include "platform/linux/X11Workspace.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

// The desktop with a window manager is tested under Xvfb (tests/x11); here
// only that no display at all means no answers, and no crash.
TEST(X11WorkspaceTest, WithoutADisplayThereIsNothing)
{
    X11Workspace workspace(":987", {});
    EXPECT_FALSE(workspace.hasDisplay());
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().isEmpty());
    RunningApplication app;
    app.windowID = 42;
    app.processIdentifier = 1;
    EXPECT_FALSE(workspace.activate(app));
}

} // namespace
} // namespace pindra
