#pragma once

// The entry of a test that drives Qt windows on a private desktop: a private
// X server with openbox, and Qt on it.

#include "x11/PrivateDesktop.h"

#include <QApplication>
#include <QSize>

#include <gtest/gtest.h>

namespace pindra::test {

// The screen size a case asks for as its last argument ("1440x900"), or
// `fallback`.
inline QSize screenSizeArgument(int argc, char** argv, QSize fallback)
{
    if (argc < 2)
        return fallback;
    const QList<QByteArray> parts = QByteArray(argv[argc - 1]).split('x');
    bool widthRead = false;
    bool heightRead = false;
    const QSize size(parts.value(0).toInt(&widthRead), parts.value(1).toInt(&heightRead));
    return widthRead && heightRead ? size : fallback;
}

// The private X server's screen of that size ("1440x900x24").
inline QByteArray screenOfSize(QSize size)
{
    return QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
}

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
