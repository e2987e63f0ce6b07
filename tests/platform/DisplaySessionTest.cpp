/*
 * Checks which DisplaySession displaySessionFrom picks from a session's environment variables. A
 * table lists each environment with the layer expected for it, and one parameterized test runs
 * once per entry, handing the function a lookup into that entry's variables.
 */
#include "platform/DisplaySession.h"

#include <gtest/gtest.h>

#include <QHash>

namespace pindra {
namespace {

struct SessionCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters that GoogleTest accepts there.
    const char* name;
    QHash<QByteArray, QByteArray> environment;
    DisplaySession expected;
};

class DisplaySessionTest : public ::testing::TestWithParam<SessionCase> { };

TEST_P(DisplaySessionTest, layersFollowTheSessionsEnvironment)
{
    const SessionCase& session = GetParam();
    // A variable the case does not list comes back as a null QByteArray, which is empty too, as is
    // the value in emptyWaylandDisplay.
    const auto variable = [&](const char* name) { return session.environment.value(name); };
    EXPECT_EQ(displaySessionFrom(variable), session.expected);
}

// Each entry runs under its own name, such as
// Environments/DisplaySessionTest.layersFollowTheSessionsEnvironment/bareXServer.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplaySessionTest,
    ::testing::Values(
        SessionCase{"x11Desktop", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, DisplaySession::x11},
        SessionCase{"bareXServer", {{"DISPLAY", ":5"}}, DisplaySession::x11},
        // Plasma, GNOME and sway set both: XWayland runs beside the compositor.
        SessionCase{"waylandWithXWayland",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}},
                    DisplaySession::wayland},
        SessionCase{"waylandWithoutXWayland", {{"WAYLAND_DISPLAY", "wayland-1"}}, DisplaySession::wayland},
        SessionCase{
            "compositorSocketByPath", {{"WAYLAND_DISPLAY", "/run/user/1000/wayland-1"}}, DisplaySession::wayland},
        // A terminal that dropped WAYLAND_DISPLAY still runs under a compositor's default socket.
        SessionCase{"waylandTypeOnly", {{"XDG_SESSION_TYPE", "Wayland "}}, DisplaySession::wayland},
        // Someone unset WAYLAND_DISPLAY to run on XWayland on purpose.
        SessionCase{"waylandTypeWithXOnly", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, DisplaySession::x11},
        SessionCase{"emptyWaylandDisplay", {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, DisplaySession::x11},
        SessionCase{"ttyOrSsh", {{"XDG_SESSION_TYPE", "tty"}}, DisplaySession::none},
        SessionCase{"nothing", {}, DisplaySession::none}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pindra
