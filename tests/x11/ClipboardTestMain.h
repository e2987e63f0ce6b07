#pragma once

// The entry of a test that uses the real clipboard: a private X server, Qt
// on it, and every case alone in its own process when no filter is given.

#include "PrivateDisplay.h"

#include <QApplication>

namespace pindra::test {

inline int clipboardTestMain(int argc, char** argv, const char* programName)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(filter) == "*")
        return runEachCaseAlone(programName);
    PrivateXServer server;
    if (!server.start()) {
        fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
        return 1;
    }
    qputenv("DISPLAY", server.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    int result = 0;
    {
        // Gone before the server is, so Qt never sees the connection drop.
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

} // namespace pindra::test
