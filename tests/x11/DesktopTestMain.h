#pragma once

// The entry of a test that drives Qt windows on a private desktop: a private
// X server with openbox, and Qt on it.

#include "x11/PrivateDesktop.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace pindra::test {

// `displayName` receives the private display's name for the cases; the
// screen has the size given ("1366x768x24").
inline int desktopTestMain(int argc, char** argv, int firstDisplay, QByteArray& displayName,
                           const QByteArray& screen = "800x600x24")
{
    ::testing::InitGoogleTest(&argc, argv);
    PrivateDesktop desktop;
    if (!desktop.start(firstDisplay, PrivateDesktop::WindowManager::openbox, screen))
        return 1;
    displayName = desktop.name();
    qputenv("DISPLAY", desktop.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    if (!desktop.waitForWindowManager())
        return 1;
    return RUN_ALL_TESTS();
}

} // namespace pindra::test
