#pragma once

// The accessibility bus of a test's private desktop: started on the test's
// own session bus, and the applications on it. Include it after the Qt
// headers, like PrivateDesktop.h.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "x11/PrivateDesktop.h"

#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <atspi/atspi.h>

#include <cstdio>

namespace pindra::test {

// Points the session bus's activations at `display` and a private runtime
// folder (so runs side by side keep their accessibility buses apart), then
// connects to the bus.
inline void startAccessibilityBus(const QByteArray& display, const QTemporaryDir& runtime)
{
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "UpdateActivationEnvironment");
    update << QVariant::fromValue(
        QMap<QString, QString>{{"XDG_RUNTIME_DIR", runtime.path()}, {"DISPLAY", QString::fromLatin1(display)}});
    QDBusConnection::sessionBus().call(update);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    atspi_init();
}

// The application with process `pid` on the accessibility bus; a new
// reference, or null.
inline AtspiAccessible* applicationOf(qint64 pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const gint count = desktop ? atspi_accessible_get_child_count(desktop, nullptr) : 0;
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == guint(pid))
            found = app;
        else if (app)
            g_object_unref(app);
    }
    if (desktop)
        g_object_unref(desktop);
    return found;
}

// The entry of a test that starts pindra on a private desktop (openbox, no
// compositor) with an accessibility bus: argv[1] names the executable, an
// optional argv[2] the screen ("1366x768"). Run it under dbus-run-session.
// `Application` is the test's own Qt application class.
template <typename Application>
int pindraDesktopMain(int argc, char** argv, int firstDisplay, QByteArray& displayName, QString& executable,
                      QSize& screenSize)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Windows come and go while a test walks the tree.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (argc < 2) {
        fprintf(stderr, "usage: %s <pindra executable> [<width>x<height>]\n", argv[0]);
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        fprintf(stderr, "No session bus: run the test under dbus-run-session\n");
        return 1;
    }
    executable = QString::fromLocal8Bit(argv[1]);
    if (argc > 2) {
        const QList<QByteArray> size = QByteArray(argv[2]).split('x');
        if (size.size() == 2)
            screenSize = QSize(size[0].toInt(), size[1].toInt());
    }
    const QByteArray screen = QByteArray::number(screenSize.width()) + 'x' + QByteArray::number(screenSize.height())
                              + "x24";
    PrivateDesktop desktop;
    if (!desktop.start(firstDisplay, PrivateDesktop::WindowManager::openbox, screen))
        return 1;
    displayName = desktop.name();
    qputenv("DISPLAY", desktop.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("AT_SPI_BUS_ADDRESS");
    Application app(argc, argv);
    if (!desktop.waitForWindowManager(15000))
        return 1;
    QTemporaryDir runtime;
    startAccessibilityBus(desktop.name(), runtime);
    return RUN_ALL_TESTS();
}

} // namespace pindra::test
